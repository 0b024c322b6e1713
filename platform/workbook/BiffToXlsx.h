#pragma once

#include <QString>

class TBiffSheet;
class TBiffWorkbook;

// The sheet of an Excel 97 workbook written as an .xlsx workbook: its values, fonts (bold, italic, size),
// alignment, edges, number formats, merges, column widths and row heights. The file replaces `path` only once whole.
bool SaveSheetAsXlsx(const TBiffSheet& sheet, const QString& path, QString& error);

// A workbook saved where the user chose: an .xlsx workbook of its active sheet for a name ending ".xlsx" (in any
// letter case), the Excel 97 workbook itself otherwise.
bool SaveWorkbookAs(const TBiffWorkbook& book, const QString& path, QString& error);
