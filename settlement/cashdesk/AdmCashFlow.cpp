/*
 * Takes in one cash-desk entry, income or expense, and sends it to the server. The movement type
 * decides whether the income text or the purpose group is visible, and for an expense the purpose
 * picks one of five pages through a single table. That same table drives the visible page, the
 * input check and the fields sent, so the three stay in step. Pressing OK first checks the visible
 * inputs and only then collects the fields, which relies on that check having passed. The partner
 * page and the employee menu make server calls of their own to fill their inputs.
 */
#include "settlement/cashdesk/AdmCashFlow.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "platform/Currency.h"
#include "settlement/bankflows/BankEntryForm.h"
#include "settlement/bankflows/BankFlowKit.h"
#include "settlement/cashdesk/DlgSelectTransact.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SteadyDialogSize.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each pair is the Russian name shown in the list and the English word sent to the server.
const char* const kMonths[][2] = {{"Январь", "january"},  {"Февраль", "february"}, {"Март", "march"},
                                  {"Апрель", "april"},    {"Май", "may"},          {"Июнь", "june"},
                                  {"Июль", "july"},       {"Август", "august"},    {"Сентябрь", "september"},
                                  {"Октябрь", "october"}, {"Ноябрь", "november"},  {"Декабрь", "december"}};

// The input pages behind the purposes. Several purposes may share a page, so the page alone does
// not tell which purpose was chosen.
enum class TPage { Salary, Rent, Other, Bank, Partner };

// Ties a purpose's caption to the value sent and to the page that asks for its details.
struct TPurpose
{
    const char* text;
    const char* value;
    TPage page;
};

// The one place where purposes are listed: it fills the combo and PageOf searches it. A new
// purpose that needs only a description takes a row with TPage::Other; a new page also needs a
// case in PageOf and a branch in EntryFields. The captions are read as UTF-8 and the values as
// Latin-1, so the values must stay plain ASCII.
const TPurpose kPurposes[] = {{"Заработная плата", "salary", TPage::Salary},
                              {"Аренда", "rent", TPage::Rent},
                              {"Канцелярские товары", "office", TPage::Other},
                              {"Хоз.товары", "house", TPage::Other},
                              {"Продукты", "food", TPage::Other},
                              {"Спецрасход А.", "special", TPage::Other},
                              {"Сдача в банк", "bank", TPage::Bank},
                              {"Расчет с партнером", "partner", TPage::Partner},
                              {"Транспортные расходы", "transport", TPage::Other},
                              {"Коммунальные услуги", "muni", TPage::Other},
                              {"Прочие расходы", "other", TPage::Other}};

QComboBox* MonthList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (const auto& m : kMonths)
        ComboAddItem(c, QString::fromUtf8(m[0]), QLatin1String(m[1]));
    // Qt selects the first item added to an empty combo, so without this January would stand there
    // as if it had been chosen.
    c->setCurrentIndex(-1);
    return c;
}

TAmountField* YearField(QWidget* parent, const char* name)
{
    auto* year = NewAmountField(parent, name, QStringLiteral("Год"), TAmountField::TKind::Whole);
    // Years from 2000 to 3000 are accepted; the field starts with the current year.
    year->SetRange(Decimal::fromInt(2000), Decimal::fromInt(3000));
    // A year reads without a group blank ("2024", not "2 024").
    year->setText(QString::number(QDate::currentDate().year()));
    return year;
}

QToolButton* Tool(QWidget* parent, const char* name, const QString& hint, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setText(text);
    return b;
}

QLabel* Note(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QString MonthYear(const QComboBox* month, const TAmountField* year)
{
    // The month's wire value and the year joined by a hyphen: May with 2024 gives "may-2024". The
    // salary and rent pages share this form.
    return ComboGetValue(month) + u'-' + year->Wire();
}

} // namespace

