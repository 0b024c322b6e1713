#pragma once

#include <QList>
#include <QString>

class TGrid;

// An answer column's own visibility, the default of the stored one.
struct TColumnVisibility
{
    QString Name;
    bool Visible = true;
};

// The stored layout of grids by grid key, in Fields.ini and Sort.ini of one folder:
//   Fields.ini [key] CurrentDesk = layout name ("Def"); [key + layout] <field>Wdth = width,
//   ListFields = text; [key + "_vis"] <field> = 1/0.
//   Sort.ini [key + "_field_sort"] <field> = "[field] ASC" | "[field] DESC" (only the last).
// Each operation opens the files and is done with them, so what one writes the next reads.
// A missing file reads as defaults; the first write creates it.
class TGridLayout
{
public:
    explicit TGridLayout(const QString& folder);

    QString FieldsFile() const;
    QString SortFile() const;
    // Grid key + the key's "CurrentDesk" (default "Def").
    QString LayoutSection(const QString& key) const;

    // Stores the key in the grid, makes title clicks save the sort order, sets each column's
    // width from the layout (a column without one keeps its width) and, with `columns`,
    // the visibility of each of those columns from the "_vis" section (default: its own).
    void LoadStringWidth(TGrid& grid, const QString& key, const QList<TColumnVisibility>* columns) const;
    // Writes every column's width.
    bool SaveStringWidth(const TGrid& grid, const QString& key, QString& reason) const;
    // Alignment and formats for an answer's grid: decimal fields right-aligned, date-time
    // fields "dd.MM.yyyy hh:mm:ss", the others left-aligned; then the stored sort order.
    void SetColumnsNames(TGrid& grid, const QString& key) const;
    // Sorts the grid's table by the stored order of the key.
    void SetLocalSort(const QString& key, TGrid& grid) const;
    // Erases the key's sort section, then stores the order of `field`.
    bool SaveSortField(const QString& field, const QString& order, const QString& key, QString& reason) const;
    // What a title click does after the grid has sorted: stores the grid's order under its
    // key. A failure to write leaves the sort as it is.
    void DBGridTitleClick(TGrid& grid, int field) const;

    QString GetListFields(const QString& key) const;
    bool SaveDefaultListFields(const QString& key, const QString& fields, QString& reason) const;

    // The "_vis" section, written by the column chooser.
    bool ReadFieldVisible(const QString& key, const QString& field, bool def) const;
    bool SaveFieldVisible(const QString& key, const QString& field, bool visible, QString& reason) const;

private:
    QString FFolder;
};
