#pragma once

#include <QStyledItemDelegate>

// The support topics' cells: every cell on its row's colour by the topic's status (a shade darker for the current
// row or a selected cell); the status and urgency columns show their icon in the middle, the others their text.
class TTopicDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // An icon cell asks for its icon's room, not for the code behind it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static bool IsIconCell(const QModelIndex& index);
};
