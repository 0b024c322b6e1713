// The credits tab of the main window on the demo set: the administrators' list with credits in three
// statuses and their sums.
#include "accounts/AccountsOpeners.h"
#include "accounts/credits/CreditList.h"
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "shell/lists/SummaryPanel.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QSet>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CreditListDemo {

// Signs in to the main window on the demo data and opens the credits screen through the menu, as a
// user would. This also covers the openers' registration and the choice of the administrators'
// list, which tests that build the screen directly leave out.
class TestCreditListDemo : public QObject
{
    Q_OBJECT
private slots:
    void creditsTabOnTheDemo()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterAccountsOpeners();
        TfmMain window;
        // The callback loads the keywords as part of signing in, ahead of the credits screen.
        demo.SignIn(window, [] {
            IResultCMDPtr keywords;
            TLocalData::GetListKeywords(keywords);
        });
        QVERIFY(window.Trigger(QStringLiteral("pmDepositAndCredit/Кредиты")));
        auto* list = qobject_cast<TfmPayCreditList*>(window.Screen(QStringLiteral("TfmPayCreditList")));
        QVERIFY(list);
        QVERIFY(list->Admin());
        QVERIFY(list->WasShow());
        // A set keeps each status once, however many credits share it. Its size must match the
        // number of lines in the summary panel, one for each status.
        QSet<QString> statuses;
        for (int row = 0; row < list->DataSet()->RecordCount(); ++row)
            statuses << list->Value(row, QStringLiteral("status_text"));
        QCOMPARE(statuses.size(), 3);
        QCOMPARE(list->SummaryPanel()->Lines().size(), 3);
        QVERIFY(list->cbType->count() > 1);
        QCOMPARE(testsupport::Boxes(*demo.messages), QStringList());
    }
};

BREVANTO_QTEST(TestCreditListDemo)

} // namespace tst_CreditListDemo

#include "tst_CreditListDemo.moc"
