/*
 * Lets the user set a period by two dates with times, or by a menu preset that fills all four
 * fields at once. The constructor builds the fields and the menu, whose actions call the preset
 * slots. A preset asks now() for the moment, works out its first and last day and passes them to
 * setDays, which marks the show button and writes the fields through SetRange. The range is stored
 * nowhere else: Begin and End read the fields afresh, so typed values and presets come out the
 * same way.
 */
#include "shell/lists/DateFilter.h"

#include "core/service/ServiceHelpers.h"
#include "shell/dialogs/DateField.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

const QTime kDayStart(0, 0, 0);
// The last whole second of a day, so a range includes its last day: 5 May to 5 May covers 00:00:00
// to 23:59:59 and does not reach 6 May.
const QTime kDayEnd(23, 59, 59);

TDateField* makeDateEdit(QWidget* parent, const char* name, const QString& caption)
{
    TDateField* edit = NewDateField(parent, name, caption);
    edit->setCalendarPopup(true);
    return edit;
}

TDateField* makeTimeEdit(QWidget* parent, const char* name, const QString& caption)
{
    return NewDateField(parent, name, caption, TDateField::TKind::Time);
}

} // namespace

TFrameDateFilter::TFrameDateFilter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDateFilter"));

    lblBegin = new QLabel(QStringLiteral("Период с:"), this);
    lblBegin->setObjectName(QStringLiteral("lblBegin"));
    lblEnd = new QLabel(QStringLiteral("до:"), this);
    lblEnd->setObjectName(QStringLiteral("lblEnd"));
    dtpBegin = makeDateEdit(this, "dtpBegin", QStringLiteral("Период с"));
    timeBegin = makeTimeEdit(this, "timeBegin", QStringLiteral("Время с"));
    dtpEnd = makeDateEdit(this, "dtpEnd", QStringLiteral("Период до"));
    timeEnd = makeTimeEdit(this, "timeEnd", QStringLiteral("Время до"));

    pmDateInterval = new QMenu(this);
    pmDateInterval->setObjectName(QStringLiteral("pmDateInterval"));
    using F = TFrameDateFilter;
    miCurrDay = addItem(QStringLiteral("miCurrDay"), QStringLiteral("Сегодня"), &F::miCurrDayClick);
    miYesterday = addItem(QStringLiteral("miYesterday"), QStringLiteral("Вчера"), &F::miYesterdayClick);
    miWeek = addItem(QStringLiteral("miWeek"), QStringLiteral("Неделя"), &F::miWeekClick);
    miMonth = addItem(QStringLiteral("miMonth"), QStringLiteral("Месяц"), &F::miMonthClick);
    miYear = addItem(QStringLiteral("miYear"), QStringLiteral("Год"), &F::miYearClick);
    pmDateInterval->addSeparator()->setObjectName(QStringLiteral("N1"));
    miCurrDay00_00Hour = addItem(QStringLiteral("miCurrDay00_00Hour"), QStringLiteral("Текущий день (с 00:00 часов)"),
                                 &F::miCurrDay00_00HourClick);
    miCurrWeekFromTheMonday = addItem(QStringLiteral("miCurrWeekFromTheMonday"),
                                      QStringLiteral("Текущая неделя (с понедельника)"), nullptr);
    miCurrWeekFromTheMonday->setEnabled(false);
    miMonthFromThe1StDay = addItem(QStringLiteral("miMonthFromThe1StDay"), QStringLiteral("Текущий месяц (с 1 числа)"),
                                   &F::miMonthFromThe1StDayClick);
    miCurrYearFromThe1StJanuary = addItem(QStringLiteral("miCurrYearFromThe1StJanuary"),
                                          QStringLiteral("Текущий год (с 1 января)"), &F::miCurrYearFromThe1StJanuaryClick);
    pmDateInterval->addSeparator()->setObjectName(QStringLiteral("N2"));
    N5 = addItem(QStringLiteral("N5"), QStringLiteral("Прошлый день (вчера)"), &F::N5Click);
    miLastWeek = addItem(QStringLiteral("miLastWeek"), QStringLiteral("Прошлая неделя"), &F::miLastWeekClick);
    miLastMonth = addItem(QStringLiteral("miLastMonth"), QStringLiteral("Прошлый месяц"), &F::miLastMonthClick);
    miLastYear = addItem(QStringLiteral("miLastYear"), QStringLiteral("Прошлый год"), &F::miLastYearClick);
    pmDateInterval->addSeparator()->setObjectName(QStringLiteral("N4"));
    miHour = addItem(QStringLiteral("miHour"), QStringLiteral("1 час"), &F::miHourClick);
    miHour->setVisible(false);

    btnPeriod1 = new QToolButton(this);
    btnPeriod1->setObjectName(QStringLiteral("btnPeriod1"));
    btnPeriod1->setText(QStringLiteral("..."));
    // InstantPopup opens the menu on a plain press; the button has no action of its own.
    btnPeriod1->setPopupMode(QToolButton::InstantPopup);
    btnPeriod1->setMenu(pmDateInterval);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lblBegin);
    layout->addWidget(dtpBegin);
    layout->addWidget(timeBegin);
    layout->addWidget(lblEnd);
    layout->addWidget(dtpEnd);
    layout->addWidget(timeEnd);
    layout->addWidget(btnPeriod1);
    // Takes the spare width, so the fields stay together at the left of a wide panel.
    layout->addStretch(1);
}

