#pragma once

#include <QScrollArea>

// The body of a long form, scrolled inside its window where the screen is too small for it: the window opens at
// the body's own size when the screen has room for that, and can be made as small as the screen allows, its
// buttons (kept outside the area) always on it. The body keeps its fonts and every control.
class TFitScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    // Takes `body` as the scrolled widget.
    explicit TFitScrollArea(QWidget* body, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The room a window's body gets on the smallest screen served, its frame, title and buttons taken off.
    static QSize Room();
};

// Gives a window the size it is designed at, as far as its screen has room for that and its frame and title.
void ResizeWithinScreen(QWidget& window, const QSize& designed);
