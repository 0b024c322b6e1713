// The accounts tab of the main window on the demo set: the list with its full account numbers, and the
// entries of an account shown in the main window's entries tab.

#include "accounts/AccountsOpeners.h"
#include "accounts/zenks/OpZenk.h"
#include "accounts/zenks/ZenkTransacts.h"
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OpZenkDemo {

class TestOpZenkDemo : public QObject
{
    Q_OBJECT
private slots:
    void accountsTabOnTheDemo()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        auto& messages = demo.messages;
        auto& f = demo.f;
        RegisterAccountsOpeners();
        {
            TfmMain window;
            // The keyword dictionaries the login fetches (the entries' statuses come from them).
            demo.SignIn(window, [] {
                IResultCMDPtr keywords;
                TLocalData::GetListKeywords(keywords);
            });
            QVERIFY(window.Trigger(QStringLiteral("pmStat/Счета")));
            auto* accounts = qobject_cast<TfmOpZenk*>(window.Screen(QStringLiteral("TfmOpZenk")));
            QVERIFY(accounts);
            QVERIFY(accounts->WasShow());
            const int row = accounts->FindRow(QStringLiteral("zenk"), QStringLiteral("40817810000000000001"));
            QVERIFY(row >= 0);
            QVERIFY(accounts->FindRow(QStringLiteral("zenk"), QStringLiteral("45506810000000000003")) >= 0);

            // With the entries tab open, an account's entries go there.
            QVERIFY(window.Trigger(QStringLiteral("pmStat/Проводки по счету")));
            auto* entries = qobject_cast<TfmZenkTransacts*>(window.Screen(QStringLiteral("TfmZenkTransacts")));
            QVERIFY(entries);
            QVERIFY(window.Trigger(QStringLiteral("pmStat/Счета")));
            accounts->DataSet()->SetRecNo(row);
            accounts->TransactsClick();
            QCOMPARE(entries->edtAccount->text(), QStringLiteral("40817810000000000001"));
            QVERIFY(entries->HasRows());
            QCOMPARE(testsupport::RequestsOf(*f.server, QStringLiteral("getlist_finoperation_entry")).size(), 1);

            if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
                QVERIFY(window.Trigger(QStringLiteral("pmStat/Счета")));
                accounts->DataSet()->SetRecNo(row);
                window.resize(1300, 640);
                window.show();
                QTest::qWait(200);
                QDir().mkpath(QStringLiteral("/tmp/shots"));
                window.grab().save(QStringLiteral("/tmp/shots/accounts.png"));
            }
            QCOMPARE(testsupport::Boxes(*messages), QStringList());
        }
    }
};

BREVANTO_QTEST(TestOpZenkDemo)

} // namespace tst_OpZenkDemo

#include "tst_OpZenkDemo.moc"
