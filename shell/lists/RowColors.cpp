/*
 * Gives whole-row status colours the upper hand over Qt's selection colour in a grid's data
 * columns. InstallRowColorDelegate puts one shared delegate on those columns and ties it to the
 * model's signals, so that columns appearing later are covered by CoverColumns as well. When
 * painting, the delegate only strips the selected look and leaves the drawing to the view's own
 * delegate. The shade for the current or selected row has to come from the colour hook, for which
 * the two darkening functions and IsRowCurrentOrSelected are the helpers.
 */
#include "shell/lists/RowColors.h"

#include "platform/grid/Grid.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace {

class TRowColorDelegate : public QStyledItemDelegate
{
public:
    explicit TRowColorDelegate(QTableView* view) : QStyledItemDelegate(view), FView(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain(option);
        if (index.data(Qt::BackgroundRole).isValid())
            plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // Looked up at each paint, so a delegate set on the view later is still used; the test
        // against `this` prevents endless recursion.
        QAbstractItemDelegate* own = FView ? FView->itemDelegate() : nullptr;
        if (own && own != this)
            own->paint(painter, plain, index);
        else
            QStyledItemDelegate::paint(painter, plain, index);
    }

private:
    QPointer<QTableView> FView;
};

void CoverColumns(QTableView* view, TRowColorDelegate* delegate)
{
    const int columns = view->model() ? view->model()->columnCount() : 0;
    // Column 0 is the check column, drawn as Qt draws it.
    for (int column = 1; column < columns; ++column)
        if (view->itemDelegateForColumn(column) != delegate)
            view->setItemDelegateForColumn(column, delegate);
}

} // namespace

QColor DarkenCurrentRowColor(const QColor& color)
{
    return QColor(std::max(0, color.red() - 0x11), std::max(0, color.green() - 0x11), std::max(0, color.blue() - 0x11));
}

QColor DarkenRowColor(const QColor& color)
{
    // 255 becomes 204, while 40 would become -11 and stops at 0.
    auto down = [](int channel) { return std::max(channel - 51, 0); };
    return QColor(down(color.red()), down(color.green()), down(color.blue()));
}

bool IsRowCurrentOrSelected(const QTableView* view, int row)
{
    const QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
    // Without a current index row() is -1, which matches no real row.
    return selection && (selection->currentIndex().row() == row || selection->isRowSelected(row, QModelIndex()));
}

void InstallRowColorDelegate(TGrid& grid)
{
    QTableView* view = grid.View();
    // Found by name: without a meta-object of its own, a typed search would take any item delegate.
    const QString name = QStringLiteral("rowColorDelegate");
    auto* delegate =
        dynamic_cast<TRowColorDelegate*>(view->findChild<QStyledItemDelegate*>(name, Qt::FindDirectChildrenOnly));
    if (!delegate) {
        delegate = new TRowColorDelegate(view);
        delegate->setObjectName(name);
    }
    CoverColumns(view, delegate);
    QAbstractItemModel* model = view->model();
    if (!model || model->property("rowColorsWired").toBool())
        return;
    // The mark sits on the model, so a second install does not connect the same signals twice.
    model->setProperty("rowColorsWired", true);
    const auto cover = [view, delegate] { CoverColumns(view, delegate); };
    QObject::connect(model, &QAbstractItemModel::modelReset, delegate, cover);
    QObject::connect(model, &QAbstractItemModel::columnsInserted, delegate, cover);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, delegate, cover);
    // The colour of every cell in a row depends on the current row, so the whole viewport is
    // repainted.
    QObject::connect(&grid, &TGrid::currentRowChanged, delegate, [view] { view->viewport()->update(); });
}
