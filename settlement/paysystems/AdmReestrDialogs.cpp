/*
 * Runs three dialogs for payment registries: one sets the paid status, one lists a registry's
 * payments, and one searches for a payment or a registry. The constructors build and wire the
 * widgets without sending a command themselves, so the bank list stays empty until LoadBanks runs
 * and the payments list until btnRefreshClick does. From there a click checks the input, sends a
 * command through SessionOlderCmd and puts the answer in a grid or a message. ChangePayNote stands
 * apart from the dialogs: it works on whatever TReestrPaysGrid it is handed, and the payments
 * dialog passes its own.
 */
#include "settlement/paysystems/AdmReestrDialogs.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "settlement/payouts/PayoutKit.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/lists/OlderListScreen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton* DialogButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Hands back the same pointer with its concrete type, so one expression can create a widget, name
// it and assign it to a member such as QLineEdit* without a cast.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// Edits the note of the current row and returns true only once the server has accepted it and the
// cell has been updated. No row, a cancelled question, an unchanged note and a refusal all give
// false, with the cell as it was.
bool ChangePayNote(QWidget* parent, TReestrPaysGrid& pays, const QString& title, const QString& prompt)
{
    const int row = pays.CurrentRow();
    if (row < 0)
        return false;
    const QString old = pays.Cell(row, TReestrPaysGrid::cNote);
    // The question works on this copy while the old text stays beside it for comparison: if "abc"
    // comes back as "abc", note == old holds and no command goes out.
    QString note = old;
    if (!ui::messages().inputValue(title, prompt, note, parent) || note == old)
        return false;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(
        {{QStringLiteral("note"), note}, {QStringLiteral("transact"), pays.Cell(row, TReestrPaysGrid::cTransact)}},
        QStringLiteral("adm_set_note_noreestr"), false);
    // The server's text is shown for acceptance and refusal alike; without a result the message is
    // empty.
    ShowMessage(res ? res->result_text : QString(), TMsgDlgType::mtInformation);
    // A refused note stays unsaved: the grid keeps the note the server holds.
    if (!Succeeded(res))
        return false;
    pays.SetNote(row, note);
    return true;
}

// ---- paid status

TfmAdmReestrPaid::TfmAdmReestrPaid(QWidget* parent, const QString& reestrNum) : QDialog(parent), FReestrNum(reestrNum)
{
    setObjectName(QStringLiteral("fmAdmReestrPaid"));
    setWindowTitle(QStringLiteral("Статус оплаты реестра"));
    rbNotPaid = Named(new QRadioButton(QStringLiteral("НЕ оплачен"), this), "rbNotPaid");
    rbNotPaid->setChecked(true);
    rbPaid = Named(new QRadioButton(QStringLiteral("оплачен"), this), "rbPaid");
    dtpPay = NewDateField(this, "dtpPay", QStringLiteral("Дата оплаты"));
    dtpPay->setDate(QDate::currentDate());
    dtpPay->setCalendarPopup(true);
    cbBank = Named(new QComboBox(this), "cbBank");
    edPaymentOrder = Named(new QLineEdit(this), "edPaymentOrder");
    btnOk = DialogButton(this, "btnOk", QStringLiteral("ОК"));
    btnOk->setDefault(true);
    btnCancel = DialogButton(this, "btnCancel", QStringLiteral("Отмена"));
    auto* form = new QFormLayout;
    form->addRow(rbNotPaid);
    form->addRow(rbPaid);
    form->addRow(QStringLiteral("Дата оплаты:"), dtpPay);
    MarkRequired(dtpPay);
    form->addRow(QStringLiteral("Банк:"), cbBank);
    MarkRequired(cbBank);
    form->addRow(QStringLiteral("Номер платежного поручения:"), edPaymentOrder);
    MarkRequired(edPaymentOrder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);
    // Both radio buttons have the dialog as parent, which makes them exclusive, so a change of
    // status flips rbPaid whichever button was clicked and watching this one is enough.
    connect(rbPaid, &QRadioButton::toggled, this, [this] { PaidChanged(); });
    // The dialog closes as accepted only when btnOkClick returns true; a missing input leaves it
    // open for correction.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        GuardedAction([this] {
            if (btnOkClick())
                accept();
        });
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // rbPaid has not been toggled yet, so the starting state is applied by hand; without this call
    // the date, bank and order number would be enabled beside a checked "НЕ оплачен".
    PaidChanged();
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmAdmReestrPaid::LoadBanks()
{
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_bank"));
    // Cleared first, so a second call replaces the banks instead of appending them again.
    cbBank->clear();
    if (const uCMD_::TResultFields* t = res->Table.get())
        for (int row = 0; row < t->RowCount; ++row)
            ComboAddItem(cbBank, t->GetFieldValue(QStringLiteral("name"), row),
                         t->GetFieldValue(QStringLiteral("code"), row));
    // Adding to an empty combo box makes its first entry current. Resetting to -1 leaves no bank
    // chosen, so the first of the list is not sent as a choice nobody made.
    cbBank->setCurrentIndex(-1);
}

