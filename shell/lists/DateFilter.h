#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TDateField;

// The period filter of list screens: begin and end date with time, and a menu of presets.
// Choosing a preset marks the screen's show button, since the list must be fetched again. Begin and End are
// invalid while a field does not read; the screen takes its date fields before it fetches.
class TFrameDateFilter : public QWidget
{
    Q_OBJECT
public:
    using TClock = std::function<QDateTime()>;

    explicit TFrameDateFilter(QWidget* parent = nullptr);

    // "Now" of the presets; the local clock by default.
    void SetClock(TClock clock);

    // The screen's show button, or none; forgotten when it is destroyed.
    QAbstractButton* BtnShow() const;
    void SetBtnShow(QAbstractButton* button);

    QDateTime Begin() const;
    QDateTime End() const;
    void SetRange(const QDateTime& begin, const QDateTime& end);

    // Shows or hides the time pickers; the hour-based presets leave the menu either way.
    void VisibleTime(bool show);

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    TDateField* timeBegin = nullptr;
    TDateField* timeEnd = nullptr;
    QToolButton* btnPeriod1 = nullptr;
    QMenu* pmDateInterval = nullptr;

    QAction* miCurrDay = nullptr;
    QAction* miYesterday = nullptr;
    QAction* miWeek = nullptr;
    QAction* miMonth = nullptr;
    QAction* miYear = nullptr;
    QAction* miCurrDay00_00Hour = nullptr;
    QAction* miCurrWeekFromTheMonday = nullptr;
    QAction* miMonthFromThe1StDay = nullptr;
    QAction* miCurrYearFromThe1StJanuary = nullptr;
    QAction* N5 = nullptr;
    QAction* miLastWeek = nullptr;
    QAction* miLastMonth = nullptr;
    QAction* miLastYear = nullptr;
    QAction* miHour = nullptr;

public slots:
    void miCurrDayClick();
    void miYesterdayClick();
    void miWeekClick();
    void miMonthClick();
    void miYearClick();
    void miCurrDay00_00HourClick();
    void miMonthFromThe1StDayClick();
    void miCurrYearFromThe1StJanuaryClick();
    void N5Click();
    void miLastWeekClick();
    void miLastMonthClick();
    void miLastYearClick();
    void miHourClick();

private:
    QDateTime now() const;
    QAction* addItem(const QString& name, const QString& caption, void (TFrameDateFilter::*handler)());
    // Marks the show button, then sets the dates with the whole-day times.
    void setDays(const QDate& begin, const QDate& end);
    void markShow();

    QLabel* lblBegin = nullptr;
    QLabel* lblEnd = nullptr;
    QPointer<QAbstractButton> FButtonShow;
    TClock FClock;
};

// A period filter on `panel` at `left`, holding today from 00:00:00 to 23:59:59, that marks `showButton`.
TFrameDateFilter* CreateDataFiler(QWidget* panel, QAbstractButton* showButton, int left);
