/*
 * Carries one sheet of a TBiffWorkbook over into a new TWorkbook and saves it as .xlsx, or chooses
 * the format of a whole workbook by its file name. Values and styles are copied cell by cell, and
 * what matches the default style is left out; row heights, column widths and merges go along with
 * them.
 */
#include "platform/workbook/BiffToXlsx.h"

#include "platform/workbook/BiffWorkbook.h"
#include "platform/workbook/Workbook.h"

bool SaveSheetAsXlsx(const TBiffSheet& sheet, const QString& path, QString& error)
{
    TWorkbook book(sheet.Name());
    for (int row = 0; row < sheet.RowCount(); ++row) {
        for (int col = 0; col < sheet.RowLength(row); ++col) {
            // A formula gives its stored result, so it arrives as a plain value. A cell with only
            // a style gives an invalid value, yet its style is still copied below.
            const QVariant value = sheet.Value(row, col);
            if (value.isValid())
                book.SetValue(row, col, value);
            const TBiffStyle style = sheet.Style(row, col);
            if (style == TBiffStyle())
                continue;
            const TCellRange cell{row, col, row, col};
            if (style.bold)
                book.SetBold(cell);
            if (style.fontSize != TBiffStyle().fontSize)
                book.SetFontSize(cell, style.fontSize);
            if (style.hAlign != TCellHAlign::General)
                book.SetHAlign(cell, style.hAlign);
            // The workbook gives a cell one edge for all its sides: the first side the cell draws.
            TCellBorder edge = TCellBorder::None;
            for (const TCellBorder side : {style.left, style.top, style.right, style.bottom})
                if (edge == TCellBorder::None)
                    edge = side;
            if (edge != TCellBorder::None)
                book.SetBorder(cell, edge);
            if (!style.numberFormat.isEmpty() && style.numberFormat != QLatin1String("General"))
                book.SetNumberFormat(cell, style.numberFormat);
        }
        if (sheet.HasRowHeight(row))
            book.SetRowHeight(row, sheet.RowHeight(row));
    }
    for (int col = 0; col < sheet.ColumnCount(); ++col)
        if (sheet.HasColumnWidth(col))
            book.SetColumnWidth(col, sheet.ColumnWidth(col));
    for (const TCellRange& merge : sheet.Merges())
        book.Merge(merge);
    return book.SaveAs(path, error);
}

bool SaveWorkbookAs(const TBiffWorkbook& book, const QString& path, QString& error)
{
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return book.SaveAs(path, error);
    // Checked first because the fallback below takes sheet 0, which must exist.
    if (book.SheetCount() == 0) {
        error = QStringLiteral("Не удалось записать файл %1: в книге нет листов").arg(path);
        return false;
    }
    // An active index outside the book falls back to the first sheet.
    const int active = book.ActiveSheet();
    return SaveSheetAsXlsx(book.Sheet(active >= 0 && active < book.SheetCount() ? active : 0), path, error);
}
