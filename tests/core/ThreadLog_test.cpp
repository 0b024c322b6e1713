/*
 * Checks the threaded log through the files it leaves on disk, and its command queue and type
 * helpers directly. The file tests share a pattern: a TThreadLog lives in an inner block with
 * short pauses and often a fixed clock, lines are queued, and the file is read once the block
 * ends, because the stop line is written when the log is destroyed. Where a step depends on
 * earlier lines having been dealt with, Flush comes in between. Locks are taken with flock on a
 * second descriptor, which stands in for another writer.
 */
#include "core/ThreadLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ThreadLog_test {

using namespace std::chrono_literals;

namespace {

// A fixed moment: lines stamped with it begin with 10:20:30.123 and land in the folder 2023-09-13.
const QDateTime kNoon(QDate(2023, 9, 13), QTime(10, 20, 30, 123));

// An empty clock leaves the log on the current time, which the concurrent test counts on when it
// looks for today's folder.
TThreadLogOptions fastOptions(TLogClock clock = {})
{
    TThreadLogOptions o;
    o.clock = std::move(clock);
    o.linePause = 0ms;
    o.openRetryPause = 1ms;
    return o;
}

// A file that cannot be opened gives an empty list, so callers notice it by the line count. Text
// ending in a newline splits into one empty last element, which is dropped: "a\nb\n" gives a, b
// and "", and two lines remain.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.isEmpty() || text.endsWith(u'\n'));
    EXPECT_FALSE(text.contains(u'\r'));
    QStringList lines = text.split(u'\n');
    lines.removeLast();
    return lines;
}

// The lines between the two session lines of the log's start and its stop line, without time.
QStringList bodies(const QString& path)
{
    QStringList lines = readLines(path);
    // The time takes 12 characters and its blank one more, so the type tag starts at 13.
    for (QString& l : lines)
        l = l.mid(13);
    if (lines.size() >= 3) {
        EXPECT_EQ(lines.first(), "info  - ================= Start new session ================");
        EXPECT_EQ(lines.at(1), "info  - Started process log messages");
        EXPECT_EQ(lines.last(), "info  - Stop log messages");
        return lines.mid(2, lines.size() - 3);
    }
    ADD_FAILURE() << "log too short";
    return lines;
}

class ThreadLogTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString logFile() const { return dir.filePath("Brevanto.log"); }
    QString dayFile(const QString& day) const { return dir.filePath(day + "/Brevanto.log"); }
};

