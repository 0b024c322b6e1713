#pragma once

#include <QMargins>
#include <QWidget>

// A panel that lays its child widgets out left to right, wrapping to a new row when the width runs out,
// and (with AutoHeight) takes the height its rows need: the lowest bottom edge of its controls plus 1,
// never less than AutoMinHeight.
class TAsFlowPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TAsFlowPanel(QWidget* parent = nullptr);

    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool value);
    int AutoMinHeight() const { return FAutoMinHeight; }
    void SetAutoMinHeight(int value);

    // Gaps around the rows and between the controls.
    void SetMargins(const QMargins& margins);
    void SetSpacing(int spacing);

    // Places the visible children in their creation order and, with AutoHeight, sizes the panel.
    void Realign();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The lowest bottom edge of the controls when laid out in `width`; places them when `apply`.
    int layOut(int width, bool apply);

    bool FAutoHeight = true;
    int FAutoMinHeight = 8;
    QMargins FMargins;
    int FSpacing = 4;
    bool FAligning = false;
};