TfmAdmCashFlow::TfmAdmCashFlow(QWidget* parent) : QDialog(parent)
{
    // PickTransact opens the transaction picker through this function. The two outputs are written
    // only after the picker was accepted, so cancelling leaves the caller's strings as they were.
    RunPicker = [](const uCMD_::TFormFields& fields, QString& transact, QString& payer, QWidget* owner) {
        TfmDlgSelectTransact picker(fields, owner);
        if (!picker.Execute())
            return false;
        transact = picker.Transact();
        payer = picker.Payer();
        return true;
    };
    build();
}

bool TfmAdmCashFlow::Execute()
{
    // True only when the dialog was accepted; closing or cancelling it gives false.
    return ExecModal(*this) == QDialog::Accepted;
}

void TfmAdmCashFlow::build()
{
    setObjectName(QStringLiteral("fmAdmCashFlow"));
    setWindowTitle(QStringLiteral("Движение средств по кассе"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(CreateHeaderBand(QStringLiteral("Движение наличных средств по кассе"), this));

    auto* form = new QFormLayout;
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    ComboAddItem(cbType, QStringLiteral("Приход"), QStringLiteral("in"));
    ComboAddItem(cbType, QStringLiteral("Расход"), QStringLiteral("out"));
    // Leaves the type open, so the user has to decide between income and expense; until then
    // neither panel is shown.
    cbType->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Тип движения:"), cbType);
    MarkRequired(cbType);
    dtpDate = NewDateField(this, "dtpDate", QStringLiteral("Дата операции и приблизительное время"),
                           TDateField::TKind::DateTime);
    dtpDate->setDateTime(QDateTime::currentDateTime());
    dtpDate->setCalendarPopup(true);
    form->addRow(QStringLiteral("Дата операции и приблизительное время:"), dtpDate);
    MarkRequired(dtpDate);
    edtSum = bankentry::NewAmount(this, "edtSum", QStringLiteral("Сумма"));
    form->addRow(QStringLiteral("Сумма:"), edtSum);
    MarkRequired(edtSum);
    auto* currRow = new QHBoxLayout;
    cbCurr = new QComboBox(this);
    cbCurr->setObjectName(QStringLiteral("cbCurr"));
    btnAllCurr = Tool(this, "btnAllCurr", QStringLiteral("Показать все валюты"), QStringLiteral("..."));
    btnUpdateCurr = Tool(this, "btnUpdateCurr", QStringLiteral("Обновить список валют с сервера"), QStringLiteral("↻"));
    currRow->addWidget(cbCurr, 1);
    currRow->addWidget(btnAllCurr);
    currRow->addWidget(btnUpdateCurr);
    form->addRow(QStringLiteral("Валюта:"), currRow);
    MarkRequired(cbCurr);
    root->addLayout(form);

    pnlIncome = new QWidget(this);
    pnlIncome->setObjectName(QStringLiteral("pnlIncome"));
    auto* income = new QFormLayout(pnlIncome);
    income->setContentsMargins(0, 0, 0, 0);
    memIncome = new QPlainTextEdit(pnlIncome);
    memIncome->setObjectName(QStringLiteral("memIncome"));
    memIncome->setFixedHeight(60);
    // The caption's run of blanks is where the form breaks it into two lines.
    auto* incomeCaption = new QLabel(QStringLiteral("От кого,\nназначение платежа:"), pnlIncome);
    incomeCaption->setObjectName(QStringLiteral("lblIncome"));
    income->addRow(incomeCaption, memIncome);
    // The caption is passed along because the mark belongs to this label, which is kept in a
    // variable of its own for that.
    MarkRequired(memIncome, true, incomeCaption);
    root->addWidget(pnlIncome);

    gbPurpose = new QGroupBox(QStringLiteral(" Назначение платежа "), this);
    gbPurpose->setObjectName(QStringLiteral("gbPurpose"));
    auto* purpose = new QVBoxLayout(gbPurpose);
    auto* purposeForm = new QFormLayout;
    cbPurpose = new QComboBox(gbPurpose);
    cbPurpose->setObjectName(QStringLiteral("cbPurpose"));
    for (const TPurpose& p : kPurposes)
        ComboAddItem(cbPurpose, QString::fromUtf8(p.text), QLatin1String(p.value));
    cbPurpose->setCurrentIndex(-1);
    purposeForm->addRow(QStringLiteral("Назначение платежа:"), cbPurpose);
    MarkRequired(cbPurpose);
    purpose->addLayout(purposeForm);
    pcPurpose = new QStackedWidget(gbPurpose);
    pcPurpose->setObjectName(QStringLiteral("pcPurpose"));
    // The page builders also create the inputs that the rest of the dialog uses, such as
    // cbEmployee and rbMonth. They have to run before the state calls and the loading further
    // down.
    tsSalary = buildSalary();
    tsRent = buildRent();
    tsOther = buildOther();
    tsBank = buildBank();
    tsPartner = buildPartner();
    // The order of the pages in the stack carries no meaning, since PurposeChanged picks a page by
    // its pointer and not by its index.
    for (QWidget* page : {tsSalary, tsRent, tsOther, tsBank, tsPartner})
        pcPurpose->addWidget(page);
    purpose->addWidget(pcPurpose);
    root->addWidget(gbPurpose);

    auto* tail = new QFormLayout;
    memComment = new QPlainTextEdit(this);
    memComment->setObjectName(QStringLiteral("memComment"));
    memComment->setFixedHeight(50);
    tail->addRow(QStringLiteral("Комментарий:"), memComment);
    root->addLayout(tail);
    const bankentry::TButtons buttons = bankentry::AddButtons(this, root);
    chkClose = buttons.close;
    btnOk = buttons.ok;
    btnClose = buttons.cancel;

    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    connect(cbPurpose, &QComboBox::currentIndexChanged, this, [this] { PurposeChanged(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    auto allCurrencies = [this] { GuardedAction([this] { TLocalData::LoadCurr(cbCurr, false, QString()); }); };
    connect(btnAllCurr, &QToolButton::clicked, this, allCurrencies);
    connect(btnUpdateCurr, &QToolButton::clicked, this, allCurrencies);

    // The starting selections were set before the signals were connected, so no handler has run
    // for them yet. These calls bring visibility and enabled state in line with the empty type,
    // the empty purpose and the preselected month option.
    TypeChanged();
    PurposeChanged();
    SalaryOptionChanged();
    if (dmApi)
        dmApi->SetFormLang(this);
    // The currency starts on the first one loaded, or on none when the list is empty. The employee
    // is left unselected on purpose of the required mark, so nobody is paid by default.
    LoadAfterRightCheck(this, [this] {
        GuardedAction([this] {
            TLocalData::LoadCurrMini(cbCurr, false, QString());
            cbCurr->setCurrentIndex(cbCurr->count() > 0 ? 0 : -1);
            TLocalData::LoadResponsPerson(cbEmployee);
            cbEmployee->setCurrentIndex(-1);
        });
    });
    KeepSteadySize(*this);
}

QWidget* TfmAdmCashFlow::buildSalary()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsSalary"));
    auto* form = new QFormLayout(page);
    auto* employee = new QHBoxLayout;
    cbEmployee = new QComboBox(page);
    cbEmployee->setObjectName(QStringLiteral("cbEmployee"));
    btnEmployees = Tool(page, "btnEmployees", QStringLiteral("Редактировать список сотрудников"), QStringLiteral("..."));
    // The button has no action of its own: one click opens the menu at once.
    btnEmployees->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnEmployees);
    menu->setObjectName(QStringLiteral("pmEmployees"));
    miRefreshEmployees = menu->addAction(QStringLiteral("Обновить список сотрудников с сервера"));
    miRefreshEmployees->setObjectName(QStringLiteral("miRefreshEmployees"));
    miAddEmployee = menu->addAction(QStringLiteral("Добавить сотрудника"));
    miAddEmployee->setObjectName(QStringLiteral("miAddEmployee"));
    miDelEmployee = menu->addAction(QStringLiteral("Удалить сотрудника"));
    miDelEmployee->setObjectName(QStringLiteral("miDelEmployee"));
    btnEmployees->setMenu(menu);
    employee->addWidget(cbEmployee, 1);
    employee->addWidget(btnEmployees);
    form->addRow(QStringLiteral("Сотрудник:"), employee);
    // The mark is given the whole row, combo and button together, because the row's field is a
    // layout and not a single widget.
    MarkRequired(employee);

    rbMonth = new QRadioButton(QStringLiteral("За месяц"), page);
    rbMonth->setObjectName(QStringLiteral("rbMonth"));
    // Set before the toggled signal is connected below, so build() calls SalaryOptionChanged
    // itself once the pages exist.
    rbMonth->setChecked(true);
    auto* month = new QHBoxLayout;
    cbMonth = MonthList(page, "cbMonth");
    seYear = YearField(page, "seYear");
    lblYear = new QLabel(QStringLiteral("г."), page);
    lblYear->setObjectName(QStringLiteral("lblYear"));
    month->addWidget(cbMonth, 1);
    month->addWidget(seYear);
    month->addWidget(lblYear);
    form->addRow(rbMonth, month);
    rbBonus = new QRadioButton(QStringLiteral("Премия за"), page);
    rbBonus->setObjectName(QStringLiteral("rbBonus"));
    edtBonus = new QLineEdit(page);
    edtBonus->setObjectName(QStringLiteral("edtBonus"));
    form->addRow(rbBonus, edtBonus);
    // Whichever way the salary is paid is asked for; the other is disabled.
    MarkRequired(cbMonth, true, rbMonth);
    MarkRequired(edtBonus, true, rbBonus);

    // Watching one button is enough. Both radio buttons have the same parent and exclude each
    // other, so choosing the bonus also toggles rbMonth.
    connect(rbMonth, &QRadioButton::toggled, this, [this] { SalaryOptionChanged(); });
    connect(miRefreshEmployees, &QAction::triggered, this, [this] { GuardedAction([this] { RefreshEmployees(); }); });
    connect(miAddEmployee, &QAction::triggered, this, [this] { GuardedAction([this] { AddEmployee(); }); });
    connect(miDelEmployee, &QAction::triggered, this, [this] { GuardedAction([this] { DeleteEmployee(); }); });
    return page;
}

QWidget* TfmAdmCashFlow::buildRent()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsRent"));
    auto* form = new QFormLayout(page);
    edtRoom = new QLineEdit(page);
    edtRoom->setObjectName(QStringLiteral("edtRoom"));
    form->addRow(QStringLiteral("За какое помещение:"), edtRoom);
    MarkRequired(edtRoom);
    auto* month = new QHBoxLayout;
    cbRentMonth = MonthList(page, "cbRentMonth");
    seRentYear = YearField(page, "seRentYear");
    month->addWidget(cbRentMonth, 1);
    month->addWidget(seRentYear);
    month->addWidget(new QLabel(QStringLiteral("г."), page));
    form->addRow(QStringLiteral("За месяц:"), month);
    // Month and year are marked as one required row. Each entry carries a single month, which is
    // why the note below asks for a separate entry per month.
    MarkRequired(month);
    form->addRow(Note(page, QStringLiteral("При необходимости единовременной выплаты за 2 месяца необходимо отдельно "
                                           "выполнить списание за каждый месяц")));
    return page;
}

// Serves every purpose marked TPage::Other, from office supplies to other expenses. Switching
// between them keeps the text already typed, as they share one memo and nothing clears it.
QWidget* TfmAdmCashFlow::buildOther()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsOther"));
    auto* form = new QFormLayout(page);
    memDescription = new QPlainTextEdit(page);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memDescription->setFixedHeight(60);
    form->addRow(QStringLiteral("Описание, назначение:"), memDescription);
    MarkRequired(memDescription);
    return page;
}

QWidget* TfmAdmCashFlow::buildBank()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsBank"));
    auto* form = new QFormLayout(page);
    // The combo and its two buttons come ready made from the bank flow helpers. The members only
    // keep pointers to them, and EntryFields later reads the chosen account's text from the combo.
    const bankflows::TBankAccountRow bank = bankflows::NewBankAccountRow(page, false);
    cbBank = bank.combo;
    btnRefreshBank = bank.refresh;
    btnDictBank = bank.dictionary;
    form->addRow(QStringLiteral("Расчетный счет:"), bank.layout);
    MarkRequired(bank.combo);
    return page;
}

