/*
 * Gives grid columns a starting width fitted to their contents, skipping those whose width the
 * settings file already holds.
 */
#include "shell/ColumnFit.h"

#include "core/dmApi.h"
#include "platform/IniFile.h"
#include "platform/grid/GridLayout.h"

#include <QTableWidget>

void FitUnstoredWidths(QTableWidget* grid, const QStringList& fields, const QString& key)
{
    if (!dmApi)
        return;
    const TGridLayout layout(dmApi->PathSettings);
    const TIniFile ini(layout.FieldsFile());
    const QString section = layout.LayoutSection(key);
    grid->setColumnWidth(0, 32);
    for (int c = 1; c < grid->columnCount() && c <= fields.size(); ++c)
        if (!ini.ValueExists(section, fields.at(c - 1) + QStringLiteral("Wdth"))) {
            // A fitted width of 30 becomes 60 and one of 400 becomes 260; 150 stays.
            grid->resizeColumnToContents(c);
            grid->setColumnWidth(c, qBound(60, grid->columnWidth(c), 260));
        }
}
