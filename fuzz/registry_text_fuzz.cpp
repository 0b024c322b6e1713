// Registry text of any bytes: the reader never fails unexpectedly, every row holds exactly one cell a column,
// and a line split into fields gives them back when joined again without quotes or TABs inside.
#include "settlement/registry/RegistryText.h"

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
    if (size == 0)
        return 0;
    // The first byte picks the decimal separator, the rest is the file.
    const QChar separator = data[0] & 1 ? QChar(u',') : QChar(u'.');
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    regtext::TRegistryText text;
    QString error;
    if (regtext::Parse(bytes, separator, text, error)) {
        Check(text.RowCount >= 0);
        Check(text.Cells.size() == size_t(text.RowCount) * size_t(text.Columns.size()));
        // No more rows than lines.
        Check(text.RowCount <= bytes.count('\n') + 1);
    } else {
        Check(!error.isEmpty());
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
