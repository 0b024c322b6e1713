/*
 * Runs a batch of server commands in parallel, one thread per operation, and brings the answers
 * back to the calling thread. The runner reads the operations out of a lock-guarded collection,
 * builds all workers, starts them together and sits in a nested event loop while their end
 * notifications lower a shared count. Only when the count reaches zero does it write the answers
 * into the operations. The count and the answers are written on the calling thread alone, so
 * neither needs a lock; a worker's own fields may be read only after its thread has ended.
 */
#include "core/channel/SEMTRAOperation.h"

#include "core/ThreadLog.h"
#include "core/service/FieldCaption.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>

#include <exception>
#include <stdexcept>

TSEMTRAOperation::TSEMTRAOperation(const QString& Cmd, const QString& Script)
    : FCmd(Cmd), FScript(Script), FParams(CreateHybridArray()), FResult(CreateResultCMD(Cmd, Script))
{
}

ISEMTRAOperationPtr CreateSEMTRAOperation(const QString& Cmd, const QString& Script)
{
    return std::make_shared<TSEMTRAOperation>(Cmd, Script);
}

TCollectionOperation::TCollectionOperation(QList<ISEMTRAOperationPtr> Operations) : FArray(std::move(Operations)) {}

ISEMTRAOperationPtr TCollectionOperation::GetItems(int Index) const
{
    // The shared pointer is copied under the lock, so the operation stays alive for the caller
    // even if SetItems replaces the entry a moment later.
    std::lock_guard<std::recursive_mutex> lock(FCS);
    if (Index < 0 || Index >= FArray.size())
        throw std::out_of_range("Index out of range:" + std::to_string(Index));
    return FArray[Index];
}

void TCollectionOperation::SetItems(int Index, const ISEMTRAOperationPtr& Operation)
{
    std::lock_guard<std::recursive_mutex> lock(FCS);
    if (Index < 0 || Index >= FArray.size())
        throw std::out_of_range("Index out of range:" + std::to_string(Index));
    FArray[Index] = Operation;
}

IResultCMDPtr TCollectionOperation::GetResult(const QString& Cmd) const
{
    std::lock_guard<std::recursive_mutex> lock(FCS);
    // The first match ends the search even when its own result is absent, so nullptr can mean
    // either no such command or no answer to it.
    for (const ISEMTRAOperationPtr& operation : FArray)
        if (operation && SameText(operation->GetCmd(), Cmd))
            return operation->GetResult();
    return nullptr;
}

int TCollectionOperation::GetCount() const
{
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return int(FArray.size());
}

ICollectionOperationPtr CreateCollectionOperation(QList<ISEMTRAOperationPtr> Operations)
{
    return std::make_shared<TCollectionOperation>(std::move(Operations));
}

TThreadCMD::TThreadCMD(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, TThreadLog* Log,
                       const QString& ThrName, int* PCnt, TWorkerChannelValues channelValues, QString channelError)
    : FCmd(Cmd), FScript(Script), FParams(Params), FLog(Log), FThrName(ThrName), FPCnt(PCnt),
      FSData(std::move(channelValues)), FSDataError(std::move(channelError))
{
    setObjectName(FThrName);
}

void TThreadCMD::run()
{
    QString mark;
    QString failure;
    try {
        // Thrown rather than returned, so a session that could not be read ends like a channel
        // that could not be made: one log line and an absent answer.
        if (!FSDataError.isEmpty())
            throw std::runtime_error(FSDataError.toStdString());
        // The channel lives only inside this block and is gone before the thread reports its end,
        // so what the runner reads later must be kept in the worker's own fields.
        const ICMDPtr channel = CreateWorkerCMD(FSData, FLog);
        mark = channel->GetExtTransact();
        // The reason of a failed send is already in the channel's log lines.
        QString err;
        if (!channel->SendCMDUI(QString(), FCmd, FScript, FParams, 2, 100, FResultCMD, err, mark, nullptr, true,
                                false, false))
            FRefused = channel->RefusedCharacter();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Неизвестная ошибка");
    }
    // The text stays null only when nothing was thrown, so an exception with an empty message
    // still gets its line. The mark is empty when the failure came before the channel gave one.
    if (!failure.isNull() && FLog)
        FLog->WriteError(FCmd + QStringLiteral(" (") + mark + QStringLiteral(") ") + QStringLiteral(":") + failure);
}

void TThreadCollection::Run(const ICollectionOperationPtr& Batch)
{
    if (!Batch)
        return;
    // Read here, on the user-interface thread, so that no worker reads what a login may replace
    // while the batch runs.
    TWorkerChannelValues session;
    QString valuesError;
    try {
        session = TakeWorkerChannelValues(true);
    } catch (const std::exception& e) {
        // A failure here does not stop the batch: the text goes to the workers, which log it and
        // end without an answer, so Run itself does not throw for it.
        valuesError = QString::fromUtf8(e.what());
    }
    RunWith(Batch, session, valuesError);
}

