#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// dBase files made from an empty template: the template's columns, code page and header stay as they are and
// records are appended through shapelib. Cells arrive as the server's text ("." decimals, "yyyy-mm-dd" dates);
// each goes into its column by the column's own type, so a number is stored as dBase stores it whatever the
// locale.
namespace dbfexport {

enum class TDbfCodePage { Dos866, Win1251 };

// The code page that a language-driver byte names: the Windows Cyrillic drivers give 1251, anything else
// (none, the DOS drivers) 866.
TDbfCodePage CodePageOfDriver(int languageDriver);

// Opens a dBase file just to read its layout: the column names, in order, and its code page. False with the
// reason when it is no dBase file.
bool ReadLayout(const QString& path, QStringList& columns, TDbfCodePage& codePage, QString& err);

// Appends one record per row: cell k into column k (k below `columnCount`, which may not exceed the file's
// columns); an empty or missing cell stays empty. A value the column cannot hold (not a number, not a date,
// too long) stops with the reason naming the record, the column and the value; the records appended before
// stay in the file. `written` counts them.
bool AppendRecords(const QString& path, int columnCount, const QList<QStringList>& rows, int& written,
                   QString& err);

// Copies the template to `target` (replacing a file of that name) and appends the rows to the copy; without
// rows the copy is left exactly as the template is.
bool ExportFromTemplate(const QString& templatePath, const QString& target, int columnCount,
                        const QList<QStringList>& rows, int& written, QString& err);

} // namespace dbfexport
