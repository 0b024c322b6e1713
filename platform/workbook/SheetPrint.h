#pragma once

#include <QList>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

class QPainter;
class QPrinter;
class TBiffSheet;
struct TBiffStyle;

// How a workbook sheet is shown and printed: the text of a cell through its number format, the sizes of
// rows and columns, and the used range cut into printed pages.

// What a cell shows: its text, or its number through the cell's number format. Without a locale by the
// program's own rule ("5 000,00" with a no-break space, Russian month names), as the screens and prints show
// amounts; with one by that locale.
QString SheetCellText(const TBiffSheet& sheet, int row, int col);
QString SheetCellText(const TBiffSheet& sheet, int row, int col, const QLocale& locale);
QString FormatSheetNumber(double value, const QString& format);
QString FormatSheetNumber(double value, const QString& format, const QLocale& locale);

// Rows and columns that hold a value, a style or a merge.
int SheetUsedRows(const TBiffSheet& sheet);
int SheetUsedColumns(const TBiffSheet& sheet);

// Sizes in points, as a spreadsheet lays them out at 96 dpi.
double SheetColumnPoints(const TBiffSheet& sheet, int col);
double SheetRowPoints(const TBiffSheet& sheet, int row);

struct TSheetPage
{
    int firstRow = 0;
    int lastRow = 0;
    int firstCol = 0;
    int lastCol = 0;
};

// In which order the pages of a sheet wider and longer than a page are printed.
enum class TSheetPageOrder { DownThenOver, OverThenDown };

// How a report's sheet is laid on paper. Margins in millimetres; the header and footer margins are kept
// with the rest, though no header or footer is printed.
struct TSheetPageSetup
{
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double top = 19.1;
    double left = 17.8;
    double right = 17.8;
    double bottom = 19.1;
    double header = 7.6;
    double footer = 7.6;
    TSheetPageOrder order = TSheetPageOrder::DownThenOver;
};

// Sets the printer's paper, orientation and margins.
void ApplyPageSetup(QPrinter& printer, const TSheetPageSetup& setup);

// The used range in pages of at most `page` points (every page holds at least one row and one
// column), down first and then across unless `order` says otherwise.
QList<TSheetPage> SplitSheetIntoPages(const TBiffSheet& sheet, const QSizeF& page,
                                      TSheetPageOrder order = TSheetPageOrder::DownThenOver);

// Draws one page with its top left corner at the painter's origin, `scale` device units per point.
void PaintSheetPage(QPainter& painter, const TBiffSheet& sheet, const TSheetPage& page, double scale);

// The sheet's used range on the printer's pages; false with the reason when nothing can be printed.
bool PrintSheet(const TBiffSheet& sheet, QPrinter& printer, QString& error,
                TSheetPageOrder order = TSheetPageOrder::DownThenOver);
