/*
 * Places the panel's direct child widgets from left to right, wraps them into rows at the panel's
 * width and, with automatic height on, fixes the panel's height to fit the rows. Setters,
 * resizing, showing and layout requests all end in Realign, which has layOut compute and apply the
 * positions and then adjusts the height. A flag keeps the resizing done there from starting
 * another pass.
 */
#include "operations/antifraud/AsFlowPanel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPair>
#include <QRect>
#include <QResizeEvent>

#include <algorithm>

TAsFlowPanel::TAsFlowPanel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TAsFlowPanel::SetAutoHeight(bool value)
{
    FAutoHeight = value;
    if (!value) {
        // Free the height again for whoever sizes the panel now.
        setMinimumHeight(0);
        // setFixedHeight in Realign pins both limits, so the maximum has to be released along with
        // the minimum.
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    Realign();
}

void TAsFlowPanel::SetAutoMinHeight(int value)
{
    FAutoMinHeight = value;
    Realign();
}

void TAsFlowPanel::SetMargins(const QMargins& margins)
{
    FMargins = margins;
    Realign();
}

void TAsFlowPanel::SetSpacing(int spacing)
{
    FSpacing = spacing;
    Realign();
}

// Gives the lowest edge of the placed controls, 0 when there are none; without `apply` it only
// measures. With width 200, no margins and spacing 5, controls 90, 90 and 60 wide start at 0 and
// 95, and the third, which would reach 250, opens a new row.
int TAsFlowPanel::layOut(int width, bool apply)
{
    const int left = FMargins.left();
    const int right = std::max(left, width - FMargins.right());
    int x = left;
    int y = FMargins.top();
    int rowHeight = 0;
    int bottom = 0;
    // A row is held back until it is complete, because its height, needed for centring, is known
    // only then: in a row 30 high a control of 20 moves down by 5.
    QList<QPair<QWidget*, QRect>> row;
    // Controls of one row share its middle, so labels line up with the lists beside them.
    const auto place = [&] {
        for (const auto& [w, r] : row) {
            const int top = r.y() + (rowHeight - r.height()) / 2;
            if (apply)
                w->setGeometry(r.x(), top, r.width(), r.height());
            bottom = std::max(bottom, top + r.height());
        }
        row.clear();
    };
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        // Children also count as hidden before the panel is first shown; only those hidden by an
        // explicit call give up their place.
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        const QSize size = w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
        // The first control of a row never wraps, so one wider than the panel gets a row of its
        // own without an empty row above it.
        if (x > left && x + size.width() > right) {
            place();
            x = left;
            y += rowHeight + FSpacing;
            rowHeight = 0;
        }
        row.append({w, QRect(QPoint(x, y), size)});
        x += size.width() + FSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    // The last row has no wrap after it to place it.
    place();
    return bottom;
}

void TAsFlowPanel::Realign()
{
    // resize() and setFixedHeight() below can deliver a resize event at once, which comes back
    // here through resizeEvent.
    if (FAligning)
        return;
    FAligning = true;
    const int bottom = layOut(width(), true);
    if (FAutoHeight) {
        const int h = std::max(bottom + 1, FAutoMinHeight);
        // Limits are touched only when they differ, which spares needless geometry updates.
        if (minimumHeight() != h || maximumHeight() != h)
            setFixedHeight(h);
        if (height() != h)
            resize(width(), h);
    }
    FAligning = false;
}

// Describes a single unwrapped row, as wide as its children together and as high as the tallest;
// the height after wrapping is found only in Realign.
QSize TAsFlowPanel::sizeHint() const
{
    int w = FMargins.left() + FMargins.right();
    int h = 0;
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* c : children) {
        const QSize s = c->sizeHint();
        w += s.width() + FSpacing;
        h = std::max(h, s.height());
    }
    return {w, std::max(FAutoMinHeight, FMargins.top() + h + 1)};
}

// The width asks for the margins alone, so a parent layout can narrow the panel and let the rows
// wrap.
QSize TAsFlowPanel::minimumSizeHint() const
{
    return {FMargins.left() + FMargins.right(), FAutoMinHeight};
}

// The base class handles the event first, and its result is returned unchanged. Qt sends a
// LayoutRequest when a child's size hint changes, so such changes realign the panel too.
bool TAsFlowPanel::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // A new control has no text or size yet when it is added: place it once it has.
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        break;
    case QEvent::LayoutRequest:
    case QEvent::Show:
        Realign();
        break;
    default:
        break;
    }
    return done;
}

void TAsFlowPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can move the wrapping points, and with them the height.
    Realign();
}
