/*
 * Builds and runs the dialog that books a payment sent through the bank to a gateway, a provider
 * or another correspondent. The chosen radio button steers everything: OptionChanged enables only
 * its inputs, CheckInput asks only for those, and EntryFields adds only its fields. On "Провести"
 * btnOkClick checks the form, sends the transfer from the provider first if that is ticked, and
 * then books the expense with the transfer's transaction number. FTransferTransact remembers a
 * transfer that went through until its expense is booked, so a retry does not move the money
 * twice. The provider list and the rows of FProviders share one order, and the provider methods
 * rely on it.
 */
#include "settlement/bankflows/AdmBankOutFlow.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "settlement/bankflows/BankEntryForm.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "settlement/bankflows/BankFlowKit.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DateField.h"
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
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Stands in both provider labels while no provider is chosen, from the constructor on and again
// whenever ProviderChanged finds no matching row.
const QString kNoProvider = QStringLiteral("<Выберите поставщика услуг>");

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// Lays out the controls, connects them, brings their enabled states in line with the default
// option, and leaves the filling of the lists to the load at the end. The order matters: signals
// are connected only after the controls they touch exist.
TfmAdmBankOutFlow::TfmAdmBankOutFlow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmBankOutFlow"));
    setWindowTitle(QStringLiteral("Банковский расход"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(CreateHeaderBand(QStringLiteral("Банковский расход"), this));
    root->addWidget(bankentry::Note(this, QStringLiteral("Здесь Вы можете отмечать все платежные документы, "
                                                        "отправленные по банку")));
    auto* form = new QFormLayout;
    const bankflows::TBankAccountRow bank = bankflows::NewBankAccountRow(this, false);
    cbBank = bank.combo;
    btnRefreshBank = bank.refresh;
    btnDictBank = bank.dictionary;
    form->addRow(QStringLiteral("Расчетный счет:"), bank.layout);
    MarkRequired(bank.combo);
    dtpSend = bankentry::NewDate(this, "dtpSend", QStringLiteral("Дата отправки"));
    form->addRow(QStringLiteral("Дата отправки:"), dtpSend);
    MarkRequired(dtpSend);
    chkDateEnd = new QCheckBox(QStringLiteral("Дата проводки:"), this);
    chkDateEnd->setObjectName(QStringLiteral("chkDateEnd"));
    dtpDateEnd = bankentry::NewDate(this, "dtpDateEnd", QStringLiteral("Дата проводки"));
    // Matches the unticked box beside it; from then on the toggled signal keeps the two in step,
    // and CheckInput and EntryFields look at the box, not at the date.
    dtpDateEnd->setEnabled(false);
    form->addRow(chkDateEnd, dtpDateEnd);
    edtDocNum = bankentry::AddRequiredLine(form, this, "edtDocNum", QStringLiteral("№ документа:"));
    edtSum = bankentry::NewAmount(this, "edtSum", QStringLiteral("Сумма"));
    form->addRow(QStringLiteral("Сумма:"), edtSum);
    MarkRequired(edtSum);
    chkComiss = new QCheckBox(QStringLiteral("Комиссия банка:"), this);
    chkComiss->setObjectName(QStringLiteral("chkComiss"));
    edtComiss = bankentry::NewAmount(this, "edtComiss", QStringLiteral("Комиссия банка"));
    // A commission ticked is one the user means to give: an empty one is asked for, not sent as nothing.
    edtComiss->SetOptional(false);
    edtComiss->setEnabled(false);
    form->addRow(chkComiss, edtComiss);
    root->addLayout(form);

    gbCorr = new QGroupBox(QStringLiteral(" Корреспондент "), this);
    gbCorr->setObjectName(QStringLiteral("gbCorr"));
    auto* corr = new QVBoxLayout(gbCorr);
    rbGate = new QRadioButton(QStringLiteral("Пополнение счета шлюза"), gbCorr);
    rbGate->setObjectName(QStringLiteral("rbGate"));
    // Set before the signals are connected, so it does not run OptionChanged; the explicit call
    // further down applies this default to the inputs. The three radio buttons exclude one another
    // because they share gbCorr as their parent, so a new option must be created in it too.
    rbGate->setChecked(true);
    corr->addWidget(rbGate);
    auto* gateForm = new QFormLayout;
    lblGate = NewLabel(gbCorr, "lblGate", QStringLiteral("Шлюз:"));
    cbGate = new QComboBox(gbCorr);
    cbGate->setObjectName(QStringLiteral("cbGate"));
    gateForm->addRow(lblGate, cbGate);
    MarkRequired(cbGate, true, lblGate);
    corr->addLayout(gateForm);

    rbProvider = new QRadioButton(QStringLiteral("Расчет с поставщиком услуг"), gbCorr);
    rbProvider->setObjectName(QStringLiteral("rbProvider"));
    corr->addWidget(rbProvider);
    auto* providerForm = new QFormLayout;
    lblProvider = NewLabel(gbCorr, "lblProvider", QStringLiteral("Поставщик:"));
    cbProvider = new QComboBox(gbCorr);
    cbProvider->setObjectName(QStringLiteral("cbProvider"));
    providerForm->addRow(lblProvider, cbProvider);
    MarkRequired(cbProvider, true, lblProvider);
    lblServices = NewLabel(gbCorr, "lblServices", QStringLiteral("Сервисы поставщика: "));
    lblServicesValue = NewLabel(gbCorr, "lblServicesValue", kNoProvider);
    lblServicesValue->setWordWrap(true);
    // The server's texts are shown as they are, never as markup.
    lblServicesValue->setTextFormat(Qt::PlainText);
    providerForm->addRow(lblServices, lblServicesValue);
    lblDetails = NewLabel(gbCorr, "lblDetails", QStringLiteral("Реквизиты:"));
    lblDetailsValue = NewLabel(gbCorr, "lblDetailsValue", kNoProvider);
    lblDetailsValue->setTextFormat(Qt::PlainText);
    providerForm->addRow(lblDetails, lblDetailsValue);
    chkTransfer = new QCheckBox(QStringLiteral("Списать с провайдера на счет"), gbCorr);
    chkTransfer->setObjectName(QStringLiteral("chkTransfer"));
    cbZenkSelf = new QComboBox(gbCorr);
    cbZenkSelf->setObjectName(QStringLiteral("cbZenkSelf"));
    providerForm->addRow(chkTransfer, cbZenkSelf);
    corr->addLayout(providerForm);

    rbOther = new QRadioButton(QStringLiteral("Другой корреспондент"), gbCorr);
    rbOther->setObjectName(QStringLiteral("rbOther"));
    corr->addWidget(rbOther);
    gbOther = new QGroupBox(gbCorr);
    gbOther->setObjectName(QStringLiteral("gbOther"));
    auto* otherForm = new QFormLayout(gbOther);
    edtOtherBik = bankentry::AddRequiredLine(otherForm, gbOther, "edtOtherBik", QStringLiteral("БИК:"));
    edtOtherAccount = bankentry::AddRequiredLine(otherForm, gbOther, "edtOtherAccount", QStringLiteral("Номер счета:"));
    edtOtherName = bankentry::AddRequiredLine(otherForm, gbOther, "edtOtherName", QStringLiteral("Название (ФИО):"));
    corr->addWidget(gbOther);
    root->addWidget(gbCorr);

    memStatement = bankentry::AddStatement(this, root);
    const bankentry::TButtons buttons = bankentry::AddButtons(this, root);
    chkClose = buttons.close;
    btnOk = buttons.ok;
    btnClose = buttons.cancel;

    // Switching options fires toggled twice, once for the button released and once for the one
    // pressed. That does no harm, because OptionChanged works out every state afresh from the
    // buttons and keeps nothing between calls.
    for (QRadioButton* rb : {rbGate, rbProvider, rbOther})
        connect(rb, &QRadioButton::toggled, this, [this] { OptionChanged(); });
    connect(chkTransfer, &QCheckBox::toggled, this, [this] { OptionChanged(); });
    connect(chkDateEnd, &QCheckBox::toggled, dtpDateEnd, &QWidget::setEnabled);
    connect(chkComiss, &QCheckBox::toggled, edtComiss, &QWidget::setEnabled);
    connect(cbProvider, &QComboBox::currentIndexChanged, this, [this] { ProviderChanged(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    // A remembered transfer is valid only for the amount, provider and receiving account it was
    // made with. Changing one of them, or the transfer box, drops its number, so the next press
    // sends a new transfer. Any new input that changes what TransferFields moves must be connected
    // here as well.
    auto forgetTransfer = [this] { FTransferTransact.clear(); };
    connect(edtSum, &QLineEdit::textChanged, this, forgetTransfer);
    connect(cbProvider, &QComboBox::currentIndexChanged, this, forgetTransfer);
    connect(chkTransfer, &QCheckBox::toggled, this, forgetTransfer);
    connect(cbZenkSelf, &QComboBox::currentIndexChanged, this, forgetTransfer);
    OptionChanged();
    if (dmApi)
        dmApi->SetFormLang(this);

    LoadAfterRightCheck(this, [this] { GuardedAction([this] {
        if (dmApi && dmApi->LoadDB) {
            QString err;
            dmApi->LoadDB->LoadZenks(cbZenkSelf, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true);
        }
        bankflows::LoadGateways(cbGate, false);
        FProviders = bankflows::LoadProviders();
        // Adding the first item to an empty combo box makes it current, which would run
        // ProviderChanged in the middle of filling. With signals blocked until the index is back
        // at -1, the labels keep their "choose a provider" text and the user has to pick one.
        const bool blocked = cbProvider->blockSignals(true);
        if (const uCMD_::TResultFields* t = FProviders ? FProviders->Table.get() : nullptr)
            for (int r = 0; r < t->RowCount; ++r)
                ComboAddItem(cbProvider,
                             t->GetFieldValue(QStringLiteral("name"), r) + QStringLiteral(" (") +
                                 t->GetFieldValue(QStringLiteral("formlist"), r) + u')',
                             t->GetFieldValue(QStringLiteral("id"), r) + u'-' + t->GetFieldValue(QStringLiteral("zenk"), r));
        // Leaves no provider chosen, so the required mark on cbProvider has something to ask for.
        cbProvider->setCurrentIndex(-1);
        cbProvider->blockSignals(blocked);
    }); });
}

TfmAdmBankOutFlow::~TfmAdmBankOutFlow() = default;

bool TfmAdmBankOutFlow::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// Recomputes which correspondent inputs are enabled. This also decides what is validated, since
// disabled inputs are not asked for; values typed under another option stay in place and are
// simply not sent.
void TfmAdmBankOutFlow::OptionChanged()
{
    const bool gate = rbGate->isChecked();
    const bool provider = rbProvider->isChecked();
    lblGate->setEnabled(gate);
    cbGate->setEnabled(gate);
    for (QWidget* w : std::initializer_list<QWidget*>{lblProvider, cbProvider, lblServices, lblServicesValue, lblDetails,
                                                     lblDetailsValue, chkTransfer})
        w->setEnabled(provider);
    // The receiving account needs both the provider option and the ticked box: a box left ticked
    // while "gate" is chosen keeps this list disabled.
    cbZenkSelf->setEnabled(provider && chkTransfer->isChecked());
    gbOther->setEnabled(rbOther->isChecked());
}

// Shows the services and bank details of the chosen provider, read from the row of FProviders that
// has the same number as the combo's index.
void TfmAdmBankOutFlow::ProviderChanged()
{
    const int row = cbProvider->currentIndex();
    const uCMD_::TResultFields* t = FProviders ? FProviders->Table.get() : nullptr;
    // Covers a list that has not been loaded, no choice (index -1) and an index past the table;
    // each of them puts the prompt text back.
    if (!t || row < 0 || row >= t->RowCount) {
        lblServicesValue->setText(kNoProvider);
        lblDetailsValue->setText(kNoProvider);
        return;
    }
    lblServicesValue->setText(t->GetFieldValue(QStringLiteral("formlist"), row));
    lblDetailsValue->setText(bankflows::ProviderDetails(*t, row));
}

// Reads one column of the chosen provider's row and gives an empty string while no provider table
// is there. TransferFields and EntryFields take id and zenk from here, not from the joined value
// in the combo, so nothing has to be split.
QString TfmAdmBankOutFlow::ProviderField(const char* name) const
{
    const uCMD_::TResultFields* t = FProviders ? FProviders->Table.get() : nullptr;
    return t ? t->GetFieldValue(QLatin1String(name), cbProvider->currentIndex()) : QString();
}

QString TfmAdmBankOutFlow::CorrType() const
{
    // "other" is what remains when neither of the first two buttons is checked; a fourth option
    // would need its own test before it.
    return rbGate->isChecked() ? QStringLiteral("gate") : rbProvider->isChecked() ? QStringLiteral("provider")
                                                                                   : QStringLiteral("other");
}

// Stops at the first failure, so one press brings up one problem. The amount has to read as a
// number before it is compared with zero, and the dates are taken before the amount is looked at.
bool TfmAdmBankOutFlow::CheckInput()
{
    const bool provider = rbProvider->isChecked();
    // The correspondent's inputs of the options not chosen are disabled, so only the chosen one's are asked for.
    if (!RequiredFilled(this) || !dtpSend->Take() || (chkDateEnd->isChecked() && !dtpDateEnd->Take())
        || !bankentry::AmountReads(edtSum))
        return false;
    const bool failed = InputRuleFailed({
        {bankentry::IsZero(edtSum), "message462", edtSum},
        // Until the background load has delivered, the list holds only its loading text.
        {provider && chkTransfer->isChecked() && ComboGetValue(cbZenkSelf).isEmpty(), "message469", cbZenkSelf},
    });
    // The commission is read last, and only when its box is ticked; text left in the disabled
    // field cannot block the entry.
    return !failed && (!chkComiss->isChecked() || bankentry::AmountReads(edtComiss));
}

// Builds the "sub_pay_corr" order from the same amount, document number and send date as the
// expense that follows. The description is put together from two message texts: for document 17 it
// is the first text, "17", the second text and the formatted send date.
uCMD_::TFormFields TfmAdmBankOutFlow::TransferFields() const
{
    return {{QStringLiteral("uid"), ProviderField("id")},
            {QStringLiteral("zenk"), ProviderField("zenk")},
            {QStringLiteral("sum"), edtSum->Wire()},
            {QStringLiteral("description"), LangMessage(QStringLiteral("message474")) + edtDocNum->text() +
                                                LangMessage(QStringLiteral("message475")) + FormatDate(dtpSend->date())},
            {QStringLiteral("zenk_self"), ComboGetValue(cbZenkSelf)}};
}

// Builds the expense from the form as it stands. Optional parts are left out when not chosen
// instead of being sent empty: date_end and comiss depend on their boxes, and the correspondent's
// fields on the option, so a BIK typed before switching to "gate" is not sent.
uCMD_::TFormFields TfmAdmBankOutFlow::EntryFields(const QString& transact) const
{
    uCMD_::TFormFields f{{QStringLiteral("settlaccount"), ComboGetValue(cbBank)},
                         {QStringLiteral("sum"), edtSum->Wire()},
                         {QStringLiteral("poste_restante_num"), edtDocNum->text()},
                         {QStringLiteral("statement"), memStatement->toPlainText()},
                         {QStringLiteral("date_flow"), WireDate(dtpSend->date())},
                         {QStringLiteral("type_corr"), CorrType()},
                         {QStringLiteral("transact"), transact}};
    if (chkDateEnd->isChecked())
        f.AddFormField(QStringLiteral("date_end"), WireDate(dtpDateEnd->date()));
    if (rbGate->isChecked()) {
        f.AddFormField(QStringLiteral("gate_how"), ComboGetValue(cbGate));
    } else if (rbProvider->isChecked()) {
        f.AddFormField(QStringLiteral("provider_id"), ProviderField("id"));
        f.AddFormField(QStringLiteral("provider_zenk"), ProviderField("zenk"));
    } else {
        f.AddFormField(QStringLiteral("other_corr_bik"), edtOtherBik->text());
        f.AddFormField(QStringLiteral("other_corr_account"), edtOtherAccount->text());
        f.AddFormField(QStringLiteral("other_corr_name"), edtOtherName->text());
    }
    if (chkComiss->isChecked())
        f.AddFormField(QStringLiteral("comiss"), edtComiss->Wire());
    return f;
}

// Runs the checks, then the transfer if one is asked for, then the expense. The transfer must come
// first because its transaction number goes into the expense; the steps are separate commands, so
// the expense may be refused after the money has moved.
void TfmAdmBankOutFlow::btnOkClick()
{
    if (!RequiredFilled(this))
        return;
    if (!CheckInput())
        return;
    // Sent when no transfer belongs to the expense, which covers the gateway, another
    // correspondent and a provider without the box ticked.
    QString transact = QStringLiteral("0");
    // Reached on a retry: the transfer went through earlier, the expense was refused, and nothing
    // the transfer depends on has changed since.
    if (rbProvider->isChecked() && chkTransfer->isChecked() && !FTransferTransact.isEmpty()) {
        transact = FTransferTransact;
        // A transfer whose answer named no transaction is not given the number 0 on the screen.
        const QString named = transact == QLatin1String("0") ? QString() : QStringLiteral(" (транзакция %1)").arg(transact);
        ShowInfo(QStringLiteral("Перевод уже выполнен%1: расход проводится с ним, новый перевод не отправляется.")
                     .arg(named));
    } else if (rbProvider->isChecked() && chkTransfer->isChecked()) {
        // A transfer that did not go through books no expense: the refusal was shown and the form stays.
        const uCMD_::TResultCMDPtr transfer = SendOrder(TransferFields(), QStringLiteral("sub_pay_corr"));
        if (!transfer)
            return;
        ShowInfo(transfer->result_text);
        transact = transfer->GetAnswerValue(QStringLiteral("transact"));
        // An empty number is stored as "0", because an empty FTransferTransact means that no
        // transfer was made; otherwise a retry would send the transfer again.
        FTransferTransact = transact.isEmpty() ? QStringLiteral("0") : transact;
    }
    // On a refusal FTransferTransact is kept on purpose, so that the next press books the expense
    // on the transfer already made.
    if (!bankentry::SendEntry(this, EntryFields(transact), QStringLiteral("adm_bank_out_flow"), chkClose))
        return;
    // The transfer is now used up by its expense; the next entry must make its own.
    FTransferTransact.clear();
    if (!chkClose->isChecked())
        edtSum->setText(QStringLiteral("0"));
}
