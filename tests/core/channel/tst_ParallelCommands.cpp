// The parallel runner behind the shared wait window.
#include "core/channel/SEMTRAOperation.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "tests/core/WorkerKeyLogin.h"

#include <QTimer>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ParallelCommands {

// Runs one stalled command through the parallel runner and looks at the wait window from a timer
// while Run is still waiting. Run blocks its caller but keeps the event loop going, which is what
// lets the timer fire and the window appear.
class TestParallelCommandsWindows : public QObject
{
    Q_OBJECT
private slots:
    void batchRunsBehindTheWaitWindow()
    {
        testsupport::ServiceFixture f;
        QString reason;
        QVERIFY2(testsupport::LogInWithKeyFile(f, reason), qPrintable(reason));
        QVERIFY(f.api->fmWaitMiniApi);
        f.server->script(QStringLiteral("slow"), {standin::Step::stall(500)});

        bool shown = false;
        QString text;
        // 150 ms falls well inside the 500 ms stall. The state is copied into locals because the
        // window is hidden again by the time Run returns.
        QTimer::singleShot(150, [&] {
            shown = f.api->fmWaitMiniApi->isVisible();
            text = f.api->fmWaitMiniApi->StatusText();
        });
        auto op = CreateSEMTRAOperation(QStringLiteral("slow"), QStringLiteral("semtra/krv.py"));
        CreateThreadCollection()->Run(CreateCollectionOperation({op}));

        QVERIFY(shown);
        QCOMPARE(text, QStringLiteral("Ожидание ответа сервера"));
        QVERIFY(!f.api->fmWaitMiniApi->isVisible());
        QVERIFY(op->GetResult());
        QCOMPARE(op->GetResult()->GetStatus(), 2);
    }
};

BREVANTO_QTEST(TestParallelCommandsWindows)

} // namespace tst_ParallelCommands

#include "tst_ParallelCommands.moc"
