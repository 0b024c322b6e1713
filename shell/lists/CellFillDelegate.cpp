/*
 * Paints model cells over a fill chosen by their state, and sizes and hints them to match. paint
 * asks the screen's own FFill for the colour, or FillColor when there is none, then draws a check
 * box, a text or a state icon. FillColor falls back to RowFill, which ranks focus over the current
 * row and that over the odd and even stripes. shownText cuts the text for both paint and sizeHint,
 * so a measured column fits what is drawn.
 */
#include "shell/lists/CellFillDelegate.h"

#include "platform/MemTableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

// What a hint of a cut text holds at most: more would not fit on a screen anyway.
constexpr int kHintLength = 4000;

} // namespace

TCellFillDelegate::TCellFillDelegate(TContent content, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , FContent(content)
{
    // The fill under the mouse depends on State_MouseOver, so the view must follow the mouse with
    // no button held, and the viewport must get hover events to repaint cells as it moves.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
}

TCellFillDelegate::TCellFillDelegate(TFill fill, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , FContent(TContent::Text)
    , FFill(std::move(fill))
{
}

TCellFillDelegate* TCellFillDelegate::WithoutHover(QAbstractItemView* view)
{
    return new TCellFillDelegate(
        [](const QStyleOptionViewItem& option, int row, int currentRow) {
            return RowFill(option.state & QStyle::State_HasFocus, row, currentRow);
        },
        view);
}

QColor TCellFillDelegate::FillColor(bool underMouse, bool focused, int row, int currentRow)
{
    if (underMouse)
        return QColor(0xFA, 0x96, 0x96);
    return RowFill(focused, row, currentRow);
}

// The first match wins: a focused cell in the current row is blue, not green. Otherwise row 0 gets
// the tinted stripe and row 1 white.
QColor TCellFillDelegate::RowFill(bool focused, int row, int currentRow)
{
    if (focused)
        return QColor(0xA6, 0xCA, 0xF0);   // sky blue
    if (row == currentRow)
        return QColor(0xC0, 0xDC, 0xC0);   // money green
    // Record numbers count from 1: the first row is odd.
    return row % 2 == 0 ? QColor(0xF5, 0xF5, 0xFF) : QColor(Qt::white);
}

void TCellFillDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const TMemTableModel*>(index.model());
    // -1 matches no row, so with another kind of model, such as a proxy, or without a table,
    // RowFill marks no current row.
    const int currentRow = model && model->Table() ? model->Table()->RecNo() : -1;
    painter->save();
    const QColor fill = FFill ? FFill(option, index.row(), currentRow)
                              : FillColor(option.state & QStyle::State_MouseOver,
                                          option.state & QStyle::State_HasFocus, index.row(), currentRow);
    painter->fillRect(option.rect, fill);
    if (FContent == TContent::Text && index.data(Qt::CheckStateRole).isValid()
        && index.data(Qt::DisplayRole).toString().isEmpty()) {
        // A mark column keeps the style's check box (and its click area) over this fill.
        QStyleOptionViewItem mark = option;
        // With these states left on, the base paint could draw its own selection, focus and hover
        // look over the fill.
        mark.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        QStyledItemDelegate::paint(painter, mark, index);
    } else if (FContent == TContent::Text) {
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        const QString text = shownText(index);
        const QRect area = option.rect.adjusted(5, 2, -2, 0);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    } else {
        const QString value = index.data(TMemTableModel::ValueRole).toString();
        if (!value.isEmpty()) {
            const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
            const QIcon icon = style->standardIcon(value == QLatin1String("0") ? QStyle::SP_DialogCancelButton
                                                                                : QStyle::SP_DialogApplyButton);
            const QSize size(16, 16);
            const QRect target(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
            icon.paint(painter, target);
        }
    }
    painter->restore();
}

QString TCellFillDelegate::shownText(const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // With a limit of 10, a text of 10 characters stays whole and one of 12 becomes 10 plus the
    // ellipsis, 11 in all.
    if (FShownLength <= 0 || text.size() <= FShownLength)
        return text;
    return text.left(FShownLength) + QChar(0x2026);
}

QSize TCellFillDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (FContent != TContent::Text)
        return QStyledItemDelegate::sizeHint(option, index);
    // The text as painted: 5 pixels in, 2 kept free at the right, and the view's grid line.
    const QFontMetrics metrics(option.font);
    // A text 100 wide asks for 108: one pixel goes to the grid line and paint takes 5 and 2 off
    // the rest, which leaves 100, so nothing is elided.
    return {metrics.horizontalAdvance(shownText(index)) + 8, metrics.height() + 4};
}

bool TCellFillDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (FShownLength > 0 && event && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        // This hint depends on the limit alone; a text elided only by a narrow column goes on to
        // the base handler.
        if (text.size() > FShownLength) {
            // Escaped and marked as rich text, so that a long text wraps and server text never reads as markup.
            const QString hint = text.size() > kHintLength ? text.left(kHintLength) + QChar(0x2026) : text;
            QToolTip::showText(event->globalPos(), QStringLiteral("<qt>") + hint.toHtmlEscaped() + QStringLiteral("</qt>"),
                               view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
