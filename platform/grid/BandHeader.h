#pragma once

#include <QHeaderView>

#include <functional>

// A horizontal header of two rows: the column captions in the lower half, and above them the caption of
// each band, spanning a run of neighbouring shown sections (in the order shown) with the same band text.
// A section without band text takes both rows; with no band text at all the header is one row high.
// Sections are not clickable unless the owner makes them so.
class TBandHeader : public QHeaderView
{
public:
    // `band` gives the band text of a logical section.
    TBandHeader(QWidget* parent, std::function<QString(int section)> band);

    // An owner that goes before its header takes its band texts away first.
    void SetBandText(std::function<QString(int section)> band) { FBand = std::move(band); }

    QSize sizeHint() const override;
    // Whether any shown section carries band text.
    bool HasBands() const;
    // The shown sections under one band caption, as runs of logical indexes in the order shown.
    struct TBandRun
    {
        QString Text;
        QList<int> Sections;
    };
    QList<TBandRun> BandRuns() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString bandText(int section) const { return FBand ? FBand(section) : QString(); }

    std::function<QString(int)> FBand;
};