// Derives all three enabled states from rbPaid, so it can be called at any time; switching back to
// "НЕ оплачен" disables the inputs without clearing them.
void TfmAdmReestrPaid::PaidChanged()
{
    for (QWidget* w : std::initializer_list<QWidget*>{dtpPay, cbBank, edPaymentOrder})
        w->setEnabled(rbPaid->isChecked());
}

bool TfmAdmReestrPaid::btnOkClick()
{
    // The registry number goes with either status. For an unpaid registry just "paid" = "0" joins
    // it, so a date or bank entered before switching back is not sent.
    uCMD_::TFormFields fields{{QStringLiteral("reestr_num"), FReestrNum}};
    if (rbPaid->isChecked()) {
        // The payment's inputs are enabled, and asked for, only for a paid registry.
        if (!RequiredFilled(this) || !dtpPay->Take())
            return false;
        fields.AddFormField(QStringLiteral("paid"), QStringLiteral("1"));
        fields.AddFormField(QStringLiteral("date_pay"), WireDate(dtpPay->date()));
        fields.AddFormField(QStringLiteral("bank_num"), ComboGetValue(cbBank));
        fields.AddFormField(QStringLiteral("payment_order"), edPaymentOrder->text());
    } else {
        fields.AddFormField(QStringLiteral("paid"), QStringLiteral("0"));
    }
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(fields, QStringLiteral("adm_set_reestr_pay_status"), false);
    ShowMessage(res ? res->result_text : QString(), TMsgDlgType::mtInformation);
    // A refusal keeps the dialog with the bank and order number as typed.
    return Succeeded(res);
}

// ---- a registry's payments

