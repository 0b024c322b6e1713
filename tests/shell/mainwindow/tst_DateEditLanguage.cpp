// Date and time edits show their dates in the program's language, as the clock does, whoever built them.
#include "shell/mainwindow/MainTimers.h"
#include "shell/mainwindow/QtTranslation.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>

class TestDateEditLanguage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SetDateEditLanguage(QStringLiteral("en")); }

    void editsFollowTheLanguageAtStartAndOnChange()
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
        QCOMPARE(edit.text(), LanguageLocale(QStringLiteral("ru")).toString(day, QStringLiteral("d MMM yyyy")));
        QVERIFY(!edit.text().contains(QStringLiteral("Dec")));

        // A change of language reaches the edits already shown.
        SetDateEditLanguage(QStringLiteral("en"));
        QCOMPARE(edit.locale().language(), QLocale::English);
        QCOMPARE(edit.text(), QStringLiteral("8 Dec 2026"));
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

QTEST_MAIN(TestDateEditLanguage)
#include "tst_DateEditLanguage.moc"
