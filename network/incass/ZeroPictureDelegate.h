#pragma once

#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>

// Draws a "zero" cell as a picture of the incassation pictures instead of its text: grey when selected, white
// otherwise, the picture centred (none for an empty cell).
class TZeroPictureDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The service object's pictures when none are given.
    explicit TZeroPictureDelegate(QObject* parent = nullptr, QList<QIcon> pictures = {});
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<QIcon> FPictures;
};
