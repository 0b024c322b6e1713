// Date and time edits show their dates in the program's one locale under every language, whoever built them.
#include "core/text/ProgramLocale.h"
#include "shell/mainwindow/QtTranslation.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DateEditLanguage {

class TestDateEditLanguage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SetDateEditLanguage(QStringLiteral("en")); }

    void editsKeepTheProgramLocaleAtStartAndOnChange()
    {
        const QDate day(2026, 12, 8);
        SetDateEditLanguage(QStringLiteral("ru"));
        QDateEdit edit(day);
        edit.setDisplayFormat(QStringLiteral("d MMM yyyy"));
        QCalendarWidget calendar;
        edit.show();
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QCOMPARE(edit.locale().language(), QLocale::Russian);
        QCOMPARE(calendar.locale().language(), QLocale::Russian);
        QCOMPARE(edit.text(), ProgramLocale().toString(day, QStringLiteral("d MMM yyyy")));
        QVERIFY(!edit.text().contains(QStringLiteral("Dec")));

        // The English language file leaves the dates as they were.
        SetDateEditLanguage(QStringLiteral("en"));
        QCOMPARE(edit.locale().language(), QLocale::Russian);
        QCOMPARE(edit.text(), ProgramLocale().toString(day, QStringLiteral("d MMM yyyy")));
    }

    void aLocaleTheScreenChoseStays()
    {
        SetDateEditLanguage(QStringLiteral("ru"));
        QDateEdit edit(QDate(2026, 12, 8));
        edit.setLocale(QLocale::c());
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QCOMPARE(edit.locale(), QLocale::c());
        SetDateEditLanguage(QStringLiteral("en"));
        QCOMPARE(edit.locale(), QLocale::c());
    }
};

BREVANTO_QTEST(TestDateEditLanguage)

} // namespace tst_DateEditLanguage

#include "tst_DateEditLanguage.moc"
