/*
 * Extends the common subdealer dialog with an overdraft choice and the basis of the payment, and
 * sends the credit as "sub_pay_transfer". A complete ID loads the subdealer's accounts into
 * ResZenk, which then feeds the account list, the overdraft label and the balance check before
 * sending. SearchZenk carries an account number from the search button into that load, so that the
 * found account ends up selected. The two free functions at the end differ in whether GetData
 * fills the lists of persons and bank accounts before the ID is written in.
 */
#include "accounts/zenks/SubCorrCredit.h"

#include "accounts/zenks/SubCorrSupport.h"
#include "accounts/zenks/ThreadGetInfoSubDialer.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using subcorr::Lang;

namespace {

const QString kHeader = QStringLiteral("Пополнение субдилерского счета");
// Shared by the request for the subdealer's account list and by the credit itself.
const QString kSubdealerScript = QStringLiteral("semtra/subdealer.py");

} // namespace

// The base constructor has already made gbSub, IdRow and SubGrid, which are extended here.
// AddPayAndLayOut must come before the connections, since it creates btnOk and btnAddPerson, and
// FinishBuild comes after the widgets exist.
TfmSubTransfer::TfmSubTransfer(QWidget* parent)
    : TSubCorrDialog("fmSubTransfer", kHeader, {QString(), QStringLiteral("Номер пополняемого счета:")}, parent)
{
    // ---- the subdealer's own controls
    btnFindZenk = Named(new QPushButton(QStringLiteral("Найти по номеру счета"), gbSub), "btnFindZenk");
    // The base class created cbZenk before this button, so in creation order Tab would reach it
    // too late; this places it directly after btnId.
    QWidget::setTabOrder(btnId, btnFindZenk);
    chbToOver = Named(new QCheckBox(QStringLiteral("Зачислить в овердрафт (дать в долг)"), gbSub), "chbToOver");
    chbFromOver = Named(new QCheckBox(QStringLiteral("Списать овердрафт"), gbSub), "chbFromOver");
    // On from the start, so the balance check in btnOkClick applies unless the user clears this
    // box or ticks the other one.
    chbFromOver->setChecked(true);
    IdRow->addWidget(btnFindZenk);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chbToOver);
    checks->addWidget(chbFromOver);
    checks->addStretch();
    // Row 3 is the first free one: the base class uses rows 0 to 2 for the ID, the account and the
    // overdraft.
    SubGrid->addLayout(checks, 3, 0, 1, 2);

    // ---- the basis
    gbBasis = Named(new QGroupBox(QStringLiteral("Основание зачисления"), this), "gbBasis");
    rbBank = Named(new QRadioButton(QStringLiteral("Банковский приход"), gbBasis), "rbBank");
    // The three radio buttons exclude each other because they share gbBasis as parent. No signal
    // is connected yet, so the constructor calls BasisChange itself further down.
    rbBank->setChecked(true);
    rbCash = Named(new QRadioButton(QStringLiteral("Взнос наличными в кассу"), gbBasis), "rbCash");
    rbOther = Named(new QRadioButton(QStringLiteral("Другое:"), gbBasis), "rbOther");
    edtOther = Named(new QLineEdit(gbBasis), "edtOther");
    pnlBank = Named(new QWidget(gbBasis), "pnlBank");
    edtPayOrder = Named(new QLineEdit(pnlBank), "edtPayOrder");
    dtpPayDate = NewDateField(pnlBank, "dtpPayDate", QStringLiteral("Дата платежного поручения"));
    dtpPayDate->setCalendarPopup(true);
    // The required date starts at today on every way in, so that it can be typed over and its calendar opens
    // where a payment order is dated; an empty date is never sent.
    dtpPayDate->setDate(QDate::currentDate());
    cbBankself = Named(new QComboBox(pnlBank), "cbBankself");
    btnDictBank = Named(new QToolButton(pnlBank), "btnDictBank");
    btnDictBank->setText(QStringLiteral("..."));
    btnDictBank->setToolTip(QStringLiteral("Список банков"));
    btnRefreshBankself = Named(new QToolButton(pnlBank), "btnRefreshBankself");
    btnRefreshBankself->setText(QStringLiteral("↻"));
    btnRefreshBankself->setToolTip(QStringLiteral("Обновить список банковских счетов"));
    edtSender = Named(new QLineEdit(pnlBank), "edtSender");
    {
        auto* bank = new QGridLayout(pnlBank);
        bank->setContentsMargins(18, 0, 0, 0);
        auto* orderCaption = new QLabel(QStringLiteral("согласно платежного поручения №:"), pnlBank);
        bank->addWidget(orderCaption, 0, 0);
        auto* orderRow = new QHBoxLayout;
        orderRow->addWidget(edtPayOrder, 1);
        auto* dateCaption = new QLabel(QStringLiteral("от:"), pnlBank);
        orderRow->addWidget(dateCaption);
        orderRow->addWidget(dtpPayDate);
        bank->addLayout(orderRow, 0, 1);
        auto* bankCaption = new QLabel(QStringLiteral("на р/счет:"), pnlBank);
        bank->addWidget(bankCaption, 1, 0);
        MarkRequired(edtPayOrder, true, orderCaption);
        MarkRequired(dtpPayDate, true, dateCaption);
        MarkRequired(cbBankself, true, bankCaption);
        auto* bankRow = new QHBoxLayout;
        bankRow->addWidget(cbBankself, 1);
        bankRow->addWidget(btnDictBank);
        bankRow->addWidget(btnRefreshBankself);
        bank->addLayout(bankRow, 1, 1);
        bank->addWidget(new QLabel(QStringLiteral("отправитель:"), pnlBank), 2, 0);
        bank->addWidget(edtSender, 2, 1);
        bank->setColumnStretch(1, 1);
        auto* v = new QVBoxLayout(gbBasis);
        v->addWidget(rbBank);
        v->addWidget(pnlBank);
        v->addWidget(rbCash);
        auto* otherRow = new QHBoxLayout;
        otherRow->addWidget(rbOther);
        otherRow->addWidget(edtOther, 1);
        v->addLayout(otherRow);
        MarkRequired(edtOther, true, rbOther);
    }

    // ---- the credit
    AddPayAndLayOut({QStringLiteral("Параметры пополнения"), QStringLiteral("Сумма зачисления:"),
                     QStringLiteral("Комментарий получателю:"), kHeader, QStringLiteral("Счет списания (свой):")},
                    QStringLiteral("Зачислить средства"), gbBasis);

    connect(edtId, &TSubdealerIdEdit::IdComplete, this, &TfmSubTransfer::LoadSubdealer);
    connect(cbZenk, &QComboBox::currentIndexChanged, this, &TfmSubTransfer::cbZenkChange);
    connect(btnFindZenk, &QPushButton::clicked, this, &TfmSubTransfer::btnFindZenkClick);
    // Uses clicked, which only a user's click raises, and not toggled: each handler clears the
    // other box with setChecked, and that must not start the other handler.
    connect(chbToOver, &QCheckBox::clicked, this, &TfmSubTransfer::chbToOverClick);
    connect(chbFromOver, &QCheckBox::clicked, this, &TfmSubTransfer::chbFromOverClick);
    // Switching the basis toggles two buttons, so BasisChange runs twice; it only reads the
    // current state, so the repeat does no harm.
    for (QRadioButton* rb : {rbBank, rbCash, rbOther})
        connect(rb, &QRadioButton::toggled, this, &TfmSubTransfer::BasisChange);
    connect(btnOk, &QPushButton::clicked, this, &TfmSubTransfer::btnOkClick);
    connect(btnAddPerson, &QPushButton::clicked, this, &TfmSubTransfer::btnAddPersonClick);
    connect(btnRefreshBankself, &QToolButton::clicked, this, &TfmSubTransfer::btnRefreshBankselfClick);
    connect(btnDictBank, &QToolButton::clicked, this, &TfmSubTransfer::btnDictBankClick);
    BasisChange();

    FinishBuild(false);
    resize(qMax(720, sizeHint().width()), sizeHint().height());
}

