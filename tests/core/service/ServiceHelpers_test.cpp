/*
 * Checks the helpers for numbers, dates, text, masks, splitting and starting outside programs,
 * mostly by running tables of inputs against the results they must give. The decimal and amount
 * tests take the process locale as a parameter, so one table runs under both a point locale and a
 * comma locale. The program tests follow one path: ShellExecProgram either refuses at once or
 * fills a process handle, and WaitForShellExecProgInitialize then polls that handle until the
 * start is known. Real programs prove the start, the arguments and the life after the handle is
 * dropped. A scripted process replaces them where waits and progress calls must be counted
 * exactly.
 */
#include "core/service/ServiceHelpers.h"

#include "core/local/PasswordCipher.h"
#include "core/text/TextUtils.h"
#include "tests/support/LocaleTest.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace ServiceHelpers_test {

namespace {

// ---- Decimal reader and amount texts, under each process locale ------------------------------

class DecimalUnderLocale : public LocaleTest
{
};

// Runs once for each locale in the instantiation below. In ru_RU the C library reads a comma as
// the decimal mark and in C a point, so a reader that leaned on the locale would fail one of the
// two spellings.
TEST_P(DecimalUnderLocale, ReadsPointCommaAndEveryBlank)
{
    // Blanks are dropped wherever they stand, including U+00A0 and U+202F, and a comma counts as a
    // point: " 1 234,56 " gives 1234.56. Digits may be lacking on one side of the mark, so ",5" is
    // 0.5 and "7." is 7.
    const struct {
        const char16_t* text;
        double value;
    } good[] = {
        {u"1.5", 1.5},
        {u"1,5", 1.5},
        {u" 1 234,56 ", 1234.56},
        {u"1\u00A0234.5", 1234.5},
        {u"1\u202F234,5", 1234.5},
        {u"-0,25", -0.25},
        {u"+3", 3},
        {u",5", 0.5},
        {u"7.", 7},
    };
    for (const auto& c : good) {
        // A starting value that no row expects shows that the reader really stored its result and
        // did not just return true.
        double v = -99;
        EXPECT_TRUE(ReadDecimal(QString::fromUtf16(c.text), v)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_DOUBLE_EQ(v, c.value) << QString::fromUtf16(c.text).toStdString();
    }
    // Refused are texts without a digit, a second decimal mark of either kind, an exponent, and a
    // sign that is doubled or stands between digits.
    for (const char16_t* bad : {u"", u"   ", u"1,2.3", u"1.2.3", u"abc", u"1e5", u"-", u",", u"1-2", u"--1"}) {
        double v = -99;
        EXPECT_FALSE(ReadDecimal(QString::fromUtf16(bad), v)) << QString::fromUtf16(bad).toStdString();
        EXPECT_EQ(v, -99) << "a refused text leaves the value alone";
    }
}

TEST_P(DecimalUnderLocale, ConvSendsAmountsWithPoint)
{
    // The no-break group blanks go and the comma becomes a point, whatever the process locale
    // would print.
    EXPECT_EQ(Conv(QString::fromUtf16(u"1\u00A0234\u00A0567,89")), "1234567.89");
    EXPECT_EQ(Conv("12.5"), "12.5");
}

TEST_P(DecimalUnderLocale, DigitalToStringDropsBlanksAndGroupSeparators)
{
    // The three group blanks here are a plain space, U+00A0 and U+202F. Each has to be dropped, or
    // the digits would not join into one number.
    EXPECT_EQ(DigitalToString(QString::fromUtf16(u"1 234\u00A0567\u202F890,25")), "1234567890.25");
    EXPECT_EQ(DigitalToString("12.5"), "12.5");
    // Empty input stays empty and does not turn into a zero.
    EXPECT_EQ(DigitalToString(""), "");
}

INSTANTIATE_TEST_SUITE_P(Locales, DecimalUnderLocale, ::testing::Values("C", "ru_RU.UTF-8"));

// ---- Dates --------------------------------------------------------------------------------------

TEST(ServiceHelpersDates, MysqlDateReadsFixedPlacesAndFallsBackToToday)
{
    // The fallback date is passed in, so the test does not depend on the clock. It differs from
    // the other dates here, which makes a fallback easy to tell from a parsed date.
    const QDate today(2026, 12, 15);
    EXPECT_EQ(DateToMysqlformat(QDate(2023, 9, 3)), "2023-09-03");
    // The time after the first ten characters is ignored.
    EXPECT_EQ(DateFromMysqlformat("2023-09-13 10:00:00", today), QDate(2023, 9, 13));
    EXPECT_EQ(DateFromMysqlformat("0000-00-05", today), QDate(1, 1, 5)) << "year and month 0 count as 1";
    EXPECT_EQ(DateFromMysqlformat("", today), today);
    // The day is not raised to 1 as year and month are: day 0 makes the whole text fall back, and
    // so does a day the month lacks, such as 30 February.
    EXPECT_EQ(DateFromMysqlformat("2023-09-00", today), today);
    EXPECT_EQ(DateFromMysqlformat("2023-02-30", today), today);
    EXPECT_EQ(DateFromMysqlformat("garbage", today), today);
}

TEST(ServiceHelpersDates, MysqlDateTimeNoneIsZeroAndBadTextThrows)
{
    // "None" stands for no date and gives an invalid QDateTime without throwing, so a caller can
    // tell a missing value from a damaged one.
    EXPECT_FALSE(DateTimeFromMysqlformat("None").isValid());
    EXPECT_EQ(DateTimeFromMysqlformat("2023-09-13 14:05:09"), QDateTime(QDate(2023, 9, 13), QTime(14, 5, 9)));
    // Unlike the date reader, this one has no fallback: a date without its time, month 13 and an
    // empty text all throw.
    EXPECT_THROW(DateTimeFromMysqlformat("2023-09-13"), std::invalid_argument);
    EXPECT_THROW(DateTimeFromMysqlformat("2023-13-01 00:00:00"), std::invalid_argument);
    EXPECT_THROW(DateTimeFromMysqlformat(""), std::invalid_argument);
}

// ---- Text -----------------------------------------------------------------------------------------

TEST(ServiceHelpersText, UrlEncodeKeepsOnlyLettersAndDigits)
{
    // "-" is byte 2D and becomes %2D. The flag affects the blank: "+" when true, "%20" when false.
    EXPECT_EQ(UrlEncode("Ab9-x y", true), "Ab9%2Dx+y");
    EXPECT_EQ(UrlEncode("Ab9-x y", false), "Ab9%2Dx%20y");
    // In Windows-1251 the letter is the single byte DF. UTF-8 would give two bytes, %D0%AF, so
    // this row fixes the encoding as well as the upper-case digits.
    EXPECT_EQ(UrlEncode(QString::fromUtf16(u"Я_"), true), "%DF%5F") << "1251 bytes, upper-case hex";
}

TEST(ServiceHelpersText, HashCodeMD5IsHmacMd5)
{
    // RFC 2104 test vector.
    EXPECT_EQ(HashCodeMD5("what do ya want for nothing?", "Jefe"), "750c783e6ab0b503eaa86e310a5db738");
    // An empty key and message are still hashed: 16 bytes written as 32 hex digits.
    EXPECT_EQ(HashCodeMD5("", "").size(), 32);
}

TEST(ServiceHelpersText, RandomPwdDrawsDistinctLettersAndDigits)
{
    // The draw is random, so one round proves little. Twenty independent draws from 62 characters
    // would repeat one in most rounds, and fifty rounds make such a fault show.
    for (int round = 0; round < 50; ++round) {
        const QString pwd = RandomPwd(20);
        ASSERT_EQ(pwd.size(), 20);
        // The set starts anew for each password, since a character may not repeat within one
        // password but may appear in several.
        std::set<char16_t> seen;
        for (const QChar c : pwd) {
            EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128) << pwd.toStdString();
            EXPECT_TRUE(seen.insert(c.unicode()).second) << "repeated in " << pwd.toStdString();
        }
    }
    // There are 26 + 26 + 10 = 62 distinct characters to draw from. Lengths up to 62 are kept,
    // while any longer request tested here, 63 or 500, gives 61.
    EXPECT_EQ(RandomPwd(61).size(), 61);
    EXPECT_EQ(RandomPwd(62).size(), 62);
    EXPECT_EQ(RandomPwd(63).size(), 61);
    EXPECT_EQ(RandomPwd(500).size(), 61);
    EXPECT_EQ(RandomPwd(0), "");
    // Two equal draws of 30 characters are practically impossible unless the generator starts from
    // the same state on each call.
    EXPECT_NE(RandomPwd(30), RandomPwd(30));
}

TEST(ServiceHelpersText, CryptIsTheStoredPasswordCipher)
{
    // The second argument has no effect: the result equals PackStringRC6 under coOruma, so texts
    // written through either function can be read back with decrypt.
    const QString stored = crypt(QString::fromUtf16(u"пароль-1"), "ignored");
    EXPECT_EQ(stored, PackStringRC6(QString::fromUtf16(u"пароль-1"), coOruma));
    EXPECT_EQ(decrypt(stored), QString::fromUtf16(u"пароль-1"));
    EXPECT_EQ(decrypt(""), "");
    const QByteArray site = "site phrase";
    const QString x1 = QStringLiteral("x1");  // QString: two literals would pick the C library's crypt()
    // The third argument is the key phrase, and decrypt needs the same one. The next check shows
    // that the phrase changes the stored text compared with the default key.
    EXPECT_EQ(decrypt(crypt(x1, {}, site), site), x1);
    EXPECT_NE(crypt(x1, {}, site), crypt(x1, QString()));
}

TEST(ServiceHelpersText, CheckEMail)
{
    // The rows fix the limits on the domain: "b.de" with 4 characters fails, while "b.com" and
    // "bc.de" with 5 pass. "bcd.e" also has 5 but fails with a single character after its dot. For
    // "a@@b.cd" the domain is "@b.cd", again 5 characters.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"a@b.com", true},  {"a@bc.de", true},   {"name@mail.example.org", true},
        {"@bc.de", false},  {"a@b.de", false},   {"a@bcd.e", false},
        {"a@bcdef", false}, {"abc.de", false},   {"a@bcde.", false},
        {"", false},        {"a@@b.cd", true},   // the domain is whatever follows the first "@"
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckEMail(c.text), c.ok) << c.text;
}

