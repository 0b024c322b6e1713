/*
 * Lets the user pick a list's columns; a screen not shown yet is refreshed first, and refreshed
 * again after changes.
 */
#include "shell/ListColumns.h"

#include "shell/ColumnChooser.h"
#include "shell/ListScreen.h"

void ChooseListColumns(TListScreen& screen, const QString& key)
{
    if (!screen.WasShow())
        screen.Refresh();
    if (!screen.WasShow())
        return;
    if (EditFieldsWithParam(*screen.Grid(), screen.ListTable(), key, QStringLiteral("Fields"), &screen))
        screen.Refresh();
}
