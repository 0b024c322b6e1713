/*
 * A modal dialog that orders a transfer from one of the user's own accounts to a recipient's
 * number, optionally with protection by a code and a term in days. The constructor builds the form
 * and loads the accounts; on confirmation PayFields turns the widgets into the command's fields
 * and SendOrder sends them. The dialog closes as accepted only after the server has taken the
 * order, and ShowOpPayUin passes that on to its caller as true.
 */
#include "accounts/OpPayUin.h"

#include "accounts/PaymentKit.h"
#include "core/MessageBoxes.h"
#include "core/ServiceHelpers.h"
#include "core/TextUtils.h"
#include "core/dmApi.h"
#include "shell/AccountCurrencyLabel.h"
#include "shell/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TfmOpPayUin::TfmOpPayUin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpPayUin"));
    setWindowTitle(QStringLiteral("Прямой платеж на UIN"));

    lblHeader = NewDialogHeader(QStringLiteral("Перевод в Mirvex"), this);

    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    cbZenk->setMinimumWidth(360);
    lblCurr = new QLabel(this);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    lblCurr->setMinimumWidth(30);

    edtUin = new QLineEdit(this);
    edtUin->setObjectName(QStringLiteral("edtUin"));
    // The starting zero is written with the separator the user is expected to type, as "0,00" or
    // "0.00".
    edtSum = new QLineEdit(QStringLiteral("0") + DecimalSeparator() + QStringLiteral("00"), this);
    edtSum->setObjectName(QStringLiteral("edtSum"));
    edtSum->setAlignment(Qt::AlignRight);
    mComment = new QPlainTextEdit(this);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setFixedHeight(60);

    chkProtect = new QCheckBox(QStringLiteral("Перевод с протекцией сделки"), this);
    chkProtect->setObjectName(QStringLiteral("chkProtect"));
    gbProtect = new QGroupBox(this);
    gbProtect->setObjectName(QStringLiteral("gbProtect"));
    edtProtectCode = new QLineEdit(gbProtect);
    edtProtectCode->setObjectName(QStringLiteral("edtProtectCode"));
    btnProtectGenCode = new QToolButton(gbProtect);
    btnProtectGenCode->setObjectName(QStringLiteral("btnProtectGenCode"));
    btnProtectGenCode->setText(QStringLiteral("..."));
    btnProtectGenCode->setToolTip(QStringLiteral("Сгенерировать код протекции"));
    edtProtectDay = new QSpinBox(gbProtect);
    edtProtectDay->setObjectName(QStringLiteral("edtProtectDay"));
    edtProtectDay->setRange(0, 255);
    edtProtectDay->setValue(3);

    btnOk = new QPushButton(QStringLiteral("Перевести"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Otherwise the close button would become the default one on receiving focus, and Enter would
    // no longer go to btnOk.
    btnClose->setAutoDefault(false);

    auto* protect = new QFormLayout(gbProtect);
    auto* code = new QHBoxLayout;
    code->addWidget(edtProtectCode);
    code->addWidget(btnProtectGenCode);
    protect->addRow(QStringLiteral("Код протекции"), code);
    auto* days = new QHBoxLayout;
    days->addWidget(edtProtectDay);
    days->addWidget(new QLabel(QStringLiteral("дней"), gbProtect));
    days->addStretch();
    protect->addRow(QStringLiteral("Срок протекции"), days);

    auto* form = new QFormLayout;
    auto* account = new QHBoxLayout;
    account->addWidget(cbZenk, 1);
    account->addWidget(lblCurr);
    form->addRow(QStringLiteral("Счет, с которого\nпереводите средства*"), account);
    form->addRow(QStringLiteral("Номер получателя\n(UIN, SN, JID)*"), edtUin);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addStretch();
    form->addRow(QStringLiteral("Сумма перевода*"), sum);
    form->addRow(QStringLiteral("Коментарий"), mComment);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);

    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addLayout(form);
    root->addWidget(chkProtect);
    root->addWidget(gbProtect);
    root->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfmOpPayUin::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkProtect, &QCheckBox::toggled, this, &TfmOpPayUin::chkProtectClick);
    // Each click replaces whatever code was in the field.
    connect(btnProtectGenCode, &QToolButton::clicked, this, [this] { edtProtectCode->setText(RandomPwd(10)); });
    // Called by hand because `toggled` fires only on a change: the box starts unchecked, and the
    // protection fields would otherwise start enabled.
    chkProtectClick();

    // Bound before the accounts are loaded, so that selection changes signalled while the list
    // fills can reach the label.
    BindAccountCurrencyLabel(cbZenk, lblCurr);
    // Runs once the widgets exist, since it works on the finished form.
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadOwnAccounts(cbZenk);
}

// Takes the widgets as they are, without checking them: an empty recipient or a zero sum is sent
// too, and the server's answer decides.
uCMD_::TFormFields TfmOpPayUin::PayFields() const
{
    uCMD_::TFormFields fields;
    // The item's data and not its visible text; with nothing selected this is an empty string.
    fields.AddFormField(QStringLiteral("zenk"), cbZenk->currentData().toString());
    fields.AddFormField(QStringLiteral("uin"), edtUin->text());
    // Converts the typed form of the number into the one the server reads.
    fields.AddFormField(QStringLiteral("sum"), DigitalToString(edtSum->text()));
    fields.AddFormField(QStringLiteral("comment"), mComment->toPlainText());
    fields.AddFormField(QStringLiteral("auto_rate"), AutoRateText());
    // The local clock of this computer at the moment of sending, so a repeated attempt carries a
    // new time.
    fields.AddFormField(QStringLiteral("date_pay"),
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    fields.AddFormField(QStringLiteral("protect"), chkProtect->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The code and the term are sent even when `protect` is "0".
    fields.AddFormField(QStringLiteral("protect_code"), edtProtectCode->text());
    fields.AddFormField(QStringLiteral("protect_day"), edtProtectDay->text());
    return fields;
}

void TfmOpPayUin::btnOkClick()
{
    // A refused payment keeps the dialog with what was typed, so it can be corrected and sent again.
    const uCMD_::TResultCMDPtr res = SendOrder(PayFields(), QStringLiteral("pay_uin"));
    // Null covers a refusal, an aborted command and a missing connection alike. SendOrder has
    // already shown the server's text for a refusal, so nothing is added here.
    if (!res)
        return;
    ShowInfo(res->result_text);
    accept();
}

// Serves both the check box and the constructor. Qt keeps a child that was disabled explicitly
// disabled when its group is enabled again, so the group and its fields have to be switched
// together.
void TfmOpPayUin::chkProtectClick()
{
    const bool on = chkProtect->isChecked();
    gbProtect->setEnabled(on);
    edtProtectCode->setEnabled(on);
    btnProtectGenCode->setEnabled(on);
    edtProtectDay->setEnabled(on);
}

// The dialog lives on the stack and is gone on return, along with what was typed. False means it
// was closed without an accepted payment.
bool ShowOpPayUin(QWidget* parent)
{
    TfmOpPayUin dialog(parent);
    return ExecModal(dialog) == QDialog::Accepted;
}
