/*
 * Builds grids that cannot be edited and fills them from a server answer: HistoryGrid binds a grid
 * to the caller's table, and FillHistoryGrid later copies one named table of the answer into that
 * table and sets the column captions.
 */
#include "accounts/deposits/HistoryGrids.h"

#include "core/Face.h"
#include "core/GridTableCopy.h"
#include "core/LocalData.h"
#include "core/MessageBoxes.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/PickListSupport.h"

#include <QHeaderView>
#include <QTableView>

TGrid* HistoryGrid(TMemTable* table, const char* name, QWidget* parent)
{
    auto* grid = new TGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->SetTable(table);
    grid->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->View()->setAlternatingRowColors(true);
    grid->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return grid;
}

bool FillHistoryGrid(const IResultCMDPtr& res, const QString& name, TMemTable& table, TGrid& grid)
{
    IDataSetPtr t;
    QString err;
    // CopyTo runs only once NamedTable has found the table, so `err` holds the reason of the step
    // that failed.
    if (!listload::NamedTable(res, name, t, err) || !CopyTo(t, table, nullptr, err)) {
        ShowError(err);
        return false;
    }
    TFace::SetColumnsNames(grid, QString(), t);
    return true;
}
