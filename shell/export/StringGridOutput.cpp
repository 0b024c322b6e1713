/*
 * Turns a table widget into a workbook or a print preview without column 0: the export copies
 * captions, widths and texts into lists for TExcel, while the print hands over the grid's model
 * with its column numbers.
 */
#include "shell/export/StringGridOutput.h"

#include "shell/export/Excel.h"
#include "shell/export/GridPrintPreview.h"

#include <QTableWidget>

bool ExportNumberedStringGrid(const QTableWidget& grid, const QString& sheet, QString& err)
{
    QList<QStringList> cells;
    QList<int> widths;
    QStringList captions;
    for (int c = 1; c < grid.columnCount(); ++c) {
        const QTableWidgetItem* title = grid.horizontalHeaderItem(c);
        captions << (title ? title->text() : QString());
        widths << grid.columnWidth(c);
    }
    cells << captions;
    TExcel excel(sheet);
    // When Going answers false the loop ends early, and the rows gathered so far still go to
    // SaveAsExcelStringGrid.
    for (int r = 0; r < grid.rowCount() && excel.Going(r, grid.rowCount()); ++r) {
        QStringList row;
        // A cell without an item adds an empty text, so the row keeps as many entries as the
        // captions.
        for (int c = 1; c < grid.columnCount(); ++c)
            row << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
        cells << row;
    }
    const bool saved = excel.SaveAsExcelStringGrid(cells, widths, err);
    // A user who stopped the export is told nothing.
    if (excel.Stopped())
        err.clear();
    return saved;
}

void PrintNumberedStringGrid(const QTableWidget& grid, const QString& title, QWidget* parent)
{
    QList<TGridPrintColumn> columns;
    for (int c = 1; c < grid.columnCount(); ++c)
        columns.append({c, QString(), grid.columnWidth(c), false});
    ShowGridPrintPreview(*grid.model(), columns, AllPrintRows(*grid.model()), title, parent);
}
