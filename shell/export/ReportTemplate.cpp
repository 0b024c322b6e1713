/*
 * Locates a spreadsheet report's template by name and interface language, and saves a filled
 * report workbook under a name the user picks.
 */
#include "shell/export/ReportTemplate.h"

#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "platform/workbook/BiffToXlsx.h"
#include "platform/workbook/BiffWorkbook.h"
#include "shell/export/DBGridEhExportAsXLS8.h"

#include <QFileInfo>

QString ReportTemplatePath(const QString& name)
{
    // Each link is checked before use, so without a configuration the language is "ru".
    const QString lang = dmApi && dmApi->ConfigKRV && !dmApi->ConfigKRV->Main->Lang().isEmpty()
                             ? dmApi->ConfigKRV->Main->Lang()
                             : QStringLiteral("ru");
    QString folder = dmApi ? dmApi->PathSettings : QString();
    // An empty folder stays empty and gives a relative path, such as "report/act_en.xls" for "act"
    // in "en"; adding a slash would point at the root.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString path = folder + QStringLiteral("report/") + name + u'_' + lang + QStringLiteral(".xls");
    // Templates ship in Russian; another language without its own template reports in Russian
    // rather than not at all.
    if (lang != QLatin1String("ru") && !QFileInfo::exists(path))
        return folder + QStringLiteral("report/") + name + QStringLiteral("_ru.xls");
    // The Russian path is returned without a check that the file exists, so the caller must handle
    // a failed open.
    return path;
}

void ExportReportWorkbook(const TBiffWorkbook& book, QWidget* parent)
{
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Экспорт файла отчета"), QString(),
                                                     QStringLiteral("Файл Microsoft Office Excel (*.xls)"), true, parent);
    if (chosen.isEmpty())
        return;
    QString err;
    if (!SaveWorkbookAs(book, WithXlsSuffix(chosen), err))
        ShowError(err);
}
