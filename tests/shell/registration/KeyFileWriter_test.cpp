// The new key's files: record, padding bounds, owner-only mode, and the names they are saved under.
#include "shell/registration/KeyFileWriter.h"
#include "shell/registration/RegCommands.h"
#include "shell/registration/RegKeyGeneration.h"
#include "tests/support/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace KeyFileWriter_test {

namespace {

int FileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TParamsFileKey SampleRecord()
{
    TParamsFileKey record;
    record.Dekey[0].Length = 3;
    std::memcpy(record.Dekey[0].Data, "abc", 3);
    record.PFX[45].Length = 1;
    record.PFX[45].Data[0] = 'z';
    return record;
}

} // namespace

TEST(KeyFileWriter, PaddingStaysWithinItsBoundsAndNeverHoldsByte255)
{
    struct Case
    {
        const char* name;
        TRandomBelow random;
        qint64 padding;
        char byte;
    };
    const QList<Case> cases = {
        {"lowest draw", [](quint32) { return 0u; }, TKeyFileWriter::MinPadding, char(0)},
        {"highest draw", [](quint32 bound) { return bound - 1; }, TKeyFileWriter::MaxPadding, char(254)},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("k.dat"));
        TKeyFileWriter writer(c.random);
        QList<int> progress;
        QString reason;
        ASSERT_TRUE(writer.WriteKeyFile(path, SampleRecord(), reason, {}, [&](int p) { progress.append(p); }))
            << reason.toStdString();
        const QByteArray bytes = ReadAll(path);
        ASSERT_EQ(bytes.size(), TParamsFileKey::Size + c.padding);
        EXPECT_EQ(bytes.left(TParamsFileKey::Size), SampleRecord().ToBytes());
        const QByteArray padding = bytes.mid(TParamsFileKey::Size);
        EXPECT_EQ(padding.count(c.byte), padding.size());
        EXPECT_EQ(progress.size(), 100);
        EXPECT_EQ(progress.value(0), 1);
        EXPECT_EQ(progress.value(99), 100);
        EXPECT_EQ(FileMode(path), 0600);
    }
}

TEST(KeyFileWriter, TheProgramsGeneratorDrawsEveryByteBelow255)
{
    TKeyFileWriter writer;
    for (int i = 0; i < 20; ++i) {
        const qint64 n = writer.DrawPaddingLength();
        EXPECT_GE(n, TKeyFileWriter::MinPadding);
        EXPECT_LE(n, TKeyFileWriter::MaxPadding);
    }
    const QByteArray padding = writer.MakePadding(200000);
    EXPECT_FALSE(padding.contains(char(255)));
    // Every other value turns up: the draw covers 0..254, not a narrower range.
    EXPECT_TRUE(padding.contains(char(254)));
    EXPECT_TRUE(padding.contains(char(0)));
}

TEST(KeyFileWriter, AFileThatCannotBeWrittenGivesTheReasonAndLeavesTheOldOne)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    WriteAll(blocker, "old key");
    QString reason;
    TKeyFileWriter writer([](quint32) { return 0u; });
    EXPECT_FALSE(writer.WriteKeyFile(blocker + QStringLiteral("/k.dat"), SampleRecord(), reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(TKeyFileWriter::WriteOwnerOnly(dir.path(), "x", reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(ReadAll(blocker), QByteArray("old key"));

    // Replacing works through a temporary file: the old content is gone only once the new one is whole.
    ASSERT_TRUE(TKeyFileWriter::WriteOwnerOnly(blocker, "new key", reason)) << reason.toStdString();
    EXPECT_EQ(ReadAll(blocker), QByteArray("new key"));
    EXPECT_EQ(FileMode(blocker), 0600);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")});
}

TEST(KeyFileNames, RegeneratedKeyFilesAreNamedAfterTheChosenName)
{
    struct Case
    {
        QString chosen;
        QString base;
    };
    const QList<Case> cases = {
        {QStringLiteral("/keys/new.dat"), QStringLiteral("/keys/new")},
        {QStringLiteral("/keys/new.DAT"), QStringLiteral("/keys/new")},
        {QStringLiteral("/keys/new"), QStringLiteral("/keys/new")},
        {QStringLiteral("/keys/new.txt"), QStringLiteral("/keys/new")},
        {QStringLiteral("/keys/a.dat.b.Dat"), QStringLiteral("/keys/a.b")},
        {QStringLiteral("/keys/data.dat"), QStringLiteral("/keys/data")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyGenerationFileNames(c.chosen),
                  (QStringList{c.base + QStringLiteral(".dat"), c.base + QStringLiteral(".key"),
                               c.base + QStringLiteral(".crt")}))
            << c.chosen.toStdString();
}

TEST(KeyFileNames, AServerTextBecomesABaseNameOnly)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("4711"), QStringLiteral("4711")},
        {QStringLiteral(" 4711 "), QStringLiteral("4711")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\keys\\4711"), QStringLiteral("4711")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("/"), QString()},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SafeBaseName(in), out) << in.toStdString();
}

} // namespace KeyFileWriter_test
