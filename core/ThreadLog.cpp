#include "core/ThreadLog.h"

#include "core/text/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString LogCommandTypeToStr(TLogCommandType type)
{
    switch (type) {
    case ctSession: return QStringLiteral("sessn");
    case ctError: return QStringLiteral("error");
    case ctWarning: return QStringLiteral("warng");
    case ctInfo: return QStringLiteral("info ");
    }
    return QStringLiteral("unkwn");
}

int StoragePeriodTypeToDay(TStoragePeriodType type)
{
    switch (type) {
    case spNone: return -2;
    case spAll: return -1;
    case spWeek: return 7;
    case spMonth: return 30;
    case spHalfYear: return 182;
    case spYear: return 365;
    }
    return -2;
}

TStoragePeriodType IndexToStoragePeriodType(int days)
{
    switch (days) {
    case 7: return spWeek;
    case 30: return spMonth;
    case 182: return spHalfYear;
    case 365: return spYear;
    case -1: return spAll;
    default: return spNone;
    }
}

TLogCommnads::TLogCommnads(TLogCommandName name, TLogCommandType type, const QString& msg,
                           const QDateTime& time)
    : FCmdName(name), FCmdType(type), FTimeLabel(time), FMsg(msg)
{
}

ILogCommandPtr CreateLogCommand(TLogCommandName name, TLogCommandType type, const QString& msg,
                                const TLogClock& clock)
{
    return std::make_shared<TLogCommnads>(name, type, msg,
                                          clock ? clock() : QDateTime::currentDateTime());
}

// ---- queue ---------------------------------------------------------------------------

TLogCommandQueue::~TLogCommandQueue()
{
    // Unlink one by one: a long chain of shared links would otherwise be freed recursively.
    while (FFirst)
        FFirst = FFirst->GetNext();
}

void TLogCommandQueue::Append(const ILogCommandPtr& command)
{
    auto item = std::make_shared<TLogCommandQueueItem>(command);
    std::lock_guard lock(FCS);
    if (FLast)
        FLast->SetNext(item);
    else
        FFirst = item;
    FLast = item;
}

bool TLogCommandQueue::ReadFirst(ILogCommandPtr& command)
{
    std::lock_guard lock(FCS);
    if (!FFirst)
        return false;
    command = FFirst->GetCommand();
    FFirst = FFirst->GetNext();
    if (!FFirst)
        FLast.reset();
    return true;
}

bool TLogCommandQueue::IsEmpty() const
{
    std::lock_guard lock(FCS);
    return !FFirst;
}

// ---- log -----------------------------------------------------------------------------

namespace {

const QString kStartSession = QStringLiteral("================= Start new session ================");
const QString kStarted = QStringLiteral("Started process log messages");
const QString kStop = QStringLiteral("Stop log messages");

} // namespace

TThreadLog::TThreadLog(const QString& fileName, TThreadLogOptions options)
    : FOptions(std::move(options)), FFileName(fileName)
{
    Write(ctInfo, kStartSession);
    FThread = std::thread([this] { Run(); });
    // The thread's own start line comes before anything the creator writes next.
    std::unique_lock lock(FEventLock);
    FEventCond.wait(lock, [this] { return FStarted; });
}

TThreadLog::~TThreadLog()
{
    Write(ctInfo, kStop);
    {
        std::lock_guard lock(FEventLock);
        FTerminated = true;
    }
    FEventCond.notify_all();
    FThread.join();
}

QDateTime TThreadLog::Now() const
{
    return FOptions.clock ? FOptions.clock() : QDateTime::currentDateTime();
}

namespace {

// An entry whose text is made when it is written.
class TLogCommandLater : public TLogCommnads
{
public:
    TLogCommandLater(std::function<QString()> make, const QDateTime& time)
        : TLogCommnads(cnRecord, ctInfo, QString(), time), FMake(std::move(make))
    {
    }
    QString GetMsg() const override
    {
        if (FMake) {
            FText = FMake();
            FMake = nullptr;
        }
        return FText;
    }

private:
    mutable std::function<QString()> FMake;
    mutable QString FText;
};

} // namespace

void TThreadLog::WriteInfoLater(std::function<QString()> make)
{
    Enqueue(std::make_shared<TLogCommandLater>(std::move(make), Now()));
}

