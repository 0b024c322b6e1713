/*
 * Draws a header in two rows: paintSection squeezes each caption into the lower half, and
 * paintEvent then fills the upper half with the band captions. Runs of equal band text are looked
 * for in logical order, so the sections are expected to stand in that order.
 */
#include "shell/BandHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>
#include <climits>

TBandHeader::TBandHeader(QWidget* parent, std::function<QString(int section)> band)
    : QHeaderView(Qt::Horizontal, parent), FBand(std::move(band))
{
    setSectionsClickable(false);
}

QSize TBandHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // Two lines of text plus 12 pixels: a font height of 16 gives 44, split 22 and 22.
    s.setHeight(2 * fontMetrics().height() + 12);
    return s;
}

void TBandHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QRect lower = rect;
    lower.setTop(rect.top() + rect.height() / 2);
    QHeaderView::paintSection(painter, lower, logicalIndex);
}

void TBandHeader::paintEvent(QPaintEvent* event)
{
    // The base class paints first, and the bands are then drawn over its upper half.
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    const int half = viewport()->height() / 2;
    for (int first = 0; first < count();) {
        const QString text = FBand(first);
        int last = first;
        while (last + 1 < count() && FBand(last + 1) == text)
            ++last;
        // Hidden sections have no place on the header: the band spans the shown ones.
        int left = INT_MAX, right = INT_MIN, section = -1;
        for (int i = first; i <= last; ++i) {
            if (isSectionHidden(i))
                continue;
            if (section < 0)
                section = i;
            left = std::min(left, sectionViewportPosition(i));
            right = std::max(right, sectionViewportPosition(i) + sectionSize(i));
        }
        // A run whose sections are all hidden leaves `section` at -1 and draws nothing.
        if (section >= 0) {
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = QRect(left, 0, right - left, half);
            option.text = text;
            option.textAlignment = Qt::AlignCenter;
            option.section = section;
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        }
        first = last + 1;
    }
}
