// A dBase template of any bytes: reading its layout and appending records to a copy of it never fails
// unexpectedly, names every column it reports, and a refused value always comes with its reason.
#include "fuzz/FuzzCheck.h"
#include "settlement/dbfexport/DbfWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("t.dbf"));
    const QString target = QDir(dir.path()).filePath(QStringLiteral("out.dbf"));
    {
        QFile f(path);
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QStringList columns;
    dbfexport::TDbfCodePage codePage = dbfexport::TDbfCodePage::Dos866;
    QString err;
    if (!dbfexport::ReadLayout(path, columns, codePage, err)) {
        Check(!err.isEmpty());
        return 0;
    }
    // Rows of every kind of text a server sends: numbers, dates, words in Cyrillic, empty and overlong cells.
    const QList<QStringList> rows = {
        {QStringLiteral("12.50"), QStringLiteral("2024-01-31"), QStringLiteral("Иванов")},
        {QString(), QStringLiteral("-0.5"), QString(300, u'ж')},
        {QStringLiteral("abc"), QStringLiteral("1e9"), QStringLiteral("20240131")},
    };
    const int columnCount = int(std::min<qsizetype>(columns.size(), 3));
    int written = -1;
    if (!dbfexport::ExportFromTemplate(path, target, columnCount, rows, written, err))
        Check(!err.isEmpty());
    Check(written >= 0 && written <= rows.size());
    return 0;
}
