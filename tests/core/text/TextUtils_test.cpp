/*
 * Checks the helpers for numbers, dates, letter case and slicing, then those for files, folders
 * and special paths, which run against temporary folders on a real disk. Number reading is
 * repeated under two locales because its result must not depend on them. The tests share no data,
 * but one changes an environment variable of the whole process and has to put it back. The
 * undeletable file relies on Linux file flags.
 */
#include "core/ThreadLog.h"
#include "core/text/TextUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "tests/support/LocaleTest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <stdexcept>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace TextUtils_test {

namespace {

using NumbersUnderLocale = LocaleTest;

TEST_P(NumbersUnderLocale, StrToFloatingReadsUserAndServerForms)
{
    EXPECT_EQ(DecimalSeparator(), u',');
    struct Case { const char* text; double value; };
    // Blanks are dropped and either decimal mark is taken, so "1 234.50" reads as 1234.5. A second
    // mark or a foreign character gives 0, which the caller cannot tell from a real zero.
    const Case cases[] = {
        {"1 234.50", 1234.5}, {"1234,5", 1234.5}, {"  -0.25\t", -0.25}, {"+3", 3}, {".5", 0.5},
        {"7,", 7}, {"1.234.56", 0}, {"1,2.3", 0}, {"", 0}, {"   ", 0}, {"12a", 0}, {"1e5", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(StrToFloating(QString::fromUtf8(c.text)), c.value) << c.text;
    // Texts of allowed characters that are no number are a conversion error, not 0.
    for (const char* text : {"1-2", "-", "+", "--1", ","})
        EXPECT_THROW(StrToFloating(QString::fromUtf8(text)), std::invalid_argument) << text;
}

TEST_P(NumbersUnderLocale, IntegersReadWholeOrNotAtAll)
{
    EXPECT_EQ(StrToBigInt("12 345"), 12345);
    EXPECT_EQ(StrToBigInt("12a"), 0);
    EXPECT_EQ(StrToBigInt(""), 0);
    EXPECT_EQ(StrToBigInt("\t+42\n"), 42);
    EXPECT_EQ(StrToBigInt("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToBigInt("9223372036854775807"), INT64_MAX);
    // One past the largest value gives 0; it neither wraps round nor stops at the limit.
    EXPECT_EQ(StrToBigInt("9223372036854775808"), 0);
    EXPECT_EQ(StrToBigInt("1.5"), 0);
    EXPECT_EQ(StrToInteger("-17"), -17);
    // Beyond 32 bits the low half is kept, as the callers have always had it.
    EXPECT_EQ(StrToInteger("4294967297"), 1);
    EXPECT_EQ(IntegerToStr(-5), "-5");
    // The smallest value has no positive counterpart, so code that negates first and then writes
    // digits would overflow here.
    EXPECT_EQ(BigIntToStr(INT64_MIN), "-9223372036854775808");
}

INSTANTIATE_TEST_SUITE_P(Locales, NumbersUnderLocale, ::testing::Values("C", "ru_RU.UTF-8"));

TEST(TextUtils, NumberTextChecks)
{
    // Only the characters are checked, not their order: "+1-2" passes, so a true result does not
    // promise a number.
    for (const char* t : {"0", "-12", "+1-2"})
        EXPECT_TRUE(IsInteger(t)) << t;
    for (const char* t : {"", "1.0", "1 2", "x"})
        EXPECT_FALSE(IsInteger(t)) << t;
    // The same holds here: "," and "1-2" pass, yet StrToFloating throws on both. Only a second
    // decimal mark is counted.
    for (const char* t : {"1.5", "1,5", "-1", ",", "1-2"})
        EXPECT_TRUE(IsFloating(t)) << t;
    for (const char* t : {"", "1.2.3", "1.2,3", "1e5", " 1"})
        EXPECT_FALSE(IsFloating(t)) << t;

    EXPECT_EQ(DeleteSymbolInNumber("(12) 34-5"), "12345");
    EXPECT_EQ(DeleteSpaceInNumber(" 1 2\t3 "), "12\t3");
    // The first argument is a minimum width; a longer number is not cut.
    EXPECT_EQ(StrNull(5, 42), "00042");
    EXPECT_EQ(StrNull(2, 12345), "12345");
    EXPECT_EQ(BooleanToStr(true), "YES");
    EXPECT_EQ(BooleanToStr(false), "NO");
}

TEST(TextUtils, SqlDates)
{
    QDateTime v;
    ASSERT_TRUE(TrySQLFormatToDateTime("2023-09-13 10:20:30", v));
    EXPECT_EQ(v, QDateTime(QDate(2023, 9, 13), QTime(10, 20, 30)));
    ASSERT_TRUE(TrySQLFormatToDateTime("2023-09-13", v));
    EXPECT_EQ(v, QDateTime(QDate(2023, 9, 13), QTime(0, 0)));
    ASSERT_TRUE(TrySQLFormatToDateTime("2023-9-3 7:05", v));
    EXPECT_EQ(v, QDateTime(QDate(2023, 9, 3), QTime(7, 5)));
    // The whole text must match and the date must exist: a fraction of a second or an hour without
    // minutes refuses it all, rather than leaving the readable start.
    for (const char* t : {"13.09.2023", "", "2023-02-30", "2023-09-13 24:00", "2023-09-13T10:20",
                          "2023-09-13 10", "2023-09-13 10:20:30.5", "2023/09/13"})
        EXPECT_FALSE(TrySQLFormatToDateTime(t, v)) << t;
}

TEST(TextUtils, UpperCaseOfSingleByteLetters)
{
    EXPECT_EQ(UpCaseStr("none"), "NONE");
    // а..я go up, ё (outside that run of the code page) stays.
    EXPECT_EQ(UpCaseStr(QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя")),
              QStringLiteral("АБВГДЕёЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    EXPECT_EQ(UpCaseStr(QStringLiteral("ПРИВЕТ 123 ä")), QStringLiteral("ПРИВЕТ 123 ä"));
    EXPECT_EQ(UpperCaseLatin(QStringLiteral("name имя")), QStringLiteral("NAME имя"));
    EXPECT_TRUE(SameText("Name", "nAME"));
    // Case is ignored for Latin letters only, so Cyrillic names that differ in case count as
    // different.
    EXPECT_FALSE(SameText(QStringLiteral("имя"), QStringLiteral("Имя")));
    EXPECT_FALSE(SameText("ab", "abc"));
}

TEST(TextUtils, Slicing)
{
    // The text is taken by value because SliceStrEx eats it piece by piece. An empty piece ends
    // the loop, so this works only while SliceStrEx skips the gap in "a;;b" itself.
    auto all = [](QString text, const QString& sep) {
        QStringList pieces;
        for (QString p = SliceStrEx(sep, text); !p.isEmpty(); p = SliceStrEx(sep, text))
            pieces << p;
        // Shows that the loop stopped because the text ran out, not at an empty piece midway.
        EXPECT_TRUE(text.isEmpty());
        return pieces;
    };
    EXPECT_EQ(all("a;b;c", ";"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(all("a;;b", ";"), QStringList({"a", "b"}));
    EXPECT_EQ(all("a::b::", "::"), QStringList({"a", "b"}));

    QString text = "key=value=x";
    EXPECT_EQ(SliceStr("=", text), "key");
    EXPECT_EQ(text, "value=x");
    text = "abc";
    // With no separator found SliceStr returns nothing and leaves the text whole, where SliceStrEx
    // hands over the last piece.
    EXPECT_EQ(SliceStr(";", text), "");
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(SliceStr("", text), "");
    EXPECT_EQ(text, "abc");
}

TEST(TextUtils, FileAndStreamBytesRoundTrip)
{
    QTemporaryDir dir;
    QByteArray bytes;
    // Every byte value is used, so a stop at a zero byte, a line-end change or a text decoding
    // would show.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const QString path = dir.filePath("bytes.bin");
    ASSERT_TRUE(StringToFile(bytes, path));
    EXPECT_EQ(StringFromFile(path), bytes);
    ASSERT_TRUE(StringToFile("x", path)); // overwrites, does not keep the tail
    EXPECT_EQ(StringFromFile(path), "x");
    EXPECT_EQ(GetFileSize(path), 1);
    // A missing path and a folder both give -1, which keeps them apart from an empty file's 0.
    EXPECT_EQ(GetFileSize(dir.filePath("missing")), -1);
    EXPECT_EQ(GetFileSize(dir.path()), -1);
    EXPECT_TRUE(StringFromFile(dir.filePath("missing")).isEmpty());
    EXPECT_FALSE(StringToFile("x", dir.filePath("no/such/folder/f")));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("a much longer earlier content");
    ASSERT_TRUE(StringToStream(bytes, buffer));
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_EQ(buffer.data(), bytes);
    // Reading starts at the beginning wherever the stream stands, then puts the position back:
    // from 7 all 256 bytes come, and it is at 7 again.
    buffer.seek(7);
    EXPECT_EQ(StringFromStream(buffer), bytes);
    EXPECT_EQ(buffer.pos(), 7);

    QFile file(dir.filePath("stream.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("a much longer earlier content");
    // Five bytes replace twenty-nine, so the file has to be cut; otherwise the old tail would be
    // read back below.
    ASSERT_TRUE(StringToStream("short", file));
    EXPECT_EQ(file.pos(), 0);
    EXPECT_EQ(StringFromStream(file), "short");
}

TEST(TextUtils, Folders)
{
    QTemporaryDir dir;
    // A leftover message shows that success clears the error.
    QString error = "stale";
    EXPECT_TRUE(CheckAndFixDirectory(dir.path(), error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(CheckAndFixDirectory(dir.filePath("one"), error));
    EXPECT_TRUE(QFileInfo(dir.filePath("one")).isDir());
    // One level only: the parent must exist.
    const QString deep = dir.filePath("two/levels");
    EXPECT_FALSE(CheckAndFixDirectory(deep, error));
    // Code 2 is the system's "no such file or directory", here for the missing parent.
    EXPECT_EQ(error, "Cant create dir:" + deep + ". Error code:2");

    const QString d = dir.path();
    ASSERT_TRUE(StringToFile("x", dir.filePath("one/f.txt")));
    // The disk decides: an existing folder is its own answer, while a file or a missing name gives
    // its parent. The flag only says whether the closing slash is dropped.
    EXPECT_EQ(ExtractDirectory(d + "/one", false), d + "/one/");
    EXPECT_EQ(ExtractDirectory(d + "/one/", true), d + "/one");
    EXPECT_EQ(ExtractDirectory(d + "/one/f.txt", true), d + "/one");
    EXPECT_EQ(ExtractDirectory(d + "/one/missing.txt", false), d + "/one/");
    EXPECT_EQ(ExtractDirectory("", false), "");
    EXPECT_EQ(ExtractDirectory("bare-name.txt", false), ""); // never the root folder
    EXPECT_TRUE(GetTempDir().endsWith(u'/'));
}

TEST(TextUtils, SpecialPaths)
{
    QTemporaryDir dir;
    // Kept so that the end of the test can restore it; the variable must be set before the first
    // GetSpecialPath call.
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    const QString appData = GetSpecialPath(26);
    EXPECT_EQ(appData, dir.filePath("data"));
    EXPECT_TRUE(QFileInfo(appData).isDir()); // created when missing
    EXPECT_FALSE(GetSpecialPath(40).isEmpty());
    EXPECT_FALSE(GetSpecialPath(38).isEmpty());
    // Caught by hand rather than with EXPECT_THROW, as the message is checked too.
    try {
        GetSpecialPath(99);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "GetSpecialpath error code:22");
    }
    // The same unknown number that throws above falls back to the data folder here.
    EXPECT_EQ(GetSpecialPathOrAppData(99), appData);
    // Null means the variable was not set at all; writing back an empty value would not restore
    // that state.
    if (old.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", old);
}

TEST(TextUtils, ListingFilesAndFolders)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    QDir(dir.path()).mkdir(".hiddendir");
    for (const char* f : {"a.txt", "b.log", ".hidden.txt", "noext"})
        ASSERT_TRUE(StringToFile("x", dir.filePath(f)));

    // The old entries must be replaced, not added to.
    QStringList dirs = {"stale"}, files = {"stale"};
    QString error;
    ASSERT_TRUE(GetFilesAndDirectories(dir.path(), "*.*", dirs, files, error));
    // Sorted first, so the checks do not depend on the order in which the folder is listed.
    dirs.sort();
    files.sort();
    EXPECT_EQ(dirs, QStringList({".hiddendir", "sub"}));
    // The mask "*.*" also takes a name without a dot, and hidden entries are listed like the
    // others.
    EXPECT_EQ(files, QStringList({".hidden.txt", "a.txt", "b.log", "noext"}));

    ASSERT_TRUE(GetFilesList(dir.path(), "*.txt", files, error));
    files.sort();
    EXPECT_EQ(files, QStringList({".hidden.txt", "a.txt"}));

    EXPECT_FALSE(GetFilesList(dir.filePath("missing"), "*.*", files, error));
    // A failure empties the list as well, so names from the call before cannot pass for this
    // folder's.
    EXPECT_TRUE(files.isEmpty());
    EXPECT_TRUE(error.startsWith(dir.filePath("missing") + ": ")) << error.toStdString();
}

// Makes a file that not even root can delete; false where the file system cannot.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first, so that only the immutable bit changes and the file's
    // others are kept.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

TEST(TextUtils, ClearFilesInDirKeepsGoingPastAFileItCannotDelete)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    for (const char* f : {"a", "b.txt", "c"})
        ASSERT_TRUE(StringToFile("x", dir.filePath(f)));
    const QString stuck = dir.filePath("b.txt");
    // Setting the flag needs a privileged process and a file system that supports it; elsewhere
    // the test is skipped, not failed.
    if (!setImmutable(stuck, true))
        GTEST_SKIP() << "cannot make an undeletable file here";

    // The log gets a folder of its own, or its file would be among those being cleared.
    QTemporaryDir logDir;
    QString error;
    bool ok = false;
    {
        TThreadLogOptions options;
        options.linePause = std::chrono::milliseconds(0);
        TThreadLog log(logDir.filePath("Brevanto.log"), options);
        ok = ClearFilesInDir(dir.path(), &log, error);
        log.Flush();
        // The flag is lifted before the checks, so that the temporary folder can be removed
        // whatever they find.
        setImmutable(stuck, false);
        const QByteArray text = StringFromFile(log.CurrentFilePath());
        EXPECT_TRUE(text.contains(("warng - " + stuck + " не удален, код ошибки: 1\n").toUtf8())) << text.data();
    }
    // One file left behind does not make the call fail; only the log tells of it.
    EXPECT_TRUE(ok);
    QStringList dirs, files;
    ASSERT_TRUE(GetFilesAndDirectories(dir.path(), "*", dirs, files, error));
    EXPECT_EQ(files, QStringList({"b.txt"}));
    // Folders are left alone; only files are deleted.
    EXPECT_EQ(dirs, QStringList({"sub"}));

    // Here the folder itself cannot be listed, which does fail the call; no log is needed for
    // that.
    EXPECT_FALSE(ClearFilesInDir(dir.filePath("missing"), nullptr, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

} // namespace TextUtils_test
