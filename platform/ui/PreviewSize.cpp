/*
 * Resizes a preview window to a large share of its screen's available area.
 */
#include "platform/ui/PreviewSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void SizePreviewToScreen(QWidget* preview, QWidget* parent)
{
    if (!preview)
        return;
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size(area.width() * 4 / 5, area.height() * 17 / 20);
    // An area of 1920 by 1040 gives 1536 by 884. The screen limit comes last, so it wins over a
    // larger size hint.
    preview->resize(size.expandedTo(preview->sizeHint()).boundedTo(area.size()));
}