void TThreadCollection::Run(const ICollectionOperationPtr& Batch, const TWorkerChannelValues& Session)
{
    if (Batch)
        RunWith(Batch, Session, QString());
}

void TThreadCollection::RunWith(const ICollectionOperationPtr& Batch, const TWorkerChannelValues& Session,
                                const QString& SessionError)
{
    TThreadLog* const log = dmApi ? dmApi->Log() : nullptr;
    const QPointer<TfmWaitMini> wait = dmApi ? dmApi->fmWaitMiniApi : QPointer<TfmWaitMini>();

    TWorkerChannelValues withoutLogin = Session;
    withoutLogin.Login.clear();
    withoutLogin.Password.clear();

    // Taken once, because it sizes both vectors and starts the count. Absent entries lower it
    // before a thread starts: 3 entries with one absent leave 2 ends to wait for.
    const int count = Batch->GetCount();
    int running = count;
    std::vector<ISEMTRAOperationPtr> operations(static_cast<size_t>(count));
    std::vector<std::unique_ptr<TThreadCMD>> workers(static_cast<size_t>(count));
    QEventLoop loop;
    // The end notifications go to this receiver; leaving Run destroys it with any that are
    // still queued, so a late one never reaches a runner that has gone.
    QObject receiver;
    const bool eventLoop = QCoreApplication::instance() != nullptr;

    // Declared after the vectors, the count and the loop, so it runs before they are destroyed on
    // every way out, exceptions included. Destroying a running QThread aborts the program; waiting
    // for one never started returns at once.
    const auto cleanup = qScopeGuard([&] {
        for (const auto& worker : workers)
            if (worker)
                worker->wait();
        workers.clear();
        if (wait)
            wait->FormWaitMiniHide();
    });
    if (wait)
        wait->FormWaitMiniStart(QStringLiteral("Ожидание ответа сервера"));

    for (int i = 0; i < count; ++i) {
        const ISEMTRAOperationPtr operation = Batch->GetItems(i);
        if (!operation) {
            --running;
            continue;
        }
        // Kept aside so the answer goes back to the operation that was sent, even if the batch's
        // entry is replaced while the nested loop handles input.
        operations[size_t(i)] = operation;
        const QString script = operation->GetScript();
        // Scripts of the "qm/" family are sent without login and password.
        const bool anonymous = script.contains(QStringLiteral("qm/"));
        auto worker = std::make_unique<TThreadCMD>(operation->GetCmd(), script, operation->GetParams(), log,
                                                   QStringLiteral("Поток №") + QString::number(i + 1), &running,
                                                   anonymous ? withoutLogin : Session, SessionError);
        // Connected before the start, so the end of a quick worker cannot be missed. The queued
        // call runs on this thread, which lets Ended change the count without a lock.
        if (eventLoop) {
            TThreadCMD* const w = worker.get();
            QObject::connect(w, &QThread::finished, &receiver, [w, &running, &loop] {
                w->Ended();
                if (running <= 0)
                    loop.quit();
            }, Qt::QueuedConnection);
        }
        workers[size_t(i)] = std::move(worker);
    }

    for (const auto& worker : workers)
        if (worker)
            worker->start();

    // Queued calls need an application object, so without one the threads are waited for in turn.
    // With one, the count decides and not the loop's return, since exec can come back before the
    // last worker has ended.
    if (eventLoop) {
        // A nested loop rather than polling: the windows keep painting and input keeps arriving.
        while (running > 0)
            loop.exec();
    } else {
        for (const auto& worker : workers)
            if (worker) {
                worker->wait();
                worker->Ended();
            }
    }

    for (int i = 0; i < count; ++i)
        if (const auto& worker = workers[size_t(i)]) {
            // The end signal is sent while the thread is still finishing; this wait makes sure it
            // is over before its answer is read.
            worker->wait();
            const ISEMTRAOperationPtr& operation = operations[size_t(i)];
            IResultCMDPtr result = worker->ResultCMD();
            // Here, on the user-interface thread, the refusal can name the input the way its window shows it.
            if (const QString refusal = InputRefusalText(operation->GetParams(), worker->Refused());
                !refusal.isEmpty()) {
                result = CreateResultCMD(operation->GetCmd(), operation->GetScript());
                result->SetResult(1);
                result->SetResult_text(refusal);
            }
            operation->SetResult(result);
        }
}

IThreadCollectionPtr CreateThreadCollection()
{
    return std::make_shared<TThreadCollection>();
}
