#include "shell/mainwindow/StartWarmUp.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>

namespace {

QThreadPool* gWarmUp = nullptr;

// Runs as the application object goes, before it takes down the platform's font database.
void FinishWarmUp()
{
    delete gWarmUp;   // waits for its tasks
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
    // Both are documented safe off the GUI thread; the GUI thread's first use waits on their locks if it comes
    // before they are done, so nothing is loaded twice.
    gWarmUp->start([] { QFontDatabase::families(); });
    gWarmUp->start([] {
        // Asking each plugin for its formats loads it; one pixel through PNG and back sets up the decoder the
        // toolbar's pictures need.
        QImageReader::supportedImageFormats();
        QBuffer png;
        png.open(QIODevice::ReadWrite);
        QImage(1, 1, QImage::Format_ARGB32).save(&png, "png");
        QImage::fromData(png.data(), "png");
    });
}
