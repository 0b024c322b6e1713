/*
 * Collects a face value, a count and an account, asks the server to write that many electronic
 * cheques, and shows what came back. The constructor builds the form and starts loading the
 * accounts; the create button then drives the rest. Its handler checks the fields, sends what
 * CreateFields gathers, and turns the answer's list into lines with ChequeLines for a second,
 * modal window. A check that fails or a missing answer ends the handler early with this dialog
 * still open.
 */
#include "cards/sale/OpCreateEcheck.h"

#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfmOpCreateEcheck::TfmOpCreateEcheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpCreateEcheck"));
    setWindowTitle(QStringLiteral("Создание электронного чека"));
    lblHeader = NewDialogHeader(QStringLiteral("Создание электронного чека"), this);

    edtSumm = NewAmountField(this, "edtSumm", QStringLiteral("Номинал"));
    edtSumm->setPlaceholderText(QStringLiteral("0,00"));
    edtCount = NewAmountField(this, "edtCount", QStringLiteral("Количество"), TAmountField::TKind::Whole);
    edtCount->SetRange(Decimal(), Decimal::fromInt(999999999));
    edtCount->setText(QStringLiteral("1"));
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
    form->addRow(QStringLiteral("Номинал:"), sum);
    MarkRequired(sum);
    form->addRow(QStringLiteral("Количество:"), edtCount);
    MarkRequired(edtCount);
    form->addRow(QStringLiteral("Счет списания:"), cbZenk);
    MarkRequired(cbZenk);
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
    // The label is bound before the accounts are loaded, so that a choice made by the loading can
    // already reach it.
    BindAccountCurrencyLabel(cbZenk, lblCurr);
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadOwnAccounts(cbZenk);
}

uCMD_::TFormFields TfmOpCreateEcheck::CreateFields() const
{
    // The account travels as the data held by its combo item, not as the caption the user sees.
    // The amounts come from Wire(), so btnCreateClick lets both fields pass Take before calling
    // this.
    return {{QStringLiteral("summ"), edtSumm->Wire()},
            {QStringLiteral("zenk"), cbZenk->currentData().toString()},
            {QStringLiteral("count"), edtCount->Wire()}};
}

QStringList TfmOpCreateEcheck::ChequeLines(const QString& allEcheck)
{
    QStringList lines;
    // Blank pieces are dropped and the rest trimmed: "A1; B2;;" gives the two lines "A1" and "B2",
    // and an empty answer gives none.
    for (const QString& item : allEcheck.split(u';'))
        if (!item.trimmed().isEmpty())
            lines << item.trimmed();
    return lines;
}

void TfmOpCreateEcheck::btnCreateClick()
{
    if (!RequiredFilled(this))
        return;
    // Both Take calls write to the same string because only their verdict matters here;
    // CreateFields reads the values again. A refused face value leaves the count unchecked.
    QString wire;
    if (!edtSumm->Take(wire) || !edtCount->Take(wire))
        return;
    // A refused request shows the server's text and keeps what was typed; there is no cheque to show.
    const uCMD_::TResultCMDPtr res = SendOrder(CreateFields(), QStringLiteral("create_echeck"));
    if (!res)
        return;
    TfmDlgShowInfo viewer(this);
    // The viewer lives on the stack, so Qt must not delete it when it closes.
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.lblInfo->setText(LangMessage(QStringLiteral("created_echeck")));
    viewer.mInfo->setPlainText(ChequeLines(res->GetAnswerValue(QStringLiteral("all_echeck"))).join(u'\n'));
    ExecModal(viewer);
    // Reached once ExecModal has returned; with the box unticked the dialog stays open with its
    // fields as they were.
    if (chkClose->isChecked())
        accept();
}
