// Registry text of any bytes (its lines ended by LF, or by CR alone in a file without LF): the reader never fails
// unexpectedly, every row holds exactly one cell a column, each cell is what splitting its own line gives (the cells
// share one buffer, split in place), a cell outlives the rest of the text, and a line split into fields gives them back
// when joined again without quotes or TABs inside. The preview's table, which splits a line only when it is asked for,
// gives what the reader gives, and a bound of its lines holds exactly.
#include "fuzz/FuzzCheck.h"
#include "settlement/registry/RegistryText.h"

#include "platform/Codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the decimal separator, the rest is the file.
    const QChar separator = data[0] & 1 ? QChar(u',') : QChar(u'.');
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    regtext::TRegistryText text;
    QString error;
    regtext::TRegistryTable table;
    QString tableError;
    const bool tableRead = table.Read(bytes, separator, tableError);
    Check(tableRead || !tableError.isEmpty());
    Check(table.HeldBytes() <= 3 * qint64(bytes.size()) + 64);
    if (tableRead) {
        // A bound of lines takes exactly as many and refuses one more, leaving nothing held.
        regtext::TRegistryTable bounded;
        QString boundedError;
        Check(bounded.Read(bytes, separator, boundedError, table.RowCount()) && bounded.RowCount() == table.RowCount());
        if (table.RowCount() > 0) {
            Check(!bounded.Read(bytes, separator, boundedError, table.RowCount() - 1) && !boundedError.isEmpty());
            Check(bounded.RowCount() == 0 && bounded.HeldBytes() == 0);
        }
    }
    if (tableRead && table.RowCount() > 0) {
        // The sort's comparison where the cells lie orders them as their shown texts, whatever they hold.
        const int column = int((data[0] >> 1) % uint8_t(std::min<qsizetype>(table.Columns().size(), 255)));
        const auto spans = table.ColumnSpans(column);
        Check(int(spans.size()) == table.RowCount());
        const int rows = std::min(table.RowCount(), 16);
        for (int a = 0; a < rows; ++a)
            for (int b = 0; b < rows; ++b) {
                const int shown = table.Row(a).value(column).compare(table.Row(b).value(column));
                const int where = table.CompareCells(spans[size_t(a)], spans[size_t(b)]);
                Check((shown > 0) - (shown < 0) == (where > 0) - (where < 0));
            }
    }
    if (regtext::Parse(bytes, separator, text, error)) {
        // (the reader also refuses short lines below a wide column line, which the table holds at no cost)
        Check(tableRead);
        Check(table.Columns() == text.Columns && table.RowCount() == text.RowCount);
        for (int row = 0; row < text.RowCount; ++row) {
            const QStringList cells = table.Row(row);
            Check(cells.size() == text.Columns.size());
            for (qsizetype f = 0; f < cells.size(); ++f)
                Check(cells[f] == text.Cells[size_t(row * text.Columns.size() + f)].toString());
        }
        Check(text.RowCount >= 0);
        Check(text.Cells.size() == size_t(text.RowCount) * size_t(text.Columns.size()));
        // No more rows than lines, which CR alone ends in a file without LF.
        const char lineBreak = !bytes.contains('\n') && bytes.contains('\r') ? '\r' : '\n';
        Check(text.RowCount <= bytes.count(lineBreak) + 1);
        const QStringList lines = Cp1251::toUnicode(bytes).split(QChar(lineBreak));
        const qsizetype width = text.Columns.size();
        for (int row = 0; row < text.RowCount; ++row) {
            QString line = lines[row + 1];
            if (line.endsWith(u'\r'))
                line.chop(1);
            const QStringList fields = regtext::SplitLine(line);
            for (qsizetype f = 0; f < width; ++f) {
                const QVariant& cell = text.Cells[size_t(row * width + f)];
                if (f >= fields.size()) {
                    Check(!cell.isValid());
                    continue;
                }
                const QString value = cell.toString();
                Check(value == regtext::LocalNumber(fields[f], separator));
                Check(value.utf16()[value.size()] == 0);
            }
        }
        if (!text.Cells.empty()) {
            QString kept = text.Cells.back().toString();
            const QString copy(kept.constData(), kept.size());
            text = {};
            Check(kept == copy);
            kept += u'x';
            Check(kept == copy + u'x');
        }
    } else {
        Check(!error.isEmpty());
        Check(!tableRead || error.contains(QStringLiteral("короче строки названий")));
    }

    const QString line = QString::fromLatin1(bytes.left(bytes.indexOf('\n')));
    const QStringList fields = regtext::SplitLine(line);
    Check(!fields.isEmpty());
    if (!line.contains(u'\''))
        Check(fields.join(u'\t') == line);
    for (const QString& f : fields)
        regtext::LocalNumber(f, separator);
    return 0;
}
