/*
 * Runs work without freezing the window thread and hands its exception back to the caller.
 */
#include "core/OffThreadCall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <thread>

void RunOffThread(const std::function<void()>& work, QObject* owner)
{
    std::exception_ptr failure;
    auto run = [&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (QCoreApplication::instance() && owner && QThread::currentThread() == owner->thread()) {
        QEventLoop loop;
        std::thread worker([&] {
            run();
            // Queued, so that a worker that finishes before loop.exec() starts still ends the
            // loop: the call waits among the loop's events.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        QCoreApplication::sendPostedEvents(owner);
    } else {
        run();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void KeepUntilTheApplicationGoes(QObject* worker)
{
    // Qt requires a parent to live in its child's thread, hence the thread check.
    if (QCoreApplication* app = QCoreApplication::instance(); app && worker && worker->thread() == app->thread())
        worker->setParent(app);
}
