/*
 * Stores and restores a grid's layout under a text key, in two ini files of one folder: widths,
 * visibility and field lists in one, the sort in the other. LoadStringWidth gives the grid its key
 * and a title-click handler, and through these a later click reaches SaveSortField.
 * SetColumnsNames with a key reads that sort back through SetLocalSort. Each method opens the file
 * anew, so it works from what is stored at that moment.
 */
#include "platform/grid/GridLayout.h"

#include "platform/IniFile.h"
#include "platform/grid/Grid.h"

#include <QDir>

namespace {
// Appended to a field name to form the entry of its width: Price is kept as PriceWdth.
const QString kWidth = QStringLiteral("Wdth");
}

TGridLayout::TGridLayout(const QString& folder) : FFolder(folder) {}

QString TGridLayout::FieldsFile() const { return QDir(FFolder).filePath(QStringLiteral("Fields.ini")); }

QString TGridLayout::SortFile() const { return QDir(FFolder).filePath(QStringLiteral("Sort.ini")); }

QString TGridLayout::LayoutSection(const QString& key) const
{
    const TIniFile ini(FieldsFile());
    // The section name is the key followed by its current desk: key Orders with CurrentDesk 2
    // gives Orders2, and without that entry OrdersDef. Widths and field lists therefore differ
    // from desk to desk.
    return key + ini.ReadString(key, QStringLiteral("CurrentDesk"), QStringLiteral("Def"));
}

void TGridLayout::LoadStringWidth(TGrid& grid, const QString& key, const QList<TColumnVisibility>* columns) const
{
    grid.SetGridKey(key);
    // The handler captures a copy, so it stays usable after this layout object is gone, for as
    // long as the grid keeps it.
    const TGridLayout self = *this;
    grid.SetTitleClickHandler([self](TGrid& g, int field) { self.DBGridTitleClick(g, field); });

    const TIniFile ini(FieldsFile());
    const QString section = key + ini.ReadString(key, QStringLiteral("CurrentDesk"), QStringLiteral("Def"));
    for (int field = 0; field < grid.FieldCount(); ++field) {
        const QString name = grid.FieldName(field);
        const int width = ini.ReadInteger(section, name + kWidth, -1);
        // A missing entry reads as -1; that, zero and negative values leave the column's width as
        // it was.
        if (width > 0)
            grid.SetColumnWidth(field, width);
    }
    if (!columns)
        return;
    // Visibility is kept per key without the desk, as in Orders_vis, so switching desks does not
    // change it.
    const QString vis = key + QStringLiteral("_vis");
    for (const TColumnVisibility& c : *columns) {
        const int field = grid.FindColumn(c.Name);
        // A stored value wins over the caller's default, and columns that are not in the caller's
        // list are left untouched.
        if (field >= 0)
            grid.SetColumnVisible(field, ini.ReadBool(vis, c.Name, c.Visible));
    }
}

bool TGridLayout::SaveStringWidth(const TGrid& grid, const QString& key, QString& reason) const
{
    TIniFile ini(FieldsFile());
    const QString section = key + ini.ReadString(key, QStringLiteral("CurrentDesk"), QStringLiteral("Def"));
    // Stops at the first failed write and returns its reason; the widths written before it are not
    // rolled back here.
    for (int field = 0; field < grid.FieldCount(); ++field)
        if (!ini.WriteInteger(section, grid.FieldName(field) + kWidth, grid.ColumnWidth(field), reason))
            return false;
    return true;
}

