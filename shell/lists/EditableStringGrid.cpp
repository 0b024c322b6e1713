#include "shell/lists/EditableStringGrid.h"

#include "core/channel/OlderCMD.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

QString AcceptCellKey(const QString& text, int caret, QChar typed, const TCellKeyRules& rules)
{
    caret = qBound(0, caret, int(text.size()));
    const int dot = int(text.indexOf(QLatin1Char('.')));
    if (typed == QLatin1Char('.') || typed == QLatin1Char(',')) {
        if (dot >= 0 || text.isEmpty() || caret == 0 || rules.Decimals <= 0)
            return QString();
        if (caret == 1 && text.startsWith(QLatin1Char('-')))
            return QString();
        // Digits after the caret become decimals: no more of them than the rules allow.
        if (text.size() - caret > rules.Decimals)
            return QString();
        return QStringLiteral(".");
    }
    if (typed == QLatin1Char('-')) {
        if (!rules.LeadingMinus || dot >= 0 || caret != 0 || text.startsWith(QLatin1Char('-')))
            return QString();
        return QStringLiteral("-");
    }
    if (typed >= QLatin1Char('0') && typed <= QLatin1Char('9')) {
        if (dot >= 0 && dot < caret && text.size() - dot - 1 >= rules.Decimals)
            return QString();
        // Nothing may go in front of a leading "-".
        if (caret == 0 && text.startsWith(QLatin1Char('-')))
            return QString();
        return QString(typed);
    }
    return QString();
}

// The editor of an editable cell: every typed or pasted character goes through the key rules.
class TCellEditorFilter : public QObject
{
public:
    TCellEditorFilter(QLineEdit* editor, const TCellKeyRules& rules) : QObject(editor), FEditor(editor), FRules(rules) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FEditor || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            const QString pasted = QApplication::clipboard()->text();
            for (QChar c : pasted)
                Type(c);
            return true;
        }
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false; // navigation, Enter, Escape, Tab
        for (QChar c : text)
            Type(c);
        return true;
    }

private:
    void Type(QChar c)
    {
        QString text = FEditor->text();
        int caret = FEditor->cursorPosition();
        if (FEditor->hasSelectedText()) {
            caret = FEditor->selectionStart();
            text.remove(caret, FEditor->selectedText().size());
        }
        const QString accepted = AcceptCellKey(text, caret, c, FRules);
        if (!accepted.isEmpty())
            FEditor->insert(accepted);
    }

    QLineEdit* FEditor;
    TCellKeyRules FRules;
};

class TEditableCellDelegate : public QStyledItemDelegate
{
public:
    explicit TEditableCellDelegate(TEditableStringGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setContextMenuPolicy(Qt::NoContextMenu);
        editor->setAcceptDrops(false);
        editor->installEventFilter(new TCellEditorFilter(editor, FGrid->RulesOf(index.column())));
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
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
    connect(this, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { viewport()->update(); });
    setRowCount(2);
}

const TCellKeyRules& TEditableStringGrid::RulesOf(int col) const
{
    const auto it = ColumnRules.constFind(col);
    return it == ColumnRules.constEnd() ? Rules : *it;
}

void TEditableStringGrid::SetCell(int row, int col, const QString& text)
{
    QTableWidgetItem* item = this->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (row > 0 && col > 0 && col >= FirstEditColumn)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        setItem(row, col, item);
    }
    item->setText(text);
}

QString TEditableStringGrid::Cell(int row, int col) const
{
    const QTableWidgetItem* i = item(row, col);
    return i ? i->text() : QString();
}

void TEditableStringGrid::ShowTable(const uCMD_::TResultFields* table)
{
    clearContents();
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
            const QString cell = data.value(c);
            SetCell(r + 1, c + 1, cell == QLatin1String("None") ? QString() : cell);
        }
    }
    if (rows == 0)
        for (int c = 0; c <= cols; ++c)
            SetCell(1, c, QString());
    FHasData = rows > 0;
    if (rowCount() > 1 && columnCount() > 1)
        setCurrentCell(1, qMin(qMax(1, FirstEditColumn), columnCount() - 1));
}

int TEditableStringGrid::DataRowCount() const
{
    return FHasData ? rowCount() - 1 : 0;
}

bool TEditableStringGrid::IsMarked(int row) const
{
    return row > 0 && Cell(row, MarkColumn) == ChangeMark;
}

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

QString TEditableStringGrid::MarkedRowRequest(const std::function<TRowAttributes(int row)>& attributes,
                                              TRequestDeclaration declaration) const
{
    QList<TRowAttributes> rows;
    for (int r : MarkedRows())
        rows.append(attributes(r));
    return WriteMarkedRowRequest(rows, declaration);
}

void TEditableStringGrid::editorChanged(int row, int col, const QString& text)
{
    if (!FHasData || text == Cell(row, col))
        return;
    SetCell(row, col, text);
    MarkRow(row);
    emit cellEdited(row, col);
}
