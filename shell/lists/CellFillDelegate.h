#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

// The cell look of the commissions, accounts, card orders and pending card operations grids: a fill by the cell's state (under the mouse, focused,
// in the current row, on an odd or an even record) with either the cell's text in black 5 pixels right of
// and 2 below the corner, or, for the state columns of accounts, only an icon in the middle: one for "0",
// another for any other value, none for an empty cell. A mark column's check box is drawn over the fill.
class TCellFillDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class TContent { Text, StateIcon };
    // A screen's own fill: the cell's state as the view paints it, its row and the table's current row.
    using TFill = std::function<QColor(const QStyleOptionViewItem& option, int row, int currentRow)>;

    // Turns on hover tracking of the view.
    TCellFillDelegate(TContent content, QAbstractItemView* view);
    // Text cells with the screen's fill instead of the state fill below; no hover tracking.
    TCellFillDelegate(TFill fill, QAbstractItemView* view);
    // Text cells filled by RowFill: the lists whose look names no colour under the mouse.
    static TCellFillDelegate* WithoutHover(QAbstractItemView* view);

    // The fill of a cell; `currentRow` is the table's current row.
    static QColor FillColor(bool underMouse, bool focused, int row, int currentRow);
    // The same without the colour under the mouse.
    static QColor RowFill(bool focused, int row, int currentRow);

    // Text cells longer than `chars` show their first `chars` and "…", and their text (up to a screenful) as the
    // cell's hint; 0 (the default) shows every text whole.
    void SetShownLength(int chars) { FShownLength = chars; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QString shownText(const QModelIndex& index) const;

    TContent FContent;
    TFill FFill;
    int FShownLength = 0;
};
