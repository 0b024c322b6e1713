#pragma once

#include <QHeaderView>

#include <functional>

// A horizontal header of two rows: the column captions in the lower half, and above them the caption of
// each band, spanning the shown columns of a run of neighbouring sections with the same band text.
// Sections are not clickable.
class TBandHeader : public QHeaderView
{
public:
    // `band` gives the band text of a logical section.
    TBandHeader(QWidget* parent, std::function<QString(int section)> band);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QString(int)> FBand;
};
