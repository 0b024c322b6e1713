#include "platform/ui/FitScrollArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// What a window around the body takes of the screen: its frame and title, its margins and its row of buttons.
constexpr int kAroundWidth = 60;
constexpr int kAroundHeight = 150;
// The least a scrolled body is made: enough to read and scroll a few rows.
constexpr int kLeastHeight = 200;

QSize ScreenRoom(const QWidget* w)
{
    const QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    return {std::max(available.width() - kAroundWidth, 320), std::max(available.height() - kAroundHeight, 240)};
}

} // namespace

TFitScrollArea::TFitScrollArea(QWidget* body, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("sbBody"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(body);
}

QSize TFitScrollArea::Room()
{
    return {1024 - kAroundWidth, 768 - kAroundHeight};
}

QSize TFitScrollArea::sizeHint() const
{
    const QWidget* body = widget();
    if (!body)
        return QScrollArea::sizeHint();
    const QSize room = ScreenRoom(this);
    QSize want = body->sizeHint().expandedTo(body->minimumSizeHint());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A body taller than the room scrolls: its bar takes width beside it.
    if (want.height() > room.height())
        want.rwidth() += bar;
    if (want.width() > room.width())
        want.rheight() += bar;
    return want.boundedTo(room) + QSize(2 * frameWidth(), 2 * frameWidth());
}

QSize TFitScrollArea::minimumSizeHint() const
{
    const QWidget* body = widget();
    if (!body)
        return QScrollArea::minimumSizeHint();
    const QSize room = Room();
    const QSize least = body->minimumSizeHint();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // As narrow as the body allows (it then scrolls down only), and a few rows high.
    return QSize(std::min(least.width() + bar, room.width()), std::min(least.height(), kLeastHeight))
           + QSize(2 * frameWidth(), 2 * frameWidth());
}

void ResizeWithinScreen(QWidget& window, const QSize& designed)
{
    // What a window manager puts around a window: its borders, and its title bar above.
    constexpr int kFrameWidth = 8;
    constexpr int kFrameHeight = 38;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    window.resize(designed.boundedTo(QSize(available.width() - kFrameWidth, available.height() - kFrameHeight))
                      .expandedTo(window.minimumSizeHint()));
}
