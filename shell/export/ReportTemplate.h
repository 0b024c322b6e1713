#pragma once

#include <QString>

class QWidget;
class TBiffWorkbook;

// Where a spreadsheet report's template lies: the data folder's "report/", the template's name, "_", the
// interface language ([Main] Lang, "ru" when unset) and ".xls"; the Russian one when that language has none.
// The program installs the templates there; it never makes them.
QString ReportTemplatePath(const QString& name);

// "Экспорт" of a spreadsheet report: the save dialog "Экспорт файла отчета" for an .xls file, then the whole
// workbook written there; a failure goes to the error box, Cancel does nothing.
void ExportReportWorkbook(const TBiffWorkbook& book, QWidget* parent);