void TGridLayout::SetColumnsNames(TGrid& grid, const QString& key) const
{
    for (int field = 0; field < grid.FieldCount(); ++field) {
        // Decimals go right and types without a case of their own go left; date-time and variant
        // columns get no alignment here.
        switch (grid.Table()->Field(field).DataType) {
        case TFieldType::Decimal:
            grid.SetColumnAlignment(field, Qt::AlignRight | Qt::AlignVCenter);
            break;
        case TFieldType::DateTime:
            // Every date and time is shown by the program's one rule (day first), with its time always, midnight
            // too: a date-time column shows the moment, not only the day.
            grid.SetColumnDisplayFormat(field, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
            break;
        case TFieldType::Variant:
            break;
        default:
            grid.SetColumnAlignment(field, Qt::AlignLeft | Qt::AlignVCenter);
            break;
        }
    }
    // Without a key there is no section to look up, so the current sort stays.
    if (!key.isEmpty())
        SetLocalSort(key, grid);
}

void TGridLayout::SetLocalSort(const QString& key, TGrid& grid) const
{
    TMemTable* table = grid.Table();
    if (!table || !table->Active())
        return;
    const TIniFile ini(SortFile());
    const QString section = key + QStringLiteral("_field_sort");
    // With nothing stored for the key, both the table's order and the grid's marker stay as they
    // are.
    if (!ini.SectionExists(section))
        return;
    // Each stored field replaces the order set before it, so with several entries the last in
    // field order wins. SaveSortField keeps a single entry, which normally leaves one match.
    for (int field = 0; field < grid.FieldCount(); ++field) {
        const QString name = grid.FieldName(field);
        if (!ini.ValueExists(section, name))
            continue;
        const QString order =
            ini.ReadString(section, name, QLatin1Char('[') + name + QStringLiteral("] ASC"));
        table->SetSortOrder(order);
    }
    // The grid's markers follow the table's order.
    if (table->SortField() >= 0)
        grid.SortByField(table->SortField(), table->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    else
        grid.ClearSort();
}

bool TGridLayout::SaveSortField(const QString& field, const QString& order, const QString& key,
                                QString& reason) const
{
    TIniFile ini(SortFile());
    const QString section = key + QStringLiteral("_field_sort");
    // Erasing first leaves only the newest sort in the section, which SetLocalSort relies on; if
    // the erase fails, nothing is written.
    return ini.EraseSection(section, reason) && ini.WriteString(section, field, order, reason);
}

void TGridLayout::DBGridTitleClick(TGrid& grid, int field) const
{
    // The grid calls this after it has sorted, so SortOrder below is already the new order. A grid
    // without a key, or a table that is not active, has nothing to save.
    if (grid.GridKey().isEmpty() || !grid.Table() || !grid.Table()->Active())
        return;
    QString reason;
    SaveSortField(grid.FieldName(field), grid.Table()->SortOrder(), grid.GridKey(), reason);
}

QString TGridLayout::GetListFields(const QString& key) const
{
    const TIniFile ini(FieldsFile());
    const QString section = key + ini.ReadString(key, QStringLiteral("CurrentDesk"), QStringLiteral("Def"));
    // Gives an empty string when the current desk has no list of its own.
    return ini.ReadString(section, QStringLiteral("ListFields"), QString());
}

bool TGridLayout::SaveDefaultListFields(const QString& key, const QString& fields, QString& reason) const
{
    TIniFile ini(FieldsFile());
    const QString section = key + ini.ReadString(key, QStringLiteral("CurrentDesk"), QStringLiteral("Def"));
    return ini.WriteString(section, QStringLiteral("ListFields"), fields, reason);
}

bool TGridLayout::ReadFieldVisible(const QString& key, const QString& field, bool def) const
{
    const TIniFile ini(FieldsFile());
    // Reads the same section as LoadStringWidth, with the caller's default standing in for a field
    // that has no entry.
    return ini.ReadBool(key + QStringLiteral("_vis"), field, def);
}

bool TGridLayout::SaveFieldVisible(const QString& key, const QString& field, bool visible, QString& reason) const
{
    TIniFile ini(FieldsFile());
    // Changes the stored value only; a grid picks it up at the next LoadStringWidth whose list
    // names the column.
    return ini.WriteBool(key + QStringLiteral("_vis"), field, visible, reason);
}