TEST(ServiceHelpersText, WildMatchFileMasks)
{
    // The mask must cover the whole text, and case is ignored. "*" may match nothing and also
    // crosses "/", "?" takes exactly one character, and "[!...]" negates a set. "acb" fails
    // "a*b?c" because nothing is left after the "b". A set that is never closed matches nothing,
    // so "x" fails "[x".
    const struct {
        const char* text;
        const char* mask;
        bool ok;
    } cases[] = {
        {"report.xls", "*.xls", true},   {"REPORT.XLS", "*.xls", true},   {"report.xlsx", "*.xls", false},
        {"a/b.txt", "*.txt", true},      {"ab", "a?", true},              {"a", "a?", false},
        {"file7", "file[0-9]", true},    {"filex", "file[0-9]", false},   {"filex", "file[!0-9]", true},
        {"b", "[abc]", true},            {"", "*", true},                 {"", "?", false},
        {"abc", "a*b*c*", true},         {"acb", "a*b?c", false},         {"x", "[x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.mask)), c.ok) << c.text << " " << c.mask;
    // Case is folded for Cyrillic too, not just for ASCII, and a set such as [её] works on whole
    // characters rather than bytes.
    EXPECT_TRUE(WildMatch(QString::fromUtf16(u"ПРИВЕТ"), QString::fromUtf16(u"прив*")));
    EXPECT_TRUE(WildMatch(QString::fromUtf16(u"Отчёт.TXT"), QString::fromUtf16(u"отч[её]т.txt")));
}

TEST(ServiceHelpersText, UTF16Decode)
{
    EXPECT_EQ(UTF16Decode(R"(\u041f\u0440\u0438 \u0041!)"), QString::fromUtf16(u"При A!"));
    EXPECT_EQ(UTF16Decode(R"(a\nb\\c)"), R"(a\nb\\c)") << "other backslashes stay";
    EXPECT_EQ(UTF16Decode(R"(\u00e9)"), QString::fromUtf16(u"é"));
    // One bad escape replaces the whole result with "error"; the "x" before it is not kept.
    EXPECT_EQ(UTF16Decode(R"(x\u12)"), "error");
    EXPECT_EQ(UTF16Decode(R"(\u12g4)"), "error");
    EXPECT_EQ(UTF16Decode(""), "");
}

TEST(ServiceHelpersText, InArrayIsExact)
{
    EXPECT_TRUE(InArray({"a", "Bc"}, "Bc"));
    // Case matters in this lookup, and an empty list does not even contain the empty text.
    EXPECT_FALSE(InArray({"a", "Bc"}, "bc"));
    EXPECT_FALSE(InArray({}, ""));
}

TEST(ServiceHelpersText, SplitStringKeepsInnerEmptyPieces)
{
    // Inner empty pieces keep their place, so a field's position in the list stays right. Only the
    // empty piece after a final separator is dropped.
    EXPECT_EQ(SplitString("a;;b", ";"), QStringList({"a", "", "b"}));
    EXPECT_EQ(SplitString("a;b;", ";"), QStringList({"a", "b"})) << "no empty last piece";
    // The last argument trims blanks around each piece; without it they are kept, as the next line
    // shows.
    EXPECT_EQ(SplitString(" a ; b ", ";", {}, true), QStringList({"a", "b"}));
    EXPECT_EQ(SplitString(" a ; b ", ";"), QStringList({" a ", " b "}));
    // The third argument names what is taken out of the pieces: "[" goes and "]" stays.
    EXPECT_EQ(SplitString("[1],[2]", ",", "[", false), QStringList({"1]", "2]"}));
    EXPECT_EQ(SplitString("a--b", "--"), QStringList({"a", "b"}));
    // An empty text gives one empty piece, not an empty list, so a count of pieces is 1 here.
    EXPECT_EQ(SplitString("", ";"), QStringList({""}));
}

TEST(ServiceHelpersText, SplitIntegerReadsEveryPiece)
{
    // The final comma does no harm because the splitting drops the empty last piece. An empty
    // piece in the middle is kept, cannot be read as a number and throws.
    EXPECT_EQ(SplitInteger("1,-2,30,", ","), QList<int>({1, -2, 30}));
    EXPECT_THROW(SplitInteger("1,,2", ","), std::invalid_argument);
    EXPECT_THROW(SplitInteger("1,x", ","), std::invalid_argument);
}

TEST(ServiceHelpersFiles, FileVersionOnlyForTheProgramItself)
{
    // The version is global to the application object, so the test sets it first and clears it at
    // the end; otherwise later tests would see it.
    QCoreApplication::setApplicationVersion("1.3.0.900");
    EXPECT_EQ(FileVersion(QCoreApplication::applicationFilePath()), "1.3.0.900");
    QTemporaryFile other;
    ASSERT_TRUE(other.open());
    // A file that exists but is not the running program gives the same empty answer as a path that
    // does not exist.
    EXPECT_EQ(FileVersion(other.fileName()), "");
    EXPECT_EQ(FileVersion("/no/such/file"), "");
    QCoreApplication::setApplicationVersion({});
}

} // namespace

// ---- Outside programs ----------------------------------------------------------------------------

namespace {

// Signal 0 delivers nothing and only asks whether the process can be signalled. The check for a
// positive pid matters because kill() takes 0 and negative numbers as process groups.
bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// Ends a test's real program even when an assertion fails first.
struct KillAtEnd
{
    // Zero means there is nothing to end. Without the test in the destructor, kill(0, SIGKILL)
    // would end the test's own process group.
    qint64 pid = 0;
    ~KillAtEnd()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }
};

// A started program has not necessarily done its work yet, so the file is polled every 10 ms for
// up to 5 seconds. The last check also catches a file that appears just as the time runs out.
bool waitForFile(const QString& path)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path) && t.elapsed() < 5000)
        QThread::msleep(10);
    return QFile::exists(path);
}

