/*
 * Sets column widths of tables and tree lists from their contents, and finds which field each
 * column holds. The FitUnstoredWidths functions fit data columns that have no width in the
 * settings file, while the Widen functions leave no column narrower than it was. FieldsOfCaptions
 * and FieldsByCaption return lists that start at column 1, the form the table version of
 * FitUnstoredWidths expects.
 */
#include "shell/lists/ColumnFit.h"

#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>

void FitUnstoredWidths(QTableWidget* grid, const QStringList& fields, const QString& key)
{
    if (!dmApi)
        return;
    const TGridLayout layout(dmApi->PathSettings);
    const TIniFile ini(layout.FieldsFile());
    const QString section = layout.LayoutSection(key);
    grid->setColumnWidth(0, 32);
    // Entry 0 of the fields belongs to column 1, and columns past the end of the list keep their
    // width. A field Sum is looked up as SumWdth.
    for (int c = 1; c < grid->columnCount() && c <= fields.size(); ++c)
        if (!ini.ValueExists(section, fields.at(c - 1) + QStringLiteral("Wdth"))) {
            grid->resizeColumnToContents(c);
            grid->setColumnWidth(c, qBound(60, grid->columnWidth(c), TGrid::WidestFit));
        }
}

QStringList FieldsOfCaptions(const QTableWidget* grid)
{
    QStringList fields;
    for (int c = 1; c < grid->columnCount(); ++c) {
        // Without a row 0 each column gives an empty name, so the list keeps its length.
        const QTableWidgetItem* caption = grid->rowCount() > 0 ? grid->item(0, c) : nullptr;
        fields << (caption ? caption->data(Qt::UserRole).toString() : QString());
    }
    return fields;
}

void WidenToContents(QTableWidget* grid, int column)
{
    // resizeColumnToContents can also shrink the column, so the old width is remembered to be put
    // back.
    const int kept = grid->columnWidth(column);
    grid->resizeColumnToContents(column);
    if (grid->columnWidth(column) < kept)
        grid->setColumnWidth(column, kept);
}

void WidenToCaptions(QTableView* view)
{
    QHeaderView* header = view->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) && header->sectionSize(c) < header->sectionSizeHint(c))
            header->resizeSection(c, header->sectionSizeHint(c));
}

void WidenToContents(QTreeWidget* list)
{
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->isColumnHidden(c))
            continue;
        const int kept = list->columnWidth(c);
        list->resizeColumnToContents(c);
        // The cap limits the fit, not the old width: with a fit of 120 within the cap, a column of
        // 80 becomes 120 and one of 150 stays 150.
        list->setColumnWidth(c, qMax(kept, qMin(list->columnWidth(c), TGrid::WidestFit)));
    }
}

void FitUnstoredWidths(QTreeWidget* list, const QString& key)
{
    if (!dmApi || !list)
        return;
    const TIniFile ini(TGridLayout(dmApi->PathSettings).FieldsFile());
    for (int c = 0; c < list->columnCount(); ++c)
        if (!ini.ValueExists(key, QStringLiteral("Column.%1.Width").arg(c))) {
            list->resizeColumnToContents(c);
            list->setColumnWidth(c, qBound(32, list->columnWidth(c), TGrid::WidestFit));
        }
}

QStringList FieldsByCaption(const QTableWidget* grid, const QStringList& names, const QStringList& captions)
{
    QStringList fields;
    for (int c = 1; c < grid->columnCount(); ++c) {
        // A string grid holds its captions in row 0 instead of a header.
        const QTableWidgetItem* header = grid->horizontalHeaderItem(c);
        if (!header || header->text().isEmpty())
            header = grid->item(0, c);
        // When captions repeat, the first match gives the field for each column that bears that
        // caption.
        const qsizetype at = header ? captions.indexOf(header->text()) : -1;
        fields << (at >= 0 ? names.value(at) : QString());
    }
    return fields;
}
