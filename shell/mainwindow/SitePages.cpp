/*
 * Joins a site's host from the settings file with a caller's path and hands the result to the
 * desktop service; a missing host or a refused address ends in an error box and false.
 */
#include "shell/mainwindow/SitePages.h"

#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/DesktopService.h"

#include <QUrl>

QString SiteSetting(const QString& site)
{
    if (!dmApi || !dmApi->ConfigKRV)
        return {};
    return TIniFile(dmApi->ConfigKRV->ConfigFileName).ReadString(QStringLiteral("Sites"), site, QString());
}

bool OpenSitePage(const QString& site, const QString& path)
{
    QString host = SiteSetting(site);
    if (host.isEmpty()) {
        ShowError(QStringLiteral("Адрес сайта не задан в настройках: [Sites] ") + site);
        return false;
    }
    if (!host.contains(QStringLiteral("://")))
        host = QStringLiteral("https://") + host;
    // The path is appended unchanged, so it must begin with its own slash: "site//" and "/page"
    // give "site/page".
    while (host.endsWith(u'/'))
        host.chop(1);
    const QUrl url(host + path);
    if (!url.isValid() || !ui::desktop().openUrl(url)) {
        ShowError(QStringLiteral("Адрес не открыт (допускается только https): ") + url.toString());
        return false;
    }
    return true;
}
