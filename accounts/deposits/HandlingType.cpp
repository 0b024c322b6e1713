/*
 * Lets the user keep a list of deposit handling types and add, clone or edit one in a tabbed
 * dialog. The list screen passes the current row's code to GetTypeHandling, which builds the
 * editor, fills its reference lists in Prepare, reads a given type in LoadType and then runs the
 * dialog; the list refreshes when that returns true. Currency and referral rows are kept as
 * structs of widgets, and a removed row is just hidden, so the code that saves must skip hidden
 * rows. Days without accrual are stored as month and day, and a small calendar dialog picks them.
 * On saving, the numbers, the required fields and the currencies are checked first, then
 * SaveParams packs the rows into delimited strings for a single command.
 */
#include "accounts/deposits/HandlingType.h"

#include "core/ThreadLog.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/ProgramLocale.h"
#include "platform/MemTable.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/RequiredInput.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

const QString kScript = QStringLiteral("semtra/handling.py");
// Serves twice: as the command that saves a type, and as the key under which Prepare looks up the
// choices for the term unit, the fund percentage type and the weekdays.
const QString kSaveCmd = QStringLiteral("setparams_handling_type");
const QString kInfo = QStringLiteral(
    "Добавление нового типа само по себе не меняет интерфейсы пользователей. Изменение существующего типа "
    "затрагивает как действующие вклады, так и новые.");
// Fixed height of a currency or referral row in pixels; both kinds lay out two lines of fields in
// it, so a third line or a larger margin needs a larger value.
constexpr int kRowHeight = 54;

// Takes a month from 1 to 12; QLocale gives an empty string for others. The standalone form is the
// one for a month named without a day before it, which suits captions such as "month, 08" where
// the day follows the comma.
QString MonthName(int month)
{
    return ProgramLocale().standaloneMonthName(month, QLocale::LongFormat);
}

// Refills the combo from a bag of code to caption pairs, keeping the code with each entry so that
// ComboGetValue and ComboSetValue can work by code. A null bag leaves the combo empty. Qt selects
// the first entry added to an empty combo, so a caller that wants no choice made must reset the
// index afterwards.
void FillCombo(QComboBox* combo, const IHybridArrayPtr& bag)
{
    combo->clear();
    if (!bag)
        return;
    for (const QString& code : bag->GetNames())
        ComboAddItem(combo, bag->GetItems(code).toString(), code);
}

// Writes a check box the way the command carries it; LoadType reads the same "1" back as checked
// and takes other values as unchecked.
QString Flag(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// Gives a stored month and day the year that the calendar dialog and its dd.MM.yyyy text need. The
// year is only a carrier: btnEditDateClick drops it again when it takes the month and day of the
// picked date. For 29 February in 2025 the first date is invalid, so 29.02.2000 is returned.
QDate PickerDate(const TIgnoreDate& d)
{
    // A day the current year lacks (29 February) opens in a year that has it.
    QDate date(QDate::currentDate().year(), d.Month, d.Day);
    return date.isValid() ? date : QDate(2000, d.Month, d.Day);
}

// A number of the type: empty when the type has none; rates and sums keep up to four decimals.
TAmountField* NumberEdit(QWidget* parent, const char* name, const QString& caption,
                         TAmountField::TKind kind = TAmountField::TKind::Amount)
{
    TAmountField* e = NewAmountField(parent, name, caption, kind);
    e->SetDecimals(4);
    // Optional is the starting state for the numbers of the type; buildMainTab afterwards marks
    // the term as required.
    e->SetOptional(true);
    // Wide enough for a sum of millions with its decimals, which a squeezed row would otherwise cut.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00 000 000,00")) + 12);
    return e;
}

} // namespace

// Month first, both parts padded to two digits: month 3 and day 8 give "03:08". SaveParams joins
// these with semicolons, so neither separator may be changed alone.
QString TIgnoreDate::Stored() const
{
    return QStringLiteral("%1:%2").arg(Month, 2, 10, QLatin1Char('0')).arg(Day, 2, 10, QLatin1Char('0'));
}

// ---- The date picker ----------------------------------------------------------------------------

TFmInputDate::TFmInputDate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmInputDate"));
    setWindowTitle(QStringLiteral("Выбор даты"));
    auto* layout = new QVBoxLayout(this);
    calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("calendar"));
    layout->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Qt passes a press on to the parent when the child under it ignores it, so a press arriving here
// may still lie over a child. childAt tells the two apart: it takes coordinates local to the
// dialog, which is what position() gives, and returns null only where no child is.
void TFmInputDate::mousePressEvent(QMouseEvent* event)
{
    // A click beside the calendar and the buttons cancels.
    if (childAt(event->position().toPoint()) == nullptr)
        reject();
    QDialog::mousePressEvent(event);
}

// Runs the calendar dialog. On entry date is empty or a dd.MM.yyyy text to open at; on success it
// holds the picked date in that form, and display holds the month name and two-digit day, so 8
// March ends in ", 08". On cancel or error both strings come back empty and the result is false,
// so a caller must keep its own copy of the old value.
bool GetStrDate(QString& date, QString& display, QWidget* parent)
{
    // Copied before both outputs are cleared, because the text is still needed to preselect the
    // day and to be named in the log.
    const QString given = date;
    date.clear();
    display.clear();
    try {
        TFmInputDate dialog(parent);
        if (!given.isEmpty()) {
            const QDate d = QDate::fromString(given, QStringLiteral("dd.MM.yyyy"));
            // Caught below in this same function: a text that is not a date is logged and then
            // looks like a cancel to the caller, with no message to the user.
            if (!d.isValid())
                throw std::runtime_error("дата не в виде дд.мм.гггг");
            dialog.calendar->setSelectedDate(d);
        }
        if (ExecModal(dialog) != QDialog::Accepted)
            return false;
        const QDate picked = dialog.calendar->selectedDate();
        date = picked.toString(QStringLiteral("dd.MM.yyyy"));
        display = MonthName(picked.month()) + QStringLiteral(", ") + picked.toString(QStringLiteral("dd"));
        return true;
    } catch (const std::exception& e) {
        // Both dmApi and its log may be absent, and the failure must still end in cleared outputs
        // and false.
        if (dmApi && dmApi->Log())
            dmApi->Log()->WriteInfo(QStringLiteral("In module uFmInputDate exception: ") + QString::fromUtf8(e.what())
                                    + QStringLiteral(". (aDate = ") + given + QStringLiteral(")"));
        date.clear();
        display.clear();
        return false;
    }
}

