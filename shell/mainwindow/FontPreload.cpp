#include "shell/mainwindow/FontPreload.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QThreadPool>

namespace {

QThreadPool* gPreload = nullptr;

// Runs as the application object goes, before it takes down the platform's font database.
void FinishPreload()
{
    delete gPreload;   // waits for its task
    gPreload = nullptr;
}

} // namespace

void PreloadFontDatabase()
{
    if (gPreload || !qGuiApp)
        return;
    gPreload = new QThreadPool;
    qAddPostRoutine(FinishPreload);
    // The font database is documented safe off the GUI thread; the GUI thread's first text waits on its lock if it
    // comes before the load is done, so nothing is loaded twice.
    gPreload->start([] { QFontDatabase::families(); });
}
