#pragma once

#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/ui/LocalizableGrid.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QTableView;
class TBandHeader;
class TGridFilterRow;
class TGridFooter;

enum class TFooterKind { None, Sum, Count, Text };

// The list grid of every screen: a QTableView over a TMemTable with captions from the
// fields, alignment and formats by field type, local sort by a title click with its
// marker, a footer row, an optional search panel, a check column and a row colour hook.
// Columns are addressed by field index; widths, visibility and footers are kept by field
// name, so a refill with the same columns keeps them.
class TGrid : public QWidget, public ui::ILocalizableGrid
{
    Q_OBJECT
public:
    using TTitleClickHandler = std::function<void(TGrid& grid, int field)>;

    explicit TGrid(QWidget* parent = nullptr);
    ~TGrid() override;

    // The table stays the caller's; the grid forgets it when it is destroyed.
    void SetTable(TMemTable* table);
    TMemTable* Table() const { return FTable; }
    QTableView* View() const { return FView; }
    TMemTableModel* Model() const { return FModel; }

    // ---- Columns
    int FieldCount() const;
    QString FieldName(int field) const;
    // -1 when the table has no such field.
    int FindColumn(const QString& fieldName) const;
    int ColumnWidth(int field) const;
    void SetColumnWidth(int field, int width);
    // A screen's own width for a column, where no layout and no user gave one: no narrower than its caption with
    // the sort mark beside it, and widened to what the column shows as any column without a width is.
    void SetDefaultColumnWidth(int field, int width);
    // Every column as wide as its caption and the texts it shows, at most `maxWidth` pixels when above 0; a
    // stored layout loaded afterwards still decides.
    void FitColumnsToContents(int maxWidth = 0);
    // The widest a column grows to fit what it shows unasked; a longer text is cut at that width.
    static constexpr int WidestFit = 640;
    bool ColumnVisible(int field) const;
    void SetColumnVisible(int field, bool visible);
    void SetColumnAlignment(int field, Qt::Alignment alignment);
    void SetColumnDisplayFormat(int field, const QString& format);
    QString ColumnCaption(int field) const;
    void SetColumnCaption(int field, const QString& caption);
    // The words a column shows for its codes (TMemTableModel::SetValueWords), kept by field name for every table
    // the grid is given.
    void SetColumnWords(const QString& fieldName, const QHash<QString, QString>& words, const QString& otherWord = {});

    // ---- Sort
    // Sorts the table; the marker follows.
    void SortByField(int field, Qt::SortOrder order);
    void ClearSort();
    // The marker of a column: its order, or none.
    std::optional<Qt::SortOrder> SortMarker(int field) const;
    // What a click on a column title does: moves the marker (none → up → down → up), sorts,
    // then calls the title-click handler.
    void ClickTitle(int field);
    void SetTitleClickHandler(TTitleClickHandler handler) { FTitleClick = std::move(handler); }
    // A list with an order rule of its own sorts the table here in place of the one above; the
    // marker then follows the table and the title-click handler still runs.
    void SetTitleSorter(TTitleClickHandler sorter) { FTitleSorter = std::move(sorter); }
    // The key of the grid's stored layout (the help keyword of the grid).
    const QString& GridKey() const { return FGridKey; }
    void SetGridKey(const QString& key) { FGridKey = key; }

    // ---- Footer
    void SetFooterVisible(bool visible);
    bool FooterVisible() const;
    // Sum: the exact sum of an integer or decimal field; Count: the number of rows;
    // Text: `text` as it is.
    void SetFooter(int field, TFooterKind kind, const QString& text = QString());
    QString FooterText(int field) const;

    // ---- Search panel
    void SetSearchPanelVisible(bool visible);
    bool SearchPanelVisible() const;
    QLineEdit* SearchEdit() const { return FSearch; }
    // Makes the first row at or after the first row (`next`: after the current row, from
    // the top again past the last) current whose shown text in a visible column contains
    // `text` ignoring case. False when none does.
    bool FindText(const QString& text, bool next);

