/*
 * Builds the shared pick-list grid and, for single choice, answers each new mark by clearing the
 * others.
 */
#include "shell/dialogs/PickGrid.h"

#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/PickListSupport.h"

namespace picklists {

TGrid* NewPickGrid(QWidget* dialog, TMemTable& table, bool multiSelect, bool& marking)
{
    auto* grid = new TGrid(dialog);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->SetTable(&table);
    grid->SetCheckColumnVisible(true);
    grid->SetSearchPanelVisible(true);
    QObject::connect(&table, &TMemTable::markChanged, dialog, [&table, &marking, multiSelect](int row) {
        // Unchecking a row passes through here untouched, so single choice can also end with no
        // row marked.
        if (marking || multiSelect || !table.IsMarked(row))
            return;
        marking = true;
        KeepOnlyMark(table, row);
        marking = false;
    });
    return grid;
}

} // namespace picklists
