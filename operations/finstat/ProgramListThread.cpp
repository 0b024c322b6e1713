/*
 * Runs a request on a worker thread and hands its result over on the user-interface thread. The
 * constructor copies the channel values and the log path, run() calls the derived GetList and
 * keeps its outcome in FOk and FErr, and the finished handler calls deliver(), which goes on to
 * SetList and then Delivered. These fields need no lock, because the worker stops writing them
 * before the handler's wait() returns. TThreadProgramsList fills in the two steps with a command
 * whose first table becomes a name-to-code map.
 */
#include "operations/finstat/ProgramListThread.h"

#include "core/OffThreadCall.h"
#include "core/ThreadLog.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"

#include <atomic>
#include <stdexcept>

namespace {

std::atomic<int> gRunning{0};

} // namespace

TThreadFinOperation::TThreadFinOperation(QObject* screen) : FScreen(screen)
{
    ++gRunning;
    KeepUntilTheApplicationGoes(this);
    // Everything the worker needs is read here, on the user-interface thread.
    if (dmApi && dmApi->CMD() && dmApi->UserKey) {
        try {
            FValues = TakeWorkerChannelValues(true);
            FLogFile = dmApi->LogDir() + QStringLiteral("LogThreadOperation.log");
            FHasSession = true;
        } catch (const std::exception&) {
            FHasSession = false;
        }
    }
    // The thread object is the context, so this runs in the thread that created it. The finished
    // signal comes while the worker is still winding down, so wait() lets it end before the
    // results are read and the object is deleted.
    connect(this, &QThread::finished, this, [this] {
        wait();
        deliver();
        deleteLater();
    });
}

TThreadFinOperation::~TThreadFinOperation()
{
    wait();
    --gRunning;
}

int TThreadFinOperation::Running()
{
    return gRunning.load();
}

void TThreadFinOperation::run()
{
    // FOk stays false and FErr empty, so deliver() ends without a message.
    if (!FHasSession)
        return;
    // An exception that left run() would end the whole program.
    try {
        FOk = GetList();
    } catch (const std::exception& e) {
        FOk = false;
        FErr = QString::fromUtf8(e.what());
    } catch (...) {
        FOk = false;
    }
}

void TThreadFinOperation::deliver()
{
    if (!FSession.Current())
        return;
    if (!FOk) {
        // A closed screen has nobody to tell; the worker's log has the line.
        if (FScreen && !FErr.isEmpty())
            ShowError(FErr);
        return;
    }
    SetList();
    if (FScreen && Delivered)
        Delivered();
}

TThreadProgramsList::TThreadProgramsList(QObject* screen, IHybridArrayPtr programs)
    : TThreadFinOperation(screen), FPrograms(std::move(programs))
{
}

TThreadProgramsList* TThreadProgramsList::Start(QObject* screen, const IHybridArrayPtr& programs)
{
    auto* thread = new TThreadProgramsList(screen, programs);
    thread->start(QThread::NormalPriority);
    return thread;
}

bool TThreadProgramsList::GetList()
{
    // Lets the screen that started it finish opening first.
    QThread::msleep(100);
    TThreadLog log(FLogFile);
    const ICMDPtr channel = CreateWorkerCMD(FValues, &log);
    const QString mark = channel->GetExtTransact();
    QString err;
    if (!channel->SendCMDUI(QStringLiteral("Получение списка программ"), QStringLiteral("getlist_program"),
                            QStringLiteral("semtra/register_partner.py"), CreateHybridArray(), 2, 100, FRes, err, mark,
                            nullptr, true, false, false)) {
        FErr = err + QStringLiteral("\"cmd=getlist_program\"");
        log.WriteError(FErr);
        return false;
    }
    if (FRes->GetStatus() != 2 || FRes->GetResult() != 0) {
        FErr = FRes->GetResult_text() + QStringLiteral("\"cmd=getlist_program\"");
        log.WriteError(FErr);
        return false;
    }
    if (!FRes->GetTableByIndex(0, FTable, err)) {
        FErr = err;
        log.WriteError(FErr);
        return false;
    }
    return true;
}

void TThreadProgramsList::SetList()
{
    if (!FPrograms || !FTable)
        return;
    // Cleared before the columns are looked up, so a table lacking one of them leaves the map
    // empty, while a null table leaves the old entries.
    FPrograms->Clear();
    const IColumnHeadCollectionPtr header = FTable->GetHeader();
    const int name = header->IndexOf(QStringLiteral("name"));
    const int code = header->IndexOf(QStringLiteral("code_program"));
    if (name < 0 || code < 0)
        return;
    for (int row = 0; row < FTable->GetRowCount(); ++row)
        FPrograms->SetItems(FTable->GetItem(row, name).toString(), FTable->GetItem(row, code).toString());
}
