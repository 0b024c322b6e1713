// The registry container: packed flat with deflate, read back by base names only, unpacked under those names
// (never outside the folder), and damaged bytes told apart from a readable archive.
#include "settlement/registry/RegArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

namespace RegArchive_test {

using namespace regarchive;

namespace {

// The limits of a default-constructed TArchiveLimits; the bomb case below shows that they stop a
// single file at 256 MB.
const TArchiveLimits kLimits;

// Replaces what the file held and compares the count written with the whole size, so a short write
// counts as a failure. The parent folder has to exist.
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
        // The last argument 0 leaves the buffer with the caller. libzip reads it, compresses and
        // writes only when the archive is closed, so the entries have to live until zip_close, and
        // the file can be read back only after it.
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(z, name.constData(), s, 0);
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
    ASSERT_TRUE(IsArhiveCorrect(archive, kLimits, err));

    const QString zipPath = dir.filePath(QStringLiteral("r.zip"));
    ASSERT_TRUE(Write(zipPath, archive));
    QStringList names;
    ASSERT_TRUE(EntryNames(zipPath, kLimits, names, err));
    EXPECT_EQ(names, QStringList({"a.csv", "b.txt"}));

    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    int written = 0;
    ASSERT_TRUE(Extract(zipPath, {QStringLiteral("a.csv")}, out, kLimits, written, err));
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
    // By base names the four entries give two files: "../evil.csv" gives evil.csv and
    // "sub/inner.csv" gives inner.csv, while "dir/" has nothing after its slash and ".." is no
    // file name, so both are left out of the list.
    ASSERT_TRUE(Write(zipPath, RawArchive({{"../evil.csv", "x"}, {"sub/inner.csv", "y"}, {"dir/", ""}, {"..", "z"}})));
    QStringList names;
    QString err;
    ASSERT_TRUE(EntryNames(zipPath, kLimits, names, err));
    EXPECT_EQ(names, QStringList({"evil.csv", "inner.csv"}));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    int written = 0;
    ASSERT_TRUE(Extract(zipPath, names, out, kLimits, written, err));
    EXPECT_EQ(written, 2);
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("evil.csv"))));
    // Joined to the folder as it stands, "../evil.csv" would land here, one level above "out".
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil.csv"))));
    // A backslash separates folders as a slash does, and a path whose last part is ".." comes to
    // an empty name.
    EXPECT_EQ(EntryBaseName(QStringLiteral("a\\..\\b.csv")), QStringLiteral("b.csv"));
    EXPECT_EQ(EntryBaseName(QStringLiteral("x/..")), QString());
}

