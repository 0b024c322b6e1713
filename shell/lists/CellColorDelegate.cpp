/*
 * Paints grid cells in a colour supplied by a callback, which gets the row and column at each
 * paint. The item's text or check mark goes on top of that colour. The selected state in the style
 * option is not consulted.
 */
#include "shell/lists/CellColorDelegate.h"

#include "core/service/Face.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

class TCellColorDelegate : public QStyledItemDelegate
{
public:
    TCellColorDelegate(QTableWidget* grid, std::function<QColor(int, int)> color)
        : QStyledItemDelegate(grid), FGrid(grid), FColor(std::move(color))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The fill comes before the item lookup, so a cell without an item still gets its colour.
        painter->fillRect(option.rect, FColor(index.row(), index.column()));
        const QTableWidgetItem* item = FGrid->item(index.row(), index.column());
        if (!item)
            return;
        if (item->data(Qt::CheckStateRole).isValid()) {
            TFace::DrawCellContent(*FGrid, *item, option.rect, *painter);
            return;
        }
        painter->save();
        painter->setFont(FGrid->font());
        painter->setPen(Qt::black);
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          item->text());
        painter->restore();
    }

private:
    QTableWidget* FGrid;
    std::function<QColor(int, int)> FColor;
};

} // namespace

void InstallCellColorDelegate(QTableWidget* grid, std::function<QColor(int row, int col)> color)
{
    // The view does not own its delegate; the grid, passed as parent, deletes it.
    if (grid)
        grid->setItemDelegate(new TCellColorDelegate(grid, std::move(color)));
}
