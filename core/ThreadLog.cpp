#include "core/ThreadLog.h"

#include "core/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <exception>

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
    const QString time = entry.GetTimeLabel().toString(FTimeLabelMask);
    const QString body = LogCommandTypeToStr(entry.GetCmdType()) + u' ' + QString(FLevel, u'|')
                         + QStringLiteral("- ") + entry.GetMsg();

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

    const QFileInfo info(FFileName);
    QString path = info.filePath();
    if (FSubDirtorySlit) {
        const QString day = Now().date().toString(QStringLiteral("yyyy-MM-dd"));
        QDir folder(info.path());
        const QString dayFolder = folder.filePath(day);
        // Another log may make the same day folder at the same moment.
        if (!folder.exists(day) && ::mkdir(QFile::encodeName(dayFolder).constData(), 0700) != 0 && !folder.exists(day))
            return;
        path = dayFolder + u'/' + info.fileName();
        if (dayFolder != FCheckedFolder) {
            // Folders of an earlier run may have been made for everybody to read.
            KeepOwnerOnly(dayFolder);
            FCheckedFolder = dayFolder;
        }
    }
    AppendLine(path, line.toUtf8());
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
bool TThreadLog::AppendLine(const QString& path, const QByteArray& line)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < FOptions.openAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(FOptions.openRetryPause);
        // Logs tell what the user did and with whom: the owner's only.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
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
        // One write with O_APPEND: lines of different writers never mix within a line.
        const char* data = line.constData();
        qsizetype left = line.size();
        bool ok = true;
        while (left > 0) {
            const ssize_t n = ::write(fd, data, size_t(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            data += n;
            left -= n;
        }
        ::close(fd);
        return ok;
    }
    return false;
}
