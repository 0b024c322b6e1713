/*
 * Keeps a hidden grid from scrolling sideways, works out how wide a column needs to be, and wraps
 * painting in the model's colour pass. Each method builds on QTableView and reads the current
 * model; they share no state of their own.
 */
#include "platform/grid/GridView.h"

#include "platform/MemTableModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>

void TGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (isVisible()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

int TGridView::ContentWidth(int column, int rows) const
{
    int width = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sectionSizeHint(column);
    const QAbstractItemModel* m = model();
    if (!m)
        return width;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int count = qMin(rows, m->rowCount());
    // Hidden rows among the first `rows` are skipped but still counted.
    for (int row = 0; row < count; ++row) {
        if (isRowHidden(row))
            continue;
        const QModelIndex index = m->index(row, column);
        width = qMax(width, itemDelegateForIndex(index)->sizeHint(option, index).width() + (showGrid() ? 1 : 0));
    }
    return width;
}

void TGridView::paintEvent(QPaintEvent* event)
{
    auto* model = qobject_cast<TMemTableModel*>(this->model());
    // Has to live until the base paint returns.
    const TMemTableModel::TColorPass pass(model);
    QTableView::paintEvent(event);
}
