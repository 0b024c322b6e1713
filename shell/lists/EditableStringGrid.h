#pragma once

#include "core/channel/MarkedRowRequest.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QTableWidget>

#include <functional>
#include <optional>

namespace uCMD_ {
class TResultFields;
}

// The in-place editable string grid of the lists whose changed rows are sent back (subdealer remuneration,
// exchange rates). Row 0 holds the titles and column 0 the row numbers, as in every string grid here.
//
// What a screen sets, before the first ShowTable:
//   FirstEditColumn   cells from this column on can be edited; the ones before it are shown only
//   Rules             the key rules of the editable cells, per screen, a column may have its own (ColumnRules)
//   MarkColumn        the column whose cell reads " *" in a changed row (1)
//   CellColor         background of a cell; none: the fixed colour in row 0 and column 0, the base colour else
//
// The key rules, as the screens differ:
//   screen            Decimals   LeadingMinus
//   remuneration      2          yes
//   exchange rates    the screen's own
// "." and "," both go in as ".", at most once, never at the start; "-" only at the start of a cell without
// "."; no digit beyond Decimals after the "."; Backspace and Delete always; any other character is refused.
//
// A row is marked only by an edit that changed its text (or by MarkRow, for the screens' quick settings):
// walking the grid, opening an editor and leaving it unchanged mark nothing.
struct TCellKeyRules
{
    int Decimals = 2;
    bool LeadingMinus = true;
};

// The text to insert for `typed` at `caret` of `text` (whose selection was already taken out): "." for ","
// and the digit or "-" itself; empty when the rules refuse it.
QString AcceptCellKey(const QString& text, int caret, QChar typed, const TCellKeyRules& rules);

class TEditableStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    static inline const QString ChangeMark = QStringLiteral(" *");

    explicit TEditableStringGrid(QWidget* parent = nullptr);

    int FirstEditColumn = 1;
    int MarkColumn = 1;
    TCellKeyRules Rules;
    QHash<int, TCellKeyRules> ColumnRules;
    std::function<std::optional<QColor>(int row, int col)> CellColor;

    const TCellKeyRules& RulesOf(int col) const;

    // The table into the grid: captions in row 0, row numbers in column 0, every column in answer order,
    // "None" shown empty and the cells as the answer holds them (no number formatting, so the editable
    // cells keep their "." and are sent as they came). An empty table leaves one empty data row.
    void ShowTable(const uCMD_::TResultFields* table);
    // Rows of data (the title row left out).
    int DataRowCount() const;
    bool HasData() const { return FHasData; }

    QString Cell(int row, int col) const;
    void SetCell(int row, int col, const QString& text);

    bool IsMarked(int row) const;
    void MarkRow(int row);
    QList<int> MarkedRows() const;
    // "<request>", a "row" element per marked row in grid order with the attributes `attributes` gives for it,
    // "</request>".
    QString MarkedRowRequest(const std::function<TRowAttributes(int row)>& attributes,
                             TRequestDeclaration declaration = TRequestDeclaration::None) const;

signals:
    // A cell's text was changed by an edit (its row is marked already).
    void cellEdited(int row, int col);

private:
    friend class TEditableCellDelegate;
    void editorChanged(int row, int col, const QString& text);

    bool FHasData = false;
};
