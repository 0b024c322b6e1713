// The wait window while the gateway's request runs: up through the pauses between tries, saying the
// operation with the connection state under it; the answer size limit from the settings, for every kind of answer.
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "tests/core/SilentServer.h"
#include "tests/support/ServiceFixture.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RequestWaitWindow {

// SendCMDUI returns only after its last try, yet timers and queued events run while it works. The
// tests rely on this: whatever has to look at the window during a request, a timer or an event
// filter, is set up before the call and reads its result into locals that are checked afterwards.
// The two numbers after the parameter array are the tries allowed and the pause before a repeat in
// milliseconds. Each test has a ServiceFixture of its own, so scripts, request counts and settings
// do not carry over.
class TestRequestWaitWindow : public QObject
{
    Q_OBJECT
private slots:
    void staysUpBetweenTriesAndTakesNoClick()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        // Only the first try is told to come again. The second finds the script used up and gets
        // an ordinary answer, so the call as a whole succeeds after one pause.
        f.server->script(QStringLiteral("busy"), {standin::Step::retryCode(7020)});

        // A screen's button that sends a request of its own.
        QWidget screen;
        auto* button = new QPushButton(QStringLiteral("Показать"), &screen);
        screen.resize(200, 100);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Through the window system's road, where a modal window blocks the others.
        const auto clickAsTheUserWould = [&] {
            // Clicking the QWindow sends the event through Qt's window system handling, which
            // drops input for a window blocked by a modal one. A click on the widget itself would
            // go straight to the button and miss that check. The button is a direct child of
            // screen, so its geometry is already in window coordinates.
            QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        };
        int clicked = 0;
        // A click that gets through leaves two traces: the counter and a request of another name
        // at the server, sent from inside the request that is still running.
        connect(button, &QPushButton::clicked, this, [&] {
            ++clicked;
            IResultCMDPtr res;
            QString err;
            f.api->SendCMDUI(QStringLiteral("second"), QStringLiteral("getlist_users"), QStringLiteral("semtra/krv.py"),
                             CreateHybridArray(), 1, 0, res, err);
        });

