// Date and time edits show their dates in the program's one locale under every language, whoever built them.
#include "core/text/ProgramLocale.h"
#include "shell/mainwindow/QtTranslation.h"

#include <QCalendarWidget>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DateEditLanguage {

class TestDateEditLanguage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SetDateEditLanguage(QStringLiteral("en")); }

    // The calendar a date field opens names its months and days in the program's language; the dates typed and
    // shown in the field follow the program's one rule whatever the locale.
    void calendarsKeepTheProgramLocaleAtStartAndOnChange()
    {
        SetDateEditLanguage(QStringLiteral("ru"));
        QCalendarWidget calendar;
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QCOMPARE(calendar.locale().language(), QLocale::Russian);
        // The English language file leaves the calendar as it was.
        SetDateEditLanguage(QStringLiteral("en"));
        QCOMPARE(calendar.locale().language(), QLocale::Russian);
    }

    void aLocaleTheScreenChoseStays()
    {
        SetDateEditLanguage(QStringLiteral("ru"));
        QCalendarWidget calendar;
        calendar.setLocale(QLocale::c());
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QCOMPARE(calendar.locale(), QLocale::c());
        SetDateEditLanguage(QStringLiteral("en"));
        QCOMPARE(calendar.locale(), QLocale::c());
    }
};

BREVANTO_QTEST(TestDateEditLanguage)

} // namespace tst_DateEditLanguage

#include "tst_DateEditLanguage.moc"
