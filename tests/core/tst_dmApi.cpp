// The gateway keeps the windows alive during a request and refuses a second one meanwhile.
#include "core/WaitWindow.h"
#include "core/dmApi.h"
#include "tests/support/ServiceFixture.h"

#include <QTimer>
#include <QtTest>

class TestServiceObjectWindows : public QObject
{
    Q_OBJECT
private slots:
    // The request goes out on the same thread that shows the window, so the nested attempt can
    // only come from an event loop that SendCMDUI runs while it waits.
    void requestRunsBehindTheWaitWindowAndRefusesASecond()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        f.server->script(QStringLiteral("slow"), {standin::Step::stall(600)});
        QVERIFY(f.api->fmWaitMiniApi);

        // secondSent starts as true so that the check for a refusal cannot pass unless the nested
        // call really ran and returned false.
        bool ticked = false, secondSent = true, waitShown = false;
        QString secondErr;
        // Set up before the request: it fires at 150 ms, well inside the 600 ms stall.
        QTimer::singleShot(150, [&] {
            ticked = true;
            waitShown = f.api->fmWaitMiniApi->isVisible();
            IResultCMDPtr res;
            secondSent = f.api->SendCMDUI(QStringLiteral("second"), QStringLiteral("getlist_users"),
                                          QStringLiteral("semtra/krv.py"), CreateHybridArray(), 1, 0, res, secondErr);
        });
        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QStringLiteral("Ожидание"), QStringLiteral("slow"), QStringLiteral("semtra/krv.py"),
                                  CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
        QVERIFY(ticked);
        QVERIFY(waitShown);
        QVERIFY(!secondSent);
        QCOMPARE(secondErr, QStringLiteral("Предыдущий запрос к серверу ещё не завершён"));
        QVERIFY(!f.api->fmWaitMiniApi->isVisible());
        // A count of one shows that the refused call never reached the server.
        QCOMPARE(f.server->requestCount(), 1);
    }
};

QTEST_MAIN(TestServiceObjectWindows)
#include "tst_dmApi.moc"
