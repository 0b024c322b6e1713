/*
 * Runs a long job behind the wait window from a nested event loop, in small steps on the calling
 * thread or whole on a worker. The button just sets the stop flag, which the step loop reads
 * between steps and a worker's function must read itself. State text passes under a lock and is
 * painted from the loop's thread.
 */
#include "settlement/registry/RegistryJob.h"

#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLayout>
#include <QPushButton>
#include <QTimer>

#include <exception>
#include <thread>

TRegistryJob::TRegistryJob(const QString& what) : FWait(dmApi ? dmApi->fmWaitMiniApi : nullptr)
{
    if (!FWait)
        return;
    FWait->FormWaitMiniStart(what);
    FButton = new QPushButton(QStringLiteral("Прервать"), FWait);
    FButton->setObjectName(QStringLiteral("btnStop"));
    if (QLayout* layout = FWait->layout())
        layout->addWidget(FButton);
    QObject::connect(FButton, &QPushButton::clicked, FButton, [this] { FStop = true; });
    FButton->show();
}

TRegistryJob::~TRegistryJob()
{
    // The click handler captures this job, so the button must go with it; if the window already
    // destroyed it, the pointer is null and nothing happens.
    delete FButton.data();
    if (FWait)
        FWait->FormWaitMiniHide();
}

void TRegistryJob::SetState(const QString& state)
{
    std::lock_guard g(FLock);
    FState = state;
}

void TRegistryJob::Show()
{
    QString state;
    {
        std::lock_guard g(FLock);
        state = FState;
    }
    if (FWait && state != FShown) {
        FShown = state;
        FWait->ShowState(state);
    }
}

bool TRegistryJob::RunInSteps(const std::function<bool()>& step)
{
    if (!FWait) {
        while (step()) {
        }
        return true;
    }
    QEventLoop loop;
    QTimer turn;
    turn.setInterval(0);
    bool more = true;
    std::exception_ptr error;
    QElapsedTimer shown;
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
        QElapsedTimer slice;
        slice.start();
        try {
            for (int n = 1; more && !FStop; ++n) {
                more = step();
                // The clock is read after every 16th step: with steps of 1 ms, the turn goes on at
                // 16 ms and ends at 32.
                if (n % 16 == 0 && slice.elapsed() >= SliceMs)
                    break;
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (!shown.isValid() || shown.elapsed() >= ShowEveryMs) {
            Show();
            shown.start();
        }
        if (!more || FStop || error) {
            turn.stop();
            loop.quit();
        }
    });
    turn.start();
    loop.exec();
    if (error)
        std::rethrow_exception(error);
    // A stop pressed during the last step is ignored, since the job is already complete.
    return more ? !FStop : true;
}

bool TRegistryJob::RunOnWorker(const std::function<void(const std::atomic<bool>& stop)>& work)
{
    if (!FWait) {
        work(FStop);
        return true;
    }
    QEventLoop loop;
    QTimer show;
    show.setInterval(ShowEveryMs);
    QObject::connect(&show, &QTimer::timeout, &loop, [this] { Show(); });
    show.start();
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work(FStop);
        } catch (...) {
            error = std::current_exception();
        }
        // Queued, so that work finished before exec() starts still ends the loop; a direct quit
        // would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (error)
        std::rethrow_exception(error);
    return !FStop;
}
