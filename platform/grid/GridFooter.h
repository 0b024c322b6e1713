#pragma once

#include <QWidget>

class TGrid;

// The footer row under a grid's view: one cell per shown column, kept under its column
// while columns are resized, moved or scrolled.
class TGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit TGridFooter(TGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGrid* FGrid;
};