// ---- The types list -----------------------------------------------------------------------------

TfmTypeHandlingList::TfmTypeHandlingList(QWidget* owner) : TListScreen(owner)
{
    setObjectName(QStringLiteral("fmTypeHandlingList"));
    setWindowTitle(QStringLiteral("Типы передачи в управление"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("code"));
    // Stands in the empty grid until the first fill; AfterFill then clears it, so that an empty
    // result does not go on claiming that data is loading.
    SetEmptyText(QStringLiteral("Загружаю данные"));
    // The screen has no filter to apply, only the information label in the filter area, and
    // GetHandlingListTariffs loads the list itself.
    btnShow->hide();
    auto* info = new QLabel(kInfo, FilterArea());
    info->setObjectName(QStringLiteral("lblInfo"));
    info->setWordWrap(true);
    FilterGrid()->addWidget(info, 0, 0);
    FilterGrid()->setColumnStretch(0, 1);
    // Creates a button in the button area under the given object name; the click handlers are
    // connected separately below.
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        ButtonArea()->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("Добавить"));
    btnClone = button("btnClone", QStringLiteral("Клонировать"));
    btnEdit = button("btnEdit", QStringLiteral("Изменить"));
    btnDelete = button("btnDelete", QStringLiteral("Удалить"));
    btnDelete->setEnabled(false);
    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { btnAddClick(); }); });
    connect(btnClone, &QPushButton::clicked, this, [this] { Guard([this] { btnCloneClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guard([this] { btnEditClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Describes the command that fills the list. No user input goes into it, so there is nothing to
// refuse and the result is true in every case.
bool TfmTypeHandlingList::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка типов передач средств в управление");
    request.Cmd = QStringLiteral("getlist_handling_type");
    request.Script = kScript;
    request.Tries = 2;
    request.WaitMs = 100;
    return true;
}

// Cloning and editing need a current row, so both buttons follow whether the fill brought any;
// adding stays available on an empty list.
void TfmTypeHandlingList::AfterFill()
{
    btnClone->setEnabled(HasRows());
    btnEdit->setEnabled(HasRows());
    SetEmptyText(QString());
}

// An empty code together with otAdd asks the editor for a blank type.
void TfmTypeHandlingList::btnAddClick()
{
    if (GetTypeHandling(otAdd, QString(), this))
        Refresh();
}

// A clone is otAdd with a code: the editor loads the values of that type, but SaveParams sends an
// empty code, so the source's code does not go out with the copy.
void TfmTypeHandlingList::btnCloneClick()
{
    if (HasRows() && GetTypeHandling(otAdd, CurrentValue(QStringLiteral("code")), this))
        Refresh();
}

// Also reached by a double click, which does not pass through the button's enabled state; hence
// the row check here as well.
void TfmTypeHandlingList::btnEditClick()
{
    if (HasRows() && GetTypeHandling(otEdit, CurrentValue(QStringLiteral("code")), this))
        Refresh();
}

void TfmTypeHandlingList::RowDoubleClicked()
{
    Guard([this] { btnEditClick(); });
}

// Shows the list modally. Both paths return false, so the result does not tell a caller whether
// the list was shown or anything was changed.
bool GetHandlingListTariffs(QWidget* parent)
{
    auto* list = new TfmTypeHandlingList(parent);
    // Closing the window frees it, so the pointer must not be used after ShowModal.
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->resize(760, 480);
    if (!list->Refresh()) {
        // A failed load means the window is never shown and so never closed, and the
        // delete-on-close attribute would not free it.
        delete list;
        return false;
    }
    list->ShowModal();
    return false;
}

// ---- The type editor ----------------------------------------------------------------------------

TfmTypeHandling::TfmTypeHandling(TOperationType mode, const QString& code, QWidget* parent)
    : TEditorDialog(mode, parent), FCode(code)
{
    build();
}

// True when the editor starts from an existing type, whether to edit it (otEdit) or to clone it
// (otAdd with a code); false for a blank new type. The row builders use it to decide whether the
// values passed to them count.
bool TfmTypeHandling::Given() const
{
    return OperationType() == otEdit || !FCode.isEmpty();
}

void TfmTypeHandling::build()
{
    setObjectName(QStringLiteral("fmTypeHandling"));
    setWindowTitle(QStringLiteral("Настройка передачи в управление"));
    resize(860, 640);
    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(kInfo, this);
    info->setObjectName(QStringLiteral("lblInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain, 1);
    pcMain->addTab(buildMainTab(), QStringLiteral("Основные"));
    // buildRowsTab hands back the layout for the rows and the add button through its reference
    // arguments, so naming and connecting the button has to come after this call.
    sbCurrencies = buildRowsTab(FCurrencyLayout, btnAddCurrency, QStringLiteral("Добавить валюту"));
    sbCurrencies->setObjectName(QStringLiteral("sbCurrencies"));
    pcMain->addTab(sbCurrencies, QStringLiteral("Валюты"));
    sbReferrals = buildRowsTab(FReferralLayout, btnAddReferral, QStringLiteral("Добавить реферальное отчисление"));
    sbReferrals->setObjectName(QStringLiteral("sbReferrals"));
    pcMain->addTab(sbReferrals, QStringLiteral("Реферальные отчисления"));
    btnAddCurrency->setObjectName(QStringLiteral("btnAddCurrency"));
    btnAddReferral->setObjectName(QStringLiteral("btnAddReferral"));
    connect(btnAddCurrency, &QPushButton::clicked, this, [this] { AddCurrencyRow(); });
    connect(btnAddReferral, &QPushButton::clicked, this, [this] { AddReferralRow(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // SaveParams reports an unfilled referral row by throwing, and Qt does not support exceptions
    // leaving a slot, so the click runs under GuardedAction.
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Builds the page of single-valued settings and returns the scroll area around it, not the page
// itself. The combos and the weekday panel are left empty here; Prepare fills them.
QWidget* TfmTypeHandling::buildMainTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsMain"));
    auto* v = new QVBoxLayout(page);
    auto* top = new QFormLayout;
    edtCode = new QLineEdit(page);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    // The user cannot type a code: Prepare puts it in when editing, and SaveParams reads it back
    // from here in that mode.
    edtCode->setReadOnly(true);
    edtCode->setMaximumWidth(120);
    edtName = new QLineEdit(page);
    edtName->setObjectName(QStringLiteral("edtName"));
    top->addRow(QStringLiteral("Код:"), edtCode);
    AddRequiredRow(top, QStringLiteral("Название:"), edtName);
    v->addLayout(top);

    auto* end = new QGroupBox(QStringLiteral(" Завершение начислений "), page);
    auto* eg = new QGridLayout(end);
    edtEndCount = NumberEdit(end, "edtEndCount", QStringLiteral("Количество начислений"), TAmountField::TKind::Whole);
    eg->addWidget(new QLabel(QStringLiteral("Количество начислений:"), end), 0, 0);
    eg->addWidget(edtEndCount, 0, 1);
    eg->addWidget(new QLabel(QStringLiteral("0 - нет ограничений по количеству начислений"), end), 0, 2, 1, 2);
    edtEndPeriod = NumberEdit(end, "edtEndPeriod", QStringLiteral("Срок"), TAmountField::TKind::Whole);
    cbEndPeriodType = new QComboBox(end);
    cbEndPeriodType->setObjectName(QStringLiteral("cbEndPeriodType"));
    auto* lblEndPeriod = new QLabel(QStringLiteral("Срок:"), end);
    eg->addWidget(lblEndPeriod, 1, 0);
    eg->addWidget(edtEndPeriod, 1, 1);
    eg->addWidget(cbEndPeriodType, 1, 2);
    // A term in no unit means nothing: both halves of it are asked for under its one caption.
    MarkRequired(edtEndPeriod, true, lblEndPeriod);
    MarkRequired(cbEndPeriodType, true, lblEndPeriod);
    auto* after = new QGroupBox(QStringLiteral(" После завершения периода вклада "), end);
    auto* ag = new QVBoxLayout(after);
    rbStop = new QRadioButton(QStringLiteral("Останавливать начисления"), after);
    rbStop->setObjectName(QStringLiteral("rbStop"));
    rbContinue = new QRadioButton(
        QStringLiteral("Продолжать начислять ежедневные бонусы до того, как пользователь заберет тело вклада,\nно не "
                       "более максимального количества начислений"),
        after);
    rbContinue->setObjectName(QStringLiteral("rbContinue"));
    // Stopping is the default for a new type. The two buttons share a parent, so Qt keeps them
    // exclusive, and LoadType needs to check just one of them to clear the other.
    rbStop->setChecked(true);
    ag->addWidget(rbStop);
    ag->addWidget(rbContinue);
    eg->addWidget(after, 2, 0, 1, 4);
    eg->setColumnStretch(3, 1);
    v->addWidget(end);

    auto* daily = new QGroupBox(QStringLiteral(" Ежедневные начисления"), page);
    auto* dg = new QGridLayout(daily);
    dg->addWidget(new QLabel(QStringLiteral("Дни начислений:"), daily), 0, 0);
    pnlWeekdays = new QWidget(daily);
    pnlWeekdays->setObjectName(QStringLiteral("pnlWeekdays"));
    // The weekday buttons are placed by hand without a layout, so the panel has no size of its own
    // to ask the grid for. 40 leaves 5 pixels above and below buttons 30 high.
    pnlWeekdays->setMinimumHeight(40);
    dg->addWidget(pnlWeekdays, 0, 1, 1, 3);
    MarkRequired(pnlWeekdays);
    dg->addWidget(new QLabel(QStringLiteral("Не начислять в даты:"), daily), 1, 0, Qt::AlignTop);
    // Its items run parallel to FIgnoreDates: the item at an index shows the date at the same
    // index. Leave sorting off and change both together.
    listBonusDayIgnore = new QListWidget(daily);
    listBonusDayIgnore->setObjectName(QStringLiteral("listBonusDayIgnore"));
    listBonusDayIgnore->setMaximumHeight(70);
    dg->addWidget(listBonusDayIgnore, 1, 1);
    auto* dateButtons = new QVBoxLayout;
    btnAddDate = new QPushButton(QStringLiteral("+"), daily);
    btnAddDate->setObjectName(QStringLiteral("btnAddDate"));
    btnEditDate = new QPushButton(QStringLiteral("..."), daily);
    btnEditDate->setObjectName(QStringLiteral("btnEditDate"));
    btnDelDate = new QPushButton(QStringLiteral("х"), daily);
    btnDelDate->setObjectName(QStringLiteral("btnDelDate"));
    for (QPushButton* b : {btnAddDate, btnEditDate, btnDelDate}) {
        b->setFixedWidth(30);
        dateButtons->addWidget(b);
    }
    dg->addLayout(dateButtons, 1, 2);
    connect(btnAddDate, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnAddDateClick(); }); });
    connect(btnEditDate, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnEditDateClick(); }); });
    connect(btnDelDate, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnDelDateClick(); }); });
    edtBonusDayPercent = NumberEdit(daily, "edtBonusDayPercent", QStringLiteral("% начисления"));
    auto* percent = new QHBoxLayout;
    percent->addWidget(edtBonusDayPercent);
    percent->addWidget(new QLabel(QStringLiteral("% в день"), daily));
    percent->addStretch();
    dg->addWidget(new QLabel(QStringLiteral("% начисления:"), daily), 2, 0);
    dg->addLayout(percent, 2, 1);
    auto check = [daily](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, daily);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    chbAutoActiveBonus = check("chbAutoActiveBonus", QStringLiteral("Автоматически активировать ежедневные  бонусы"));
    chbReturnInvestment =
        check("chbReturnInvestment", QStringLiteral("Возвращать пользователю тело инвестиции по завершении вклада"));
    chbExpensesAtOnce = check("chbExpensesAtOnce", QStringLiteral("При передаче средств в управление ставить сразу в "
                                                                  "расход бонусы за весь будущий период"));
    chbMaxAmountIsMonthLimit = check("chbMaxAmountIsMonthLimit",
                                     QStringLiteral("Максимальная сумма инвестиции - это также и месячный лимит"));
    // Rows 0 to 2 of the grid already hold the weekdays, the excluded dates and the percentage;
    // the four boxes take rows 3 to 6.
    int r = 3;
    for (QCheckBox* c : {chbAutoActiveBonus, chbReturnInvestment, chbExpensesAtOnce, chbMaxAmountIsMonthLimit})
        dg->addWidget(c, r++, 0, 1, 4);
    dg->setColumnStretch(3, 1);
    v->addWidget(daily);

    auto* fund = new QGroupBox(QStringLiteral(" Стабилизационный фонд "), page);
    auto* fg = new QGridLayout(fund);
    edtStabilizationFundContributionPercent =
        NumberEdit(fund, "edtStabilizationFundContributionPercent", QStringLiteral("Отчисления в фонд"));
    cbStabilizationFundContributionPercentType = new QComboBox(fund);
    cbStabilizationFundContributionPercentType->setObjectName(QStringLiteral("cbStabilizationFundContributionPercentType"));
    fg->addWidget(new QLabel(QStringLiteral("При передаче в управление отчислять в фонд:"), fund), 0, 0);
    fg->addWidget(edtStabilizationFundContributionPercent, 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("%"), fund), 0, 2);
    fg->addWidget(cbStabilizationFundContributionPercentType, 0, 3);
    edtStabilizationFundCoverage = NumberEdit(fund, "edtStabilizationFundCoverage", QStringLiteral("Страховое покрытие"));
    fg->addWidget(new QLabel(QStringLiteral("Страховое покрытие:"), fund), 1, 0);
    fg->addWidget(edtStabilizationFundCoverage, 1, 1);
    fg->addWidget(new QLabel(QStringLiteral("%"), fund), 1, 2);
    fg->setColumnStretch(4, 1);
    v->addWidget(fund);

    chkActive = new QCheckBox(QStringLiteral("Тип активен (разрешен прием средств этого типа)"), page);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    v->addWidget(chkActive);
    v->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the page, and the tab widget in turn owns the scroll
    // area.
    scroll->setWidget(page);
    return scroll;
}

