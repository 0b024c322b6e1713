// An account's entries and balance history on the demo set, as a new user opens them from the accounts tab:
// the request carries the picked account and statuses, the demo answers that account's entries of those
// statuses, the day list agrees with them, and the entries window opens over the main window and closes on Esc.

#include "accounts/AccountsOpeners.h"
#include "accounts/zenks/HistoryBalance.h"
#include "accounts/zenks/HistoryBalanceData.h"
#include "accounts/zenks/OpZenk.h"
#include "accounts/zenks/ZenkTransacts.h"
#include "core/dictionaries/LocalData.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QCheckBox>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AccountHistoryDemo {

namespace {

void Shot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("BREVANTO_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The distinct values of `field` over the list's rows.
QSet<QString> Values(const TListScreen& screen, const QString& field)
{
    QSet<QString> out;
    const TMemTable* t = screen.DataSet();
    const int f = t->FindField(field);
    for (int row = 0; row < t->RecordCount(); ++row)
        out << t->Cell(row, f).toString();
    return out;
}

TfmZenkTransacts* EntriesWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TfmZenkTransacts*>(top); w && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestAccountHistoryDemo : public QObject
{
    Q_OBJECT
private slots:
    void entriesOfThePickedAccountAndStatuses()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterAccountsOpeners();
        TfmMain window;
        demo.SignIn(window, [] {
            IResultCMDPtr keywords;
            TLocalData::GetListKeywords(keywords);
        });
        window.setGeometry(100, 100, 700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The user works in the main window: it is the active one when the entries are asked for.
        QApplication::setActiveWindow(&window);
        QVERIFY(window.Trigger(QStringLiteral("pmStat/Счета")));
        auto* accounts = qobject_cast<TfmOpZenk*>(window.Screen(QStringLiteral("TfmOpZenk")));
        QVERIFY(accounts && accounts->WasShow());

        // Two accounts, each with its own entries; only the successful ones while only those are ticked.
        for (const QString& zenk : {QStringLiteral("100200300"), QStringLiteral("40817810000000000001")}) {
            accounts->DataSet()->SetRecNo(accounts->FindRow(QStringLiteral("zenk"), zenk));
            accounts->TransactsClick();
            QPointer<TfmZenkTransacts> entries = EntriesWindow();
            QVERIFY(entries);
            const standin::RecordedRequest sent =
                testsupport::RequestsOf(*demo.f.server, QStringLiteral("getlist_finoperation_entry")).last();
            QCOMPARE(sent.param(QStringLiteral("zenk")), zenk);
            QCOMPARE(sent.param(QStringLiteral("done")), QStringLiteral("1"));
            QVERIFY(entries->HasRows());
            QCOMPARE(Values(*entries, QStringLiteral("zenk")), QSet<QString>{zenk});
            QCOMPARE(Values(*entries, QStringLiteral("done_code")), QSet<QString>{QStringLiteral("1")});

            // Every status ticked: the refused and pending entries of the account come too, no other account's.
            for (int i = 0; i < entries->clbStatus->count(); ++i)
                entries->clbStatus->item(i)->setCheckState(Qt::Checked);
            entries->btnShow->click();
            QCOMPARE(testsupport::RequestsOf(*demo.f.server, QStringLiteral("getlist_finoperation_entry")).last().param(QStringLiteral("done")),
                     QStringLiteral("0,1,-2,-3"));
            QVERIFY(Values(*entries, QStringLiteral("done_code")).contains(QStringLiteral("-2")));
            QCOMPARE(Values(*entries, QStringLiteral("zenk")), QSet<QString>{zenk});

            // Over the main window, not in the screen's corner; Esc closes it.
            QVERIFY(QTest::qWaitForWindowExposed(entries));
            QVERIFY2(window.frameGeometry().contains(entries->frameGeometry().center()) && entries->pos() != QPoint(0, 0),
                     qPrintable(QStringLiteral("window at %1,%2").arg(entries->x()).arg(entries->y())));
            if (zenk == QLatin1String("40817810000000000001"))
                Shot(*entries, QStringLiteral("account-entries-window"));
            QTest::keyClick(entries, Qt::Key_Escape);
            QTRY_VERIFY(entries.isNull() || !entries->isVisible());
        }
        QVERIFY(demo.Errors().isEmpty());
    }

    // The balance history of an account: its own entries on day tabs that all agree with its day list, which
    // ends at the account list's balance.
    void balanceHistoryOfOneAccount_data()
    {
        QTest::addColumn<QString>("zenk");
        QTest::addColumn<QStringList>("successTabs");
        QTest::addColumn<QStringList>("allTabs");
        QTest::addColumn<QString>("balance");
        QTest::newRow("settlement") << QStringLiteral("40817810000000000001")
                                    << QStringList{"05.03.2024", "06.03.2024", "08.03.2024"}
                                    << QStringList{"05.03.2024", "06.03.2024", "07.03.2024", "08.03.2024", "09.03.2024",
                                                   "10.03.2024"}
                                    << QStringLiteral("125400.75");
        QTest::newRow("main") << QStringLiteral("100200300") << QStringList{"05.03.2024", "06.03.2024", "08.03.2024"}
                              << QStringList{"05.03.2024", "06.03.2024", "08.03.2024", "09.03.2024"}
                              << QStringLiteral("1500");
    }
    void balanceHistoryOfOneAccount()
    {
        QFETCH(QString, zenk);
        QFETCH(QStringList, successTabs);
        QFETCH(QStringList, allTabs);
        QFETCH(QString, balance);
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString reason;
        QVERIFY2(demo.LogIn(reason), qPrintable(reason));
        TfmHistoryBalance w(nullptr);
        w.resize(1200, 820);
        w.FDFilter->SetRange(QDateTime(QDate(2024, 3, 4), QTime(0, 0)), QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)));
        w.edtAccount->setText(zenk);
        w.btnShow->click();
        w.btnLoadAll->click();
        QCOMPARE(testsupport::RequestsOf(*demo.f.server, QStringLiteral("get_chart_user_turnover")).last().param(QStringLiteral("zenk")),
                 zenk);
        QCOMPARE(testsupport::RequestsOf(*demo.f.server, QStringLiteral("getlist_finoperation_entry")).last().param(QStringLiteral("zenk")),
                 zenk);
        const auto tabs = [&w] {
            QStringList out;
            for (int i = 0; i < w.tcDays->count(); ++i)
                out << w.tcDays->tabText(i) + (w.tcDays->TabColor(i) == history::TabGreen() ? QString() : QStringLiteral(" red"));
            return out;
        };
        QCOMPARE(tabs(), successTabs);
        const TMemTable* days = w.DataSetDays();
        QCOMPARE(history::Amount(days->Cell(days->RecordCount() - 1, days->FindField(QStringLiteral("balance_ending")))),
                 *Currency::parse(balance));
        w.cbOnlySuccess->click();
        w.btnLoadAll->click();
        QCOMPARE(tabs(), allTabs);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Shot(w, QStringLiteral("balance-history-") + zenk);
        QVERIFY(demo.Errors().isEmpty());
    }
};

BREVANTO_QTEST(TestAccountHistoryDemo)

} // namespace tst_AccountHistoryDemo

#include "tst_AccountHistoryDemo.moc"
