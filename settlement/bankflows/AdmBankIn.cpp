/*
 * Modal form for entering a bank receipt. The constructor builds the widgets and keeps pointers to
 * them, which the other methods read. The OK button runs CheckInput first, and only when that
 * passes are the values gathered by EntryFields and handed to bankentry::SendEntry under the
 * command adm_bank_in_flow.
 */
#include "settlement/bankflows/AdmBankIn.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "settlement/bankflows/BankEntryForm.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "settlement/bankflows/BankFlowKit.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmAdmBankIn::TfmAdmBankIn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmBankIn"));
    setWindowTitle(QStringLiteral("Банковский приход"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(CreateHeaderBand(QStringLiteral("Банковский приход"), this));
    root->addWidget(bankentry::Note(this, QStringLiteral("Здесь Вы можете отмечать поступления по банку, не связанные с "
                                                        "пополнением счета дилера или пользователя")));
    // Created without a parent; root->addLayout below takes it over, once its rows are filled.
    auto* form = new QFormLayout;
    // The helper returns the layout together with its combo and buttons; the members keep the
    // widgets, and the layout goes into the form.
    const bankflows::TBankAccountRow bank = bankflows::NewBankAccountRow(this, false);
    cbBank = bank.combo;
    btnRefreshBank = bank.refresh;
    btnDictBank = bank.dictionary;
    form->addRow(QStringLiteral("Расчетный счет:"), bank.layout);
    MarkRequired(bank.combo);
    dtpDate = bankentry::NewDate(this, "dtpDate", QStringLiteral("Дата проводки"));
    form->addRow(QStringLiteral("Дата проводки:"), dtpDate);
    MarkRequired(dtpDate);
    edtSum = bankentry::NewAmount(this, "edtSum", QStringLiteral("Сумма"));
    form->addRow(QStringLiteral("Сумма:"), edtSum);
    MarkRequired(edtSum);
    root->addLayout(form);

    auto* corr = new QGroupBox(QStringLiteral(" Корреспондент "), this);
    corr->setObjectName(QStringLiteral("gbCorr"));
    // Passing the group box to the layout's constructor installs it there, so no separate
    // setLayout call is needed.
    auto* corrForm = new QFormLayout(corr);
    edtBik = bankentry::AddRequiredLine(corrForm, corr, "edtBik", QStringLiteral("БИК:"));
    edtAccount = bankentry::AddRequiredLine(corrForm, corr, "edtAccount", QStringLiteral("Номер счета:"));
    edtDocNum = bankentry::AddRequiredLine(corrForm, corr, "edtDocNum", QStringLiteral("№ документа:"));
    edtName = bankentry::AddRequiredLine(corrForm, corr, "edtName", QStringLiteral("Название (ФИО):"));
    root->addWidget(corr);

    memStatement = bankentry::AddStatement(this, root);
    const bankentry::TButtons buttons = bankentry::AddButtons(this, root);
    chkClose = buttons.close;
    btnOk = buttons.ok;
    btnClose = buttons.cancel;
    // Using the dialog as the connection's context drops the connection when the dialog is
    // destroyed, so the captured pointer cannot be used afterwards.
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    // Runs last, when the form's widgets already exist, and is skipped when there is no dmApi.
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmAdmBankIn::Execute()
{
    // Any result other than Accepted, such as a cancelled dialog, gives false.
    return ExecModal(*this) == QDialog::Accepted;
}

bool TfmAdmBankIn::CheckInput()
{
    // The checks stop at the first failure, so the amount is tested for zero only once it is known
    // to read as a number. EntryFields relies on these checks having passed, as it has no failure
    // path of its own.
    if (!RequiredFilled(this) || !dtpDate->Take() || !bankentry::AmountReads(edtSum))
        return false;
    // Each rule holds a failing condition, a message id and the field concerned. InputRuleFailed
    // is true when a rule is broken, hence the negation: a zero sum makes the check return false.
    return !InputRuleFailed({{bankentry::IsZero(edtSum), "message462", edtSum}});
}

uCMD_::TFormFields TfmAdmBankIn::EntryFields() const
{
    // The keys are the field names sent with the command. Date and sum go in their wire forms and
    // the account as the combo's value, while the correspondent fields and the statement go as
    // typed, without trimming.
    return {{QStringLiteral("date_flow"), WireDate(dtpDate->date())},
            {QStringLiteral("sum"), edtSum->Wire()},
            {QStringLiteral("settlaccount"), ComboGetValue(cbBank)},
            {QStringLiteral("corr_bik"), edtBik->text()},
            {QStringLiteral("corr_account"), edtAccount->text()},
            {QStringLiteral("corr_poste_restante_num"), edtDocNum->text()},
            {QStringLiteral("corr_name"), edtName->text()},
            {QStringLiteral("statement"), memStatement->toPlainText()}};
}

void TfmAdmBankIn::btnOkClick()
{
    if (!CheckInput())
        return;
    // No accept call is made in this method; the dialog and its close checkbox are passed along to
    // SendEntry instead.
    bankentry::SendEntry(this, EntryFields(), QStringLiteral("adm_bank_in_flow"), chkClose);
}
