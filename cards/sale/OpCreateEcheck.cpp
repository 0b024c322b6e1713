#include "cards/sale/OpCreateEcheck.h"

#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/OrderInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QVBoxLayout>

TfmOpCreateEcheck::TfmOpCreateEcheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpCreateEcheck"));
    setWindowTitle(QStringLiteral("Создание электронного чека"));
    lblHeader = NewDialogHeader(QStringLiteral("Создание электронного чека"), this);

    edtSumm = new QLineEdit(this);
    edtSumm->setObjectName(QStringLiteral("edtSumm"));
    edtSumm->setAlignment(Qt::AlignRight);
    edtSumm->setPlaceholderText(QStringLiteral("0,00"));
    // Digits, the separators of the workstation and blanks of thousands groups.
    edtSumm->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 \u00A0\u202F.,]{0,24}")), edtSumm));
    edtCount = new QLineEdit(QStringLiteral("1"), this);
    edtCount->setObjectName(QStringLiteral("edtCount"));
    edtCount->setAlignment(Qt::AlignRight);
    edtCount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edtCount));
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    cbZenk->setMinimumWidth(300);
    lblCurr = new QLabel(this);
    lblCurr->setTextFormat(Qt::PlainText);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    lblCurr->setMinimumWidth(30);
    chkClose = new QCheckBox(QStringLiteral("Закрыть окно после завершения операции"), this);
    chkClose->setObjectName(QStringLiteral("chkClose"));
    chkClose->setChecked(true);
    auto* lblInfo = new QLabel(QStringLiteral("Электронный чек может быть активирован любым пользователем Ulvenor или "
                                              "Mirvex, при этом счет активировавшего пользователя будет пополнен на "
                                              "сумму чека"),
                               this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    btnCreate = new QPushButton(QStringLiteral("Создать чек"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCreate->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);

    auto* form = new QFormLayout;
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSumm);
    sum->addWidget(lblCurr);
    form->addRow(QStringLiteral("Номинал: *"), sum);
    form->addRow(QStringLiteral("Количество: *"), edtCount);
    form->addRow(QStringLiteral("Счет списания: *"), cbZenk);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkClose);
    buttons->addStretch();
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addLayout(form);
    root->addWidget(lblInfo);
    root->addLayout(buttons);

    connect(btnCreate, &QPushButton::clicked, this, &TfmOpCreateEcheck::btnCreateClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    BindAccountCurrencyLabel(cbZenk, lblCurr);
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadOwnAccounts(cbZenk);
}

uCMD_::TFormFields TfmOpCreateEcheck::CreateFields() const
{
    return {{QStringLiteral("summ"), DigitalToString(edtSumm->text())},
            {QStringLiteral("zenk"), cbZenk->currentData().toString()},
            {QStringLiteral("count"), edtCount->text()}};
}

QStringList TfmOpCreateEcheck::ChequeLines(const QString& allEcheck)
{
    QStringList lines;
    for (const QString& item : allEcheck.split(u';'))
        if (!item.trimmed().isEmpty())
            lines << item.trimmed();
    return lines;
}

void TfmOpCreateEcheck::btnCreateClick()
{
    // A refused request shows the server's text and keeps what was typed; there is no cheque to show.
    const uCMD_::TResultCMDPtr res = SendOrder(CreateFields(), QStringLiteral("create_echeck"));
    if (!res)
        return;
    TfmDlgShowInfo viewer(this);
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.lblInfo->setText(LangMessage(QStringLiteral("created_echeck")));
    viewer.mInfo->setPlainText(ChequeLines(res->GetAnswerValue(QStringLiteral("all_echeck"))).join(u'\n'));
    ExecModal(viewer);
    if (chkClose->isChecked())
        accept();
}
