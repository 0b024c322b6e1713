#include "access/support/TopicDelegate.h"

#include "access/support/SupportModel.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"

#include <QPainter>

using namespace support;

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
    painter->fillRect(option.rect, TopicRowColor(status, current));
    const QString field = table->Field(f).Name;
    QIcon icon;
    if (field == QLatin1String("status"))
        icon = StatusIcon(status);
    else if (field == QLatin1String("urgency"))
        icon = UrgencyIcon(index.data(TMemTableModel::ValueRole).toString());
    if (field == QLatin1String("status") || field == QLatin1String("urgency")) {
        if (!icon.isNull()) {
            const QSize size(16, 16);
            icon.paint(painter, QRect(option.rect.center() - QPoint(8, 8), size));
        }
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
