/*
 * Draws a horizontal header in two halves, the captions of column groups above the columns' own.
 * The band texts are asked for anew whenever they are needed; BandRuns joins neighbouring sections
 * of equal text, and paintEvent draws one header cell over each run. paintSection keeps the upper
 * half free for those cells. Whoever changes the texts must have the header laid out and painted
 * again.
 */
#include "platform/grid/BandHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>
#include <climits>

TBandHeader::TBandHeader(QWidget* parent, std::function<QString(int section)> band)
    : QHeaderView(Qt::Horizontal, parent), FBand(std::move(band))
{
    setSectionsClickable(false);
}

bool TBandHeader::HasBands() const
{
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i) && !bandText(i).isEmpty())
            return true;
    return false;
}

QSize TBandHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (HasBands())
        s.setHeight(2 * fontMetrics().height() + 12);
    return s;
}

QList<TBandHeader::TBandRun> TBandHeader::BandRuns() const
{
    // Hidden sections have no place on the header: a band spans the shown ones around them.
    QList<TBandRun> runs;
    for (int visual = 0; visual < count(); ++visual) {
        const int section = logicalIndex(visual);
        if (section < 0 || isSectionHidden(section))
            continue;
        const QString text = bandText(section);
        if (text.isEmpty()) {
            // The empty run parts equal bands on either side of an unbanded section: texts A, A,
            // none, A give one run over 0 and 1 and another over 3. Empty runs are dropped at the
            // end.
            runs.append({QString(), {}});
            continue;
        }
        if (runs.isEmpty() || runs.last().Sections.isEmpty() || runs.last().Text != text)
            runs.append({text, {}});
        runs.last().Sections.append(section);
    }
    runs.removeIf([](const TBandRun& run) { return run.Sections.isEmpty(); });
    return runs;
}

void TBandHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!HasBands() || bandText(logicalIndex).isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QRect lower = rect;
    lower.setTop(rect.top() + rect.height() / 2);
    QHeaderView::paintSection(painter, lower, logicalIndex);
}

// The base class paints the sections first, so the band captions come on top of them.
void TBandHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (!HasBands())
        return;
    QPainter painter(viewport());
    const int half = viewport()->height() / 2;
    for (const TBandRun& run : BandRuns()) {
        // Taking the extremes makes the span right in a right-to-left layout too.
        int left = INT_MAX, right = INT_MIN;
        for (int section : run.Sections) {
            left = std::min(left, sectionViewportPosition(section));
            right = std::max(right, sectionViewportPosition(section) + sectionSize(section));
        }
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = QRect(left, 0, right - left, half);
        option.text = run.Text;
        option.textAlignment = Qt::AlignCenter;
        option.section = run.Sections.first();
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}
