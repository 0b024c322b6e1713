/*
 * Paints the footer cells straight from the header's current geometry and the texts the grid
 * computes. Nothing is stored between paints, so a scroll, a resize or a changed sum needs only a
 * repaint to show. Field indexes are turned into header sections before any position is asked for.
 */
#include "platform/grid/GridFooter.h"

#include "platform/grid/Grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

TGridFooter::TGridFooter(TGrid* grid) : QWidget(grid), FGrid(grid)
{
    setObjectName(QStringLiteral("footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TGridFooter::sizeHint() const { return QSize(100, fontMetrics().height() + 8); }

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    const QTableView* view = FGrid->View();
    const QHeaderView* header = view->horizontalHeader();
    // Cells line up with the view's viewport, which sits inside the view's frame.
    const int left = view->viewport()->mapTo(FGrid, QPoint(0, 0)).x() - mapTo(FGrid, QPoint(0, 0)).x();
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    const int fields = FGrid->FieldCount();
    for (int field = 0; field < fields; ++field) {
        const int section = TMemTableModel::ColumnOfField(field);
        if (header->isSectionHidden(section))
            continue;
        const QRect cell(left + header->sectionViewportPosition(section), 1, header->sectionSize(section),
                         height() - 1);
        // Skips columns scrolled out of sight before their text is fetched: a cell at -80 that is
        // 60 wide has its right edge at -21.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        const QString text = FGrid->FooterText(field);
        if (text.isEmpty())
            continue;
        p.setPen(palette().color(QPalette::ButtonText));
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        // The 3 pixels on the left and 4 on the right are the 7 taken off for eliding, so a 60
        // pixel cell leaves 53 for text. The metrics come from the painter after the bold font is
        // set, as bold text runs wider.
        p.drawText(cell.adjusted(3, 0, -4, 0), int(FGrid->Model()->Alignment(field)) | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 7));
    }
}
