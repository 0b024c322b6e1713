/*
 * Builds a template's path from settings that may not be loaded yet, without checking that the
 * file exists.
 */
#include "shell/ReportTemplate.h"

#include "core/ConfigKRV.h"
#include "core/dmApi.h"

QString ReportTemplatePath(const QString& name)
{
    const QString lang = dmApi && dmApi->ConfigKRV && !dmApi->ConfigKRV->Main->Lang().isEmpty()
                             ? dmApi->ConfigKRV->Main->Lang()
                             : QStringLiteral("ru");
    QString folder = dmApi ? dmApi->PathSettings : QString();
    // "data" and "data/" both give "data/report/"; an empty folder gets no slash, so the path
    // stays relative.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("report/") + name + u'_' + lang + QStringLiteral(".xls");
}