TEST(RegArchive, DamagedBytesAndMissingFilesAreRefusedWithTheirReasons)
{
    QString err;
    // The bytes open with the signature of a local file header but have no central directory, so a
    // look at the first bytes alone would take them for an archive.
    EXPECT_FALSE(IsArhiveCorrect("PK\x03\x04 not an archive", kLimits, err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Контейнер реестров поврежден: "))) << err.toStdString();
    EXPECT_FALSE(IsArhiveCorrect(QByteArray(), kLimits, err));

    QStringList names;
    EXPECT_FALSE(EntryNames(QStringLiteral("/nonexistent/r.zip"), kLimits, names, err));
    EXPECT_EQ(err, QStringLiteral("File not found. (/nonexistent/r.zip)"));
    int written = 0;
    // The empty path has a text of its own. For a missing file Extract and EntryNames word the
    // error differently, and both wordings are fixed here.
    EXPECT_FALSE(Extract(QString(), {}, QStringLiteral("/tmp"), kLimits, written, err));
    EXPECT_EQ(err, QStringLiteral("Empty source file name"));
    EXPECT_FALSE(Extract(QStringLiteral("/nonexistent/r.zip"), {}, QStringLiteral("/tmp"), kLimits, written, err));
    EXPECT_EQ(err, QStringLiteral("File source not exist: /nonexistent/r.zip"));
}

TEST(RegArchive, ArchivesBeyondTheLimitsOrWithRepeatedNamesAreRefusedBeforeAnythingIsUnpacked)
{
    // One file may have 1048576 bytes, all together 1049576, and there may be 10 entries. The
    // total lies just 1000 bytes above the single limit, so two files of 600000 bytes each pass
    // the first and break the second with 1200000.
    const TArchiveLimits small{1 << 20, (1 << 20) + 1000, 10};
    QList<std::pair<QByteArray, QByteArray>> many;
    for (int i = 0; i < 11; ++i)
        many.append({"f" + QByteArray::number(i) + ".csv", "x"});
    struct Case
    {
        const char* what;
        QList<std::pair<QByteArray, QByteArray>> entries;
        TArchiveLimits limits;
        QString error;
    };
    // Limits that are whole megabytes are named in МБ, others in bytes: 1048576 reads "1 МБ",
    // 1049576 stays as it is. For the repeated name the folders differ but the base names do not,
    // so both files would be unpacked to one path.
    const Case cases[] = {
        {"a file over its limit", {{"big.csv", QByteArray((1 << 20) + 1, '0')}}, small,
         QStringLiteral("Файл big.csv в контейнере реестров больше допустимого размера (1 МБ)")},
        {"files over their total", {{"a.csv", QByteArray(600000, '0')}, {"b.csv", QByteArray(600000, '0')}}, small,
         QStringLiteral("Файлы контейнера реестров вместе больше допустимого размера (1049576 байт)")},
        {"one name twice", {{"in/x.csv", "1"}, {"out/x.csv", "2"}}, small,
         QStringLiteral("В контейнере реестров несколько файлов с именем x.csv")},
        {"too many entries", many, small, QStringLiteral("В контейнере реестров 11 файлов, допустимо не более 10")},
        // 260 MB of zeros in a few hundred kilobytes, against the limits a fresh installation has.
        {"a bomb", {{"bomb.csv", QByteArray(260 << 20, '0')}}, TArchiveLimits{},
         QStringLiteral("Файл bomb.csv в контейнере реестров больше допустимого размера (256 МБ)")},
    };
    // The same archive goes in as bytes, by path for its names and by path for unpacking, and all
    // three calls have to refuse it with the same text.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QByteArray bytes = RawArchive(c.entries);
        ASSERT_FALSE(bytes.isEmpty()) << c.what;
        // The packed size stays under 1 MB in every case, so the refusal comes from the contents
        // and not from the size of the archive itself.
        EXPECT_LT(bytes.size(), 1 << 20) << c.what;
        const QString zipPath = dir.filePath(QStringLiteral("r.zip"));
        ASSERT_TRUE(Write(zipPath, bytes));
        QString err;
        EXPECT_FALSE(IsArhiveCorrect(bytes, c.limits, err)) << c.what;
        EXPECT_EQ(err, c.error) << c.what;
        QStringList names;
        // Cleared so that the text of the call before cannot satisfy the next comparison.
        err.clear();
        EXPECT_FALSE(EntryNames(zipPath, c.limits, names, err)) << c.what;
        EXPECT_EQ(err, c.error) << c.what;
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        int written = 0;
        err.clear();
        QStringList all;
        for (const auto& e : c.entries)
            all << EntryBaseName(QString::fromUtf8(e.first));
        EXPECT_FALSE(Extract(zipPath, all, out, c.limits, written, err)) << c.what;
        EXPECT_EQ(err, c.error) << c.what;
        EXPECT_EQ(written, 0) << c.what;
        EXPECT_TRUE(QDir(out).isEmpty()) << c.what;
    }
}

// The sizes an archive declares may lie: what is unpacked is counted, and the refused archive leaves nothing
// behind, neither the file that outgrows its limit nor the one unpacked before it; what the folder held before
// stays.
TEST(RegArchive, AnEntryThatOutgrowsTheSizeItDeclaresIsStoppedWhileUnpacking)
{
    // The order of the entries matters twice: the patches below look for the second header of each
    // kind, and small.csv has to be unpacked before liar.csv fails.
    QByteArray bytes = RawArchive({{"small.csv", "ok"}, {"liar.csv", QByteArray(3 << 20, '0')}});
    // The uncompressed size of "liar.csv" in its local header (offset 22) and in the central directory
    // (offset 24) set to 100 bytes.
    const QByteArray local = "PK\x03\x04", central = "PK\x01\x02";
    // Writes the size as four bytes, lowest first, as zip headers store it: 100 gives 64 00 00 00
    // in hexadecimal. A header that was not found has position -1 and fails the assertion before a
    // byte is touched.
    const auto patch = [&bytes](qsizetype header, int offset) {
        ASSERT_GE(header, 0);
        const quint32 size = 100;
        for (int i = 0; i < 4; ++i)
            bytes[header + offset + i] = char((size >> (8 * i)) & 0xFF);
    };
    // The inner search finds the header of small.csv; going on 4 bytes later, past that signature,
    // finds the one of liar.csv.
    patch(bytes.indexOf(local, bytes.indexOf(local) + 4), 22);
    patch(bytes.indexOf(central, bytes.indexOf(central) + 4), 24);
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("r.zip"));
    ASSERT_TRUE(Write(zipPath, bytes));
    // The 3 MB of liar.csv exceed the limit of 1 MB for a file but not the 4 MB for all, so the
    // per-file count has to stop it. By the declared sizes, 2 and 100 bytes, the archive passes
    // the check that follows.
    const TArchiveLimits limits{1 << 20, 4 << 20, 10};
    QString err;
    ASSERT_TRUE(IsArhiveCorrect(bytes, limits, err)) << err.toStdString();
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ASSERT_TRUE(Write(QDir(out).filePath(QStringLiteral("kept.txt")), "mine"));
    int written = 0;
    EXPECT_FALSE(Extract(zipPath, {QStringLiteral("small.csv"), QStringLiteral("liar.csv")}, out, limits, written, err));
    EXPECT_EQ(err, QStringLiteral("Файл liar.csv в контейнере реестров больше допустимого размера (1 МБ)"));
    EXPECT_EQ(written, 0);
    // Hidden files are listed too, so a temporary file left under a dotted name would show.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txt"});
}

TEST(RegArchive, PackingTwoFilesOfOneNameFails)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("a")));
    QDir().mkpath(dir.filePath(QStringLiteral("b")));
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("a/r.csv")), "first"));
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("b/r.csv")), "second"));
    QByteArray archive;
    QString err;
    // The names in the archive decide, not the paths: two different files under one name are
    // refused, and the output stays empty.
    EXPECT_FALSE(Pack({{QStringLiteral("r.csv"), dir.filePath(QStringLiteral("a/r.csv"))},
                       {QStringLiteral("r.csv"), dir.filePath(QStringLiteral("b/r.csv"))}},
                      archive, err));
    EXPECT_EQ(err, QStringLiteral("Два файла с одним именем: r.csv"));
    EXPECT_TRUE(archive.isEmpty());
}

} // namespace RegArchive_test