        // Well inside the pause: the first answer came 300 ms ago, the second try waits 1200 ms.
        bool clickedInPause = false, shownInPause = false;
        QElapsedTimer sinceFirst;
        QTimer poll;
        poll.setInterval(10);
        // The tick acts once, and only while the server has seen exactly one request: at 0 the
        // first try has not arrived, at 2 the pause is over. The clock starts on the first tick
        // that sees the request, at most about 10 ms late, so the click falls near 310 ms of a
        // 1200 ms pause.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (clickedInPause || f.server->requestCount() != 1)
                return;
            if (!sinceFirst.isValid())
                sinceFirst.start();
            if (sinceFirst.elapsed() < 300)
                return;
            clickedInPause = true;
            // Read before the click, so that the flag tells of the window as the pause left it and
            // not of anything the click caused.
            shownInPause = f.api->fmWaitMiniApi->isVisible();
            clickAsTheUserWould();
        });
        poll.start();
        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QStringLiteral("Загрузка списка"), QStringLiteral("busy"),
                                  QStringLiteral("semtra/krv.py"), CreateHybridArray(), 2, 1200, res, err),
                 qPrintable(err));
        poll.stop();
        // Without this check the zero clicks below would prove nothing, since the click might
        // never have been made.
        QVERIFY(clickedInPause);
        QVERIFY(shownInPause);
        QCOMPARE(clicked, 0);
        // These are the two tries of "busy". A request sent by the button would make it three.
        QCOMPARE(f.server->requestCount(), 2);
        QVERIFY(!f.api->fmWaitMiniApi->isVisible());

        // After the last try the screen takes clicks again.
        clickAsTheUserWould();
        // The same click at the same point now counts, which also shows that the earlier one was
        // aimed at the button and was held back by the wait window.
        QCOMPARE(clicked, 1);
    }

    // The script holds as many refusals as there are tries, 2 and 2, so the call runs out of tries
    // and fails with the server's code at the head of the error. The window has to go down on this
    // path as well as after a success.
    void hidesAfterTheLastFailedTry()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        f.server->script(QStringLiteral("busy"), {standin::Step::retryCode(7020), standin::Step::retryCode(7020)});
        IResultCMDPtr res;
        QString err;
        QVERIFY(!f.api->SendCMDUI(QStringLiteral("Загрузка"), QStringLiteral("busy"), QStringLiteral("semtra/krv.py"),
                                  CreateHybridArray(), 2, 50, res, err));
        QVERIFY(err.startsWith(QStringLiteral("Code:7020")));
        QVERIFY(!f.api->fmWaitMiniApi->isVisible());
    }

    // The answer is held for 700 ms and the probe fires at 350 ms, in the middle of the wait. Both
    // texts are copied there, because the state may be different once the call has returned. The
    // operation's name is compared again after the call: it stays in the window even when the
    // request is over.
    void statusKeepsTheOperationWithTheStateUnderIt()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        f.server->script(QStringLiteral("slow"), {standin::Step::stall(700)});
        QString status, state;
        QTimer::singleShot(350, this, [&] {
            status = f.api->fmWaitMiniApi->StatusText();
            state = f.api->fmWaitMiniApi->StateText();
        });
        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QStringLiteral("Получение списка пользователей"), QStringLiteral("slow"),
                                  QStringLiteral("semtra/krv.py"), CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
        QCOMPARE(status, QStringLiteral("Получение списка пользователей"));
        QCOMPARE(state, QStringLiteral("Ожидание"));
        QCOMPARE(f.api->fmWaitMiniApi->StatusText(), QStringLiteral("Получение списка пользователей"));
    }

    // The fixture logs in to its normal server first; SetCMD then points the service at one that
    // leaves the connection waiting. With a time limit of 800 ms the probe at 400 ms comes
    // halfway, before the request gives up. The state must name the connecting stage and not the
    // wait for an answer, and the error must carry code 10060.
    void saysConnectionWhileTheHandshakeWaits()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        testsupport::SilentServer silent;
        QVERIFY(silent.isValid());
        TCMDOptions options = DefaultCMDOptions();
        options.TimeoutMs = 800;
        f.api->SetCMD(CreateCMD(silent.address(), f.api->Log(), QStringLiteral("global"),
                                testsupport::SharedCertificates().clientCertFile(), f.Login, f.Password, true, {},
                                QStringLiteral("1.1"), options));
        QString state;
        QTimer::singleShot(400, this, [&] { state = f.api->fmWaitMiniApi->StateText(); });
        IResultCMDPtr res;
        QString err;
        QVERIFY(!f.api->SendCMDUI(QStringLiteral("Вход"), QStringLiteral("t"), QStringLiteral("semtra/krv.py"),
                                  CreateHybridArray(), 1, 0, res, err));
        QCOMPARE(state, QStringLiteral("Соединение"));
        QVERIFY2(err.contains(QStringLiteral("code:10060.Drscr.:[")), qPrintable(err));
    }

    // Every answer is held to [Main] MaxAnswerMB: a packed one as it unpacks, a plain one of any framing while
    // it is received, so that a server sending without end costs neither the memory nor the time of its answer.
    // The refusal is final: a second try would only fetch the same answer again.
    void answerSizeLimitComesFromTheSettings()
    {
        testsupport::ServiceFixture f;
        QCOMPARE(DefaultCMDOptions().MaxAnswerBytes, qint64(512) * 1024 * 1024);

        // The path is copied out first, since the next line destroys the object that holds it.
        const QString settings = f.api->PathSettings;
        f.api.reset();
        {
            TIniFile ini(settings + QStringLiteral("Options.ini"));
            QString reason;
            QVERIFY2(ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("MaxAnswerMB"), 1, reason),
                     qPrintable(reason));
        }
        // The limit is written while no service object exists, and the inner block closes the ini
        // file before this one is built. It therefore starts with 1 MB in its settings, and being
        // new it has to log in again.
        f.api = std::make_unique<TdmApi>();
        f.LogIn();
        const QString refused = QStringLiteral("Ответ сервера больше 1 МБ, наибольшего ответа, который принимает "
                                               "программа (настройка [Main] MaxAnswerMB).");
        using standin::Step;
        // 256 times the limit. A client that read such an answer to its end would show it in the
        // memory and time checks of the loop.
        const qint64 huge = qint64(256) * 1024 * 1024;
        const struct
        {
            // The first case is small on the wire: 4 MB of spaces pack into a few kilobytes, so
            // only the unpacked size passes 1 MB. In its window bits, 15 is zlib's largest window
            // and the added 16 asks for a gzip wrapper. The other three differ in how the end of
            // the body is marked, and only the first of them tells its size beforehand.
            const char* what;
            Step step;
        } cases[] = {
            {"gzip", Step::raw(standin::zlibCompress(QByteArray(4 * 1024 * 1024, ' '), 15 + 16),
                               {{"Content-Encoding", "gzip"}})},
            {"stated length", Step::stream(huge, Step::Framing::Length)},
            {"chunked", Step::stream(huge, Step::Framing::Chunked)},
            {"until close", Step::stream(huge, Step::Framing::UntilClose)},
        };
        for (const auto& c : cases) {
            f.server->clearRequests();
            // Two equal steps for two allowed tries: a repeat would find an answer waiting, so the
            // count of 1 below comes from the client's decision and not from a script that ran
            // dry.
            f.server->script(QStringLiteral("big"), {c.step, c.step});
            // The peak never falls during the life of the process, so the difference is what this
            // case added above all earlier ones; it is 0 if the case stayed below them.
            const qint64 peakBefore = PeakResidentKb();
            QElapsedTimer clock;
            clock.start();
            IResultCMDPtr res;
            QString err;
            QVERIFY2(!f.api->SendCMDUI(QStringLiteral("Большой ответ"), QStringLiteral("big"),
                                       QStringLiteral("semtra/krv.py"), CreateHybridArray(), 2, 0, res, err),
                     c.what);
            QCOMPARE(err, refused);
            QVERIFY(!res);
            QCOMPARE(f.server->requestCount(), 1);
            // Reading the whole answer would take far more than these.
            QVERIFY2(PeakResidentKb() - peakBefore < 64 * 1024, c.what);
            QVERIFY2(clock.elapsed() < 10000, c.what);
        }
        // An answer within the limit still comes through.
        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QStringLiteral("Список"), QStringLiteral("getlist_users"),
                                  QStringLiteral("semtra/krv.py"), CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
    }

    // A transfer reports every block it receives. However many blocks the answer takes, the wait window
    // shows the latest state without one update running the next inside it, and the list comes through whole.
    void progressUpdatesDoNotNestWhateverTheAnswersSize()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        constexpr int rows = 150000;
        standin::AnswerTable table;
        table.name = QStringLiteral("users");
        table.columns = {{QStringLiteral("id"), QStringLiteral("Номер"), QStringLiteral("int")},
                         {QStringLiteral("name"), QStringLiteral("Имя")},
                         {QStringLiteral("note"), QStringLiteral("Примечание")}};
        table.rows.reserve(rows);
        for (int i = 0; i < rows; ++i)
            table.rows.append({QString::number(i), QStringLiteral("Пользователь %1").arg(i),
                               QStringLiteral("строка списка пользователей")});
        standin::Answer answer;
        answer.tables = {table};
        const QByteArray body = standin::writeAnswer(answer);
        table.rows.clear();
        // At 1024 bytes a block this makes more than 16384 blocks, against fewer than 100 updates
        // allowed below.
        QVERIFY(body.size() > 16 * 1024 * 1024);

        // Every update the service object has delivered runs through here, so its nesting shows.
        struct DepthGauge : QObject
        {
            int depth = 0, peak = 0, delivered = 0;
            bool shown = false;
            TdmApi* api = nullptr;
            // Queued calls to a QObject arrive as MetaCall events. The filter delivers such an
            // event itself, so that depth is raised for exactly as long as the update runs; if the
            // update lets another one in before it ends, peak reaches 2. Returning true keeps Qt
            // from delivering the same event a second time.
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (watched != api || event->type() != QEvent::MetaCall)
                    return false;
                ++delivered;
                peak = std::max(peak, ++depth);
                api->event(event);
                shown = shown || (api->fmWaitMiniApi && api->fmWaitMiniApi->isVisible());
                --depth;
                return true;
            }
        };
        using Framing = standin::Step::Framing;
        const struct
        {
            const char* what;
            Framing framing;
        } cases[] = {{"stated length", Framing::Length}, {"chunked", Framing::Chunked},
                     {"until close", Framing::UntilClose}};
        for (const auto& c : cases) {
            f.server->script(QStringLiteral("biglist"), {standin::Step::inBlocks(body, 1024, c.framing)});
            // A new gauge for each framing, so that its counters start from 0 and one case cannot
            // hide behind another.
            DepthGauge gauge;
            gauge.api = f.api.get();
            f.api->installEventFilter(&gauge);
            IResultCMDPtr res;
            QString err;
            const bool sent = f.api->SendCMDUI(QStringLiteral("Получение списка пользователей"),
                                               QStringLiteral("biglist"), QStringLiteral("semtra/krv.py"),
                                               CreateHybridArray(), 1, 0, res, err);
            // Taken off before the checks, which may leave the test early, and before the gauge
            // goes out of scope.
            f.api->removeEventFilter(&gauge);
            QVERIFY2(sent, qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + err));
            QVERIFY2(gauge.delivered > 0, c.what);
            QVERIFY2(gauge.peak <= 2, qPrintable(QStringLiteral("%1: %2 levels").arg(c.what).arg(gauge.peak)));
            // Far fewer than the blocks: one update waits at a time, and an unchanged state queues none.
            QVERIFY2(gauge.delivered < 100, qPrintable(QStringLiteral("%1: %2").arg(c.what).arg(gauge.delivered)));
            QVERIFY2(gauge.shown, c.what);
            QVERIFY(!f.api->fmWaitMiniApi->isVisible());

            IDataSetPtr list = res->GetTables()->GetItemByName(QStringLiteral("users"));
            QVERIFY(list);
            QCOMPARE(list->GetRowCount(), rows);
            // The last row is the one a cut or incomplete transfer would lose; its id must be
            // 149999, as the rows are numbered from 0.
            QVERIFY(list->Last());
            QCOMPARE(list->GetFieldByName(QStringLiteral("id")).toString(), QString::number(rows - 1));
            QCOMPARE(list->GetFieldByName(QStringLiteral("note")).toString(),
                     QStringLiteral("строка списка пользователей"));
        }
    }

private:
    // On Linux ru_maxrss is the highest resident size so far, in kilobytes, which is the unit the
    // caller's 64 * 1024 (64 MB) counts in. The structure is zeroed first, so a failed call yields
    // 0 and no stray value.
    static qint64 PeakResidentKb()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
};

BREVANTO_QTEST(TestRequestWaitWindow)

} // namespace tst_RequestWaitWindow

#include "tst_RequestWaitWindow.moc"
