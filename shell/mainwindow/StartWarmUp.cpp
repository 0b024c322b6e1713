#include "shell/mainwindow/StartWarmUp.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QThreadPool>

namespace {

QThreadPool* gWarmUp = nullptr;

// Runs as the application object goes, before it takes down the platform's font database.
void FinishWarmUp()
{
    delete gWarmUp;   // waits for its task
    gWarmUp = nullptr;
}

} // namespace

void StartWarmUp()
{
    static bool started = false;
    if (started || !qGuiApp)
        return;
    started = true;
    gWarmUp = new QThreadPool;
    qAddPostRoutine(FinishWarmUp);
    // The font database is documented safe off the GUI thread; the GUI thread's first text waits on its lock if it
    // comes before the load is done, so nothing is loaded twice.
    gWarmUp->start([] { QFontDatabase::families(); });
}