QWidget* TfmAdmCashFlow::buildPartner()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsPartner"));
    auto* form = new QFormLayout(page);
    auto* row = new QHBoxLayout;
    // A transaction number is digits; an empty one is asked for by its mark.
    edtTransact = NewAmountField(page, "edtTransact", QStringLiteral("Транзакция"), TAmountField::TKind::Code);
    edtTransact->SetOptional(true);
    btnPickTransact = Tool(page, "btnPickTransact", QStringLiteral("Выбрать операцию"), QStringLiteral("..."));
    row->addWidget(edtTransact, 1);
    row->addWidget(btnPickTransact);
    form->addRow(QStringLiteral("Транзакция:"), row);
    MarkRequired(edtTransact);
    edtPartner = new QLineEdit(page);
    edtPartner->setObjectName(QStringLiteral("edtPartner"));
    // The name cannot be typed: it comes from the picker or from the lookup button. As the field
    // is also required, a transaction number entered by hand needs the lookup before the entry can
    // be sent.
    edtPartner->setReadOnly(true);
    form->addRow(QStringLiteral("Партнер:"), edtPartner);
    MarkRequired(edtPartner);
    btnPartnerName = new QPushButton(QStringLiteral("Получить имя партнера по номеру транзакции"), page);
    btnPartnerName->setObjectName(QStringLiteral("btnPartnerName"));
    form->addRow(btnPartnerName);
    form->addRow(Note(page, QStringLiteral("Вы можете выбрать транзакцию списания средств с партнера, либо ввести "
                                           "номер транзакции вручную")));
    connect(btnPickTransact, &QToolButton::clicked, this, [this] { GuardedAction([this] { PickTransact(); }); });
    connect(btnPartnerName, &QPushButton::clicked, this, [this] { GuardedAction([this] { PartnerByTransact(); }); });
    return page;
}

