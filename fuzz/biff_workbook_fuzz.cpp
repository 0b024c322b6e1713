// Workbook streams of any bytes: reading never crashes, and what reads back writes and reads again with
// the same sheets and values.
#include "platform/workbook/BiffWorkbook.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    TBiffWorkbook book;
    // The same bytes as a whole file: the compound file reader refuses them or finds a stream.
    book.LoadFromBytes(bytes, error);
    if (!book.ReadStream(bytes, error)) {
        Check(!error.isEmpty());
        return 0;
    }
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    Check(book.WriteStream(out, error));
    TBiffWorkbook again;
    Check(again.ReadStream(out.data(), error));
    Check(again.SheetCount() == std::max(book.SheetCount(), 1));
    for (int s = 0; s < book.SheetCount(); ++s) {
        const TBiffSheet& a = book.Sheet(s);
        const TBiffSheet& b = again.Sheet(s);
        for (int r = 0; r < a.RowCount(); ++r)
            for (int c = 0; c < a.RowLength(r); ++c)
                Check(a.Value(r, c) == b.Value(r, c));
    }
    return 0;
}