    // ---- Title filter
    // A row of edits over the column titles. A row of the table is shown while, for every column with a
    // filter text, the column's shown text contains it (letter case ignored). Filters are kept by field
    // name, so a refill with the same columns keeps them; hidden rows are neither found nor summed.
    void SetFilterRowVisible(bool visible);
    bool FilterRowVisible() const;
    void SetColumnFilter(int field, const QString& text);
    QString ColumnFilter(int field) const;
    void ClearFilters();
    // The edit of a field's filter; null without one.
    QLineEdit* FilterEdit(int field) const;
    // A rule of the screen's own that a row (in the table's shown order) must pass as well; none
    // clears it.
    void SetRowFilter(std::function<bool(int row)> filter);
    // Whether the filters let a row (in the table's shown order) through.
    bool RowShown(int row) const;
    // The rows the filters let through, in the shown order.
    std::vector<int> ShownRows() const;

    // ---- Check column (the table's marks)
    void SetCheckColumnVisible(bool visible);
    bool CheckColumnVisible() const { return FCheckColumn; }

    void SetRowColorHook(TRowColorHook hook) { FModel->SetRowColorHook(std::move(hook)); }

    // ---- Bands
    // An upper caption over columns: neighbouring shown columns of one band share it; a column of no band
    // takes the header's full height. Bands are numbered in the order added; a column's band is kept by
    // field name like its width.
    int AddBand(const QString& caption);
    int BandCount() const { return int(FBands.size()); }
    QString BandCaption(int band) const;
    void SetBandCaption(int band, const QString& caption);
    // -1 takes the column out of any band.
    void SetColumnBand(int field, int band);
    int ColumnBand(int field) const;
    TBandHeader* BandHeader() const { return FBandHeader; }

    // ---- ui::ILocalizableGrid
    int bandCount() const override { return BandCount(); }
    void setBandCaption(int band, const QString& caption) override { SetBandCaption(band, caption); }
    int columnCount() const override { return FieldCount(); }
    void setColumnCaption(int column, const QString& caption) override { SetColumnCaption(column, caption); }

signals:
    void currentRowChanged(int row);
    // The rows the filters let through have changed.
    void filterChanged();

private:
    struct TColumnState
    {
        int Width = -1;
        int DefaultWidth = -1; // the screen's, below a stored or user's width
        int HiddenWidth = -1;  // what a column without a width of its own had when it was hidden
        std::optional<bool> Hidden; // the field's own visibility until set
        TFooterKind Footer = TFooterKind::None;
        QString FooterText;
        QString Filter;
        int Band = -1;
    };
    static QString key(const QString& name);
    TColumnState* state(int field);
    const TColumnState* state(int field) const;
    void applyColumnState();
    void widenUnsizedColumns();
    void widenUnsizedColumn(int field);
    void syncMarker();
    void syncCurrent();
    void onSectionClicked(int section);
    void onSectionResized(int section, int oldSize, int newSize);
    void invalidateFooter();
    void computeFooter() const;
    void applyFilter();
    void bandsChanged();

    QPointer<TMemTable> FTable;
    TMemTableModel* FModel = nullptr;
    QTableView* FView = nullptr;
    TBandHeader* FBandHeader = nullptr;
    QStringList FBands;
    QWidget* FSearchPanel = nullptr;
    QLineEdit* FSearch = nullptr;
    TGridFooter* FFooter = nullptr;
    TGridFilterRow* FFilterRow = nullptr;
    bool FFiltered = false;
    QHash<QString, TColumnState> FColumns;
    QHash<QString, std::pair<QHash<QString, QString>, QString>> FColumnWords; // words and the other word
    QString FGridKey;
    TTitleClickHandler FTitleClick;
    std::function<bool(int row)> FRowFilter;
    TTitleClickHandler FTitleSorter;
    bool FCheckColumn = false;
    bool FApplying = false;
    bool FWidenPending = false;
    bool FSyncing = false;
    mutable bool FFooterDirty = true;
    mutable std::vector<QString> FFooterTexts;

    friend class TGridFooter;
};