TEST_F(ThreadLogTest, WritesSessionAndTypedLinesInTheDayFolder)
{
    {
        TThreadLog log(logFile(), fastOptions([] { return kNoon; }));
        log.WriteInfo("hello");
        log.WriteError(QStringLiteral("ошибка"));
        // An empty message still makes a line: the time, the tag and the dash with nothing after
        // it.
        log.WriteWarning("");
    }
    QFile f(dayFile("2023-09-13"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("10:20:30.123 info  - ================= Start new session ================\n"
                             "10:20:30.123 info  - Started process log messages\n"
                             "10:20:30.123 info  - hello\n"
                             "10:20:30.123 error - ошибка\n"
                             "10:20:30.123 warng - \n"
                             "10:20:30.123 info  - Stop log messages\n"));
    // The path given to the log serves only as folder and name; the day folder goes between them,
    // and no file appears at the path itself.
    EXPECT_FALSE(QFile::exists(logFile()));
}

// Each case gives the lines expected between the session lines. The first line is written and its
// repeats are counted; the warning comes with the repeat after the 1200th. So 1201 calls (1 + 1200
// repeats) give no warning, 1202 give one, and 2403 (1 + 1201 + 1201) give two. Repeats ignore the
// case of Latin letters but not of Cyrillic ones, and a different type makes a different line.
TEST_F(ThreadLogTest, SuppressesRepeatsAndReportsEvery1200)
{
    struct Case {
        const char* name;
        std::function<void(TThreadLog&)> write;
        QStringList expected;
    };
    // The inner lambda copies n and text, since it runs after this call has returned.
    const auto repeat = [](int n, const QString& text) {
        return [=](TThreadLog& log) {
            for (int i = 0; i < n; ++i)
                log.WriteInfo(text);
        };
    };
    // The warning does not replace the remembered line: in the case below, another "x" after it is
    // still a repeat, and only "y" is written.
    const QString warn1200 = "warng - Last message repeat 1200 times";
    const Case cases[] = {
        {"equal", repeat(2, "x"), {"info  - x"}},
        {"latin case", [](TThreadLog& l) { l.WriteInfo("Name"); l.WriteInfo("nAME"); }, {"info  - Name"}},
        {"cyrillic case",
         [](TThreadLog& l) { l.WriteInfo(QStringLiteral("имя")); l.WriteInfo(QStringLiteral("Имя")); },
         {QStringLiteral("info  - имя"), QStringLiteral("info  - Имя")}},
        {"type differs", [](TThreadLog& l) { l.WriteError("x"); l.WriteInfo("x"); },
         {"error - x", "info  - x"}},
        {"1201", repeat(1201, "x"), {"info  - x"}},
        {"1202", repeat(1202, "x"), {"info  - x", warn1200}},
        {"2403", repeat(2403, "x"), {"info  - x", warn1200, warn1200}},
        {"new line after the warning",
         [&](TThreadLog& l) { repeat(1202, "x")(l); l.WriteInfo("x"); l.WriteInfo("y"); },
         {"info  - x", warn1200, "info  - y"}},
        {"few repeats leave no trace",
         [&](TThreadLog& l) { repeat(5, "x")(l); l.WriteInfo("y"); l.WriteInfo("x"); },
         {"info  - x", "info  - y", "info  - x"}},
    };
    for (const Case& c : cases) {
        // A folder for each case, as all of them log to the same day and file name and would
        // otherwise append to one another.
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath("a.log");
        {
            TThreadLog log(file, fastOptions([] { return kNoon; }));
            c.write(log);
        }
        EXPECT_EQ(bodies(caseDir.filePath("2023-09-13/a.log")), c.expected) << c.name;
    }
}

TEST_F(ThreadLogTest, LineQueuedBeforeMidnightGoesToTheDayOfWriting)
{
    // Lines queued on this thread are stamped late on the 13th; the writer thread sees the 14th.
    const auto queuer = std::this_thread::get_id();
    const QDateTime before(QDate(2023, 9, 13), QTime(23, 59, 59, 900));
    const QDateTime after(QDate(2023, 9, 14), QTime(0, 0, 0, 100));
    {
        // The clock is called on both threads, and the thread id decides the answer: the queuing
        // thread stamps the line, the writer picks the folder.
        TThreadLog log(logFile(), fastOptions([&] {
                           return std::this_thread::get_id() == queuer ? before : after;
                       }));
        log.WriteInfo("late");
        // Asked on the queuing thread, so the answer follows the 13th even though nothing is
        // written there.
        EXPECT_EQ(log.CurrentFilePath(), dayFile("2023-09-13"));
    }
    EXPECT_FALSE(QDir(dir.filePath("2023-09-13")).exists());
    const QStringList lines = readLines(dayFile("2023-09-14"));
    // Two start lines, "late" and the stop line: the start lines too went to the 14th.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(2), "23:59:59.900 info  - late");
}

TEST_F(ThreadLogTest, ConcurrentWritersAndSeveralLogsShareOneFile)
{
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    {
        // Two log objects on one file, three threads each.
        TThreadLog first(logFile(), fastOptions());
        TThreadLog second(logFile(), fastOptions());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                TThreadLog& log = t % 2 ? second : first;
                for (int i = 0; i < kLines; ++i)
                    log.WriteInfo(QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(QString(40, u'ж')));
            });
        for (auto& th : threads)
            th.join();
    }
    const QStringList lines = readLines(QFileInfo(logFile()).path() + "/"
                                        + QDateTime::currentDateTime().date().toString("yyyy-MM-dd")
                                        + "/Brevanto.log");
    // Plus each log's own three session lines: repeats are suppressed per log object.
    ASSERT_EQ(lines.size(), kThreads * kLines + 6);
    static const QRegularExpression wellFormed(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} info  - (.*)$"));
    QSet<QString> seen;
    for (const QString& l : lines) {
        const auto m = wellFormed.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        seen.insert(m.captured(1));
    }
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i)
            EXPECT_TRUE(seen.contains(QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(QString(40, u'ж'))));
}