TEST(ServiceHelpersPrograms, ShellExecRefusesWhatCannotBeRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath("plain.txt");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // The numbers are the system's error codes: 22 for an invalid argument, 2 for no such file, 13
    // for permission denied. The blank that ends each prefix matters, since without it "Error
    // code: 2" would also match 22.
    const struct {
        QString verb, file, errPrefix;
    } cases[] = {
        {"print", "/bin/true", "Error code: 22 "},      // no verb but opening a program exists here
        {"runas", "/bin/true", "Error code: 22 "},
        {"", "/no/such/program", "Error code: 2 "},
        {"", "", "Error code: 2 "},
        {"open", "no-such-program-on-the-path", "Error code: 2 "},
        {"", plain, "Error code: 13 "},                 // not executable
        {"", dir.path(), "Error code: 13 "},            // a folder
    };
    for (const auto& c : cases) {
        TShellProcessPtr process;
        QString err;
        EXPECT_FALSE(ShellExecProgram(c.verb, c.file, {"-x"}, process, err)) << c.file.toStdString();
        EXPECT_TRUE(err.startsWith(c.errPrefix)) << c.file.toStdString() << ": " << err.toStdString();
        // A refusal leaves no handle behind, so a caller can tell from the pointer that there is
        // nothing to wait for.
        EXPECT_EQ(process, nullptr);
    }
}