void TfmAdmCashFlow::TypeChanged()
{
    const QString type = ComboGetValue(cbType);
    // Income shows its free text and expense shows the purpose group; any other value hides both.
    // This is more than looks, because CheckInput asks only for inputs that are visible.
    pnlIncome->setVisible(type == QLatin1String("in"));
    gbPurpose->setVisible(type == QLatin1String("out"));
}

QString TfmAdmCashFlow::PurposeValue() const
{
    return ComboGetValue(cbPurpose);
}

// Finds the page for a purpose value: "rent" gives tsRent, and both "food" and "muni" give
// tsOther. A value that is not in the table, such as that of an empty selection, gives null, and
// callers have to allow for it.
QWidget* TfmAdmCashFlow::PageOf(const QString& purpose) const
{
    for (const TPurpose& p : kPurposes)
        if (purpose == QLatin1String(p.value)) {
            switch (p.page) {
            case TPage::Salary:
                return tsSalary;
            case TPage::Rent:
                return tsRent;
            case TPage::Bank:
                return tsBank;
            case TPage::Partner:
                return tsPartner;
            default:
                return tsOther;
            }
        }
    return nullptr;
}

void TfmAdmCashFlow::PurposeChanged()
{
    QWidget* page = PageOf(PurposeValue());
    // With no purpose chosen the whole stack is hidden; otherwise its current page would stay
    // visible and its required inputs would be asked for.
    pcPurpose->setVisible(page != nullptr);
    if (page)
        pcPurpose->setCurrentWidget(page);
}

