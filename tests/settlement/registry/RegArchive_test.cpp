// The registry container: packed flat with deflate, read back by base names only, unpacked under those names
// (never outside the folder), and damaged bytes told apart from a readable archive.
#include "settlement/registry/RegArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

using namespace regarchive;

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An archive with the entry names given, made by libzip directly.
QByteArray RawArchive(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("raw.zip")));
    int code = 0;
    zip_t* z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, data] : entries) {
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(z, name.constData(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RegArchive, PacksFlatAndUnpacksWhatWasChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("a.csv")), QByteArray(5000, 'a')));
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("b.txt")), "bbb"));
    QByteArray archive;
    QString err;
    ASSERT_TRUE(Pack({{QStringLiteral("a.csv"), dir.filePath(QStringLiteral("a.csv"))},
                      {QStringLiteral("b.txt"), dir.filePath(QStringLiteral("b.txt"))}},
                     archive, err))
        << err.toStdString();
    EXPECT_LT(archive.size(), 1000);   // deflated
    ASSERT_TRUE(IsArhiveCorrect(archive, err));

    const QString zipPath = dir.filePath(QStringLiteral("r.zip"));
    ASSERT_TRUE(Write(zipPath, archive));
    QStringList names;
    ASSERT_TRUE(EntryNames(zipPath, names, err));
    EXPECT_EQ(names, QStringList({"a.csv", "b.txt"}));

    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    int written = 0;
    ASSERT_TRUE(Extract(zipPath, {QStringLiteral("a.csv")}, out, written, err));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"a.csv"});
    QFile a(QDir(out).filePath(QStringLiteral("a.csv")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray(5000, 'a'));

    EXPECT_FALSE(Pack({}, archive, err));
    EXPECT_EQ(err, QStringLiteral("No files to compress"));
}

TEST(RegArchive, EntriesWithFoldersUnpackUnderTheirBaseNamesInsideTheFolder)
{
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("evil.zip"));
    ASSERT_TRUE(Write(zipPath, RawArchive({{"../evil.csv", "x"}, {"sub/inner.csv", "y"}, {"dir/", ""}, {"..", "z"}})));
    QStringList names;
    QString err;
    ASSERT_TRUE(EntryNames(zipPath, names, err));
    EXPECT_EQ(names, QStringList({"evil.csv", "inner.csv"}));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    int written = 0;
    ASSERT_TRUE(Extract(zipPath, names, out, written, err));
    EXPECT_EQ(written, 2);
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("evil.csv"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil.csv"))));
    EXPECT_EQ(EntryBaseName(QStringLiteral("a\\..\\b.csv")), QStringLiteral("b.csv"));
    EXPECT_EQ(EntryBaseName(QStringLiteral("x/..")), QString());
}

TEST(RegArchive, DamagedBytesAndMissingFilesAreRefusedWithTheirReasons)
{
    QString err;
    EXPECT_FALSE(IsArhiveCorrect("PK\x03\x04 not an archive", err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Контейнер реестров поврежден: "))) << err.toStdString();
    EXPECT_FALSE(IsArhiveCorrect(QByteArray(), err));

    QStringList names;
    EXPECT_FALSE(EntryNames(QStringLiteral("/nonexistent/r.zip"), names, err));
    EXPECT_EQ(err, QStringLiteral("File not found. (/nonexistent/r.zip)"));
    int written = 0;
    EXPECT_FALSE(Extract(QString(), {}, QStringLiteral("/tmp"), written, err));
    EXPECT_EQ(err, QStringLiteral("Empty source file name"));
    EXPECT_FALSE(Extract(QStringLiteral("/nonexistent/r.zip"), {}, QStringLiteral("/tmp"), written, err));
    EXPECT_EQ(err, QStringLiteral("File source not exist: /nonexistent/r.zip"));
}