TEST(ServiceHelpersPrograms, ArgumentsReachTheProgramVerbatim)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("source");
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // Text a shell would split, expand or chain: one argument all the same.
    const QString target = dir.filePath("a b;$(touch pwned)`id`*.txt");

    // An empty verb and "open" in any case both mean a plain start. The bare name "cp" also shows
    // that the program is looked up on the path.
    for (const QString& verb : {QString(), QStringLiteral("OPEN")}) {
        // Removes the first round's copy, so that the file found in the second round proves the
        // second start.
        QFile::remove(target);
        TShellProcessPtr process;
        QString err;
        ASSERT_TRUE(ShellExecProgram(verb, "cp", {source, target}, process, err)) << err.toStdString();
        ASSERT_NE(process, nullptr);
        EXPECT_TRUE(WaitForShellExecProgInitialize(process.get(), err, 5000));
        EXPECT_EQ(err, "");
        EXPECT_TRUE(waitForFile(target));
    }
    // A shell would have run the touch inside the name and left "pwned" in its working folder, so
    // both likely folders are checked.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(ServiceHelpersPrograms, StartedProgramOutlivesItsHandle)
{
    TShellProcessPtr process;
    QString err;
    ASSERT_TRUE(ShellExecProgram("", "/bin/sleep", {"30"}, process, err)) << err.toStdString();
    int progress = 0;
    EXPECT_TRUE(WaitForShellExecProgInitialize(process.get(), err, 5000, [&] { ++progress; }));
    EXPECT_EQ(err, "");
    // Taken as soon as the start is confirmed and before the first assertion that can leave the
    // test, so the 30-second sleep does not outlive a failure.
    KillAtEnd guard{process->ProcessId()};
    ASSERT_TRUE(processAlive(guard.pid));
    // Waiting again on a running program answers at once.
    EXPECT_TRUE(WaitForShellExecProgInitialize(process.get(), err, 1000));
    EXPECT_EQ(err, "");

    process.reset();
    // Gives a signal sent while the handle was dropped time to take effect before the program is
    // checked.
    QThread::msleep(50);
    EXPECT_TRUE(processAlive(guard.pid)) << "dropping the handle must not end the program";
}

