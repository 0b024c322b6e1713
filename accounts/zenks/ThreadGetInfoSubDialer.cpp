/*
 * Asks the server for a subdealer's name in a worker thread and puts it into a label. Start
 * prepares the log and the channel on the calling thread, run sends the command and records the
 * outcome, and the finished signal leads to Deliver on the object's own thread. The result fields
 * have no lock: Deliver reads them after wait, when run can no longer write them.
 */
#include "accounts/zenks/ThreadGetInfoSubDialer.h"

#include "core/OffThreadCall.h"
#include "core/ThreadLog.h"
#include "core/channel/CMDOruma.h"
#include "core/service/dmApi.h"

#include <QLabel>

#include <atomic>
#include <exception>

namespace {

std::atomic<int> gRunning{0};

} // namespace

TThreadGetInfoSubDialer::TThreadGetInfoSubDialer(const QString& uid, QLabel* label) : FUid(uid), FLabel(label)
{
    ++gRunning;
    KeepUntilTheApplicationGoes(this);
    // Delivered on the user-interface thread, where this object lives.
    connect(this, &QThread::finished, this, [this] {
        // The finished signal comes shortly before the thread has really ended, so it is waited
        // for before the object is deleted.
        wait();
        Deliver();
        deleteLater();
    });
}

TThreadGetInfoSubDialer::~TThreadGetInfoSubDialer()
{
    wait();
    // The channel was given a raw pointer to the log, so it has to go first.
    FChannel.reset();
    FLog.reset();
    --gRunning;
}

int TThreadGetInfoSubDialer::Running()
{
    return gRunning.load();
}

bool TThreadGetInfoSubDialer::Start(const QString& uid, QLabel* label)
{
    if (!dmApi || !dmApi->CMD() || !dmApi->UserKey)
        return false;
    auto* worker = new TThreadGetInfoSubDialer(uid, label);
    // What the channel is made of is read here, before the worker runs, so a new login cannot change it midway.
    worker->FLog = std::make_unique<TThreadLog>(dmApi->LogDir() + QStringLiteral("LogThreadOperation.log"));
    try {
        worker->FChannel = CreateWorkerCMD(TakeWorkerChannelValues(true), worker->FLog.get());
    } catch (const std::exception& e) {
        // The thread starts even so: run returns at once, and Deliver logs the error and the
        // object is freed by the usual path.
        worker->FErr = QString::fromUtf8(e.what());
    }
    worker->start(QThread::IdlePriority);
    return true;
}

void TThreadGetInfoSubDialer::run()
{
    if (!FChannel)
        return;
    try {
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("id"), FUid);
        IResultCMDPtr res;
        const QString mark = FChannel->GetExtTransact();
        if (!FChannel->SendCMDUI(QStringLiteral("Получение параметров субдилера"), QStringLiteral("get_corr_name"),
                                 QStringLiteral("semtra/notfin_service.py"), params, 2, 100, res, FErr, mark, nullptr,
                                 true, false, false))
            return;
        if (!res || res->GetStatus() != 2 || res->GetResult() != 0) {
            FErr = res ? res->GetResult_text() : QStringLiteral("Нет ответа сервера");
            return;
        }
        FResultText = res->GetAnswerValue(QStringLiteral("name"));
        // Set last, so an earlier return or exception counts as a failure.
        FOk = true;
    } catch (const std::exception& e) {
        FErr = QString::fromUtf8(e.what());
    }
}

void TThreadGetInfoSubDialer::Deliver()
{
    if (!FOk) {
        if (FLog)
            FLog->WriteError(QStringLiteral("get_corr_name: ") + FErr);
        return;
    }
    // A name that arrives after the label is gone or the session has changed is dropped without a
    // log entry.
    if (QLabel* label = FLabel.data(); label && FSession.Current())
        label->setText(FResultText);
}
