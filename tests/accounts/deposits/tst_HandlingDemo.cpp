// The trust-management transfers tab of the main window on the demo set: a page of transfers with their
// totals per currency.
#include "accounts/AccountsOpeners.h"
#include "accounts/deposits/HandlingList.h"
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "shell/lists/SummaryPanel.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_HandlingDemo {

// Runs one pass through the program: a demo session signs the main window in, the menu path opens
// the tab, and the list screen is then looked up by its class name. The checks read that screen's
// data set and summary panel, and the session's message record last, so a box raised at any step
// fails the test.
class TestHandlingDemo : public QObject
{
    Q_OBJECT
private slots:
    void transfersTabOnTheDemo()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterAccountsOpeners();
        {
            TfmMain window;
            // The callback fetches the keyword list as part of signing in, before the menu entry
            // is triggered.
            demo.SignIn(window, [] {
                IResultCMDPtr keywords;
                TLocalData::GetListKeywords(keywords);
            });
            QVERIFY(window.Trigger(QStringLiteral("pmDepositAndCredit/Передачи в управление")));
            auto* list = qobject_cast<TfmHandlingList*>(window.Screen(QStringLiteral("TfmHandlingList")));
            QVERIFY(list);
            QVERIFY(list->WasShow());
            QVERIFY(list->DataSet()->RecordCount() > 0);
            QCOMPARE(list->Summary()->Lines().size(), 2);
            QVERIFY(!list->Summary()->Caption().isEmpty());
            // An empty list of boxes is expected.
            QCOMPARE(testsupport::Boxes(*demo.messages), QStringList());
        }
    }
};

BREVANTO_QTEST(TestHandlingDemo)

} // namespace tst_HandlingDemo

#include "tst_HandlingDemo.moc"
