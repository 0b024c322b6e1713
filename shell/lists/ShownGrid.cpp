/*
 * Builds the string grid that held answers are shown in and exports it as a workbook, reporting a
 * failed export to the user itself.
 */
#include "shell/lists/ShownGrid.h"

#include "core/service/MessageBoxes.h"
#include "shell/Named.h"
#include "shell/export/StringGridOutput.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

QTableWidget* NewShownGrid(QWidget* parent, QMenu* popup)
{
    auto* grid = Named(new QTableWidget(parent), "vGrid");
    grid->verticalHeader()->hide();
    // One line high, as the other lists.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid, popup](const QPoint& pos) {
        const int row = grid->rowAt(pos.y());
        // Below the last row rowAt gives -1 and the current cell stays. qMax turns column 0 (the
        // row numbers) or -1 (no current cell) into column 1.
        if (row >= 0)
            grid->setCurrentCell(row, qMax(1, grid->currentColumn()));
        popup->popup(grid->viewport()->mapToGlobal(pos));
    });
    return grid;
}

bool ExportShownGrid(const QTableWidget& grid, bool shown, const QString& sheet)
{
    if (!shown)
        return false;
    QString err;
    if (!ExportNumberedStringGrid(grid, sheet, err)) {
        // A failure that brings no reason still returns false, but opens no box.
        if (!err.isEmpty())
            ShowError(err);
        return false;
    }
    return true;
}
