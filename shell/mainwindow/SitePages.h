#pragma once

#include <QString>

// The centre's web sites named in the settings' [Sites] section.

// The setting as it stands (empty when not set).
QString SiteSetting(const QString& site);

// The site's page `path` opened in the browser; a missing setting or an address that is not https is refused in
// the error box. False when nothing was opened.
bool OpenSitePage(const QString& site, const QString& path);