namespace {

// An entry whose text is made in pieces when it is written.
class TLogCommandPieces : public TLogCommnads
{
public:
    TLogCommandPieces(std::function<void(const TLogPieceSink&)> make, const QDateTime& time)
        : TLogCommnads(cnRecord, ctInfo, QString(), time), FMake(std::move(make))
    {
    }
    // Runs once; the text is not kept.
    std::function<void(const TLogPieceSink&)> TakeMake() const { return std::exchange(FMake, nullptr); }

private:
    mutable std::function<void(const TLogPieceSink&)> FMake;
};

bool writeAll(int fd, const char* data, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

void TThreadLog::WriteInfoInPieces(std::function<void(const TLogPieceSink&)> make)
{
    Enqueue(std::make_shared<TLogCommandPieces>(std::move(make), Now()));
}

void TThreadLog::Write(TLogCommandType type, const QString& text)
{
    Enqueue(CreateLogCommand(cnRecord, type, text, FOptions.clock));
}

void TThreadLog::Enqueue(const ILogCommandPtr& entry)
{
    {
        std::lock_guard lock(FEventLock);
        FQueue.Append(entry);
        ++FQueued;
        FNewData = true;
    }
    FEventCond.notify_all();
}

void TThreadLog::Flush()
{
    std::unique_lock lock(FEventLock);
    const quint64 target = FQueued;
    FDoneCond.wait(lock, [&] { return FDone >= target; });
}

QString TThreadLog::CurrentFilePath() const
{
    const QFileInfo info(FFileName);
    if (!FSubDirtorySlit)
        return info.filePath();
    return QDir(info.path()).filePath(Now().date().toString(QStringLiteral("yyyy-MM-dd")) + u'/'
                                      + info.fileName());
}

void TThreadLog::Run()
{
    Write(ctInfo, kStarted);
    {
        std::lock_guard lock(FEventLock);
        FStarted = true;
    }
    FEventCond.notify_all();

    for (;;) {
        bool terminated = false;
        {
            std::unique_lock lock(FEventLock);
            FEventCond.wait_for(lock, FOptions.idleWait, [this] { return FNewData || FTerminated; });
            terminated = FTerminated;
        }
        // Drain whatever is queued; after the end was asked for, this is the last round
        // and it still writes every entry queued before it.
        for (;;) {
            ILogCommandPtr entry;
            {
                std::lock_guard lock(FEventLock);
                if (!FQueue.ReadFirst(entry)) {
                    FNewData = false;
                    break;
                }
            }
            try {
                WriteEntry(*entry);
            } catch (const std::exception& e) {
                Write(ctError, QStringLiteral("Log error:") + QString::fromLocal8Bit(e.what()));
            } catch (...) {
                Write(ctError, QStringLiteral("Log error:"));
            }
            {
                std::lock_guard lock(FEventLock);
                ++FDone;
            }
            FDoneCond.notify_all();
            if (FOptions.linePause.count() > 0)
                std::this_thread::sleep_for(FOptions.linePause);
        }
        if (terminated)
            break;
    }
}

void TThreadLog::WriteEntry(const ILogCommand& entry)
{
    if (const auto* pieces = dynamic_cast<const TLogCommandPieces*>(&entry)) {
        if (auto make = pieces->TakeMake())
            WritePieces(entry.GetTimeLabel(), make);
        return;
    }
    WriteLine(entry.GetTimeLabel(), entry.GetCmdType(), entry.GetMsg());
}

void TThreadLog::WriteLine(const QDateTime& timeLabel, TLogCommandType type, const QString& msg)
{
    const QString time = timeLabel.toString(FTimeLabelMask);
    const QString body = LogCommandTypeToStr(type) + u' ' + QString(FLevel, u'|') + QStringLiteral("- ") + msg;

    QString line;
    if (!SameText(body, FBufferLast)) {
        line = time + u' ' + body;
        FBufferLast = body;
        FRepeatCount = 0;
    } else if (FRepeatCount < FRepeatCountMax) {
        ++FRepeatCount;
        return;
    } else {
        line = time + u' ' + LogCommandTypeToStr(ctWarning) + QStringLiteral(" - Last message repeat ")
               + QString::number(FRepeatCount) + QStringLiteral(" times");
        FRepeatCount = 0;
    }
    line += u'\n';

    QString path;
    if (LinePath(path))
        AppendLine(path, line.toUtf8());
}

// A short text is gathered and written as an ordinary line. Once it outgrows one piece the line is opened under an
// exclusive lock and written as it comes, so that at most one piece is held; a failed open or write drops the rest.
void TThreadLog::WritePieces(const QDateTime& timeLabel, const std::function<void(const TLogPieceSink&)>& make)
{
    QByteArray gathered;
    int fd = -1;
    bool streaming = false, failed = false;
    struct Closer
    {
        int& fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{fd};
    const auto flush = [&] {
        if (!failed && !writeAll(fd, gathered.constData(), gathered.size()))
            failed = true;
        gathered.resize(0);
    };
    const TLogPieceSink sink = [&](QByteArrayView piece) {
        if (failed || piece.isEmpty())
            return;
        if (gathered.size() + piece.size() <= PieceBytes) {
            gathered.append(piece);
            return;
        }
        if (!streaming) {
            streaming = true;
            QString path;
            if (!LinePath(path) || (fd = OpenLocked(path, LOCK_EX)) < 0) {
                failed = true;
                gathered = QByteArray();
                return;
            }
            const QByteArray head = (timeLabel.toString(FTimeLabelMask) + u' ' + LogCommandTypeToStr(ctInfo) + u' '
                                     + QString(FLevel, u'|') + QStringLiteral("- "))
                                        .toUtf8();
            if (!writeAll(fd, head.constData(), head.size()))
                failed = true;
        }
        flush();
        if (piece.size() > PieceBytes) {
            if (!failed && !writeAll(fd, piece.data(), piece.size()))
                failed = true;
        } else {
            gathered.append(piece);
        }
    };
    make(sink);
    if (!streaming) {
        WriteLine(timeLabel, ctInfo, QString::fromUtf8(gathered));
        return;
    }
    if (failed)
        return;
    gathered.append('\n');
    flush();
    // Too long to compare: the next line is written whatever it holds.
    FBufferLast.clear();
    FRepeatCount = 0;
}

bool TThreadLog::LinePath(QString& path)
{
    const QFileInfo info(FFileName);
    path = info.filePath();
    if (!FSubDirtorySlit)
        return true;
    const QString day = Now().date().toString(QStringLiteral("yyyy-MM-dd"));
    QDir folder(info.path());
    const QString dayFolder = folder.filePath(day);
    // Another log may make the same day folder at the same moment.
    if (!folder.exists(day) && ::mkdir(QFile::encodeName(dayFolder).constData(), 0700) != 0 && !folder.exists(day))
        return false;
    path = dayFolder + u'/' + info.fileName();
    if (dayFolder != FCheckedFolder) {
        // Folders of an earlier run may have been made for everybody to read.
        KeepOwnerOnly(dayFolder);
        FCheckedFolder = dayFolder;
    }
    return true;
}

void TThreadLog::KeepOwnerOnly(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(native.constData(), st.st_mode & 0700);
}

// Every line opens, appends and closes, so logs of this and other processes can share a
// file. A holder of an exclusive lock on it (flock) stands for a program that has the
// file open without sharing: the open is retried, then the line is given up.
int TThreadLog::OpenLocked(const QString& path, int lockMode)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < FOptions.openAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(FOptions.openRetryPause);
        // Logs tell what the user did and with whom: the owner's only.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        if (::flock(fd, lockMode | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        if (path != FCheckedFile) {
            // A file of an earlier run may have been made for everybody to read.
            struct stat st {};
            if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0)
                ::fchmod(fd, st.st_mode & 0700);
            FCheckedFile = path;
        }
        return fd;
    }
    return -1;
}

bool TThreadLog::AppendLine(const QString& path, const QByteArray& line)
{
    const int fd = OpenLocked(path, LOCK_SH);
    if (fd < 0)
        return false;
    // One write with O_APPEND: lines of different writers never mix within a line.
    const bool ok = writeAll(fd, line.constData(), line.size());
    ::close(fd);
    return ok;
}