// The persons come first, and a failure there leaves the bank accounts, the date and SearchZenk
// untouched. setResult only records the rejection and does not close anything; callers must look
// at the returned value. Clearing SearchZenk keeps an earlier search from choosing the account in
// the next load.
bool TfmSubTransfer::GetData()
{
    if (!TLocalData::LoadResponsPerson(cbResponsPerson)) {
        setResult(QDialog::Rejected);
        return false;
    }
    TLocalData::LoadBankself(cbBankself, false, QString());
    dtpPayDate->setDate(QDate::currentDate());
    SearchZenk.clear();
    return true;
}

// Reloads everything that depends on the ID: the name, the account table, the selected account and
// the overdraft label. An ID of another length is ignored and leaves the earlier answer in
// ResZenk, which is why BalanceAllows also asks whether the ID is complete.
void TfmSubTransfer::LoadSubdealer(const QString& id)
{
    GuardedAction([&] {
        if (id.size() != TSubdealerIdEdit::IdLength)
            return;
        if (NeedUpdateName)
            TThreadGetInfoSubDialer::Start(id, lblId);
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("stat_code"), QStringLiteral("-1"));
        params->SetItems(QStringLiteral("uid"), id);
        IResultCMDPtr res;
        const bool ok = SendOneCommand({QStringLiteral("Получение списка счетов субдилера"),
                                        QStringLiteral("sub_getlist_zenk"), kSubdealerScript, params},
                                       &res, nullptr, {false, true});
        // Stored before the list is filled, because changing the list can raise
        // currentIndexChanged, and cbZenkChange reads ResZenk. A failed request stores null, so
        // the old subdealer's balances cannot be used for the new one.
        ResZenk = ok ? res : nullptr;
        const IDataSetPtr table = subcorr::FirstTable(ResZenk);
        subcorr::FillZenks(cbZenk, table);
        // The table row is used directly as the list index, so FillZenks has to keep the table's
        // order: an account found in row 2 selects item 2. A negative row leaves the selection as
        // it is.
        const int searched = subcorr::ZenkRow(table, SearchZenk);
        if (searched >= 0)
            cbZenk->setCurrentIndex(searched);
        // Called directly because the signal does not come when the index stays the same, for
        // example when the list was empty and is empty again.
        cbZenkChange();
        edtPayOrder->clear();
    });
}

