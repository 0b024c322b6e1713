/*
 * Paints a cell as a small icon chosen by its display text, with the icons taken from the caller
 * or, failing that, from dmApi at construction.
 */
#include "network/incass/ZeroPictureDelegate.h"

#include "core/service/dmApi.h"
#include "network/incass/IncassKit.h"

#include <QPainter>

TZeroPictureDelegate::TZeroPictureDelegate(QObject* parent, QList<QIcon> pictures)
    : QStyledItemDelegate(parent), FPictures(std::move(pictures))
{
    if (FPictures.isEmpty() && dmApi)
        FPictures = dmApi->ImageListIncass();
}

void TZeroPictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // The base paint is not called, so the background has to be filled here.
    painter->fillRect(option.rect, selected ? QColor(0xCC, 0xCC, 0xCC) : QColor(Qt::white));
    const int picture = incass::ZeroPictureIndex(index.data(Qt::DisplayRole).toString());
    if (picture < 0 || picture >= FPictures.size())
        return;
    // A 40 by 12 cell gives a 12-pixel square, a 40 by 20 cell one of 16.
    const int side = qMin(16, qMin(option.rect.width(), option.rect.height()));
    QRect target(0, 0, side, side);
    target.moveCenter(option.rect.center());
    FPictures.at(picture).paint(painter, target);
}
