#pragma once

#include "platform/Currency.h"
#include "platform/workbook/BiffWorkbook.h"

#include <QList>
#include <QString>

#include <functional>

// Filling a report template's table part: the marker that gives its row, the rows written with the report's
// cell style, the frame around them and the totals below. Amounts from the server (decimal text with ".")
// become number cells, so that the sheet shows them with the local separator and the saved file holds
// numbers.

// The number formats the reports write: general, "0", "#,##0.00", and a date as the program shows it
// ("dd.mm.yyyy", with " hh:mm:ss" when the server gave the time).
enum class TCellFormat { General, Integer, Money, Date };

// How one report writes its table cells.
struct TReportLook
{
    TCellBorder edge = TCellBorder::Thin; // all four edges of every written cell
    double fontSize = 0;                  // points; 0 keeps the template's
    bool topAlign = true;                 // false keeps the template's vertical alignment
};

// The table part's first row, from the marker's cell in column A or B of the first 90 rows.
struct TTablePart
{
    static constexpr int SearchedRows = 90;
    int col = -1;
    int row = -1;
    bool Found() const { return row >= 0; }
};
// `rows` other than the first 90 only for measuring long reports.
TTablePart FindTablePart(const TBiffSheet& sheet, const QString& marker, int rows = TTablePart::SearchedRows);

// One cell with the report's look: edges, wrap, alignment, number format, font size, then its value. A Money
// or Integer text that reads as a number goes in as a number (a Money text is read in fixed point), any
// other text as text; so does an Integer text of more than 15 digits, which a sheet number cannot hold. A Date text
// as the server writes it ("2024-01-15 09:10:00") goes in as a date.
void SetTCText(TBiffSheet& sheet, int col, int row, const QString& text, TCellFormat format, TCellHAlign align,
               bool wrap, const TReportLook& look);
// A total below the table: a number with format "#,##0.00", right-aligned; the cell keeps the rest of its style.
void SetTotal(TBiffSheet& sheet, int col, int row, Currency value);

struct TTableColumn
{
    int col;
    TCellFormat format;
    TCellHAlign align;
    bool wrap;
};

// The outer edges drawn after the rows: the left edge of `firstCol` and the right edge of `lastCol` on every
// data row, the top edge of firstCol..lastCol on the first data row when `topOfFirst`, and on each row
// R + n + k for k in `topBelow` (R the first data row, n the rows).
struct TTableFrame
{
    TCellBorder line = TCellBorder::Thin;
    int firstCol = 0;
    int lastCol = 0;
    bool topOfFirst = false;
    QList<int> topBelow;
};

// A total: `value` into column `col` of row R + n + `below`.
struct TTableTotal
{
    int below;
    int col;
    Currency value;
};

struct TTableLayout
{
    QList<TTableColumn> columns;
    TReportLook look;
    TTableFrame frame;
};

// Writes `rows` rows at the table part that starts at `firstRow`: inserts rows - 1 rows there so that the
// template rows below move down, writes text(i, column index) for each row i and column, draws the frame and
// the totals. False, with the sheet unchanged, when the rows do not fit on the sheet. Nothing is done for
// no rows.
bool FillForm(TBiffSheet& sheet, int firstRow, int rows, const TTableLayout& setup,
              const std::function<QString(int row, int column)>& text, const QList<TTableTotal>& totals);

// A server amount ("." as the separator) in fixed point; zero when the text is empty or no number.
Currency ServerAmount(const QString& text);
