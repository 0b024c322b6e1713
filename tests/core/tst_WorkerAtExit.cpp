// A background worker still running when the application object goes is waited for there: it finishes and is
// deleted before the application's destruction returns, instead of running on into the program's exit.
#include "core/OffThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> gFinished{false};
std::atomic<bool> gDeleted{false};

class TSlowWorker : public QThread
{
public:
    TSlowWorker()
    {
        KeepUntilTheApplicationGoes(this);
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }
    ~TSlowWorker() override
    {
        wait();
        gDeleted = true;
    }

protected:
    void run() override
    {
        QThread::msleep(300);
        gFinished = true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    auto* app = new QCoreApplication(argc, argv);
    auto* worker = new TSlowWorker;
    worker->start();
    // No event loop runs again: the worker's own deletion never comes, as after the main window's last close.
    delete app;
    if (!gFinished || !gDeleted) {
        std::fprintf(stderr, "FAIL: the worker was %s when the application had gone\n",
                     !gFinished ? "still running" : "never deleted");
        return 1;
    }
    // Without an application object there is nothing to leave it to.
    TSlowWorker alone;
    alone.start();
    std::printf("PASS: the worker finished and was deleted with the application\n");
    return 0;
}