void TfmAdmCashFlow::SalaryOptionChanged()
{
    // Exactly one of the two ways to name a salary payment is enabled: month and year, or the
    // bonus text. EntryFields makes the same choice from the radio buttons.
    const bool byMonth = rbMonth->isChecked();
    cbMonth->setEnabled(byMonth);
    seYear->setEnabled(byMonth);
    lblYear->setEnabled(byMonth);
    edtBonus->setEnabled(!byMonth);
}

bool TfmAdmCashFlow::CheckInput()
{
    const bool out = ComboGetValue(cbType) == QLatin1String("out");
    // Null for income, so the three flags below are false and no page's own fields are checked,
    // even if a purpose was picked before the type was changed.
    QWidget* page = out ? PageOf(PurposeValue()) : nullptr;
    const bool salary = page == tsSalary;
    const bool rent = page == tsRent;
    const bool partner = page == tsPartner;
    // The inputs of the kind and the purpose not chosen are hidden, so only the chosen ones are asked for.
    if (!RequiredFilled(this) || !dtpDate->Take() || !bankentry::AmountReads(edtSum))
        return false;
    // Tested only after the amount is known to read as a number; a sum of zero is refused with its
    // message at the field.
    if (InputRuleFailed({{bankentry::IsZero(edtSum), "message462", edtSum}}))
        return false;
    // One year variable serves both pages, because at most one of the flags is true. The values
    // taken are dropped: the calls are made for their result, and EntryFields reads the fields
    // again.
    QString year, transact;
    // A field is tested only when it will be sent. A salary paid as a bonus skips the year, since
    // that field is disabled then and the bonus text goes out in its place.
    return !(salary && rbMonth->isChecked() && !seYear->Take(year)) && !(rent && !seRentYear->Take(year))
           && !(partner && !edtTransact->Take(transact));
}