TEST(ServiceHelpersPrograms, FileThatTheSystemCannotRunFailsInTheWait)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath("broken");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The ELF mark followed by twelve zero bytes looks like a binary but has no usable header, so
    // the system refuses to run it. The literal is split because "\x7fE" would take the E as one
    // more hex digit.
    f.write(QByteArray("\x7f" "ELF", 4) + QByteArray(12, '\0'));
    f.close();
    // With the execute bit set the file passes the check that refuses plain files with code 13, so
    // the failure comes from the start itself.
    ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));

    TShellProcessPtr process;
    QString err;
    // The start may fail at once or only in the wait. Either is accepted as long as the error text
    // has the usual form.
    if (!ShellExecProgram("", broken, {}, process, err)) {
        EXPECT_TRUE(err.startsWith("Error code: ")) << err.toStdString();
        return;
    }
    // The wait returns true even though the start failed; the failure is told through err alone.
    EXPECT_TRUE(WaitForShellExecProgInitialize(process.get(), err, 5000));
    EXPECT_TRUE(err.startsWith("Error code: ")) << err.toStdString();
    EXPECT_NE(err, "Error code: ");
}

// Answers the wait with a scripted sequence of outcomes; the last one repeats.
class ScriptedProcess : public TShellProcess
{
public:
    // The list must not be empty, because WaitStarted reads its first element on every call.
    explicit ScriptedProcess(QList<TStartState> outcomes) : FOutcomes(std::move(outcomes)) {}
    TStartState WaitStarted(int ms, QString& error) override
    {
        waits << ms;
        // Takes outcomes off the front until one is left. {Pending, Started} answers Pending once
        // and Started from then on.
        const TStartState s = FOutcomes.size() > 1 ? FOutcomes.takeFirst() : FOutcomes.first();
        error = s == TStartState::Failed ? QStringLiteral("Error code: scripted") : QString();
        return s;
    }
    QList<int> waits;

private:
    QList<TStartState> FOutcomes;
};

