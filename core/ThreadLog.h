#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The type of a log line; the value picks the five-character tag.
enum TLogCommandType : int { ctSession = 0, ctError = 1, ctWarning = 2, ctInfo = 3 };

// The kind of a queued entry; the log makes only records (one line of text).
enum TLogCommandName : int { cnRecord = 0 };

// Retention of the day folders of the log.
enum TStoragePeriodType : int { spNone, spAll, spWeek, spMonth, spHalfYear, spYear };

// "sessn", "error", "warng", "info " (trailing blank), "unkwn" for anything else.
QString LogCommandTypeToStr(TLogCommandType type);

// spNone -2, spAll -1, spWeek 7, spMonth 30, spHalfYear 182, spYear 365.
int StoragePeriodTypeToDay(TStoragePeriodType type);
// The inverse; any day count without its own type gives spNone.
TStoragePeriodType IndexToStoragePeriodType(int days);

// One queued entry.
class ILogCommand
{
public:
    virtual ~ILogCommand() = default;
    virtual TLogCommandType GetCmdType() const = 0;
    virtual QString GetMsg() const = 0;
    virtual TLogCommandName GetName() const = 0;
    virtual QDateTime GetTimeLabel() const = 0;
    virtual void SetCmdType(TLogCommandType type) = 0;
    virtual void SetMsg(const QString& msg) = 0;
    virtual void SetName(TLogCommandName name) = 0;
    virtual void SetTimeLabel(const QDateTime& time) = 0;
    virtual bool GetResult() const = 0;
    virtual void SetResult(bool result) = 0;
    virtual void SetErrorDescription(const QString& text) = 0;
    virtual QString GetErrorDescription() const = 0;
};
using ILogCommandPtr = std::shared_ptr<ILogCommand>;

class TLogCommnads : public ILogCommand
{
public:
    TLogCommnads(TLogCommandName name, TLogCommandType type, const QString& msg, const QDateTime& time);

    TLogCommandType GetCmdType() const override { return FCmdType; }
    QString GetMsg() const override { return FMsg; }
    TLogCommandName GetName() const override { return FCmdName; }
    QDateTime GetTimeLabel() const override { return FTimeLabel; }
    void SetCmdType(TLogCommandType type) override { FCmdType = type; }
    void SetMsg(const QString& msg) override { FMsg = msg; }
    void SetName(TLogCommandName name) override { FCmdName = name; }
    void SetTimeLabel(const QDateTime& time) override { FTimeLabel = time; }
    bool GetResult() const override { return FResult; }
    void SetResult(bool result) override { FResult = result; }
    void SetErrorDescription(const QString& text) override { FErrorDescription = text; }
    QString GetErrorDescription() const override { return FErrorDescription; }

private:
    TLogCommandName FCmdName;
    TLogCommandType FCmdType;
    QDateTime FTimeLabel;
    bool FResult = false;
    QString FMsg;
    QString FErrorDescription;
};

// Takes the next piece of a line's text, in UTF-8.
using TLogPieceSink = std::function<void(QByteArrayView utf8)>;

// Reads "now" for the log; local time. Tests put a fake clock here.
using TLogClock = std::function<QDateTime()>;

// An entry stamped with the clock's time (the current local time without one).
ILogCommandPtr CreateLogCommand(TLogCommandName name, TLogCommandType type, const QString& msg,
                                const TLogClock& clock = {});

// One link of the queue.
class ILogCommandQueueItem;
using ILogCommandQueueItemPtr = std::shared_ptr<ILogCommandQueueItem>;
class ILogCommandQueueItem
{
public:
    virtual ~ILogCommandQueueItem() = default;
    virtual ILogCommandPtr GetCommand() const = 0;
    virtual ILogCommandQueueItemPtr GetNext() const = 0;
    virtual void SetCommand(const ILogCommandPtr& command) = 0;
    virtual void SetNext(const ILogCommandQueueItemPtr& next) = 0;
};

class TLogCommandQueueItem : public ILogCommandQueueItem
{
public:
    explicit TLogCommandQueueItem(ILogCommandPtr command) : FCommand(std::move(command)) {}
    ILogCommandPtr GetCommand() const override { return FCommand; }
    ILogCommandQueueItemPtr GetNext() const override { return FNext; }
    void SetCommand(const ILogCommandPtr& command) override { FCommand = command; }
    void SetNext(const ILogCommandQueueItemPtr& next) override { FNext = next; }

private:
    ILogCommandPtr FCommand;
    ILogCommandQueueItemPtr FNext;
};

