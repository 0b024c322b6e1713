/*
 * Shows a payment order form whose payer half is filled from the server and whose recipient half
 * the user types. ShowPayOrder calls Prepare, which loads the accounts and code lists into the
 * combos, and then Execute, which fills the payer's requisites and opens the dialog if that
 * worked. While it is open, the sum is repeated in words as it is typed, and a BIK can be looked
 * up to fill in the recipient's bank. Printing loads a blank form from the report folder.
 */
#include "settlement/payouts/PayOrder.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountInWords.h"
#include "core/text/DateText.h"
#include "platform/report/Report.h"
#include "settlement/payouts/PayoutKit.h"
#include "settlement/payouts/WesternRecount.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kBlankTemplate = QStringLiteral("PayOrderBlank.fr3");

// The hint serves twice, as tooltip and as the grey text in an empty edit, so it stays available
// after the user has typed something. Read-only edits are the ones that the dialog fills by
// itself.
QLineEdit* NewEdit(const char* name, QWidget* parent, const QString& hint = QString(), bool readOnly = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(hint);
    edit->setPlaceholderText(hint);
    edit->setReadOnly(readOnly);
    return edit;
}

// The combos start empty; Prepare fills them from the server's lists. The minimum width keeps them
// usable before any items arrive.
QComboBox* NewCombo(const char* name, QWidget* parent, const QString& hint = QString())
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setToolTip(hint);
    combo->setMinimumWidth(160);
    return combo;
}

// "# ### ### ##0.00"
QString BalanceText(const QString& received)
{
    return western::AmountText(western::WireAmount(received));
}

} // namespace

