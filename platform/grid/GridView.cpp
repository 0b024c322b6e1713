#include "platform/grid/GridView.h"

#include "platform/MemTableModel.h"

#include <QScrollBar>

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

void TGridView::paintEvent(QPaintEvent* event)
{
    auto* model = qobject_cast<TMemTableModel*>(this->model());
    const TMemTableModel::TColorPass pass(model);
    QTableView::paintEvent(event);
}