// Looks the account up by its value instead of trusting the list index, so the row always belongs
// to the table now in ResZenk.
int TfmSubTransfer::ChosenRow() const
{
    return subcorr::ZenkRow(subcorr::FirstTable(ResZenk), ComboGetValue(cbZenk));
}

void TfmSubTransfer::cbZenkChange()
{
    lblOver->setText(subcorr::OverdraftText(subcorr::FirstTable(ResZenk), ChosenRow()));
}

// Finds the subdealer who owns an account and loads that subdealer. The dialog edits a copy of the
// last number, so cancelling leaves SearchZenk unchanged, while confirming an empty one clears it
// and sends nothing.
void TfmSubTransfer::btnFindZenkClick()
{
    GuardedAction([&] {
        QString zenk = SearchZenk;
        if (!ui::messages().inputValue(Lang(QStringLiteral("message444")), Lang(QStringLiteral("message445")), zenk,
                                       this))
            return;
        // Must be set before the ID is written below: that starts LoadSubdealer, which uses
        // SearchZenk to select the account.
        SearchZenk = zenk;
        if (SearchZenk.isEmpty())
            return;
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("zenk"), SearchZenk);
        IResultCMDPtr res;
        if (!SendOneCommand({QStringLiteral("Проверка существования счета"), QStringLiteral("check_zenk"),
                             QStringLiteral("semtra/notfin_service.py"), params},
                            &res, nullptr, {false, true}))
            return;
        const QString uid = res->GetAnswerValue(QStringLiteral("uid"));
        if (uid == edtId->text())
            LoadSubdealer(uid);   // the same ID again: the field does not announce it
        else
            edtId->setText(uid);
    });
}