TfmPayOrder::TfmPayOrder(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPayOrder"));
    setWindowTitle(QStringLiteral("Платежное поручение"));
    cbZenk = NewCombo("cbZenk", this);
    // Wider than the other combos, because an entry holds the account, its balance, the currency
    // and the account's name.
    cbZenk->setMinimumWidth(320);
    cb101 = NewCombo("cb101", this);
    cb104 = NewCombo("cb104", this, QStringLiteral("Код бюджетной классификации"));
    cb106 = NewCombo("cb106", this, QStringLiteral("Основание платежа (например, ТП - текущий платеж)"));
    cb107 = NewCombo("cb107", this, QStringLiteral("Налоговый период"));
    cb110 = NewCombo("cb110", this);
    cbPayType = NewCombo("cbPayType", this, QStringLiteral("Вид платежа"));
    edtNumber = NewEdit("edtNumber", this, QString(), true);
    edtDate = NewEdit("edtDate", this, QString(), true);
    edtSum = NewAmountField(this, "edtSum", QStringLiteral("Сумма платежа"));
    edtSum->setToolTip(QStringLiteral("Сумма платежа"));
    edtSum->setPlaceholderText(QStringLiteral("Сумма платежа"));
    edtSumWords = NewEdit("edtSumWords", this, QString(), true);
    edtOpKind = NewEdit("edtOpKind", this, QString(), true);
    edtOpKind->setText(QStringLiteral("01"));
    edtPayerInn = NewEdit("edtPayerInn", this, QString(), true);
    edtPayerKpp = NewEdit("edtPayerKpp", this, QString(), true);
    edtPayerName = NewEdit("edtPayerName", this, QString(), true);
    edtPayerBank = NewEdit("edtPayerBank", this, QString(), true);
    edtPayerBik = NewEdit("edtPayerBik", this, QString(), true);
    edtPayerCorr = NewEdit("edtPayerCorr", this, QString(), true);
    edtBik = NewEdit("edtBik", this, QStringLiteral("БИК банка получателя"));
    edtRecipientBank = NewEdit("edtRecipientBank", this, QString(), true);
    edtRecipientCorr = NewEdit("edtRecipientCorr", this, QString(), true);
    edtInn = NewEdit("edtInn", this, QStringLiteral("ИНН"));
    edtKpp = NewEdit("edtKpp", this, QStringLiteral("КПП"));
    edtAccount = NewEdit("edtAccount", this, QStringLiteral("Расчетный счет получателя платежа"));
    edtRecipientName =
        NewEdit("edtRecipientName", this, QStringLiteral("Название (для юр.лиц) или ФИО (для физ.лиц) получателя"));
    edt105 = NewEdit("edt105", this, QStringLiteral("Код ОКАТО муниципального образования"));
    // A year is a whole number.
    edtTaxYear = NewAmountField(this, "edtTaxYear", QStringLiteral("Год налогового периода"), TAmountField::TKind::Whole);
    edtTaxYear->SetOptional(true);
    edtTaxYear->setToolTip(QStringLiteral("Год налогового периода"));
    edtTaxYear->setPlaceholderText(QStringLiteral("Год налогового периода"));
    edt108 = NewEdit("edt108", this, QStringLiteral("№ документа - для текущего платежа указывается 0"));
    edt109 = NewEdit("edt109", this,
                     QStringLiteral("Дата документа (например, дата подписи декларации уполномоченным лицом)"));
    edtPriority = NewEdit("edtPriority", this);
    edtPriority->setText(QStringLiteral("06"));
    mPurpose = new QPlainTextEdit(QStringLiteral("Частный перевод, не связанный с осуществлением предпринимательской "
                                                 "деятельности. НДС не облагается"),
                                  this);
    mPurpose->setObjectName(QStringLiteral("mPurpose"));
    mPurpose->setFixedHeight(54);
    btnBik = new QPushButton(QStringLiteral("Загрузить данные по БИКу"), this);
    btnBik->setObjectName(QStringLiteral("btnBik"));
    btnCheck = new QPushButton(QStringLiteral("Проверить возможность платежа"), this);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    btnSend = new QPushButton(QStringLiteral("Отправить платежное поручение"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    // Opened by btnCheck once the sum has been read successfully.
    btnSend->setEnabled(false);
    btnTemplate = new QPushButton(QStringLiteral("Сохранить как шаблон"), this);
    btnTemplate->setObjectName(QStringLiteral("btnTemplate"));
    btnPrint = new QPushButton(QStringLiteral("Печать платежного поручения"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №"), this), 0, 0);
    head->addWidget(edtNumber, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Дата"), this), 0, 2);
    head->addWidget(edtDate, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Вид платежа"), this), 0, 4);
    head->addWidget(cbPayType, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("Сумма прописью"), this), 1, 0);
    // The words take the five columns that the date and payment type occupy in the row above.
    head->addWidget(edtSumWords, 1, 1, 1, 5);

    auto* payer = new QGroupBox(QStringLiteral("Плательщик"), this);
    auto* payerForm = new QFormLayout(payer);
    payerForm->addRow(QStringLiteral("Счет списания:"), cbZenk);
    payerForm->addRow(QStringLiteral("ИНН:"), edtPayerInn);
    payerForm->addRow(QStringLiteral("КПП:"), edtPayerKpp);
    payerForm->addRow(QStringLiteral("Плательщик:"), edtPayerName);
    payerForm->addRow(QStringLiteral("Банк плательщика:"), edtPayerBank);
    payerForm->addRow(QStringLiteral("БИК:"), edtPayerBik);
    payerForm->addRow(QStringLiteral("Корр. счет:"), edtPayerCorr);
    payerForm->addRow(QStringLiteral("Сумма:"), edtSum);

    auto* recipient = new QGroupBox(QStringLiteral("Получатель"), this);
    auto* recipientForm = new QFormLayout(recipient);
    auto* bik = new QHBoxLayout;
    bik->addWidget(edtBik);
    bik->addWidget(btnBik);
    recipientForm->addRow(QStringLiteral("БИК:"), bik);
    recipientForm->addRow(QStringLiteral("Банк получателя:"), edtRecipientBank);
    recipientForm->addRow(QStringLiteral("Корр. счет:"), edtRecipientCorr);
    recipientForm->addRow(QStringLiteral("ИНН:"), edtInn);
    recipientForm->addRow(QStringLiteral("КПП:"), edtKpp);
    recipientForm->addRow(QStringLiteral("Счет №:"), edtAccount);
    recipientForm->addRow(QStringLiteral("Получатель:"), edtRecipientName);

    // The grid works in pairs of rows, a caption with its control directly below: rows 0 and 1, 2
    // and 3, 4 and 5. A new field needs the same column in both rows of its pair.
    auto* budget = new QGridLayout;
    budget->addWidget(new QLabel(QStringLiteral("Вид оп."), this), 0, 0);
    budget->addWidget(edtOpKind, 1, 0);
    budget->addWidget(new QLabel(QStringLiteral("Очер. плат."), this), 0, 1);
    budget->addWidget(edtPriority, 1, 1);
    budget->addWidget(new QLabel(QStringLiteral("101"), this), 2, 0);
    budget->addWidget(cb101, 3, 0);
    budget->addWidget(new QLabel(QStringLiteral("104"), this), 2, 1);
    budget->addWidget(cb104, 3, 1);
    budget->addWidget(new QLabel(QStringLiteral("105"), this), 2, 2);
    budget->addWidget(edt105, 3, 2);
    budget->addWidget(new QLabel(QStringLiteral("106"), this), 2, 3);
    budget->addWidget(cb106, 3, 3);
    budget->addWidget(new QLabel(QStringLiteral("107"), this), 4, 0);
    budget->addWidget(cb107, 5, 0);
    budget->addWidget(new QLabel(QStringLiteral("Год"), this), 4, 1);
    budget->addWidget(edtTaxYear, 5, 1);
    budget->addWidget(new QLabel(QStringLiteral("108"), this), 4, 2);
    budget->addWidget(edt108, 5, 2);
    budget->addWidget(new QLabel(QStringLiteral("109"), this), 4, 3);
    budget->addWidget(edt109, 5, 3);
    budget->addWidget(new QLabel(QStringLiteral("110"), this), 4, 4);
    budget->addWidget(cb110, 5, 4);

    auto* parties = new QHBoxLayout;
    parties->addWidget(payer);
    parties->addWidget(recipient);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCheck);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnTemplate);
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addLayout(head);
    root->addLayout(parties);
    root->addLayout(budget);
    root->addWidget(new QLabel(QStringLiteral("Назначение платежа"), this));
    root->addWidget(mPurpose);
    root->addLayout(buttons);

    // Runs on every keystroke, so it uses Read and drops the error text: a half-typed sum just
    // empties the words. The check button uses Take instead, where the user is to be told.
    connect(edtSum, &QLineEdit::textChanged, this, [this] {
        QString wire, error;
        edtSumWords->setText(edtSum->Read(wire, error) ? RealToRouble(western::WireAmount(wire)) : QString());
    });
    // The order is checked with its sum: one that does not read is named in the error box.
    connect(btnCheck, &QPushButton::clicked, this, [this] {
        if (QString sum; edtSum->Take(sum))
            btnSend->setEnabled(true);
    });
    // Sending and templates have no command in this version: they say so instead of nothing.
    for (QPushButton* none : {btnSend, btnTemplate})
        connect(none, &QPushButton::clicked, this, [] { ShowInfo(NotImplementedText()); });
    // The lookup sends a server command and goes through GuardedAction; printing runs directly and
    // shows its own errors.
    connect(btnBik, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnBikClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmPayOrder::~TfmPayOrder() = default;

// Sends two commands that do not depend on each other: if the accounts are refused, the code lists
// are still requested. Items are appended and the combos are not cleared first, so a second call
// on the same dialog would list everything twice.
void TfmPayOrder::Prepare()
{
    GuardedAction([this] {
        uCMD_::TCMD& cmd = SessionOlderCmd();
        uCMD_::TResultCMDPtr zenks = cmd.SendCMD({}, QStringLiteral("getlist_zenk"), false);
        // A missing answer is passed over without a message here, while a refused one shows the
        // server's text.
        if (!Succeeded(zenks)) {
            if (zenks)
                ShowInfo(zenks->result_text);
        } else if (const uCMD_::TResultFields* t = zenks->Table.get()) {
            for (int row = 0; row < t->RowCount; ++row) {
                const QString zenk = t->GetFieldValue(QStringLiteral("zenk"), row);
                // The text reads like "account; (balance currency) name", while the item's data is
                // the account alone, so the balance in the caption never gets into a value read
                // from the combo.
                cbZenk->addItem(zenk + QStringLiteral("; (") + BalanceText(t->GetFieldValue(QStringLiteral("summ"), row))
                                    + u' ' + t->GetFieldValue(QStringLiteral("curr"), row) + QStringLiteral(") ")
                                    + t->GetFieldValue(QStringLiteral("name"), row),
                                zenk);
            }
        }
        uCMD_::TResultCMDPtr params = cmd.SendCMD({}, QStringLiteral("getlist_payorder_params"), false);
        // Without the parameters there is nothing to put in the six lists, so the lambda ends
        // here; the accounts loaded above remain.
        if (!Succeeded(params)) {
            if (params)
                ShowInfo(params->result_text);
            return;
        }
        // Pairs each named table of the single answer with the combo it fills. Another list takes
        // one more pair here, provided its table has the same "param" and "value" columns.
        const std::pair<const char*, QComboBox*> lists[] = {{"di_p101", cb101}, {"di_p104", cb104},
                                                            {"di_p106", cb106}, {"di_p107", cb107},
                                                            {"di_p110", cb110}, {"pay_type", cbPayType}};
        for (const auto& [name, combo] : lists) {
            const uCMD_::TResultFields* t = params->GetNamedTable(QLatin1String(name), true);
            for (int row = 0; row < t->RowCount; ++row) {
                const QString param = t->GetFieldValue(QStringLiteral("param"), row);
                // The code ТП with the value "текущий платеж" is shown as "ТП (текущий платеж)",
                // and the item's data is just ТП.
                combo->addItem(param + QStringLiteral(" (") + t->GetFieldValue(QStringLiteral("value"), row) + u')',
                               param);
            }
        }
    });
}

// Fills the read-only payer fields and tells Execute whether the dialog may open. False means that
// there was no answer or that the server refused; a refusal also shows the server's text.
bool TfmPayOrder::FillPayer()
{
    edtDate->setText(FormatDate(QDate::currentDate()));
    // Declared outside the guarded lambda so that the answer outlives it. If the command does not
    // get as far as assigning it, res stays null and the test below ends the method.
    uCMD_::TResultCMDPtr res;
    GuardedAction([&res] {
        // The bank code is fixed: the payer's side does not depend on anything the user chooses in
        // the dialog.
        res = SessionOlderCmd().SendCMD({{QStringLiteral("bank_code"), QStringLiteral("9")}},
                                        QStringLiteral("get_bank_requisite"), false);
    });
    if (!res)
        return false;
    if (!Succeeded(res)) {
        ShowInfo(res->result_text);
        return false;
    }
    // Connects the names in the answer's "param" column with the edits. The payer is filled from
    // the bank's own recipient requisites, which is why "recipient_inn" goes to edtPayerInn.
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"recipient_inn", edtPayerInn}, {"kpp", edtPayerKpp},         {"org_name", edtPayerName},
        {"bank_name", edtPayerBank},    {"corraccount", edtPayerCorr}, {"bik", edtPayerBik}};
    // Each row is compared with each pair, so the order of the rows does not matter. A row with
    // "param" equal to "bik" puts its "value" into edtPayerBik; rows with other names are skipped,
    // and a name that is absent leaves its edit empty.
    if (const uCMD_::TResultFields* t = res->Table.get())
        for (int row = 0; row < t->RowCount; ++row)
            for (const auto& [param, edit] : fields)
                if (t->GetFieldValue(QStringLiteral("param"), row) == QLatin1String(param))
                    edit->setText(t->GetFieldValue(QStringLiteral("value"), row));
    // An answer that succeeded counts as enough even if it has no table; the payer fields are then
    // left empty and the dialog still opens.
    return true;
}

// The payer's requisites are loaded before the modal loop starts. If that fails the dialog never
// appears, and the caller gets the same false as for a closed dialog.
bool TfmPayOrder::Execute()
{
    if (!FillPayer())
        return false;
    return ExecModal(*this) == QDialog::Accepted;
}

// Asks the server for the bank behind the typed BIK and fills the recipient's bank name and
// correspondent account. The other recipient fields are left as the user typed them.
void TfmPayOrder::btnBikClick()
{
    // Trimming removes spaces that come along when a BIK is pasted.
    uCMD_::TResultCMDPtr res =
        SessionOlderCmd().SendCMD({{QStringLiteral("bik"), edtBik->text().trimmed()}}, QStringLiteral("bik_to_info"), false);
    if (!res)
        return;
    if (!Succeeded(res)) {
        ShowInfo(res->result_text);
        return;
    }
    const uCMD_::TResultFields* t = res->Table.get();
    // An answer without rows leaves the two fields with what they held before; the first row is
    // the one used below.
    if (!t || t->RowCount == 0)
        return;
    edtRecipientCorr->setText(t->GetFieldValue(QStringLiteral("KSNP"), 0));
    // The name and the town are joined with " г." and no space after it: "Банк" and "Москва" give
    // "Банк г.Москва".
    edtRecipientBank->setText(t->GetFieldValue(QStringLiteral("NAMEP"), 0) + QStringLiteral(" г.")
                              + t->GetFieldValue(QStringLiteral("NNP"), 0));
}

// Loads the template and shows it without adding a data source, so nothing typed in the dialog is
// passed to the report.
void TfmPayOrder::btnPrintClick()
{
    TReport report;
    QString err;
    // The folder is put straight in front of the file name, so PathReport must end with a
    // separator. Without dmApi the bare name is used.
    bool shown = report.LoadFromFile((dmApi ? dmApi->PathReport : QString()) + kBlankTemplate, err);
    // A template that did not load skips the display step and keeps its own reason in err.
    // Otherwise the application's ShowReport is preferred, and the preview is used where it is not
    // set.
    if (shown)
        shown = dmApi && dmApi->Print && dmApi->Print->ShowReport ? dmApi->Print->ShowReport(report, err)
                                                                  : report.ShowPreview(this, err);
    if (!shown)
        ShowError(err);
}

// The dialog lives on the stack for one call, so each opening starts with fresh lists and empty
// recipient fields.
bool ShowPayOrder(QWidget* parent)
{
    TfmPayOrder dialog(parent);
    dialog.Prepare();
    return dialog.Execute();
}