// Collects the fields of the command and expects CheckInput to have passed. The meaning of
// purpose_2 and purpose_3 depends on the page: rent for room "12" in May 2024 sends purpose
// "rent", purpose_2 "12" and purpose_3 "may-2024". The cash book joins these two fields in one
// column.
uCMD_::TFormFields TfmAdmCashFlow::EntryFields() const
{
    uCMD_::TFormFields f;
    const QString type = ComboGetValue(cbType);
    f.AddFormField(QStringLiteral("type"), type);
    f.AddFormField(QStringLiteral("date_flow"), WireDate(dtpDate->dateTime(), TWireDateForm::DateTime));
    f.AddFormField(QStringLiteral("sum"), edtSum->Wire());
    f.AddFormField(QStringLiteral("curr"), ComboGetValue(cbCurr));
    if (type == QLatin1String("out")) {
        const QString purpose = PurposeValue();
        f.AddFormField(QStringLiteral("purpose"), purpose);
        QWidget* page = PageOf(purpose);
        if (page == tsSalary) {
            // The employee goes out as the text shown in the list, not as the code stored with it,
            // so the entry carries a readable name. The bank account below is sent the same way.
            f.AddFormField(QStringLiteral("purpose_2"), cbEmployee->currentText());
            // A bonus names what it is for in place of the month.
            f.AddFormField(QStringLiteral("purpose_3"),
                           rbBonus->isChecked() ? edtBonus->text() : MonthYear(cbMonth, seYear));
        } else if (page == tsRent) {
            f.AddFormField(QStringLiteral("purpose_2"), edtRoom->text());
            f.AddFormField(QStringLiteral("purpose_3"), MonthYear(cbRentMonth, seRentYear));
        } else if (page == tsBank) {
            f.AddFormField(QStringLiteral("purpose_2"), cbBank->currentText());
        } else if (page == tsPartner) {
            f.AddFormField(QStringLiteral("purpose_2"), edtTransact->Wire());
            f.AddFormField(QStringLiteral("purpose_3"), edtPartner->text());
        } else if (page == tsOther) {
            // Only purpose_2 is sent here, as for a bank deposit and for income; the cash book
            // then shows it without a separator.
            f.AddFormField(QStringLiteral("purpose_2"), memDescription->toPlainText());
        }
    } else {
        // Income has no purpose list, so it is entered as "other" with the payer and reason as its
        // text.
        f.AddFormField(QStringLiteral("purpose"), QStringLiteral("other"));
        f.AddFormField(QStringLiteral("purpose_2"), memIncome->toPlainText());
    }
    f.AddFormField(QStringLiteral("comment"), memComment->toPlainText());
    return f;
}

