/*
 * Draws and sizes the cells of a topic table kept in a TMemTable. Both paint and sizeHint go from
 * the view's column to the table's field and decide by the field's name, so moved columns keep
 * their look. Painting lays down the row's colour first, then either a centred icon or one line of
 * elided text; a cell with no table field behind it falls back to the standard drawing.
 */
#include "access/support/TopicDelegate.h"

#include "access/support/SupportModel.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"

#include <QPainter>

using namespace support;

namespace {

constexpr int kIconSide = 16;

} // namespace

// The index must come straight from a TMemTableModel: behind a proxy model the cast gives null and
// no cell counts as an icon cell.
bool TTopicDelegate::IsIconCell(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TMemTableModel*>(index.model());
    const TMemTable* table = model ? model->Table() : nullptr;
    const int f = TMemTableModel::FieldOfColumn(index.column());
    if (!table || f < 0 || f >= table->FieldCount())
        return false;
    const QString field = table->Field(f).Name;
    return field == QLatin1String("status") || field == QLatin1String("urgency");
}

QSize TTopicDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // Four pixels wider than the icon, and never lower than it even when the font's own height is
    // smaller.
    return IsIconCell(index) ? QSize(kIconSide + 4, qMax(hint.height(), kIconSide)) : hint;
}

void TTopicDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const TMemTableModel*>(index.model());
    const TMemTable* table = model ? model->Table() : nullptr;
    const int f = TMemTableModel::FieldOfColumn(index.column());
    if (!table || f < 0 || f >= table->FieldCount()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const int fStatus = table->FindField(QStringLiteral("status"));
    const QString status = fStatus >= 0 ? table->Cell(index.row(), fStatus).toString() : QString();
    const bool current = index.row() == table->RecNo() || (option.state & QStyle::State_Selected);
    painter->save();
    // The base class is not called from here on, so this fill is the cell's whole background,
    // selection included.
    painter->fillRect(option.rect, TopicRowColor(status, current));
    const QString field = table->Field(f).Name;
    QIcon icon;
    if (field == QLatin1String("status"))
        icon = StatusIcon(status);
    else if (field == QLatin1String("urgency"))
        icon = UrgencyIcon(index.data(TMemTableModel::ValueRole).toString());
    if (IsIconCell(index)) {
        // A code without an icon leaves just the coloured cell. In a 40 by 20 cell at 0,0 the
        // centre is 19,9, so the icon starts at 11,1.
        if (!icon.isNull())
            icon.paint(painter, QRect(option.rect.center() - QPoint(kIconSide / 2, kIconSide / 2),
                                      QSize(kIconSide, kIconSide)));
    } else {
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        const QRect area = option.rect.adjusted(3, 2, -1, 0);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        area.width()));
    }
    painter->restore();
}
