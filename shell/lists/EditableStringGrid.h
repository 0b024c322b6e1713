#pragma once

#include "core/channel/MarkedRowRequest.h"
#include "shell/dialogs/CellAmount.h"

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
//   Rules             the number rule of the editable cells, per screen, a column may have its own (ColumnRules)
//   MarkColumn        the column whose cell reads " *" in a changed row (1)
//   CellColor         background of a cell; none: the fixed colour in row 0 and column 0, the base colour else
//
// A number cell is read by the amount field's rule, with the kind and decimals of its column's rule: its editor is
// the amount field, a text that reads goes into the cell in its wire form ("1500.5"), and one that does not stays
// as typed until TakeMarkedCells refuses it, naming the column (the rule's caption, else the column's title) and
// the row.
//
// A row is marked only by an edit that changed its text (or by MarkRow, for the screens' quick settings):
// walking the grid, opening an editor and leaving it unchanged mark nothing.
class TEditableStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    static inline const QString ChangeMark = QStringLiteral(" *");

    explicit TEditableStringGrid(QWidget* parent = nullptr);

    int FirstEditColumn = 1;
    int MarkColumn = 1;
    TCellAmount Rules;
    QHash<int, TCellAmount> ColumnRules;
    std::function<std::optional<QColor>(int row, int col)> CellColor;

    const TCellAmount& RulesOf(int col) const;
    // The cell read by its column's rule: true with the wire form; false with a message naming its column and row.
    bool ReadCell(int row, int col, QString& wire, QString& error) const;
    // Every cell typed into in the marked rows reads by its rule; otherwise the first that does not is refused (its
    // message in the error box, the cell made current with what was typed kept) and false, so nothing is sent.
    bool TakeMarkedCells();

    // The table into the grid: captions in row 0, row numbers in column 0, every column in answer order,
    // "None" shown empty. Each cell keeps its text as the answer holds it (Cell), to be sent as it came, and shows
    // it by the program's rule: an editable cell's amount as its field shows it, a date as the dates show.
    // An empty table leaves one empty data row.
    void ShowTable(const uCMD_::TResultFields* table);
    // Rows of data (the title row left out).
    int DataRowCount() const;
    bool HasData() const { return FHasData; }

    // The cell's text as the server wrote it or the field read it ("89.6883"), whatever the grid shows.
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
    void editorChanged(int row, int col, const QString& typed);
    bool ReadText(int row, int col, const QString& text, QString& wire, QString& error) const;
    QString ShownText(int row, int col, const QString& wire) const;

    bool FHasData = false;
    // The cells typed into since the table came, as (row, column).
    QList<std::pair<int, int>> FTyped;
};
