// The service object on the window side: the gateway behind the wait window, the language-choice menu.
#include "core/ThreadLog.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "tests/support/ServiceFixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_dmApi {

// Both slots build a ServiceFixture of their own, so no login, script or settings file passes from
// one to the other. The first drives SendCMDUI against the scripted server; the second feeds
// LoadLanguage through a file on disk and reads the outcome back from the menus and the log.
class TestServiceObjectWindows : public QObject
{
    Q_OBJECT
private slots:
    // A second request asked from a timer while the first runs waits for it, then runs; neither is refused.
    void requestRunsBehindTheWaitWindowAndASecondWaitsForIt()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        // The stalled answer has to outlast the 150 ms timer below; otherwise the first request
        // would be over before the second is asked.
        f.server->script(QStringLiteral("slow"), {standin::Step::stall(600)});
        QVERIFY(f.api->fmWaitMiniApi);

        bool ticked = false, secondSent = false, waitShown = false;
        QString secondErr;
        // The timer can fire only if SendCMDUI lets the event loop turn while it waits, so the
        // second call is made from inside the first. The lambda writes to locals of this slot by
        // reference.
        QTimer::singleShot(150, [&] {
            ticked = true;
            // Read before the second request is sent, so it tells what the first one alone put on
            // the screen.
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
        // These flags are checked with no further wait: the timer must have run, and the second
        // call must have returned, before the first SendCMDUI came back.
        QVERIFY(ticked);
        QVERIFY(waitShown);
        QVERIFY2(secondSent, qPrintable(secondErr));
        QVERIFY(!f.api->fmWaitMiniApi->isVisible());
        // Exactly two, so the fixture's login is not in the count. With getlist_users as the last,
        // the stalled command reached the server first.
        QCOMPARE(f.server->requestCount(), 2);
        QCOMPARE(f.server->requests().last().cmd(), QStringLiteral("getlist_users"));
    }

    void languageMenuComesFromFieldsIniOrTheTwoDefaults()
    {
        testsupport::ServiceFixture f;
        QFile fields(f.api->PathSettings + QStringLiteral("Fields.ini"));
        QVERIFY(fields.open(QIODevice::WriteOnly));
        // The sample holds an ImageIndex as a number and as a quoted string, a JSON value cut
        // short between two good ones, and a section whose only value is not JSON.
        fields.write("[FormTransact]\n"
                     "ru={\"caption\":\"Русский\",\"ImageIndex\":3}\n"
                     "broken={\"caption\":\n"
                     "kz={\"caption\":\"Қазақша\",\"ImageIndex\":\"5\"}\n"
                     "[GetParamsNews]\n"
                     "only=not json\n");
        // Closing writes out what QFile still buffers; LoadLanguage opens the file by itself and
        // would otherwise find it short.
        fields.close();

        QStringList clicked;
        const auto onClick = [&](QAction* a) { clicked << a->text(); };
        QMenu transact, news, prev;
        f.api->LoadLanguage(&transact, QStringLiteral("FormTransact"), onClick);
        f.api->LoadLanguage(&news, QStringLiteral("GetParamsNews"), onClick);
        // The file has no such section at all, unlike GetParamsNews, which is there but holds
        // nothing usable.
        f.api->LoadLanguage(&prev, QStringLiteral("FormPrevTransactForm"), onClick);

        const auto items = [](QMenu& m) {
            QStringList out;
            for (QAction* a : m.actions())
                out << a->text() + QLatin1Char('/') + a->data().toString();
            return out;
        };
        // The cut-off line costs only its own item: the one after it is still read, and its quoted
        // "5" gives the same kind of data as the plain 3.
        QCOMPARE(items(transact), (QStringList{QStringLiteral("Русский/3"), QStringLiteral("Қазақша/5")}));
        QCOMPARE(items(news), (QStringList{QStringLiteral("RU/0"), QStringLiteral("EN/1")}));
        QCOMPARE(items(prev), (QStringList{QStringLiteral("RU/0"), QStringLiteral("EN/1")}));

        // One item from the file and one default are triggered, since both kinds must reach the
        // handler with their own action.
        transact.actions().at(1)->trigger();
        prev.actions().at(0)->trigger();
        QCOMPARE(clicked, (QStringList{QStringLiteral("Қазақша"), QStringLiteral("RU")}));
        // Flush comes before the read, as a logged line may not be in the file yet.
        f.api->Log()->Flush();
        QFile log(f.api->Log()->CurrentFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.contains(QStringLiteral("[FormTransact] broken")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("[GetParamsNews] only")));
    }
};

BREVANTO_QTEST(TestServiceObjectWindows)

} // namespace tst_dmApi

#include "tst_dmApi.moc"