// Builds a scrolling page for a growing set of rows. The rows have an inner layout of their own,
// followed by the add button and a stretch, so a row appended to that layout lands above the
// button and spare height stays at the bottom.
QScrollArea* TfmTypeHandling::buildRowsTab(QVBoxLayout*& rows, QPushButton*& addButton, const QString& addText)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(3);
    rows = new QVBoxLayout;
    rows->setSpacing(3);
    v->addLayout(rows);
    addButton = new QPushButton(addText, content);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addButton);
    addRow->addStretch();
    v->addLayout(addRow);
    v->addStretch();
    area->setWidget(content);
    return area;
}

// Resizes the content first: Qt lays out new or hidden widgets later, from the event loop, and
// until then the scroll bar's maximum would still belong to the old height.
void TfmTypeHandling::ScrollToEnd(QScrollArea* area)
{
    area->widget()->adjustSize();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
}

// Fills the reference lists that the rows and combos choose from. False means that the term units,
// fund percentage types or weekdays could not be loaded, and GetTypeHandling then does not open
// the dialog; currencies and passports may come back empty without stopping it. Run it once per
// dialog, since the weekday buttons are appended.
bool TfmTypeHandling::Prepare()
{
    // Set for editing only, so a clone shows no code of its own.
    if (OperationType() == otEdit)
        edtCode->setText(FCode);
    FCurr = CreateHybridArray();
    // A failed load is replaced by a new empty bag, so the currency combos do not offer what a
    // broken load may have left behind.
    if (!TLocalData::LoadCurr(FCurr, false, QString()))
        FCurr = CreateHybridArray();
    FLevels = CreateHybridArray();
    FLevels->SetItems(QStringLiteral("1"), QStringLiteral("Личное приглашение"));
    FLevels->SetItems(QStringLiteral("0"), QStringLiteral("Любой"));
    FPassports = CreateHybridArray();
    if (dmApi && dmApi->LoadDB)
        dmApi->LoadDB->LoadPassports(FPassports);
    // The bag is passed to the loader as a variable it may reset, and the next line needs one to
    // write to.
    if (!FPassports)
        FPassports = CreateHybridArray();
    // Added after the load, so the "any" choice is there whatever the load brought. Code "0" has a
    // meaning of its own in the referral rows: it switches off the choice of what to do when a
    // passport is missing.
    FPassports->SetItems(QStringLiteral("0"), QStringLiteral("Любой"));
    FBonusPercentPath = CreateHybridArray();
    FBonusPercentPath->SetItems(QStringLiteral("0"), QStringLiteral("Начислять бонус более высокому паспорту"));
    FBonusPercentPath->SetItems(QStringLiteral("2"), QStringLiteral("Лично пригласившим - все бонусы, иначе - экономить"));
    FBonusPercentPath->SetItems(QStringLiteral("1"), QStringLiteral("Экономить бонус"));

    QString err;
    bool ok = false;
    try {
        // The chain stops at the first list that fails, so a later load cannot overwrite its error
        // text before it is shown. An exception leaves ok false and takes the same way out.
        ok = TLocalData::LoadToComboBox(cbEndPeriodType, kSaveCmd, false, err, QStringLiteral("end_period_type"))
             && TLocalData::LoadToComboBox(cbStabilizationFundContributionPercentType, kSaveCmd, false, err,
                                           QStringLiteral("stabilization_fund_contribution_percent_type"))
             && TLocalData::LoadToComboBox(FArrayBonusDayWeekdays, kSaveCmd, err, QStringLiteral("bonus_day_weekdays"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!ok || !FArrayBonusDayWeekdays) {
        ShowError(err);
        return false;
    }
    int n = 0;
    for (const QString& code : FArrayBonusDayWeekdays->GetNames()) {
        auto* b = new QPushButton(FArrayBonusDayWeekdays->GetItems(code).toString(), pnlWeekdays);
        b->setObjectName(QStringLiteral("btnWeekday") + code);
        // The code travels with the button: LoadType checks buttons by it and SaveParams collects
        // it, so the caption and the position play no part in what is stored.
        b->setProperty("code", code);
        b->setCheckable(true);
        // Buttons 48 wide with gaps of 3: the first starts at x = 4, the second at 55, the third
        // at 106.
        b->setGeometry(4 + 51 * n++, 5, 48, 30);
        FWeekdayButtons.append(b);
    }
    return true;
}

// Appends a row to the currencies page, both for the add button and for each loaded record. The
// values are used only when given is set and the editor was opened on an existing type; otherwise
// the row starts blank. The returned reference points into FCurrencyRows and must not be kept past
// the next append, which may move the elements.
TfmTypeHandling::TCurrencyRow& TfmTypeHandling::AddCurrencyRow(const QString& curr, const QString& min,
                                                               const QString& max, bool active, bool given)
{
    TCurrencyRow r;
    QWidget* content = sbCurrencies->widget();
    r.Row = new QFrame(content);
    // Numbered by the size of the list. Removed rows stay in the list, so a number is not used
    // twice.
    r.Row->setObjectName(QStringLiteral("pnlCurrency%1").arg(FCurrencyRows.size()));
    r.Row->setFrameShape(QFrame::StyledPanel);
    r.Row->setFixedHeight(kRowHeight);
    // Two lines, as the referral rows have: on one line the row is wider than the dialog and its end is cut.
    auto* g = new QGridLayout(r.Row);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(2);
    r.Curr = new QComboBox(r.Row);
    FillCombo(r.Curr, FCurr);
    // Undoes the selection Qt made while filling, so that the required check notices a currency
    // nobody chose.
    r.Curr->setCurrentIndex(-1);
    r.AmountMin = NumberEdit(r.Row, "edtAmountMin", QStringLiteral("Минимальный вклад"));
    r.AmountMax = NumberEdit(r.Row, "edtAmountMax", QStringLiteral("Максимальный вклад"));
    r.Active = new QCheckBox(QStringLiteral("Валюта активна"), r.Row);
    r.Delete = new QPushButton(QStringLiteral("Удалить"), r.Row);
    g->addWidget(new QLabel(QStringLiteral("Валюта:"), r.Row), 0, 0);
    g->addWidget(r.Curr, 0, 1);
    MarkRequired(r.Curr);
    g->addWidget(new QLabel(QStringLiteral("Минимальный вклад:"), r.Row), 0, 2);
    g->addWidget(r.AmountMin, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Максимальный вклад:"), r.Row), 0, 4);
    g->addWidget(r.AmountMax, 0, 5);
    g->addWidget(r.Delete, 0, 7);
    auto* activeLine = new QHBoxLayout;
    activeLine->addWidget(new QLabel(QStringLiteral("Прием вкладов в данной валюте разрешен:"), r.Row));
    activeLine->addWidget(r.Active);
    activeLine->addStretch();
    g->addLayout(activeLine, 1, 0, 1, 6);
    g->setColumnStretch(6, 1);
    if (given && Given()) {
        ComboSetValue(r.Curr, curr);
        r.AmountMin->SetWireText(min);
        r.AmountMax->SetWireText(max);
        r.Active->setChecked(active);
    }
    FCurrencyLayout->addWidget(r.Row);
    // The handler keeps the frame pointer and not the struct: r is a local, and its copy in the
    // list may move as rows are added, while the frame stays where it is.
    QFrame* row = r.Row;
    connect(r.Delete, &QPushButton::clicked, this, [this, row] {
        // Removing a row means hiding it: the widgets and the list entry remain, and btnSaveClick
        // and SaveParams pass over rows that are hidden.
        row->hide();
        ScrollToEnd(sbCurrencies);
    });
    FCurrencyRows.append(r);
    ScrollToEnd(sbCurrencies);
    return FCurrencyRows.last();
}

// The referral counterpart of AddCurrencyRow, with the same rules for given and for the returned
// reference. A row also ties two combos together: the choice for a missing passport makes sense
// only when a particular passport is asked for, so it is disabled and empty while the passport is
// "0".
TfmTypeHandling::TReferralRow& TfmTypeHandling::AddReferralRow(const QString& level, const QString& passport,
                                                               const QString& path, const QString& bonus, bool given)
{
    TReferralRow r;
    QWidget* content = sbReferrals->widget();
    r.Row = new QFrame(content);
    r.Row->setObjectName(QStringLiteral("pnlReferral%1").arg(FReferralRows.size()));
    r.Row->setFrameShape(QFrame::StyledPanel);
    r.Row->setFixedHeight(kRowHeight);
    // Without this the frame would not paint its own window colour, and the highlight SaveParams
    // puts on an unfilled row would not show.
    r.Row->setAutoFillBackground(true);
    auto* g = new QGridLayout(r.Row);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(2);
    r.Level = new QComboBox(r.Row);
    FillCombo(r.Level, FLevels);
    r.Passport = new QComboBox(r.Row);
    FillCombo(r.Passport, FPassports);
    r.Path = new QComboBox(r.Row);
    FillCombo(r.Path, FBonusPercentPath);
    r.Path->setMinimumWidth(330);
    r.Bonus = NumberEdit(r.Row, "edtBonus", QStringLiteral("Бонус"));
    r.Delete = new QPushButton(QStringLiteral("Удалить"), r.Row);
    g->addWidget(new QLabel(QStringLiteral("Уровень:"), r.Row), 0, 0);
    g->addWidget(r.Level, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Паспорт:"), r.Row), 0, 2);
    g->addWidget(r.Passport, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Размер бонуса:"), r.Row), 0, 4);
    auto* bonusBox = new QHBoxLayout;
    bonusBox->addWidget(r.Bonus);
    bonusBox->addWidget(new QLabel(QStringLiteral("%"), r.Row));
    bonusBox->addStretch();
    g->addLayout(bonusBox, 0, 5);
    g->addWidget(r.Delete, 0, 7);
    g->addWidget(new QLabel(QStringLiteral("При отсутствии такого паспорта в иерархии партнеров:"), r.Row), 1, 0, 1, 4);
    g->addWidget(r.Path, 1, 4, 1, 2);
    g->setColumnStretch(6, 1);
    // Defaults of a new row; a given row overwrites them below. The choice for a missing passport
    // is left unset but enabled, so SaveParams insists on it unless the passport is switched to
    // "0".
    ComboSetValue(r.Level, QStringLiteral("0"));
    ComboSetValue(r.Passport, QStringLiteral("1"));
    r.Path->setCurrentIndex(-1);
    if (given && Given()) {
        ComboSetValue(r.Level, level);
        ComboSetValue(r.Passport, passport);
        // The handler that links the two combos is not connected yet, so the link has to be set by
        // hand for loaded values. A stored choice is ignored when the passport is "0".
        r.Path->setEnabled(passport != QLatin1String("0"));
        if (r.Path->isEnabled())
            ComboSetValue(r.Path, path);
        r.Bonus->SetWireText(bonus);
    }
    QComboBox* pass = r.Passport;
    QComboBox* routing = r.Path;
    QFrame* row = r.Row;
    // Connected after the initial values are in, so loading does not trigger it. Moving from one
    // particular passport to another leaves the second combo as the user set it; only coming back
    // from "0" puts in a default, the second entry, or none if there are fewer than two.
    connect(pass, &QComboBox::currentIndexChanged, this, [pass, routing] {
        if (ComboGetValue(pass) == QLatin1String("0")) {
            routing->setEnabled(false);
            routing->setCurrentIndex(-1);
        } else if (!routing->isEnabled()) {
            routing->setEnabled(true);
            routing->setCurrentIndex(routing->count() > 1 ? 1 : -1);
        }
    });
    connect(r.Delete, &QPushButton::clicked, this, [this, row] {
        row->hide();
        ScrollToEnd(sbReferrals);
    });
    FReferralLayout->addWidget(r.Row);
    FReferralRows.append(r);
    ScrollToEnd(sbReferrals);
    return FReferralRows.last();
}

// The single place that adds an excluded date, which keeps FIgnoreDates and the visible list in
// step. A date already present is refused with false and nothing changes; the callers here ignore
// that result, so a duplicate is dropped silently.
bool TfmTypeHandling::AddIgnoreDate(const TIgnoreDate& date, const QString& display)
{
    if (FIgnoreDates.contains(date))
        return false;
    FIgnoreDates.append(date);
    listBonusDayIgnore->addItem(display);
    return true;
}

// The year picked in the calendar is discarded: choosing 08.03.2025 excludes 8 March of every
// year, and choosing 08.03.2026 afterwards adds nothing.
void TfmTypeHandling::btnAddDateClick()
{
    QString date, display;
    if (!GetStrDate(date, display, this))
        return;
    const QDate d = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
    if (d.isValid())
        AddIgnoreDate({d.month(), d.day()}, display);
}

void TfmTypeHandling::btnEditDateClick()
{
    const int index = listBonusDayIgnore->currentRow();
    if (index < 0)
        return;
    // Guards the parallel indexing: if the two lists ever got out of step, at() below would go out
    // of range.
    if (index >= FIgnoreDates.size()) {
        ShowError(QStringLiteral("Произошла критическая ошибка при попытке отредактировать дату!"));
        return;
    }
    QString date = PickerDate(FIgnoreDates.at(index)).toString(QStringLiteral("dd.MM.yyyy"));
    QString display;
    if (!GetStrDate(date, display, this))
        return;
    const QDate d = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
    const TIgnoreDate picked{d.month(), d.day()};
    // Another entry of that month and day stays the only one.
    const int existing = FIgnoreDates.indexOf(picked);
    // Picking the same date again is allowed, since then the entry found is the one being edited.
    // In the other cases the function leaves before either list is touched.
    if (!d.isValid() || (existing >= 0 && existing != index))
        return;
    FIgnoreDates[index] = picked;
    listBonusDayIgnore->item(index)->setText(display);
}

void TfmTypeHandling::btnDelDateClick()
{
    const int index = listBonusDayIgnore->currentRow();
    if (index < 0)
        return;
    // takeItem hands the item over to the caller, so it must be deleted here. The stored date goes
    // at the same index, or the entries after it would show one date and save another.
    delete listBonusDayIgnore->takeItem(index);
    if (index < FIgnoreDates.size())
        FIgnoreDates.removeAt(index);
    // Selects the first remaining entry, so that a further click on delete or edit has something
    // to act on.
    if (listBonusDayIgnore->count() > 0)
        listBonusDayIgnore->setCurrentRow(0);
}

// Requests the type by FCode and fills the dialog, for editing and cloning alike. Needs Prepare
// first: the rows choose from its lists, values are set in its combos and weekdays are matched
// with its buttons. Tables are read before the single values.
void TfmTypeHandling::LoadType()
{
    if (FCode.isEmpty()) {
        ShowError(QStringLiteral("Отсутствует код типа передачи средств в управление!"));
        return;
    }
    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("code"), FCode);
    IResultCMDPtr res;
    QString err;
    bool sent = false;
    try {
        sent = dmApi && dmApi->SendCMDUI(QStringLiteral("Получение параметров типа передачи средств в управление"),
                                         QStringLiteral("getparams_handling_type"), kScript, params, 2, 100, res, err);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!sent || !res) {
        // A reply that came without an error text is taken as a refusal and explained from the
        // reply itself; otherwise the error text is shown.
        ShowError(err.isEmpty() && res ? RefusalText(res) : err);
        return;
    }
    IDataSetPtr table;
    if (!res->GetTableByName(QStringLiteral("currencies"), table, err)) {
        ShowError(err);
        return;
    }
    table->ResetRowCur();
    while (table->Next())
        AddCurrencyRow(table->GetFieldByName(QStringLiteral("curr_code")).toString(),
                       table->GetFieldByName(QStringLiteral("amount_min")).toString(),
                       table->GetFieldByName(QStringLiteral("amount_max")).toString(),
                       table->GetFieldByName(QStringLiteral("active")).toString() == QLatin1String("1"), true);
    if (!res->GetTableByName(QStringLiteral("referral_deductions"), table, err)) {
        ShowError(err);
    } else {
        table->ResetRowCur();
        while (table->Next())
            AddReferralRow(table->GetFieldByName(QStringLiteral("level")).toString(),
                           table->GetFieldByName(QStringLiteral("digital_passport")).toString(),
                           table->GetFieldByName(QStringLiteral("bonus_percent_path")).toString(),
                           table->GetFieldByName(QStringLiteral("bonus_percent")).toString(), true);
    }
    if (!res->GetTableByName(QStringLiteral("bonus_day_ignore"), table, err)) {
        ShowError(err);
    } else {
        table->ResetRowCur();
        while (table->Next()) {
            const QString day = table->GetFieldByName(QStringLiteral("day")).toString().trimmed();
            const int month = table->GetFieldByName(QStringLiteral("month")).toString().toInt();
            const TIgnoreDate d{month, day.toInt()};
            // Checked against 2000, a leap year, so 29 February is kept while 30 February is
            // skipped. Text that is not a number converts to 0 and fails here too.
            if (month < 1 || month > 12 || !QDate(2000, d.Month, d.Day).isValid())
                continue;
            AddIgnoreDate(d, MonthName(month) + QStringLiteral(", ") + day);
        }
    }
    auto value = [&](const char* name) { return res->GetAnswerValue(QLatin1String(name)); };
    edtName->setText(value("name"));
    edtBonusDayPercent->SetWireText(value("bonus_day_percent"));
    // A list such as "1,3" checks the buttons with codes 1 and 3 and clears the rest. Skipping
    // empty parts makes an empty answer an empty list instead of one blank code.
    const QStringList weekdays = value("bonus_day_weekdays").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QPushButton* b : FWeekdayButtons)
        b->setChecked(weekdays.contains(b->property("code").toString()));
    edtEndCount->SetWireText(value("end_count"));
    edtEndPeriod->SetWireText(value("end_period"));
    ComboSetValue(cbEndPeriodType, value("end_period_type"));
    edtStabilizationFundContributionPercent->SetWireText(value("stabilization_fund_contribution_percent"));
    ComboSetValue(cbStabilizationFundContributionPercentType, value("stabilization_fund_contribution_percent_type"));
    edtStabilizationFundCoverage->SetWireText(value("stabilization_fund_coverage"));
    chkActive->setChecked(value("active") == QLatin1String("1"));
    chbAutoActiveBonus->setChecked(value("auto_activate_bonuses") == QLatin1String("1"));
    chbReturnInvestment->setChecked(value("return_investment") == QLatin1String("1"));
    chbExpensesAtOnce->setChecked(value("expenses_at_once") == QLatin1String("1"));
    chbMaxAmountIsMonthLimit->setChecked(value("max_amount_is_month_limit") == QLatin1String("1"));
    (value("continue_after_end_period") == QLatin1String("1") ? rbContinue : rbStop)->setChecked(true);
    pcMain->setCurrentIndex(0);
}

// Packs the dialog into the parameters of the save command, under the names LoadType reads. Fields
// of a row are joined with colons and rows with semicolons, so the order of the fields is part of
// the format. Throws when a visible referral row lacks a needed choice; btnSaveClick is expected
// to have checked the numbers and required fields before.
IHybridArrayPtr TfmTypeHandling::SaveParams()
{
    QStringList referrals;
    // Rows go out from last to first, here and for the currencies: rows A, B, C are sent as C;B;A.
    // If several referral rows are unfilled, the lowest one is therefore reported.
    for (qsizetype i = FReferralRows.size() - 1; i >= 0; --i) {
        const TReferralRow& r = FReferralRows.at(i);
        if (r.Row->isHidden())
            continue;
        // A disabled combo means the passport is "0" and no choice is needed; an enabled one
        // without a choice stops the save. The row is coloured and its tab opened before the
        // throw, so the user sees which row the message is about.
        if (r.Path->isEnabled() && r.Path->currentIndex() < 0) {
            QPalette palette = r.Row->palette();
            palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC4));
            r.Row->setPalette(palette);
            pcMain->setCurrentWidget(sbReferrals);
            throw std::runtime_error(QStringLiteral("Для одного из реферальных отчислений не заполнено\n\rполе \"При "
                                                    "отсутствии такого паспорта в иерархии партнеров\".")
                                         .toStdString());
        }
        // The third field stays in place even when empty: level 1, passport 0 and a bonus written
        // as 5 give "1:0::5".
        referrals << QStringList{ComboGetValue(r.Level), ComboGetValue(r.Passport),
                                 r.Path->isEnabled() ? ComboGetValue(r.Path) : QString(), r.Bonus->Wire()}
                         .join(u':');
    }
    QStringList currencies;
    for (qsizetype i = FCurrencyRows.size() - 1; i >= 0; --i) {
        const TCurrencyRow& r = FCurrencyRows.at(i);
        if (r.Row->isHidden())
            continue;
        // Code, minimum, maximum, active flag: code 7 with limits written as 10 and 500 and the
        // box checked gives "7:10:500:1".
        currencies << QStringList{ComboGetValue(r.Curr), r.AmountMin->Wire(), r.AmountMax->Wire(), Flag(r.Active)}
                          .join(u':');
    }
    QStringList ignore;
    for (const TIgnoreDate& d : FIgnoreDates)
        ignore << d.Stored();
    QStringList weekdays;
    for (const QPushButton* b : FWeekdayButtons)
        if (b->isChecked())
            weekdays << b->property("code").toString();

    auto p = CreateHybridArray();
    p->SetItems(QStringLiteral("active"), Flag(chkActive));
    p->SetItems(QStringLiteral("bonus_day_ignore"), ignore.join(u';'));
    p->SetItems(QStringLiteral("bonus_day_percent"), edtBonusDayPercent->Wire());
    p->SetItems(QStringLiteral("bonus_day_weekdays"), weekdays.join(u','));
    // Empty for both a new type and a clone, which keeps the code of the cloned type out of the
    // command; only editing names an existing type.
    p->SetItems(QStringLiteral("code"), OperationType() == otEdit ? edtCode->text() : QString());
    p->SetItems(QStringLiteral("currencies"), currencies.join(u';'));
    p->SetItems(QStringLiteral("end_count"), edtEndCount->Wire());
    p->SetItems(QStringLiteral("end_period"), edtEndPeriod->Wire());
    p->SetItems(QStringLiteral("end_period_type"), ComboGetValue(cbEndPeriodType));
    p->SetItems(QStringLiteral("name"), edtName->text());
    p->SetItems(QStringLiteral("referral_deductions"), referrals.join(u';'));
    p->SetItems(QStringLiteral("stabilization_fund_contribution_percent"),
                edtStabilizationFundContributionPercent->Wire());
    p->SetItems(QStringLiteral("stabilization_fund_contribution_percent_type"),
                ComboGetValue(cbStabilizationFundContributionPercentType));
    p->SetItems(QStringLiteral("stabilization_fund_coverage"), edtStabilizationFundCoverage->Wire());
    p->SetItems(QStringLiteral("auto_activate_bonuses"), Flag(chbAutoActiveBonus));
    p->SetItems(QStringLiteral("return_investment"), Flag(chbReturnInvestment));
    p->SetItems(QStringLiteral("continue_after_end_period"), rbContinue->isChecked() ? 1 : 0);
    p->SetItems(QStringLiteral("expenses_at_once"), Flag(chbExpensesAtOnce));
    p->SetItems(QStringLiteral("max_amount_is_month_limit"), Flag(chbMaxAmountIsMonthLimit));
    return p;
}

namespace {

// Whether the field is sent: it is not when it or a row around it was hidden. The pages of the tabs behind the
// current one are hidden too, and their fields are sent.
bool Sent(const QWidget* field, const QWidget* dialog)
{
    // Climbs from the field to the dialog. A field in a removed currency row meets the hidden
    // frame, whose parent is a plain widget, and is left out. A field on a background tab meets
    // the hidden page, whose parent is the stacked widget inside QTabWidget, and still counts.
    for (const QWidget* w = field; w && w != dialog; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    return true;
}

} // namespace

// Checks in order the numbers, the required fields and the presence of a currency, and leaves at
// the first failure, so SaveParams and the command run only on a dialog that passed all three.
void TfmTypeHandling::btnSaveClick()
{
    // Every number that goes out goes only when it reads, on whichever page of the tabs it is.
    QString wire;
    // findChildren also returns fields of removed rows, because those are hidden and not
    // destroyed; Sent keeps a bad number the user has already removed from blocking the save. The
    // text put in wire is not used further, as SaveParams asks the fields again.
    for (TAmountField* field : findChildren<TAmountField*>())
        if (Sent(field, this) && !field->Take(wire))
            return;
    if (!RequiredFilled(this))
        return;
    // A type takes money in the currencies it lists: one with none would take nothing.
    const bool anyCurrency = std::any_of(FCurrencyRows.cbegin(), FCurrencyRows.cend(),
                                         [](const TCurrencyRow& r) { return !r.Row->isHidden(); });
    if (!anyCurrency) {
        RefuseMissing(btnAddCurrency, QStringLiteral("Валюта"));
        return;
    }
    TOneCommand command;
    command.Title = QStringLiteral("Сохранение параметров типа передачи в управление");
    command.Cmd = kSaveCmd;
    command.Script = kScript;
    command.Params = SaveParams();
    command.Tries = 2;
    command.WaitMs = 100;
    TOneCommandReport report;
    report.InfoOnSuccess = false;
    Save(command, {}, report);
}

// The way into the editor: otAdd with an empty code starts a blank type, otAdd with a code clones
// that type, otEdit changes it. The result is that of Edit, or false when Prepare fails, and the
// list screen reloads on true.
bool GetTypeHandling(TOperationType mode, const QString& code, QWidget* parent)
{
    TfmTypeHandling dialog(mode, code, parent);
    if (!dialog.Prepare())
        return false;
    // A blank type has nothing to read, and LoadType would report its missing code as an error.
    // Editing goes there even with an empty code, so that the error is shown.
    if (mode == otEdit || !code.isEmpty())
        dialog.LoadType();
    return dialog.Edit();
}
