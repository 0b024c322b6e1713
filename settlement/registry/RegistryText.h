#pragma once

#include "settlement/registry/LineStarts.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The tab-separated registry text of the exchange: code page 1251 lines (ended by LF or CR LF, or by CR alone in
// a file without LF), the first one naming the columns;
// TAB alone separates fields, a field in single quotes may hold a TAB; the data end at the first empty line or
// at a line whose first field is "#END#".
namespace regtext {

// More columns than any registry has: a column line beyond it is refused.
constexpr int kMaxColumns = 2048;

// The fields of one line.
QStringList SplitLine(const QString& line);

// A field with "." that reads as a number once every "." is the local decimal separator is kept that way;
// anything else stays as it is.
QString LocalNumber(const QString& field, QChar decimalSeparator);

struct TRegistryText
{
    QStringList Columns;
    // Row after row, Columns.size() cells each (a short line leaves null cells).
    std::vector<QVariant> Cells;
    int RowCount = 0;
};

// Reads the text; false with the reason (no column line, more than kMaxColumns columns, a line with more fields
// than columns).
bool Parse(const QByteArray& bytes, QChar decimalSeparator, TRegistryText& out, QString& error);

// A registry text file as the preview holds it: the file's bytes as read and where each data line begins;
// a line's cells are split and decoded (as Parse does) only when they are asked for, so that what is held
// stays near the file's own size however short its cells are.
class TRegistryTable
{
public:
    // Reads the file; false with the reason: a file larger than `maxBytes`, or as Parse refuses the text, or (when
    // `maxLines` is given) more data lines than it, refused once they are counted and before their starts are kept.
    bool Load(const QString& path, qint64 maxBytes, QChar decimalSeparator, QString& error, qint64 maxLines = -1);
    // Takes the text; false with the reason as Parse or for more data lines than `maxLines`, the table then empty.
    bool Read(QByteArray bytes, QChar decimalSeparator, QString& error, qint64 maxLines = -1);

    const QStringList& Columns() const { return FColumns; }
    int RowCount() const { return FStarts.empty() ? 0 : int(FStarts.size()) - 1; }
    // The cells of a data line, Columns().size() of them (a short line's last ones empty).
    QStringList Row(int row) const;

    // Where one cell of a data line lies in the file's bytes, so that cells can be ordered without a decoded
    // copy of each: the field as written (quotes included) and whether its "." reads as the decimal point.
    struct TCellSpan
    {
        quint32 Offset = 0;
        quint32 Length : 31 = 0;
        quint32 LocalNumber : 1 = 0;
    };
    // The cell of `column` in every data line, in the file's order (an empty span for a short line's cell).
    std::vector<TCellSpan> ColumnSpans(int column) const;
    // The text order of two cells as Row gives them (QString::compare): negative, 0 or positive.
    int CompareCells(const TCellSpan& a, const TCellSpan& b) const;
    // The bytes held: the text and the line starts.
    qint64 HeldBytes() const;
    // The size of the text read.
    qint64 TextBytes() const { return FBytes.size(); }

private:
    QByteArray FBytes;
    QStringList FColumns;
    // Where each data line begins, and one more: where the line after the last one begins.
    TLineStarts FStarts;
    QChar FDecimal = u',';
};

} // namespace regtext
