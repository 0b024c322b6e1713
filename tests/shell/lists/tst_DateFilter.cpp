/*
 * Checks the date filter frame from the menu preset to the range it reports. A test fixes the
 * clock with SetClock, triggers a menu action, then reads Begin and End, which come from the text
 * of the date and time fields. Where a show button is attached, the same trigger also marks it and
 * makes it the default button. The remaining tests cover the hiding of the time fields, the layout
 * of the controls, typed text that does not read as a date, translated captions and the button
 * mark by itself.
 */
#include "shell/lists/DateFilter.h"

#include "core/local/LangFile.h"
#include "core/service/ServiceHelpers.h"
#include "shell/dialogs/DateField.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DateFilter {

class TestDateFilter : public QObject
{
    Q_OBJECT

    static QDateTime at(int y, int m, int d, int hh = 10, int mm = 30) { return {QDate(y, m, d), QTime(hh, mm, 15)}; }

    // Holds for presets that cover whole days: the range runs from 00:00:00 of the first day to
    // 23:59:59 of the last, whatever time the clock showed. A failed QCOMPARE returns from this
    // helper, not from the test that called it.
    static void checkRange(const TFrameDateFilter& f, const QDate& begin, const QDate& end)
    {
        QCOMPARE(f.Begin(), QDateTime(begin, QTime(0, 0, 0)));
        QCOMPARE(f.End(), QDateTime(end, QTime(23, 59, 59)));
    }

private slots:
    // Each row gives the object name of a menu action, the moment the clock shows, and the first
    // and last day expected. The names must match those of the actions, since presets() looks them
    // up with findChild.
    void presets_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        const QDateTime mid = at(2026, 3, 31);
        QTest::newRow("today") << "miCurrDay" << mid << QDate(2026, 3, 31) << QDate(2026, 3, 31);
        QTest::newRow("yesterday") << "miYesterday" << mid << QDate(2026, 3, 30) << QDate(2026, 3, 30);
        // Seven days back from the 31st gives the 24th. Both ends count, so the range spans eight
        // dates and does not start on a Monday.
        QTest::newRow("week") << "miWeek" << mid << QDate(2026, 3, 24) << QDate(2026, 3, 31);
        // 31 March less 30 days is 1 March, which happens to be the first of the month; the length
        // is what counts, not the calendar month.
        QTest::newRow("month is 30 days") << "miMonth" << mid << QDate(2026, 3, 1) << QDate(2026, 3, 31);
        // 2024 has 366 days, so 365 days back from 31 December lands exactly on 1 January of the
        // same year.
        QTest::newRow("year is 365 days") << "miYear" << at(2024, 12, 31) << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("today from 00:00") << "miCurrDay00_00Hour" << mid << QDate(2026, 3, 31) << QDate(2026, 3, 31);
        QTest::newRow("month from the 1st") << "miMonthFromThe1StDay" << mid << QDate(2026, 3, 1) << QDate(2026, 3, 31);
        QTest::newRow("year from 1 January") << "miCurrYearFromThe1StJanuary" << mid << QDate(2026, 1, 1)
                                             << QDate(2026, 3, 31);
        QTest::newRow("year on 1 January") << "miCurrYearFromThe1StJanuary" << at(2027, 1, 1) << QDate(2027, 1, 1)
                                           << QDate(2027, 1, 1);
        // Started on the 1st, so the step back has to cross into February, which ends on the 28th
        // in 2026.
        QTest::newRow("previous day") << "N5" << at(2026, 3, 1) << QDate(2026, 2, 28) << QDate(2026, 2, 28);
        // Runs from 14 to 7 days before now: 17 to 24 March. The 24th is thus the last day here
        // and the first day of the "week" preset.
        QTest::newRow("last week") << "miLastWeek" << mid << QDate(2026, 3, 17) << QDate(2026, 3, 24);
        // February has no 31st, so the range must be built from the month's own first and last day
        // and not by moving today's date back. The next two rows try the same preset on a February
        // of 29 days and across the turn of the year.
        QTest::newRow("last month on 31 March") << "miLastMonth" << mid << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("last month in a leap year") << "miLastMonth" << at(2024, 3, 31) << QDate(2024, 2, 1)
                                                   << QDate(2024, 2, 29);
        QTest::newRow("last month on 1 January") << "miLastMonth" << at(2027, 1, 1) << QDate(2026, 12, 1)
                                                 << QDate(2026, 12, 31);
        QTest::newRow("last year") << "miLastYear" << mid << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    }

    void presets()
    {
        QFETCH(QString, item);
        QFETCH(QDateTime, now);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QWidget screen;
        auto* show = new QPushButton(QStringLiteral("Показать"), &screen);
        TFrameDateFilter* f = CreateDataFiler(&screen, show, 10);
        // The clock has to be replaced before the trigger, as the preset takes its "now" from it.
        // The lambda copies the date, so it does not depend on the fetched variable.
        f->SetClock([now] { return now; });
        // Creating the frame already fills in today's range, yet the button must stay plain until
        // a preset is chosen.
        QVERIFY(!IsHotTrackBtn(show));
        auto* action = f->findChild<QAction*>(item);
        QVERIFY(action);
        action->trigger();
        checkRange(*f, begin, end);
        QVERIFY(IsHotTrackBtn(show));
        QVERIFY(show->isDefault());
    }

    void createdFrameHoldsTodayAndControlNames()
    {
        QWidget screen;
        TFrameDateFilter* f = CreateDataFiler(&screen, nullptr, 25);
        QCOMPARE(f->parentWidget(), &screen);
        QCOMPARE(f->x(), 25);
        // No clock is set here, so the new frame is compared with the system date.
        checkRange(*f, QDate::currentDate(), QDate::currentDate());
        for (const char* name : {"dtpBegin", "dtpEnd", "timeBegin", "timeEnd", "btnPeriod1", "pmDateInterval"})
            QVERIFY2(f->findChild<QObject*>(QString::fromLatin1(name)), name);
        QCOMPARE(f->btnPeriod1->menu(), f->pmDateInterval);
        QVERIFY(f->dtpBegin->calendarPopup());
        QCOMPARE(f->dtpBegin->text(), FormatDate(QDate::currentDate()));
        QCOMPARE(f->timeEnd->text(), QStringLiteral("23:59:59"));

        QStringList captions;
        for (QAction* a : f->pmDateInterval->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // actions() also returns hidden and disabled entries, so the list holds "1 час", which is
        // not visible, and the week from Monday, which is disabled. Separators are written as "-"
        // to pin the grouping too.
        QCOMPARE(captions, QStringList({"Сегодня", "Вчера", "Неделя", "Месяц", "Год", "-",
                                        "Текущий день (с 00:00 часов)", "Текущая неделя (с понедельника)",
                                        "Текущий месяц (с 1 числа)", "Текущий год (с 1 января)", "-",
                                        "Прошлый день (вчера)", "Прошлая неделя", "Прошлый месяц", "Прошлый год", "-",
                                        "1 час"}));
        QVERIFY(!f->miHour->isVisible());
        QVERIFY(!f->miCurrWeekFromTheMonday->isEnabled());
    }

    void withoutShowButtonOnlyTheRangeChanges()
    {
        TFrameDateFilter f;
        f.SetClock([] { return at(2026, 5, 10); });
        f.miLastWeek->trigger();
        // Counted from 10 May: 14 days back is 26 April and 7 days back is 3 May, so the range
        // crosses a month end.
        checkRange(f, QDate(2026, 4, 26), QDate(2026, 5, 3));
        QVERIFY(!f.BtnShow());
    }

    void showButtonDestroyedFirstIsForgotten()
    {
        TFrameDateFilter f;
        // The button has no parent, so the test owns it and may delete it while the frame still
        // lives. Afterwards the preset has to run as if no button had been set, and BtnShow()
        // gives null.
        auto* show = new QPushButton;
        f.SetBtnShow(show);
        delete show;
        f.miCurrDay->trigger();  // must not touch the deleted button
        QVERIFY(!f.BtnShow());
    }

    void hourPresetKeepsTheTimeOfNow()
    {
        TFrameDateFilter f;
        f.SetClock([] { return at(2026, 5, 10, 14, 20); });
        f.miHour->trigger();
        // One hour before 14:20:15 is 13:20:15; the 15 seconds come from at(). Only the beginning
        // moves by the hour, while the end stays at the last second of the day.
        QCOMPARE(f.Begin(), QDateTime(QDate(2026, 5, 10), QTime(13, 20, 15)));
        QCOMPARE(f.End(), QDateTime(QDate(2026, 5, 10), QTime(23, 59, 59)));
        f.SetClock([] { return at(2026, 5, 10, 0, 20); });
        f.miHour->trigger();
        // One hour before 00:20:15 belongs to the previous day, so the date must change along with
        // the time.
        QCOMPARE(f.Begin(), QDateTime(QDate(2026, 5, 9), QTime(23, 20, 15)));
    }

    void visibleTimeHidesPickersAndHourItems()
    {
        QWidget screen;
        TFrameDateFilter* f = CreateDataFiler(&screen, nullptr, 0);
        // isVisible() is true only when the parents are shown as well, so without this the first
        // check would fail and the later negative ones would prove nothing.
        screen.show();
        QVERIFY(f->timeBegin->isVisible());
        f->VisibleTime(false);
        QVERIFY(!f->timeBegin->isVisible());
        QVERIFY(!f->timeEnd->isVisible());
        QCOMPARE(f->height(), 42);
        QVERIFY(!f->miHour->isVisible());
        QVERIFY(!f->miCurrDay00_00Hour->isVisible());
        QVERIFY(!f->N5->isVisible());
        f->VisibleTime(true);
        QVERIFY(f->timeBegin->isVisible());
        QVERIFY2(!f->miCurrDay00_00Hour->isVisible(), "hour items stay out whatever Show says");
    }

    // What the user reads after a preset: both dates and times whole in their fields, no control over
    // another, all inside the frame, and the screen's show button marked.
    void aPresetShowsItsRangeWholeAndMarksShow()
    {
        QWidget screen;
        screen.resize(760, 50);
        auto* show = new QPushButton(QStringLiteral("Показать"), &screen);
        TFrameDateFilter* f = CreateDataFiler(&screen, show, 0);
        f->SetClock([] { return at(2026, 3, 31); });
        f->miLastMonth->trigger();
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        struct Shown { TDateField* edit; const char* text; };
        for (const Shown& s : {Shown{f->dtpBegin, "01.02.2026"}, Shown{f->dtpEnd, "28.02.2026"},
                               Shown{f->timeBegin, "00:00:00"}, Shown{f->timeEnd, "23:59:59"}}) {
            QCOMPARE(s.edit->text(), QString::fromLatin1(s.text));
            // Equal text does not show that it fits: a field narrower than its minimum size hint
            // could cut it off, so the width is checked separately.
            QVERIFY2(s.edit->width() >= s.edit->minimumSizeHint().width(), qPrintable(s.edit->objectName()));
        }
        QList<QWidget*> controls;
        // Direct children share the frame's coordinates, which lets their rectangles be compared
        // with each other and with rect(). Nested parts of a control are left out, as they lie
        // over their own parent.
        for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(f))
                controls << w;
        QVERIFY(controls.size() >= 7);
        for (int i = 0; i < controls.size(); ++i) {
            QVERIFY2(f->rect().contains(controls[i]->geometry()), qPrintable(controls[i]->objectName()));
            // Starting at i + 1 compares each pair once and never a control with itself.
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + " / " + controls[j]->objectName()));
        }
        QVERIFY(IsHotTrackBtn(show));
        QVERIFY(show->isDefault());
    }

    // The period is what the four fields read: a typed day and time whole, and nothing while one does not read.
    void thePeriodIsWhatItsFieldsRead()
    {
        TFrameDateFilter f;
        f.SetRange(at(2026, 1, 1), at(2026, 1, 2, 23, 59));
        // Eight digits without dots read as day, month and year: 15062026 becomes 15 June 2026.
        // The time "10:30" reads with zero seconds.
        f.dtpBegin->setText(QStringLiteral("15062026"));
        f.timeBegin->setText(QStringLiteral("10:30"));
        f.dtpEnd->setText(QStringLiteral("30.6.2026"));
        QCOMPARE(f.Begin(), QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
        QCOMPARE(f.End().date(), QDate(2026, 6, 30));
        // June has 30 days, so this text is no date. End() then turns invalid instead of falling
        // back to the earlier value, and Read() returns false with a message that names the field.
        f.dtpEnd->setText(QStringLiteral("31.06.2026"));
        QVERIFY(!f.End().isValid());
        QString error;
        QDateTime value;
        QVERIFY(!f.dtpEnd->Read(value, error));
        QVERIFY2(error.contains(QStringLiteral("\"Период до\"")), qPrintable(error));
        // The date in dtpBegin still reads, but an empty time is enough to make the whole
        // beginning invalid.
        f.timeBegin->clear();
        QVERIFY(!f.Begin().isValid());
    }

    void englishTextsComeFromTheLanguageFile()
    {
        TFrameDateFilter filter;
        QString error;
        // The path is joined from adjacent string literals, so BREVANTO_SOURCE_DIR must expand to
        // a quoted string. The captions change on the label and actions the frame already has.
        QVERIFY(SetFormLang(&filter, QStringLiteral(BREVANTO_SOURCE_DIR "/resources/LANG/en.xml"), {}, error));
        QCOMPARE(filter.findChild<QLabel*>("lblBegin")->text(), QString("Period from:"));
        QCOMPARE(filter.miLastMonth->text(), QString("Last month"));
        QCOMPARE(filter.pmDateInterval->actions().first()->text(), QString("Today"));
    }

    void hotTrackOffRestoresThePlainButton()
    {
        QPushButton show;
        SetHotTrackBtn(true, &show);
        QVERIFY(show.isDefault());
        QVERIFY(!show.styleSheet().isEmpty());
        // The mark consists of the default flag and a style sheet; switching it off has to clear
        // both, or IsHotTrackBtn and the look of the button could disagree.
        SetHotTrackBtn(false, &show);
        QVERIFY(!show.isDefault());
        QVERIFY(show.styleSheet().isEmpty());
        QVERIFY(!IsHotTrackBtn(&show));
        SetHotTrackBtn(true, nullptr);  // a screen without a show button
    }
};

BREVANTO_QTEST(TestDateFilter)

} // namespace tst_DateFilter

#include "tst_DateFilter.moc"