// The two overdraft boxes exclude each other, but both may be off. Crediting into overdraft needs
// no basis, so the group is disabled, yet its radio buttons keep their state; btnOkClick therefore
// has to test this box before them.
void TfmSubTransfer::chbToOverClick()
{
    if (chbToOver->isChecked())
        chbFromOver->setChecked(false);
    gbBasis->setEnabled(!chbToOver->isChecked());
}

// Clearing this box changes nothing else. Ticking it switches the other one off, and the basis
// must be enabled again here because setChecked does not raise clicked.
void TfmSubTransfer::chbFromOverClick()
{
    if (chbFromOver->isChecked()) {
        chbToOver->setChecked(false);
        gbBasis->setEnabled(true);
    }
}

void TfmSubTransfer::BasisChange()
{
    pnlBank->setEnabled(rbBank->isChecked());
    edtOther->setEnabled(rbOther->isChecked());
}

// The order of the tests matters: the table and the row are checked before a cell is read, and the
// balance is parsed last. An empty reason thus means that balance holds a value and may be
// dereferenced below.
bool TfmSubTransfer::BalanceAllows(const Currency& amount)
{
    QString reason;
    const IDataSetPtr table = subcorr::FirstTable(ResZenk);
    const int row = ChosenRow();
    std::optional<Currency> balance;
    if (!edtId->IsComplete() || !ResZenk)
        reason = QStringLiteral("Список счетов субдилера не получен: остаток счета не проверить.");
    else if (!table)
        reason = Lang(QStringLiteral("message654")) + QStringLiteral("0");
    else if (row < 0)
        reason = QStringLiteral("Счет субдилера не выбран: остаток счета не проверить.");
    else if (!(balance = subcorr::AnswerAmount(subcorr::Cell(table, row, QStringLiteral("balance")))))
        reason = QStringLiteral("Остаток счета не прочитан: ") + subcorr::Cell(table, row, QStringLiteral("balance"));
    if (!reason.isEmpty()) {
        ShowError(reason);
        return false;
    }
    // The amount must bring a negative balance up to zero or above: with a balance of -150 an
    // amount of 100 gives -50 and is refused, while 150 gives 0 and passes. The refusal is
    // attached to the amount field.
    if (amount + *balance < Currency()) {
        RefuseTypedField(edtSumm, Lang(QStringLiteral("message449")));
        return false;
    }
    return true;
}

// Checks the amount, then the date, then the balance, and only then builds the request. The amount
// is kept in two forms: the Currency value for the balance check and the string for sending.
void TfmSubTransfer::btnOkClick()
{
    GuardedAction([&] {
        QString sum;
        const std::optional<Currency> amount = subcorr::CheckedAmount(edtId, edtSumm, sum);
        if (!amount)
            return;
        const bool toOver = chbToOver->isChecked();
        // rbBank can still be checked while the whole basis is disabled for an overdraft credit,
        // so the date is demanded only when it will really be sent.
        if (rbBank->isChecked() && !toOver && !dtpPayDate->Take())
            return;
        if (chbFromOver->isChecked() && !BalanceAllows(*amount))
            return;

        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("uid"), edtId->text());
        params->SetItems(QStringLiteral("zenk"), ComboGetValue(cbZenk));
        params->SetItems(QStringLiteral("zenk_transfer"), ComboGetValue(cbZenkTransfer));
        params->SetItems(QStringLiteral("sum"), sum);
        params->SetItems(QStringLiteral("description"), mDescription->toPlainText());
        params->SetItems(QStringLiteral("respons_person"), ComboGetValue(cbResponsPerson));
        params->SetItems(QStringLiteral("to_over"), toOver ? QStringLiteral("1") : QStringLiteral("0"));
        params->SetItems(QStringLiteral("from_over"),
                         chbFromOver->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // Overdraft is tested first and wins over whichever radio button is checked. The codes are
        // 4 for overdraft, 1 for a bank payment, 2 for cash and 3 for another reason; only the
        // bank and other branches add fields of their own. The type goes out as the code and
        // resp_type as the text in the user's language.
        QString basis, type;
        if (toOver) {
            type = QStringLiteral("4");
            basis = Lang(QStringLiteral("message450"));
        } else if (rbBank->isChecked()) {
            params->SetItems(QStringLiteral("payment_order"), edtPayOrder->text());
            params->SetItems(QStringLiteral("payment_date"),
                             WireDate(dtpPayDate->date(), TWireDateForm::DayFirst));
            // Sent twice over: the visible text of the account here and its list value as the code
            // in the next field.
            params->SetItems(QStringLiteral("bankself"), cbBankself->currentText());
            params->SetItems(QStringLiteral("bankself_code"), ComboGetValue(cbBankself));
            params->SetItems(QStringLiteral("banksender"), edtSender->text());
            type = QStringLiteral("1");
            basis = Lang(QStringLiteral("message451"));
        } else if (rbCash->isChecked()) {
            type = QStringLiteral("2");
            basis = Lang(QStringLiteral("message452"));
        } else {
            params->SetItems(QStringLiteral("resp_note"), edtOther->text());
            type = QStringLiteral("3");
            basis = Lang(QStringLiteral("message453"));
        }
        params->SetItems(QStringLiteral("resp_type"), basis);
        params->SetItems(QStringLiteral("type"), type);
        if (!SendOneCommand({QStringLiteral("Зачисление средств субдилеру"), QStringLiteral("sub_pay_transfer"),
                             kSubdealerScript, params}))
            return;
        if (chbClose->isChecked()) {
            accept();
            return;
        }
        // Only the amount and the overdraft label are reset; the subdealer, the account and the
        // basis stay. The label showed the figure from before this credit, so it is blank until an
        // account is selected or loaded again.
        edtSumm->setText(subcorr::ZeroAmount());
        lblOver->clear();
    });
}