TEST(ServiceHelpersPrograms, WaitStepsProgressAndTimeout)
{
    using S = TShellProcess::TStartState;
    const QList<S> never{S::Pending};
    // The number of steps is the timeout divided by 500 in whole numbers: 1499 gives 2 and 499
    // gives 0. With no step at all the error is empty, not "Timeout". Progress is called once for
    // each Pending answer, so {Pending, Started} gives 1 call in 2 waits. -1 waits without a
    // limit, as the row with six waits shows, while -5 waits for nothing.
    const struct {
        int timeoutMs;
        QList<S> outcomes;
        int progress;
        int waits;
        QString err;
    } cases[] = {
        {1000, never, 2, 2, "Timeout"},
        {1499, never, 2, 2, "Timeout"},
        {499, never, 0, 0, ""},                       // no step: nothing is waited for
        {0, never, 0, 0, ""},
        {-5, never, 0, 0, ""},
        {1500, {S::Pending, S::Started}, 1, 2, ""},
        {1000, {S::Started}, 0, 1, ""},
        {1000, {S::Failed}, 0, 1, "Error code: scripted"},
        {-1, {S::Pending, S::Pending, S::Pending, S::Pending, S::Pending, S::Started}, 5, 6, ""},
        {-1, {S::Pending, S::Failed}, 1, 2, "Error code: scripted"},
    };
    for (const auto& c : cases) {
        ScriptedProcess process(c.outcomes);
        int progress = 0;
        // Old text in err must be overwritten in every row, including those where nothing is
        // waited for.
        QString err = "stale";
        EXPECT_TRUE(WaitForShellExecProgInitialize(&process, err, c.timeoutMs, [&] { ++progress; }));
        EXPECT_EQ(err, c.err) << c.timeoutMs;
        EXPECT_EQ(progress, c.progress) << c.timeoutMs;
        EXPECT_EQ(process.waits.size(), c.waits) << c.timeoutMs;
        // Each step asks for the full 500 ms; the remainder of a timeout such as 1499 is not spent
        // on a shorter step.
        for (int ms : process.waits)
            EXPECT_EQ(ms, 500);
    }
    // Without a progress handler the steps run all the same.
    ScriptedProcess silent(never);
    QString err;
    EXPECT_TRUE(WaitForShellExecProgInitialize(&silent, err, 1000));
    EXPECT_EQ(err, "Timeout");
    // A null process is reported through err as well, and the return value stays true.
    EXPECT_TRUE(WaitForShellExecProgInitialize(nullptr, err, 1000));
    EXPECT_TRUE(err.startsWith("Error code: "));
}

} // namespace

} // namespace ServiceHelpers_test
