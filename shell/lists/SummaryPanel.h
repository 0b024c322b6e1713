#pragma once

#include "platform/Currency.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;

// Fixed-width figures for a totals panel: a column of counts or sums is right-aligned to its widest value
// so that the lines of a monospaced panel line up.

// The length of the longest whole number of `values` as written plainly, at least 1, as decimal text.
QString GetValueFormatInt(const QList<qint64>& values);
// The length of the longest sum of `values` written with two decimals and the locale's thousands and
// decimal separators (FormatSummaryAmount), at least 1, as decimal text.
QString GetValueFormatExt(const QList<Currency>& values);

// A whole number right-aligned in `width` characters.
QString FormatSummaryCount(qint64 value, int width = 0);
// A sum with two decimals and the locale's thousands and decimal separators, right-aligned in `width`.
QString FormatSummaryAmount(Currency value, int width = 0);

// The panel under a list: the heading "СВОДНЫЕ ДАННЫЕ:", a caption line and one line per group, all in a
// monospaced font. Lines stand 16 pixels apart from 47 pixels down; the panel is as high as its lines need,
// 52 pixels without any.
class TSummaryPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int FirstLineTop = 47;
    static constexpr int LineStep = 16;
    static constexpr int LineLeft = 7;
    static constexpr int LineHeight = 13;
    static constexpr int EmptyHeight = 52;

    explicit TSummaryPanel(QWidget* parent = nullptr);

    // Replaces the lines (the caption line is set apart) and sets the panel's height.
    void SetLines(const QStringList& lines);
    void SetCaption(const QString& caption);
    QString Caption() const;
    QStringList Lines() const;
    QList<QLabel*> LineLabels() const { return FLines; }
    QLabel* CaptionLabel() const { return lblCaption; }
    QLabel* HeadingLabel() const { return lblHeading; }

private:
    QLabel* NewLine(const QString& text, int top);

    QLabel* lblHeading = nullptr;
    QLabel* lblCaption = nullptr;
    QList<QLabel*> FLines;
};
