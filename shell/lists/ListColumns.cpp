/*
 * Opens the column chooser over a list that has been shown, and fetches again once the chooser
 * reports a save.
 */
#include "shell/lists/ListColumns.h"

#include "shell/lists/ColumnChooser.h"
#include "shell/lists/ListScreen.h"

void ChooseListColumns(TListScreen& screen, const QString& key)
{
    if (!screen.WasShow())
        screen.Refresh();
    if (!screen.WasShow())
        return;
    if (EditFieldsWithParam(*screen.Grid(), screen.ListTable(), key, QStringLiteral("Fields"), &screen))
        screen.Refresh();
}
