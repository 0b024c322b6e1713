// A registry container of any bytes: the check never crashes, a readable archive lists its entries, and the
// entries unpack only as plain files directly inside the target folder, however they are named.
#include "fuzz/FuzzCheck.h"
#include "settlement/registry/RegArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

namespace {

// Small, so that a bomb among the inputs stops early instead of filling the disk.
const regarchive::TArchiveLimits kLimits{1 << 20, 4 << 20, 1000};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const bool correct = regarchive::IsArhiveCorrect(bytes, kLimits, error);
    Check(correct || !error.isEmpty());
    if (!correct)
        return 0;

    QTemporaryDir dir;
    Check(dir.isValid());
    const QString archivePath = dir.filePath(QStringLiteral("in.zip"));
    {
        QFile f(archivePath);
        Check(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    QStringList names;
    if (!regarchive::EntryNames(archivePath, kLimits, names, error))
        return 0;
    for (const QString& n : names)
        Check(!n.isEmpty() && !n.contains(u'/') && !n.contains(u'\\') && n != QLatin1String("..")
              && n != QLatin1String("."));

    const QString out = dir.filePath(QStringLiteral("out"));
    Check(QDir().mkdir(out));
    int written = 0;
    regarchive::Extract(archivePath, names, out, kLimits, written, error);
    Check(written >= 0 && written <= names.size());
    // Nothing lands outside the folder, and nothing but files inside it.
    const QFileInfoList root = QDir(dir.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    Check(root.size() == 2);
    for (const QFileInfo& fi : QDir(out).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        Check(fi.isFile() && !fi.isSymLink());
    return 0;
}
