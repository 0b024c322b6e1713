// The deposits tab of the main window on the demo set: the administrators' list with deposits of every
// status, and the first opener's mode kept when the own list is asked for later.
#include "accounts/AccountsOpeners.h"
#include "accounts/deposits/DepositList.h"
#include "platform/MemTable.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QSet>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DepositListDemo {

class TestDepositListDemo : public QObject
{
    Q_OBJECT
private slots:
    void depositsTabOnTheDemo()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterAccountsOpeners();
        {
            TfmMain window;
            demo.SignIn(window, [] {});
            QVERIFY(window.Trigger(QStringLiteral("pmDepositAndCredit/Вклады")));
            auto* list = qobject_cast<TfmPayDepositList*>(window.Screen(QStringLiteral("TfmPayDepositList")));
            QVERIFY(list);
            QVERIFY(list->Admin());
            QVERIFY(list->WasShow());
            QSet<QString> statuses;
            for (int row = 0; row < list->DataSet()->RecordCount(); ++row)
                statuses << list->Value(row, QStringLiteral("status"));
            QCOMPARE(statuses, (QSet<QString>{"0", "1", "2", "3", "4", "5"}));
            QCOMPARE(testsupport::Boxes(*demo.messages), QStringList());

            // One tab: the own list only brings it forward in the mode it was made with.
            window.Trigger(QStringLiteral("Операции/Депозиты и вклады/Список вкладов"));
            QCOMPARE(window.Screen(QStringLiteral("TfmPayDepositList")), list);
            QVERIFY(list->Admin());
        }
    }
};

BREVANTO_QTEST(TestDepositListDemo)

} // namespace tst_DepositListDemo

#include "tst_DepositListDemo.moc"
