/*
 * Opens files, folders and web addresses with the desktop's programs, each after a check of its
 * own, so a refused or missing target returns false without reaching QDesktopServices. Callers
 * share one service through desktop(), which makes the Qt one under a mutex unless
 * setDesktopService put another in place.
 */
#include "platform/ui/DesktopService.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>

namespace ui {
namespace {

class QtDesktopService final : public IDesktopService
{
public:
    bool openFile(const QString& path) override
    {
        return QFileInfo(path).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool openFolder(const QString& path) override
    {
        return QFileInfo(path).isDir() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool openUrl(const QUrl& url) override { return isHttpsUrl(url) && QDesktopServices::openUrl(url); }
    // Only the folder has to exist; the file itself may already be gone.
    bool revealFile(const QString& path) override { return openFolder(QFileInfo(path).absolutePath()); }
};

QMutex g_desktopMutex;
IDesktopServicePtr g_desktop;

} // namespace

bool isHttpsUrl(const QUrl& url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty();
}

IDesktopService& desktop()
{
    QMutexLocker lock(&g_desktopMutex);
    if (!g_desktop)
        g_desktop = std::make_shared<QtDesktopService>();
    return *g_desktop;
}

void setDesktopService(IDesktopServicePtr service)
{
    QMutexLocker lock(&g_desktopMutex);
    // A null service brings the Qt one back at the next desktop() call.
    g_desktop = std::move(service);
}

} // namespace ui