void TfmAdmCashFlow::btnOkClick()
{
    // Nothing is sent while the check fails, and the dialog stays open with the input as it is.
    if (!CheckInput())
        return;
    bankentry::SendEntry(this, EntryFields(), QStringLiteral("adm_add_cashflow"), chkClose);
}

void TfmAdmCashFlow::PickTransact()
{
    QString transact, payer;
    // An unset or cancelled picker leaves both fields untouched. The search starts from the fields
    // that CashPayoutFields builds for today's date.
    if (!RunPicker || !RunPicker(TfmDlgSelectTransact::CashPayoutFields(QDate::currentDate()), transact, payer, this))
        return;
    // Number and payer are set together from the same picked operation, so they belong to each
    // other.
    edtTransact->setText(transact);
    edtPartner->setText(payer);
}

void TfmAdmCashFlow::PartnerByTransact()
{
    QString transact;
    // The number is taken last, so the field is not checked at all when there is no command
    // channel to ask.
    if (!dmApi || !dmApi->GetCMD_() || !edtTransact->Take(transact))
        return;
    const uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(
        {{QStringLiteral("transact_num"), transact}}, QStringLiteral("getparams_finoperation_light"));
    // The name shown is the answer's "name_corr" value; it replaces whatever stood in the field.
    edtPartner->setText(answer->GetAnswerValue(QStringLiteral("name_corr")));
}

void TfmAdmCashFlow::RefreshEmployees()
{
    // Remembered before the list is reloaded, since the selection is restored by value and not by
    // position, which may shift when employees come or go.
    const QString chosen = ComboGetValue(cbEmployee);
    // When the load reports failure the method stops, without touching the selection itself.
    if (!TLocalData::LoadResponsPerson(cbEmployee))
        return;
    if (!chosen.isEmpty())
        ComboSetValue(cbEmployee, chosen);
    else
        cbEmployee->setCurrentIndex(-1);
}

void TfmAdmCashFlow::AddEmployee()
{
    if (!dmApi || !dmApi->GetCMD_())
        return;
    const QString code = dmApi->GetCMD_()->NewPerson();
    // An empty code means that there is no new employee to select, so the list is not reloaded.
    if (code.isEmpty())
        return;
    // The reload has to come first: the new code can be selected only once the list contains it.
    TLocalData::LoadResponsPerson(cbEmployee);
    ComboSetValue(cbEmployee, code);
}

void TfmAdmCashFlow::DeleteEmployee()
{
    // Without a selected employee there is nothing to delete, so no command is sent.
    if (!dmApi || !dmApi->GetCMD_() || cbEmployee->currentIndex() < 0)
        return;
    // The code is read from the combo before the reload below replaces its items.
    dmApi->GetCMD_()->DelPerson(ComboGetValue(cbEmployee));
    TLocalData::LoadResponsPerson(cbEmployee);
    // The selection is cleared so that no other employee slips into the place of the deleted one
    // and gets the payment unnoticed.
    cbEmployee->setCurrentIndex(-1);
}