// First in, first out; every operation takes the queue's own lock.
class TLogCommandQueue
{
public:
    TLogCommandQueue() = default;
    ~TLogCommandQueue();
    TLogCommandQueue(const TLogCommandQueue&) = delete;
    TLogCommandQueue& operator=(const TLogCommandQueue&) = delete;

    void Append(const ILogCommandPtr& command);
    // False when the queue is empty.
    bool ReadFirst(ILogCommandPtr& command);
    bool IsEmpty() const;

private:
    mutable std::recursive_mutex FCS;
    ILogCommandQueueItemPtr FFirst;
    ILogCommandQueueItemPtr FLast;
};

// Knobs of the writer; the defaults are the program's behaviour, tests shorten the pauses.
struct TThreadLogOptions
{
    TLogClock clock;                                  // empty: the system's local time
    int openAttempts = 30;                            // opens of the file before a line is dropped
    std::chrono::milliseconds openRetryPause{50};     // between two opens
    std::chrono::milliseconds linePause{1};           // after each written entry
    std::chrono::milliseconds idleWait{500};          // longest wait for new entries
};

// A log file written by its own thread. Write* only queue and may be called from any
// thread; each line is appended with its own open-write-close so that several logs,
// of this process or of others, can share one file. Lines go into a folder of the day
// next to the file name: <folder of fileName>/yyyy-mm-dd/<file name of fileName>. Day
// folders and files are the owner's only (0700, 0600), also those an earlier run made.
class TThreadLog
{
public:
    explicit TThreadLog(const QString& fileName, TThreadLogOptions options = {});
    // Writes everything queued, then ends the writer thread.
    ~TThreadLog();
    TThreadLog(const TThreadLog&) = delete;
    TThreadLog& operator=(const TThreadLog&) = delete;

    void WriteError(const QString& text) { Write(ctError, text); }
    void WriteWarning(const QString& text) { Write(ctWarning, text); }
    void WriteInfo(const QString& text) { Write(ctInfo, text); }
    // Queues an information line whose text the writer thread makes, for a long text that would
    // hold up the caller; `make` runs once, there, and must own everything it reads.
    void WriteInfoLater(std::function<QString()> make);
    // The same for a text too long to hold at once (a large answer): `make` hands it to the sink piece by piece.
    // A line of at most PieceBytes is written as any other; a longer one is written as it comes, under an exclusive
    // lock of the file so that no other writer's line lands inside it, and is never counted as a repeat.
    void WriteInfoInPieces(std::function<void(const TLogPieceSink&)> make);
    static constexpr qsizetype PieceBytes = qsizetype(1) << 20;

    QString FileName() const { return FFileName; }
    // The file that a line written now goes to.
    QString CurrentFilePath() const;

    // Blocks until every entry queued before the call has been written (or dropped).
    void Flush();

private:
    void Write(TLogCommandType type, const QString& text);
    void Enqueue(const ILogCommandPtr& entry);
    void Run();
    void WriteEntry(const ILogCommand& entry);
    void WriteLine(const QDateTime& timeLabel, TLogCommandType type, const QString& msg);
    void WritePieces(const QDateTime& timeLabel, const std::function<void(const TLogPieceSink&)>& make);
    // The file a line goes to now, its day folder made; false when that folder cannot be made.
    bool LinePath(QString& path);
    bool AppendLine(const QString& path, const QByteArray& line);
    // A descriptor open for appending under a lock of `lockMode` (flock), -1 once the attempts are spent.
    int OpenLocked(const QString& path, int lockMode);
    // Takes the group's and others' rights from a file or folder that has any (links are left alone).
    static void KeepOwnerOnly(const QString& path);
    QDateTime Now() const;

    const TThreadLogOptions FOptions;
    const QString FFileName;
    const QString FTimeLabelMask = QStringLiteral("hh:mm:ss.zzz");
    const bool FSubDirtorySlit = true;
    const int FLevel = 0;
    const int FRepeatCountMax = 1200;

    TLogCommandQueue FQueue;

    // FNewData: signalled by writers, reset by the thread once the queue is empty.
    std::mutex FEventLock;
    std::condition_variable FEventCond;
    bool FNewData = false;
    bool FTerminated = false;
    bool FStarted = false;
    // Entries taken from the queue and finished; Flush waits on it.
    quint64 FQueued = 0;
    quint64 FDone = 0;
    std::condition_variable FDoneCond;

    // Touched only by the writer thread.
    int FRepeatCount = 0;
    QString FBufferLast;
    // The day folder and the file last made the owner's only.
    QString FCheckedFolder, FCheckedFile;

    std::thread FThread;
};
using TThreadLogPtr = std::shared_ptr<TThreadLog>;
