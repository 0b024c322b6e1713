#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
// `going`, when given, is asked before each record with the records appended and all of them: false stops the
// appending (false, with `stopped` set and no reason).
using TDbfProgress = std::function<bool(qint64 done, qint64 total)>;
bool AppendRecords(const QString& path, int columnCount, const QList<QStringList>& rows, int& written,
                   QString& err, const TDbfProgress& going = {}, bool* stopped = nullptr);

// Copies the template beside `target` and appends the rows to the copy, which then takes the place of a file of
// that name (a refused value still leaves the records before it, as above); without rows the copy is left exactly
// as the template is. A copy that fails, and a stop, leave `target` as it was and no copy.
bool ExportFromTemplate(const QString& templatePath, const QString& target, int columnCount,
                        const QList<QStringList>& rows, int& written, QString& err, const TDbfProgress& going = {},
                        bool* stopped = nullptr);

} // namespace dbfexport