TEST_F(ThreadLogTest, LineIsLostWhileTheFileIsLockedAndLaterLinesArrive)
{
    TThreadLogOptions o = fastOptions([] { return kNoon; });
    o.openAttempts = 3;
    {
        TThreadLog log(logFile(), o);
        // The day file has to exist before it can be opened and locked below.
        log.Flush();
        const int fd = ::open(QFile::encodeName(dayFile("2023-09-13")).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // A flock belongs to the open file, not the process, so this lock holds off the log's own
        // descriptor even within one program.
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        log.WriteInfo("lost");
        // Makes the log use up its three attempts while the lock is held; without it the line
        // could be written after the close, which releases the lock.
        log.Flush();
        ::close(fd);
        log.WriteInfo("kept");
    }
    EXPECT_EQ(bodies(dayFile("2023-09-13")), QStringList({"info  - kept"}));
}

// Hands `text` to the sink in pieces of `step` bytes.
std::function<void(const TLogPieceSink&)> inPieces(QByteArray text, qsizetype step)
{
    // The text is captured by value, so the function can run later and more than once. The last
    // piece takes what is left: 10 bytes in steps of 3 go as 3, 3, 3 and 1. The step must be above
    // zero, or the loop would not end.
    return [text, step](const TLogPieceSink& sink) {
        for (qsizetype at = 0; at < text.size(); at += step)
            sink(QByteArrayView(text).sliced(at, std::min(step, text.size() - at)));
    };
}

TEST_F(ThreadLogTest, LineInPiecesShortAsAnyOtherLongWrittenWholeAndNeverARepeat)
{
    // Longer than one piece, with a character across every boundary of the pieces handed in.
    QByteArray longText = "Response:[";
    while (longText.size() < 2 * TThreadLog::PieceBytes + 5)
        longText += QStringLiteral("<row>Ёлка %1</row>").arg(longText.size()).toUtf8();
    longText += "]";
    {
        TThreadLog log(logFile(), fastOptions([] { return kNoon; }));
        log.WriteInfo("before");
        // Steps of 3 bytes cut through the two-byte Cyrillic letters, so the log must join the
        // bytes before it reads them as text.
        log.WriteInfoInPieces(inPieces(QStringLiteral("короткая строка").toUtf8(), 3));
        log.WriteInfo(QStringLiteral("короткая строка"));   // a repeat of the short line
        log.WriteInfoInPieces(inPieces(longText, 7777));
        // The same long text again, now in pieces larger than PieceBytes: it is written a second
        // time, where a short line would be suppressed.
        log.WriteInfoInPieces(inPieces(longText, TThreadLog::PieceBytes + 1));
        // A source that hands over nothing still gives an empty line.
        log.WriteInfoInPieces([](const TLogPieceSink&) {});
        log.WriteInfo("after");
    }
    const QStringList lines = bodies(dayFile("2023-09-13"));
    const QString longLine = QStringLiteral("info  - ") + QString::fromUtf8(longText);
    EXPECT_EQ(lines, QStringList({"info  - before", QStringLiteral("info  - короткая строка"), longLine, longLine,
                                  "info  - ", "info  - after"}));
}

TEST_F(ThreadLogTest, LongLineInPiecesWaitsForAnotherWritersLockAndIsLostWithIt)
{
    TThreadLogOptions o = fastOptions([] { return kNoon; });
    o.openAttempts = 3;
    const QByteArray longText(TThreadLog::PieceBytes + 10, 'x');
    {
        TThreadLog log(logFile(), o);
        log.Flush();
        // A writer of a short line holds a shared lock: the long line needs the file alone.
        const int fd = ::open(QFile::encodeName(dayFile("2023-09-13")).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        log.WriteInfoInPieces(inPieces(longText, 4096));
        log.Flush();
        ::close(fd);
        log.WriteInfo("kept");
        // With the lock gone, the same long text arrives whole.
        log.WriteInfoInPieces(inPieces(longText, 4096));
    }
    EXPECT_EQ(bodies(dayFile("2023-09-13")), QStringList({"info  - kept", "info  - " + QString::fromLatin1(longText)}));
}

TEST_F(ThreadLogTest, MissingLogFolderCostsTheLinesOnly)
{
    const QString file = dir.filePath("no/such/Brevanto.log");
    {
        TThreadLog log(file, fastOptions([] { return kNoon; }));
        log.WriteError("nowhere to go");
        log.Flush();
    }
    // Only the day folder is made by the log; a missing parent is not created, and the lines are
    // dropped without an exception.
    EXPECT_FALSE(QDir(dir.filePath("no")).exists());
}

TEST_F(ThreadLogTest, DayFoldersAndFilesAreTheOwnersOnlyAlsoWhenAnEarlierRunMadeThem)
{
    // Gives the permission bits with the special ones, or -1 when the path cannot be read, which
    // matches no expected mode.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const QString earlierDay = dir.filePath("2023-09-13");
    ASSERT_TRUE(QDir().mkdir(earlierDay));
    // Set by chmod because the umask may narrow what mkdir gives; the wider mode must be there for
    // the log to tighten.
    ASSERT_EQ(::chmod(QFile::encodeName(earlierDay).constData(), 0755), 0);
    {
        QFile old(dayFile("2023-09-13"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("12:00:00.000 info  - earlier\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dayFile("2023-09-13")).constData(), 0644), 0);

    QDateTime now = kNoon;
    {
        TThreadLog log(logFile(), fastOptions([&] { return now; }));
        log.WriteInfo("over the earlier file");
        // The first line must reach the 13th before the captured clock moves on a day.
        log.Flush();
        now = kNoon.addDays(1);
        log.WriteInfo("in a new day folder");
    }
    EXPECT_EQ(mode(earlierDay), 0700);
    EXPECT_EQ(mode(dayFile("2023-09-13")), 0600);
    EXPECT_EQ(mode(dir.filePath("2023-09-14")), 0700);
    EXPECT_EQ(mode(dayFile("2023-09-14")), 0600);
    // The earlier line is still first: the log appends and tightens the mode without emptying the
    // file.
    EXPECT_EQ(readLines(dayFile("2023-09-13")).first().mid(13), "info  - earlier");
}

TEST(LogCommandQueue, FirstInFirstOut)
{
    TLogCommandQueue q;
    ILogCommandPtr e;
    EXPECT_FALSE(q.ReadFirst(e));
    q.Append(CreateLogCommand(cnRecord, ctInfo, "1"));
    q.Append(CreateLogCommand(cnRecord, ctError, "2"));
    ASSERT_TRUE(q.ReadFirst(e));
    EXPECT_EQ(e->GetMsg(), "1");
    // Appended while one command is still waiting, so the new one must go behind it.
    q.Append(CreateLogCommand(cnRecord, ctInfo, "3"));
    ASSERT_TRUE(q.ReadFirst(e));
    EXPECT_EQ(e->GetMsg(), "2");
    EXPECT_EQ(e->GetCmdType(), ctError);
    ASSERT_TRUE(q.ReadFirst(e));
    EXPECT_EQ(e->GetMsg(), "3");
    EXPECT_FALSE(q.ReadFirst(e));
}

TEST(LogCommandQueue, LongQueueIsFreedWithoutRecursion)
{
    auto q = std::make_unique<TLogCommandQueue>();
    for (int i = 0; i < 500000; ++i)
        q->Append(CreateLogCommand(cnRecord, ctInfo, QString()));
    // Freeing a long chain by nested destructors would exhaust the stack, so reaching the next
    // line is the whole check.
    q.reset();
    SUCCEED();
}

TEST(ThreadLogTypes, TagsAndStoragePeriods)
{
    EXPECT_EQ(LogCommandTypeToStr(ctSession), "sessn");
    EXPECT_EQ(LogCommandTypeToStr(ctError), "error");
    EXPECT_EQ(LogCommandTypeToStr(ctWarning), "warng");
    // Tags are five characters wide, "info " with a blank, so that messages line up; an unlisted
    // type gives "unkwn".
    EXPECT_EQ(LogCommandTypeToStr(ctInfo), "info ");
    EXPECT_EQ(LogCommandTypeToStr(static_cast<TLogCommandType>(9)), "unkwn");

    const std::pair<int, TStoragePeriodType> pairs[] = {
        {7, spWeek}, {30, spMonth}, {182, spHalfYear}, {365, spYear}, {-1, spAll}};
    for (auto [days, type] : pairs) {
        EXPECT_EQ(IndexToStoragePeriodType(days), type) << days;
        EXPECT_EQ(StoragePeriodTypeToDay(type), days) << days;
    }
    // Day counts that name no period give spNone, and spNone turns back into -2 alone: 14 does not
    // survive the round trip.
    for (int days : {0, 14, -2})
        EXPECT_EQ(IndexToStoragePeriodType(days), spNone) << days;
    EXPECT_EQ(StoragePeriodTypeToDay(spNone), -2);
}

} // namespace

} // namespace ThreadLog_test
