/*
 * A table widget edited in place, whose cells hold two texts: the wire text, kept under its own
 * role, and the shown text made from it. ShowTable fills it from a server answer; the delegate
 * paints the cells and opens the amount field, then passes the typed text to editorChanged, which
 * stores it and marks the row. Before sending, TakeMarkedCells reads the typed cells by their
 * rules, and MarkedRowRequest then writes the marked rows. Row and column numbers count the title
 * row and the number column, so data begins at row 1, column 1.
 */
#include "shell/lists/EditableStringGrid.h"

#include "core/channel/OlderCMD.h"
#include "core/service/MessageBoxes.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "shell/dialogs/AmountField.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

// There is no setEditorData here: the base class fills the editor from the item's text, so the
// user starts from the shown form and not from the wire form. editorChanged relies on this to
// recognise an editor left unchanged.
class TEditableCellDelegate : public QStyledItemDelegate
{
public:
    explicit TEditableCellDelegate(TEditableStringGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const TCellAmount& rule = FGrid->RulesOf(index.column());
        auto* editor = new TAmountField(rule.Caption, parent, rule.Kind);
        // A negative Decimals leaves the field as its constructor set it up.
        if (rule.Decimals >= 0)
            editor->SetDecimals(rule.Decimals);
        editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        editor->setFrame(false);
        editor->setContextMenuPolicy(Qt::NoContextMenu);
        editor->setAcceptDrops(false);
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The cast relies on createEditor making a TAmountField and nothing else. The text goes to
        // the grid and not straight into the model, so that the wire text, the shown text and the
        // row mark change together.
        const auto* line = static_cast<QLineEdit*>(editor);
        FGrid->editorChanged(index.row(), index.column(), line->text());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row(), col = index.column();
        std::optional<QColor> colour = FGrid->CellColor ? FGrid->CellColor(row, col) : std::nullopt;
        const bool fixed = row == 0 || col == 0;
        if (!colour)
            colour = fixed ? option.palette.color(QPalette::Button) : option.palette.color(QPalette::Base);
        painter->save();
        painter->fillRect(option.rect, *colour);
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data().toString());
        // This frame is the only sign of the current cell, as the selected state in the option is
        // not drawn.
        if (!fixed && FGrid->currentRow() == row && FGrid->currentColumn() == col) {
            QPen pen(Qt::black);
            pen.setStyle(Qt::DotLine);
            painter->setPen(pen);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    TEditableStringGrid* FGrid;
};

TEditableStringGrid::TEditableStringGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new TEditableCellDelegate(this));
    // The dotted frame follows the current cell, so a move must repaint the cell that was left as
    // well as the new one.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { viewport()->update(); });
    // The title row and one empty data row, the same shape ShowTable gives an empty table.
    setRowCount(2);
}

const TCellAmount& TEditableStringGrid::RulesOf(int col) const
{
    const auto it = ColumnRules.constFind(col);
    return it == ColumnRules.constEnd() ? Rules : *it;
}

bool TEditableStringGrid::ReadText(int row, int col, const QString& text, QString& wire, QString& error) const
{
    // A copy, since its caption is replaced by one that names the place: title "Курс" and row
    // number 3 give "Курс, строка 3". With an empty number cell the grid's row index is used.
    TCellAmount rule = RulesOf(col);
    const QString column = rule.Caption.trimmed().isEmpty() ? Cell(0, col).trimmed() : rule.Caption.trimmed();
    const QString number = Cell(row, 0).trimmed();
    rule.Caption = QStringLiteral("%1, строка %2").arg(column, number.isEmpty() ? QString::number(row) : number);
    return ReadCellAmount(rule, text, wire, error);
}

bool TEditableStringGrid::ReadCell(int row, int col, QString& wire, QString& error) const
{
    return ReadText(row, col, Cell(row, col), wire, error);
}

// Checks only cells typed into; other cells of a marked row go as the server sent them. Cells that
// read before the refused one keep their new wire form.
bool TEditableStringGrid::TakeMarkedCells()
{
    QList<std::pair<int, int>> typed = FTyped;
    // FTyped is in typing order; sorting the copy by row, then column, makes the refused cell the
    // topmost one.
    std::sort(typed.begin(), typed.end());
    for (const auto& [row, col] : typed) {
        if (!IsMarked(row))
            continue;
        QString wire, error;
        if (ReadCell(row, col, wire, error)) {
            SetCell(row, col, wire);
            continue;
        }
        setCurrentCell(row, col);
        setFocus(Qt::OtherFocusReason);
        ShowError(error);
        return false;
    }
    return true;
}

namespace {

// The cell's text as the server wrote it or the field read it; the item's own text is what the grid shows.
constexpr int kWireRole = Qt::UserRole + 1;

} // namespace

