#pragma once

#include <QString>

// Where a spreadsheet report's template lies: the data folder's "report/", the template's name, "_", the
// interface language ([Main] Lang, "ru" when unset) and ".xls". The program installs the templates there;
// it never makes them.
QString ReportTemplatePath(const QString& name);