TfmAdmReestrPays::TfmAdmReestrPays(QWidget* parent, const QString& reestrNum)
    : QDialog(parent), Pays(this, QStringLiteral("grPays"), false), FReestrNum(reestrNum)
{
    setObjectName(QStringLiteral("fmAdmReestrPays"));
    setWindowTitle(QStringLiteral("Список платежей реестра № ") + reestrNum);
    resize(900, 480);
    lblReestr = Named(new QLabel(this), "lblReestr");
    lblReestr->setText(LangMessage(QStringLiteral("message579")) + QLatin1Char(' ') + reestrNum);
    lblTotals = Named(new QLabel(this), "lblTotals");
    btnRefresh = DialogButton(this, "btnRefresh", QStringLiteral("Обновить"));
    btnNote = DialogButton(this, "btnNote", QStringLiteral("Изменить примечание"));
    btnClose = DialogButton(this, "btnClose", QStringLiteral("Закрыть"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnNote);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* panes = new QHBoxLayout;
    panes->addWidget(lblReestr);
    panes->addSpacing(24);
    panes->addWidget(lblTotals, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(buttons);
    // Pays was constructed with this dialog in the initializer list, before the body runs, so its
    // grid already exists and is just placed here.
    root->addWidget(Pays.Grid, 1);
    root->addLayout(panes);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnRefreshClick(); }); });
    connect(btnNote, &QPushButton::clicked, this, [this] { GuardedAction([this] { ChangeNote(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmAdmReestrPays::~TfmAdmReestrPays() = default;

// Reloads the list by the registry number given to the constructor. The totals come from Pays, so
// they are asked for after Fill; the other way round the label would describe the previous rows.
void TfmAdmReestrPays::btnRefreshClick()
{
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("reestr_num"), FReestrNum}},
                                                         QStringLiteral("adm_getparams_reestr"));
    Pays.Fill(res.get());
    lblTotals->setText(
        Pays.Totals(LangMessage(QStringLiteral("message577")), LangMessage(QStringLiteral("message578"))));
}

// The result can be ignored: ChangePayNote shows the server's message and updates the cell itself,
// so the list needs no reload.
void TfmAdmReestrPays::ChangeNote()
{
    ChangePayNote(this, Pays, LangMessage(QStringLiteral("message580")), LangMessage(QStringLiteral("message581")));
}

// ---- search

TfmAdmReestrFind::TfmAdmReestrFind(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmReestrFind"));
    setWindowTitle(QStringLiteral("Поиск реестра / платежа"));
    resize(820, 460);
    pcPages = Named(new QTabWidget(this), "pcPages");
    // Builds one search page: two ways to search with a field for each, a button and a result
    // grid. The widget pointers are taken by reference, so the same code fills the payment members
    // on the first call and the registry members on the second.
    auto page = [this](const char* name, const QString& caption, QRadioButton*& first, const QString& firstText,
                       QLineEdit*& firstEdit, QRadioButton*& second, const QString& secondText, QLineEdit*& secondEdit,
                       QPushButton*& find, QTableWidget*& grid) {
        auto* p = new QWidget;
        p->setObjectName(QLatin1String(name));
        first = new QRadioButton(firstText, p);
        first->setChecked(true);
        second = new QRadioButton(secondText, p);
        // The first way is by a number of ours (a transaction's, a registry's): digits, named by the way's caption.
        auto* code = new TAmountField(QStringLiteral("Номер") + firstText.mid(firstText.indexOf(u' ', 3)),
                                      p, TAmountField::TKind::Code);
        // Search refuses an empty field with its own message, so the field itself is optional. Its
        // caption is cut from the first space at or after index 3: in "По номеру транзакции" that
        // is index 9, which gives "Номер транзакции".
        code->SetOptional(true);
        firstEdit = code;
        secondEdit = new QLineEdit(p);
        // The first way is checked before the signals are connected, so no toggled signal sets the
        // starting states: the first field is enabled by default and the second is switched off
        // here.
        secondEdit->setEnabled(false);
        connect(first, &QRadioButton::toggled, firstEdit, &QWidget::setEnabled);
        connect(second, &QRadioButton::toggled, secondEdit, &QWidget::setEnabled);
        find = new QPushButton(QStringLiteral("Искать"), p);
        grid = NewOlderListGrid(p, nullptr);
        auto* top = new QGridLayout;
        top->addWidget(first, 0, 0);
        top->addWidget(firstEdit, 0, 1);
        top->addWidget(second, 1, 0);
        top->addWidget(secondEdit, 1, 1);
        top->addWidget(find, 0, 2, 2, 1);
        auto* layout = new QVBoxLayout(p);
        layout->addLayout(top);
        layout->addWidget(grid, 1);
        // The page is created without a parent; addTab hands it to pcPages, which then owns it and
        // the widgets built on it.
        pcPages->addTab(p, caption);
    };
    page("tsFindPay", QStringLiteral("Поиск платежа"), rbByTransact, QStringLiteral("По номеру транзакции"), edTransact,
         rbByParam, QStringLiteral("По параметру платежа"), edParam, btnFindPay, sgPays);
    page("tsFindReestr", QStringLiteral("Поиск реестра"), rbByReestr, QStringLiteral("По номеру реестра"), edReestr,
         rbByOrder, QStringLiteral("По № платежн. поручения"), edOrder, btnFindReestr, sgReestrs);
    // The builder names just the page, so the widgets it made get their object names here, once
    // the members are set and before SetFormLang is given the dialog.
    Named(rbByTransact, "rbByTransact");
    Named(rbByParam, "rbByParam");
    Named(edTransact, "edTransact");
    Named(edParam, "edParam");
    Named(btnFindPay, "btnFindPay");
    Named(sgPays, "sgPays");
    Named(rbByReestr, "rbByReestr");
    Named(rbByOrder, "rbByOrder");
    Named(edReestr, "edReestr");
    Named(edOrder, "edOrder");
    Named(btnFindReestr, "btnFindReestr");
    Named(sgReestrs, "sgReestrs");
    btnClose = DialogButton(this, "btnClose", QStringLiteral("Закрыть"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(pcPages, 1);
    root->addLayout(buttons);
    connect(btnFindPay, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnFindPayClick(); }); });
    connect(btnFindReestr, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnFindReestrClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmAdmReestrFind::~TfmAdmReestrFind() = default;

namespace {

// Sends the search by the chosen way; an empty field gets its message and the focus.
uCMD_::TResultCMDPtr Search(const QString& cmd, bool firstWay, QLineEdit* first, const char* firstField,
                            const char* firstMessage, QLineEdit* second, const char* secondField,
                            const char* secondMessage)
{
    // Only the field of the chosen way is read, so text left in the disabled one has no effect.
    QLineEdit* edit = firstWay ? first : second;
    // Spaces alone count as empty. The trimming is for this test: text typed for the second way is
    // sent with the spaces it has.
    if (edit->text().trimmed().isEmpty()) {
        RefuseTypedField(edit, LangMessage(QLatin1String(firstWay ? firstMessage : secondMessage)));
        return nullptr;
    }
    QString value = edit->text();
    // A number field passes value through its Take or refuses it. For a plain line edit the cast
    // gives null, and the typed text goes on unchanged.
    if (auto* code = qobject_cast<TAmountField*>(edit); code && !code->Take(value))
        return nullptr;
    return SessionOlderCmd().SendCMD({{QLatin1String(firstWay ? firstField : secondField), value}}, cmd, false);
}

} // namespace

void TfmAdmReestrFind::btnFindPayClick()
{
    const QString key = QStringLiteral("adm_find_reestr_pay");
    uCMD_::TResultCMDPtr res = Search(key, rbByTransact->isChecked(), edTransact, "transact", "message571", edParam,
                                      "account", "message572");
    // Null covers a field refused before sending; the earlier answer and its rows then stay on
    // show.
    if (!res)
        return;
    // The member takes ownership before the grid is filled, so the raw pointer passed on belongs
    // to an answer that outlives this call.
    FPays = std::move(res);
    GridFill::ShowResInGrid(sgPays, FPays.get(), QString(), QString(), QString(), 0, QString(), key);
}

void TfmAdmReestrFind::btnFindReestrClick()
{
    // One string is both the command sent and the last argument of ShowResInGrid, so the two
    // cannot drift apart. The answer goes to its own member, which leaves the payment page's
    // result untouched.
    const QString key = QStringLiteral("adm_find_reestr");
    uCMD_::TResultCMDPtr res = Search(key, rbByReestr->isChecked(), edReestr, "reestr", "message573", edOrder,
                                      "payment_order", "message574");
    if (!res)
        return;
    FReestrs = std::move(res);
    GridFill::ShowResInGrid(sgReestrs, FReestrs.get(), QString(), QString(), QString(), 0, QString(), key);
}
