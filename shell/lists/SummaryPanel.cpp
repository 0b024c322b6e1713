/*
 * Formats counts and sums to a common width and shows them as lines of a fixed-pitch panel. A
 * caller first gets the width of a column from GetValueFormatInt or GetValueFormatExt, then passes
 * it as a number to FormatSummaryCount or FormatSummaryAmount, and gives the finished lines to
 * TSummaryPanel::SetLines. The panel places its labels by hand without a layout, so each change of
 * text or line count must also set sizes.
 */
#include "shell/lists/SummaryPanel.h"

#include "core/text/TextUtils.h"
#include "platform/MemTableModel.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

QFont MonospacedFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

} // namespace

QString GetValueFormatInt(const QList<qint64>& values)
{
    // The minus sign counts too: 5 and -120 give "4". An empty list gives "1".
    qsizetype width = 1;
    for (qint64 v : values)
        width = std::max(width, QString::number(v).size());
    return QString::number(width);
}

QString GetValueFormatExt(const QList<Currency>& values)
{
    qsizetype width = 1;
    for (const Currency& v : values)
        width = std::max(width, FormatSummaryAmount(v).size());
    return QString::number(width);
}

QString FormatSummaryCount(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char(' '));
}

QString FormatSummaryAmount(Currency value, int width)
{
    // The program's own separators, as its grids show amounts: the decimal one is "," whatever the regional
    // settings say, so the locale's group separator could be the same character.
    const QString plain = value.toString(2);   // "-1234567.50"
    const bool negative = plain.startsWith(QLatin1Char('-'));
    // For "-1234567.50" the point is at index 8, so 7 characters from index 1 are taken:
    // "1234567".
    const QString digits = plain.mid(negative ? 1 : 0, plain.indexOf(QLatin1Char('.')) - (negative ? 1 : 0));
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits is left: with 7 digits before
        // index 1 (6 left) and index 4 (3 left). The test i > 0 keeps "123" from starting with
        // one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += TMemTableModel::GroupSeparator();
        grouped += digits.at(i);
    }
    QString text = (negative ? QStringLiteral("-") : QString()) + grouped + DecimalSeparator()
                   + plain.section(QLatin1Char('.'), 1);
    // Text longer than `width` is kept whole, so the default width of 0 adds no padding.
    return text.rightJustified(width, QLatin1Char(' '));
}

TSummaryPanel::TSummaryPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlSummary"));
    setFrameShape(QFrame::StyledPanel);
    lblHeading = new QLabel(QStringLiteral("СВОДНЫЕ ДАННЫЕ:"), this);
    lblHeading->setObjectName(QStringLiteral("lblSummaryHeading"));
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblHeading->move(LineLeft, 7);
    lblHeading->adjustSize();
    lblCaption = NewLine(QString(), FirstLineTop - LineStep);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    // Gives the panel its empty height before any data arrives.
    SetLines({});
}

QLabel* TSummaryPanel::NewLine(const QString& text, int top)
{
    auto* label = new QLabel(this);
    label->setFont(MonospacedFont());
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    // The label's own measure: a text's advance leaves out the ink of its last letter.
    label->setGeometry(LineLeft, top, std::max(1, label->sizeHint().width()), LineHeight);
    // A child made after its parent is on screen stays hidden until it is shown explicitly.
    label->show();
    return label;
}

void TSummaryPanel::SetCaption(const QString& caption)
{
    lblCaption->setText(caption);
    lblCaption->resize(std::max(1, lblCaption->sizeHint().width()), LineHeight);
}

QString TSummaryPanel::Caption() const
{
    return lblCaption->text();
}

void TSummaryPanel::SetLines(const QStringList& lines)
{
    // The caption and the heading are not in FLines, so they survive the refill.
    qDeleteAll(FLines);
    FLines.clear();
    for (int i = 0; i < lines.size(); ++i) {
        QLabel* line = NewLine(lines.at(i), FirstLineTop + LineStep * i);
        line->setObjectName(QStringLiteral("lblSummaryLine%1").arg(i));
        FLines.append(line);
    }
    // Two lines: the last starts at 47 + 16 = 63, is 13 high and has 13 below it, so the panel is
    // 89 high.
    const int height = FLines.isEmpty() ? EmptyHeight : FLines.last()->y() + FLines.last()->height() + 13;
    setFixedHeight(height);
}

QStringList TSummaryPanel::Lines() const
{
    QStringList texts;
    for (const QLabel* line : FLines)
        texts.append(line->text());
    return texts;
}
