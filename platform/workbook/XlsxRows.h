#pragma once

#include <QString>

#include <functional>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// How a number written row by row shows.
enum class TXlsxNumberLook { General, Amount, Date, DateTime };

// The sheet that WriteXlsxRows fills: its columns' widths first, then its cells row by row, each row after the
// one before. Only the row being written is held in memory, whatever the sheet's size.
class TXlsxSheetWriter
{
public:
    TXlsxSheetWriter(lxw_workbook* book, lxw_worksheet* sheet) : FBook(book), FSheet(sheet) {}

    void SetColumnWidth(int col, double characters);
    void Number(int row, int col, double value, TXlsxNumberLook look = TXlsxNumberLook::General);
    // Cut to the cell's 32767 characters.
    void Text(int row, int col, const QString& text);
    // The first failure of the library, 0 while there was none.
    int Failure() const { return FFailure; }

private:
    lxw_format* Look(TXlsxNumberLook look);
    void Check(int result);

    lxw_workbook* FBook;
    lxw_worksheet* FSheet;
    lxw_format* FLooks[4] = {};
    int FFailure = 0;
};

// Writes a workbook of one sheet that `fill` gives row by row. The file is written under a temporary name beside
// `path` and put in its place only once whole, so that a failure or a stop leaves an existing file as it was and no
// part of the new one; false with the reason (`fill`'s own when it gives false).
bool WriteXlsxRows(const QString& path, const QString& sheetName,
                   const std::function<bool(TXlsxSheetWriter& sheet, QString& error)>& fill, QString& error);

// Writes `path` through `write` (given the temporary file's name beside it) and puts it in place of `path` once
// `write` succeeded; the temporary file goes in any case. The file keeps the permissions of the one it replaces.
bool ReplaceFileWith(const QString& path, const std::function<bool(const QString& temp, QString& error)>& write,
                     QString& error);
