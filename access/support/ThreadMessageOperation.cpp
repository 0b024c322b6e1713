/*
 * Runs one request in its own thread with its own channel and log. run() calls GetData() in the
 * worker; the finished handler then calls SetData() or Failed() in the thread that owns the object
 * and schedules its deletion. A worker without a channel must still be started, since only
 * finished leads to that deletion.
 */
#include "access/support/ThreadMessageOperation.h"

#include "core/OffThreadCall.h"
#include "core/channel/CMDOruma.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"

#include <atomic>

namespace {

std::atomic<int> gRunning{0};

} // namespace

TThreadMessageOperation::TThreadMessageOperation(QObject* receiver, const QString& logName, bool enabled)
    : FReceiver(receiver)
{
    ++gRunning;
    KeepUntilTheApplicationGoes(this);
    connect(this, &QThread::finished, this, [this] {
        // finished() is emitted just before the thread ends, so this waits for the real end.
        wait();
        if (FReceiver && FSession.Current()) {
            try {
                if (FOk)
                    SetData();
                else
                    Failed();
            } catch (const std::exception& e) {
                if (FLog)
                    FLog->WriteError(QString::fromUtf8(e.what()));
            }
        }
        deleteLater();
    });
    if (!enabled || !dmApi || !dmApi->CMD() || !dmApi->UserKey)
        return;
    FLog = std::make_unique<TThreadLog>(dmApi->LogDir() + logName);
    try {
        FChannel = CreateWorkerCMD(FLog.get(), true);
    } catch (const std::exception& e) {
        FLog->WriteError(QString::fromUtf8(e.what()));
    }
}

TThreadMessageOperation::~TThreadMessageOperation()
{
    wait();
    // The channel was given a raw pointer to the log, so it has to go first.
    FChannel.reset();
    FLog.reset();
    --gRunning;
}

// Counts existing objects, including workers not yet started or awaiting deletion.
int TThreadMessageOperation::Running()
{
    return gRunning.load();
}

void TThreadMessageOperation::run()
{
    if (!FChannel)
        return;
    try {
        FOk = GetData();
    } catch (const std::exception& e) {
        // An exception leaving run() would end the program, so it becomes a failed fetch.
        FOk = false;
        if (FLog)
            FLog->WriteError(QString::fromUtf8(e.what()));
    }
}

bool TThreadMessageOperation::Send(const QString& title, const QString& cmd, const QString& script,
                                   const IHybridArrayPtr& params, int tries, int waitMs, IResultCMDPtr& res,
                                   QString& err, bool checkResult)
{
    if (!FChannel)
        return false;
    const QString mark = FChannel->GetExtTransact();
    if (!FChannel->SendCMDUI(title, cmd, script, params ? params : CreateHybridArray(), tries, waitMs, res, err, mark,
                             nullptr, true, false, false))
        return false;
    return !checkResult || listload::Accepted(res, err);
}