// In a column before FirstEditColumn, "1500.5" is formatted as an amount while "42" stays as it
// is; from FirstEditColumn on, the column's rule formats both.
QString TEditableStringGrid::ShownText(int row, int col, const QString& wire) const
{
    if (row == 0 || col == 0)
        return wire;
    // A shown-only figure with decimals is an amount; one without is a code or a count.
    if (IsWireNumber(wire))
        return col >= FirstEditColumn ? ShownCellAmount(RulesOf(col), wire)
             : wire.contains(u'.')    ? FormatAmountText(wire, 2, 8)
                                      : wire;
    return FormatDateText(wire);
}

void TEditableStringGrid::SetCell(int row, int col, const QString& text)
{
    QTableWidgetItem* item = this->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        // Flags are settled when the item is made and not looked at again, so a later change of
        // FirstEditColumn takes effect only after ShowTable has dropped the old items.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (row > 0 && col > 0 && col >= FirstEditColumn)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        setItem(row, col, item);
    }
    item->setData(kWireRole, text);
    item->setText(ShownText(row, col, text));
}

QString TEditableStringGrid::Cell(int row, int col) const
{
    const QTableWidgetItem* i = item(row, col);
    if (!i)
        return QString();
    // An item without the wire role falls back to its shown text; a cell without an item reads as
    // empty.
    const QVariant wire = i->data(kWireRole);
    return wire.isValid() ? wire.toString() : i->text();
}

void TEditableStringGrid::ShowTable(const uCMD_::TResultFields* table)
{
    // Row 0 is an ordinary row, so this drops the titles as well. FTyped goes with it, since its
    // positions refer to the old rows.
    clearContents();
    FTyped.clear();
    const int cols = table ? int(table->ColName.size()) : 0;
    const int rows = table ? int(table->Data.size()) : 0;
    setColumnCount(1 + cols);
    setRowCount(1 + qMax(1, rows));
    SetCell(0, 0, QString());
    for (int c = 0; c < cols; ++c)
        SetCell(0, c + 1, table->ColRName.value(c, table->ColName.at(c)));
    for (int r = 0; r < rows; ++r) {
        SetCell(r + 1, 0, QString::number(r + 1));
        const QStringList& data = table->Data.at(r);
        for (int c = 0; c < cols; ++c) {
            // value() gives an empty cell when a row is shorter than the titles.
            const QString cell = data.value(c);
            SetCell(r + 1, c + 1, cell == QLatin1String("None") ? QString() : cell);
        }
    }
    if (rows == 0)
        for (int c = 0; c <= cols; ++c)
            SetCell(1, c, QString());
    FHasData = rows > 0;
    // The first editable column, kept within the grid: with FirstEditColumn 5 and four columns in
    // all, column 3 becomes current.
    if (rowCount() > 1 && columnCount() > 1)
        setCurrentCell(1, qMin(qMax(1, FirstEditColumn), columnCount() - 1));
}

// Not simply rowCount() - 1: the empty row kept for a table without data must not count.
int TEditableStringGrid::DataRowCount() const
{
    return FHasData ? rowCount() - 1 : 0;
}

bool TEditableStringGrid::IsMarked(int row) const
{
    return row > 0 && Cell(row, MarkColumn) == ChangeMark;
}

// Replaces whatever the mark column held, and ignores a row or column outside the grid.
void TEditableStringGrid::MarkRow(int row)
{
    if (row > 0 && row < rowCount() && MarkColumn < columnCount())
        SetCell(row, MarkColumn, ChangeMark);
}

QList<int> TEditableStringGrid::MarkedRows() const
{
    QList<int> rows;
    for (int r = 1; r <= DataRowCount(); ++r)
        if (IsMarked(r))
            rows.append(r);
    return rows;
}

// Calls `attributes` once per marked row, from the top down. The cells are not checked here, so
// TakeMarkedCells has to succeed first.
QString TEditableStringGrid::MarkedRowRequest(const std::function<TRowAttributes(int row)>& attributes,
                                              TRequestDeclaration declaration) const
{
    QList<TRowAttributes> rows;
    for (int r : MarkedRows())
        rows.append(attributes(r));
    return WriteMarkedRowRequest(rows, declaration);
}

void TEditableStringGrid::editorChanged(int row, int col, const QString& typed)
{
    // A number that reads goes in as the server writes it; one that does not is kept as typed, to be refused
    // by name when the rows are sent.
    QString wire, error;
    const QString text = ReadText(row, col, typed, wire, error) ? wire : typed;
    // An editor left open over a cell that took its value shows the cell's own text again: that is no change.
    const QTableWidgetItem* shown = item(row, col);
    // Three cases change nothing: a grid without data, a text that reads to the wire form already
    // held, and the shown text left as it was. The last is needed because the shown form of
    // "1500.5" may differ from the wire form.
    if (!FHasData || text == Cell(row, col) || (shown && typed == shown->text()))
        return;
    if (!FTyped.contains(std::pair(row, col)))
        FTyped.append({row, col});
    // The text is stored and the row marked before the signal, so its receivers see the finished
    // state. Typing the old value back later does not take the mark off.
    SetCell(row, col, text);
    MarkRow(row);
    emit cellEdited(row, col);
}
