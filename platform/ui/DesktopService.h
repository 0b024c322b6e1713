#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace ui {

// Opening files, folders and web addresses with the desktop's programs.
class IDesktopService
{
public:
    virtual ~IDesktopService() = default;
    virtual bool openFile(const QString& path) = 0;
    virtual bool openFolder(const QString& path) = 0;
    // Only https addresses are opened; anything else is refused.
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens the folder that holds the file.
    virtual bool revealFile(const QString& path) = 0;
};

using IDesktopServicePtr = std::shared_ptr<IDesktopService>;

IDesktopService& desktop();
void setDesktopService(IDesktopServicePtr service);

bool isHttpsUrl(const QUrl& url);

// For tests: records what would have been opened.
class RecordingDesktopService final : public IDesktopService
{
public:
    QStringList opened;
    bool openFile(const QString& path) override { opened << path; return true; }
    bool openFolder(const QString& path) override { opened << path; return true; }
    bool openUrl(const QUrl& url) override
    {
        if (!isHttpsUrl(url))
            return false;
        opened << url.toString();
        return true;
    }
    bool revealFile(const QString& path) override { opened << path; return true; }
};

} // namespace ui
