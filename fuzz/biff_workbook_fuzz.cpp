// Workbook streams of any bytes: reading never crashes, and what reads back writes and reads again the
// way a user would see it: the same sheets, values, styles, merges, column widths and row heights.
#include "fuzz/FuzzCheck.h"
#include "platform/workbook/BiffWorkbook.h"

#include <QBuffer>
#include <QSet>

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

namespace {

// The writer has room for this many cell formats; styles past it fall back to the default one.
constexpr qsizetype WritableStyles = 4000;

bool StylesFit(const TBiffWorkbook& book)
{
    QSet<TBiffStyle> styles;
    for (int s = 0; s < book.SheetCount(); ++s) {
        const TBiffSheet& sheet = book.Sheet(s);
        for (int r = 0; r < sheet.RowCount(); ++r)
            for (int c = 0; c < sheet.RowLength(r); ++c)
                styles.insert(sheet.Style(r, c));
    }
    return styles.size() <= WritableStyles;
}

void CheckSameView(const TBiffSheet& a, const TBiffSheet& b, bool styles)
{
    Check(a.RowCount() == b.RowCount());
    for (int r = 0; r < a.RowCount(); ++r) {
        Check(a.RowLength(r) == b.RowLength(r));
        Check(a.RowHeight(r) == b.RowHeight(r));
        for (int c = 0; c < a.RowLength(r); ++c) {
            const QVariant x = a.Value(r, c), y = b.Value(r, c);
            // An empty text and no value both show as an empty cell, but they are not the same cell.
            Check(x.isValid() == y.isValid() && x.metaType() == y.metaType() && x == y);
            Check(!styles || a.Style(r, c) == b.Style(r, c));
        }
    }
    for (int c = 0; c < TBiffSheet::MaxColumns; ++c)
        Check(a.ColumnWidth(c) == b.ColumnWidth(c));
    Check(a.StandardRowHeight() == b.StandardRowHeight());
    const QList<TCellRange> ma = a.Merges(), mb = b.Merges();
    Check(ma.size() == mb.size());
    for (qsizetype i = 0; i < ma.size(); ++i)
        Check(ma[i].firstRow == mb[i].firstRow && ma[i].firstCol == mb[i].firstCol && ma[i].lastRow == mb[i].lastRow
              && ma[i].lastCol == mb[i].lastCol);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // As a workbook from a server answer is read: within a limit of memory.
    constexpr qint64 limit = qint64(256) << 20;
    QString error;
    TBiffWorkbook book;
    // The bytes as a whole file (the seeds are real .xls files), else as the workbook stream alone.
    if (!book.LoadFromBytes(bytes, error, limit)) {
        Check(!error.isEmpty());
        error.clear();
        if (!book.ReadStream(bytes, error, limit)) {
            Check(!error.isEmpty());
            return 0;
        }
    }
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    Check(book.WriteStream(out, error));
    TBiffWorkbook again;
    Check(again.ReadStream(out.data(), error));
    Check(again.SheetCount() == std::max(book.SheetCount(), 1));
    const bool styles = StylesFit(book);
    for (int s = 0; s < book.SheetCount(); ++s)
        CheckSameView(book.Sheet(s), again.Sheet(s), styles);
    return 0;
}