// A cancelled or empty name sends nothing. The new person can be selected only after the list has
// been loaded again, by the number that the answer returned.
void TfmSubTransfer::btnAddPersonClick()
{
    GuardedAction([&] {
        QString name;
        if (!ui::messages().inputValue(Lang(QStringLiteral("message651")), Lang(QStringLiteral("message652")), name,
                                       this)
            || name.isEmpty())
            return;
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("name"), name);
        IResultCMDPtr res;
        if (!SendOneCommand({QStringLiteral("Добавление ответственного лица"), QStringLiteral("add_respons_person"),
                             QStringLiteral("semtra/direct.py"), params},
                            &res))
            return;
        // Fetches the persons again, the error box on failure.
        if (TLocalData::LoadResponsPerson(cbResponsPerson))
            ComboSetValue(cbResponsPerson, res->GetAnswerValue(QStringLiteral("num")));
    });
}

// The stored bank accounts are updated first and the list is then filled from them. When the
// update fails, the error is shown and the current list stays.
void TfmSubTransfer::btnRefreshBankselfClick()
{
    GuardedAction([&] {
        QString err;
        if (!TLocalData::UpdateBankself(err)) {
            ShowError(err);
            return;
        }
        TLocalData::LoadBankself(cbBankself, false, QString());
    });
}

void TfmSubTransfer::btnDictBankClick()
{
    GuardedAction([&] { RunDialog(QStringLiteral("TfmDictBank"), {}, this); });
}

// GetData must succeed before the ID is written, since writing it starts the request for the
// subdealer's accounts; returning false reports the failure to LoadAfterRightCheck. The references
// in the lambda hold because the dialog and uid outlive Execute.
bool RunSubTransferPrepared(const QString& uid, QWidget* parent)
{
    TfmSubTransfer dialog(parent);
    LoadAfterRightCheck(&dialog, [&dialog, &uid] {
        if (!dialog.GetData())
            return false;
        dialog.edtId->setText(uid);
        return true;
    });
    return dialog.Execute();
}

// GetData is not called here, so the person and bank account lists are left to their refresh
// buttons. The payment date is still today's, because the constructor sets it.
bool RunSubTransfer(const QString& uid, QWidget* parent)
{
    TfmSubTransfer dialog(parent);
    // A complete ID asks the server for its user: only once the dialog may open.
    if (!uid.isEmpty())
        LoadAfterRightCheck(&dialog, [&dialog, &uid] { dialog.edtId->setText(uid); });
    return dialog.Execute();
}
