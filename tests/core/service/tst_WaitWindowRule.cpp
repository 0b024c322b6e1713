// The wait window's own rule: an update a worker sends is shown by the loop that delivers it and runs no loop of
// its own; an update that repaints and lets the loop turn never turns it from inside another; a local job lets the
// loop turn a few times a second, whatever the number of its steps, and "Прервать" stops it and the jobs inside it.
#include "core/service/WaitJob.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "tests/support/ServiceFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <thread>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_WaitWindowRule {

// How deep the handlers of the queued updates ran inside one another.
struct Depth
{
    int now = 0, most = 0;
    void enter() { most = std::max(most, ++now); }
    void leave() { --now; }
};

class TestWaitWindowRule : public QObject
{
    Q_OBJECT
private slots:
    void aBurstOfAWorkersUpdatesRunsNoLoopAndEndsOnTheLast()
    {
        TfmWaitMini wait;
        wait.FormWaitMiniStart(QStringLiteral("Загрузка"));
        constexpr int updates = 20000;
        Depth depth;
        QEventLoop loop;
        std::thread worker([&] {
            for (int i = 1; i <= updates; ++i)
                QMetaObject::invokeMethod(&wait, [&, i] {
                    depth.enter();
                    wait.ShowState(QStringLiteral("Строка %1 из %2").arg(i).arg(updates));
                    if (i % 100 == 0)
                        wait.ShowStatus(QStringLiteral("Загрузка, часть %1").arg(i / 100), false);
                    depth.leave();
                }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        QCOMPARE(depth.most, 1);
        QCOMPARE(wait.StateText(), QStringLiteral("Строка %1 из %1").arg(updates));
        QCOMPARE(wait.StatusText(), QStringLiteral("Загрузка, часть %1").arg(updates / 100));
        QVERIFY(wait.isVisible());
        wait.FormWaitMiniHide();
    }

    // Each of these repaints and lets the loop turn once; an update that turn delivers repaints without a turn of
    // its own, so a queue of them never stacks up inside one another.
    void anUpdateThatTurnsTheLoopNeverTurnsItInsideAnother_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("title") << 0;
        QTest::newRow("state") << 1;
        QTest::newRow("start") << 3;
    }
    void anUpdateThatTurnsTheLoopNeverTurnsItInsideAnother()
    {
        QFETCH(int, kind);
        TfmWaitMini wait;
        wait.FormWaitMiniStart(QStringLiteral("Загрузка"));
        constexpr int queued = 50;
        Depth depth;
        int ran = 0;
        const auto update = [&](int i) {
            const QString text = QStringLiteral("Шаг %1").arg(i);
            switch (kind) {
            case 0: wait.FormWaitMiniUpdateTitle(text); break;
            case 1: wait.FormWaitMiniUpdateState(text); break;
            default: wait.FormWaitMiniStart(text); break;
            }
        };
        for (int i = 1; i <= queued; ++i)
            QMetaObject::invokeMethod(&wait, [&, i] {
                depth.enter();
                ++ran;
                update(i);
                depth.leave();
            }, Qt::QueuedConnection);
        QTRY_COMPARE(ran, queued);
        QCOMPARE(depth.most, 2);
        wait.FormWaitMiniHide();
    }

    void aJobTurnsTheLoopAFewTimesASecondAndStopsWithItsPart()
    {
        testsupport::ServiceFixture f;
        TfmWaitMini* wait = dmApi->fmWaitMiniApi.data();
        int turns = 0;
        QTimer beat;
        beat.setInterval(0);
        connect(&beat, &QTimer::timeout, this, [&] { ++turns; });
        beat.start();

        {
            TWaitJob job(QStringLiteral("Сохранение"));
            QVERIFY(wait->isVisible());
            auto* stop = wait->findChild<QPushButton*>(QStringLiteral("btnStop"));
            QVERIFY(stop && stop->isVisible());
            QCOMPARE(stop->text(), QStringLiteral("Прервать"));
            turns = 0;
            QElapsedTimer clock;
            clock.start();
            constexpr qint64 steps = 3000000;
            qint64 step = 0;
            while (step < steps && job.Step(step, steps))
                ++step;
            QCOMPARE(step, steps);
            // Every step was asked; the loop turned at the window's pace.
            QVERIFY2(turns <= clock.elapsed() / TWaitJob::ShowEveryMs + 3,
                     qPrintable(QStringLiteral("%1 turns in %2 ms").arg(turns).arg(clock.elapsed())));
            QVERIFY(wait->StateText().startsWith(QStringLiteral("Строка ")));

            // A job inside it says what it does in the same window, under the same button; the user's stop ends both.
            {
                TWaitJob part(QStringLiteral("Подготовка отчёта"));
                QCOMPARE(wait->StatusText(), QStringLiteral("Подготовка отчёта"));
                QCOMPARE(wait->findChildren<QPushButton*>(QStringLiteral("btnStop")).size(), 1);
                QVERIFY(part.Step(1, 10, TWaitJob::TUnit::Pages));
                QCOMPARE(wait->StateText(), QStringLiteral("Страница 1 из 10"));
                stop->click();
                QVERIFY(!part.Step(2, 10, TWaitJob::TUnit::Pages));
            }
            QVERIFY(wait->isVisible());
            QCOMPARE(wait->StatusText(), QStringLiteral("Сохранение"));
            QVERIFY(job.Stopped());
            QVERIFY(!job.Step(steps, steps));
        }
        QVERIFY(!wait->isVisible());
        QVERIFY(!wait->findChild<QPushButton*>(QStringLiteral("btnStop")));
        QCOMPARE(TWaitJob::StateText(1, 4, TWaitJob::TUnit::Percent), QStringLiteral("25%"));
    }
};

BREVANTO_QTEST(TestWaitWindowRule)

} // namespace tst_WaitWindowRule

#include "tst_WaitWindowRule.moc"