// Appends to the end of pmDateInterval, so the menu must exist already and the order of calls is
// the order of the items. A null handler leaves the action unconnected.
QAction* TFrameDateFilter::addItem(const QString& name, const QString& caption, void (TFrameDateFilter::*handler)())
{
    QAction* action = pmDateInterval->addAction(caption);
    action->setObjectName(name);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

QAbstractButton* TFrameDateFilter::BtnShow() const { return FButtonShow; }

void TFrameDateFilter::SetBtnShow(QAbstractButton* button) { FButtonShow = button; }

void TFrameDateFilter::SetClock(TClock clock) { FClock = std::move(clock); }

// Each preset reads this once, so both ends of its range come from the same moment even if
// midnight passes meanwhile.
QDateTime TFrameDateFilter::now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

namespace {

// Both halves are checked because QDateTime puts midnight in place of an invalid time when the
// date is valid: a time field that does not read would otherwise pass for 00:00.
QDateTime Joined(const QDate& day, const QTime& time)
{
    return day.isValid() && time.isValid() ? QDateTime(day, time) : QDateTime();
}

} // namespace

QDateTime TFrameDateFilter::Begin() const { return Joined(dtpBegin->date(), timeBegin->time()); }

QDateTime TFrameDateFilter::End() const { return Joined(dtpEnd->date(), timeEnd->time()); }

// Writes the fields only and leaves the show button unmarked, so a starting range can be set
// without asking for a new fetch. The two ends are neither compared nor swapped.
void TFrameDateFilter::SetRange(const QDateTime& begin, const QDateTime& end)
{
    dtpBegin->setDate(begin.date());
    timeBegin->setTime(begin.time());
    dtpEnd->setDate(end.date());
    timeEnd->setTime(end.time());
}

void TFrameDateFilter::VisibleTime(bool show)
{
    setFixedHeight(42);
    timeBegin->setVisible(show);
    timeEnd->setVisible(show);
    miHour->setVisible(false);
    // This item and N5 run the same code as miCurrDay and miYesterday, so hiding them takes no
    // choice away.
    miCurrDay00_00Hour->setVisible(false);
    N5->setVisible(false);
}

// Without a button this does nothing, and the preset still sets its range.
void TFrameDateFilter::markShow()
{
    if (FButtonShow)
        SetHotTrackBtn(true, FButtonShow);
}

void TFrameDateFilter::setDays(const QDate& begin, const QDate& end)
{
    markShow();
    SetRange(QDateTime(begin, kDayStart), QDateTime(end, kDayEnd));
}

void TFrameDateFilter::miCurrDayClick()
{
    const QDate today = now().date();
    setDays(today, today);
}

void TFrameDateFilter::miYesterdayClick()
{
    const QDate yesterday = now().date().addDays(-1);
    setDays(yesterday, yesterday);
}

// Goes seven days back and includes today, which makes eight dates: on 15 May, from 8 May 00:00:00
// to 15 May 23:59:59.
void TFrameDateFilter::miWeekClick()
{
    const QDate today = now().date();
    setDays(today.addDays(-7), today);
}

// A fixed 30 days back, not a calendar month: on 31 March the range begins on 1 March.
void TFrameDateFilter::miMonthClick()
{
    const QDate today = now().date();
    setDays(today.addDays(-30), today);
}

// A fixed 365 days back, so a leap day shifts the begin: on 1 March 2024 it is 2 March 2023.
void TFrameDateFilter::miYearClick()
{
    const QDate today = now().date();
    setDays(today.addDays(-365), today);
}

void TFrameDateFilter::miCurrDay00_00HourClick() { miCurrDayClick(); }

// Ends today, not on the last day of the month.
void TFrameDateFilter::miMonthFromThe1StDayClick()
{
    const QDate today = now().date();
    setDays(QDate(today.year(), today.month(), 1), today);
}

void TFrameDateFilter::miCurrYearFromThe1StJanuaryClick()
{
    const QDate today = now().date();
    setDays(QDate(today.year(), 1, 1), today);
}

void TFrameDateFilter::N5Click() { miYesterdayClick(); }

// Counted back from today, not from a Monday: on 15 May it gives 1 May to 8 May. 8 May is also the
// first day of the miWeekClick range.
void TFrameDateFilter::miLastWeekClick()
{
    const QDate today = now().date();
    setDays(today.addDays(-14), today.addDays(-7));
}

void TFrameDateFilter::miLastMonthClick()
{
    // addMonths takes the last day of a shorter month, so 31 March becomes 28 or 29 February and
    // not a day of March; from January it goes to December of the year before. Only the year and
    // month are used below.
    const QDate monthAgo = now().date().addMonths(-1);
    setDays(QDate(monthAgo.year(), monthAgo.month(), 1),
            QDate(monthAgo.year(), monthAgo.month(), monthAgo.daysInMonth()));
}

void TFrameDateFilter::miLastYearClick()
{
    const int year = now().date().year() - 1;
    setDays(QDate(year, 1, 1), QDate(year, 12, 31));
}

void TFrameDateFilter::miHourClick()
{
    markShow();
    // Just after midnight the hour before began yesterday; keeping today's date would put the
    // begin late tonight.
    const QDateTime current = now();
    // The end is the last second of the current day, not the current moment: at 14:20 the range is
    // 13:20 to 23:59:59, and at 00:30 it begins at 23:30 the day before.
    SetRange(current.addSecs(-3600), QDateTime(current.date(), kDayEnd));
}

// The range is taken from the system date, since the new frame has no clock yet; a screen that
// gives it one with SetClock must set the range again if the two days may differ.
TFrameDateFilter* CreateDataFiler(QWidget* panel, QAbstractButton* showButton, int left)
{
    auto* frame = new TFrameDateFilter(panel);
    frame->move(left, frame->y());
    const QDate today = QDate::currentDate();
    frame->SetRange(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)));
    frame->SetBtnShow(showButton);
    // A child added to a panel that is already on screen stays hidden until it is shown
    // explicitly.
    frame->show();
    return frame;
}
