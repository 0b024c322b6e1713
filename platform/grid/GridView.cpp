#include "platform/grid/GridView.h"

#include "platform/MemTableModel.h"

void TGridView::paintEvent(QPaintEvent* event)
{
    auto* model = qobject_cast<TMemTableModel*>(this->model());
    const TMemTableModel::TColorPass pass(model);
    QTableView::paintEvent(event);
}
