#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/CMDOruma.h"

#include <QList>
#include <QString>
#include "core/answers/RequestBody.h"

#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

class TThreadLog;

// One command of a parallel batch: its name, script, bag and, after a run, its answer.
class ISEMTRAOperation
{
public:
    virtual ~ISEMTRAOperation() = default;
    virtual QString GetCmd() const = 0;
    virtual void SetCmd(const QString& Value) = 0;
    virtual QString GetScript() const = 0;
    virtual void SetScript(const QString& Value) = 0;
    virtual IHybridArrayPtr GetParams() const = 0;
    virtual void SetParams(const IHybridArrayPtr& Value) = 0;
    // Absent after a run whose worker got no answer.
    virtual IResultCMDPtr GetResult() const = 0;
    virtual void SetResult(const IResultCMDPtr& Value) = 0;
};
using ISEMTRAOperationPtr = std::shared_ptr<ISEMTRAOperation>;

class TSEMTRAOperation : public ISEMTRAOperation
{
public:
    // The bag starts empty; the result starts as an empty answer of that command and script.
    TSEMTRAOperation(const QString& Cmd, const QString& Script);

    QString GetCmd() const override { return FCmd; }
    void SetCmd(const QString& Value) override { FCmd = Value; }
    QString GetScript() const override { return FScript; }
    void SetScript(const QString& Value) override { FScript = Value; }
    IHybridArrayPtr GetParams() const override { return FParams; }
    void SetParams(const IHybridArrayPtr& Value) override { FParams = Value; }
    IResultCMDPtr GetResult() const override { return FResult; }
    void SetResult(const IResultCMDPtr& Value) override { FResult = Value; }

private:
    QString FCmd;
    QString FScript;
    IHybridArrayPtr FParams;
    IResultCMDPtr FResult;
};

ISEMTRAOperationPtr CreateSEMTRAOperation(const QString& Cmd, const QString& Script);

// A batch of operations; entries may be absent. Every access takes the batch's lock.
class ICollectionOperation
{
public:
    virtual ~ICollectionOperation() = default;
    // std::out_of_range outside 0 .. GetCount() - 1.
    virtual ISEMTRAOperationPtr GetItems(int Index) const = 0;
    virtual void SetItems(int Index, const ISEMTRAOperationPtr& Operation) = 0;
    // The result of the first operation (in batch order) of that command, ignoring Latin case;
    // absent when there is none.
    virtual IResultCMDPtr GetResult(const QString& Cmd) const = 0;
    virtual int GetCount() const = 0;
};
using ICollectionOperationPtr = std::shared_ptr<ICollectionOperation>;

class TCollectionOperation : public ICollectionOperation
{
public:
    explicit TCollectionOperation(QList<ISEMTRAOperationPtr> Operations);

    ISEMTRAOperationPtr GetItems(int Index) const override;
    void SetItems(int Index, const ISEMTRAOperationPtr& Operation) override;
    IResultCMDPtr GetResult(const QString& Cmd) const override;
    int GetCount() const override;

private:
    mutable std::recursive_mutex FCS;
    QList<ISEMTRAOperationPtr> FArray;
};

ICollectionOperationPtr CreateCollectionOperation(QList<ISEMTRAOperationPtr> Operations);

// One worker of a batch: sends one command on a session channel of its own, made on its own
// thread, and keeps the answer. It touches no window and reports its end only through
// QThread::finished.
class TThreadCMD : public QThread
{
public:
    // `channelValues` are taken on the user-interface thread; when that failed, `channelError`
    // says why and the worker only logs it.
    TThreadCMD(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, TThreadLog* Log,
               const QString& ThrName, int* PCnt, TWorkerChannelValues channelValues,
               QString channelError = QString());

    // Read after the thread has ended.
    IResultCMDPtr ResultCMD() const { return FResultCMD; }
    // The character of a parameter its channel could not carry, read after the thread has ended.
    TRefusedCharacter Refused() const { return FRefused; }
    // Lowers the runner's running count; called on the runner's thread by its end notification.
    void Ended() { --*FPCnt; }

protected:
    void run() override;

private:
    QString FCmd;
    QString FScript;
    IHybridArrayPtr FParams;
    IResultCMDPtr FResultCMD;
    TRefusedCharacter FRefused;
    TThreadLog* FLog;
    QString FThrName;
    int* FPCnt;
    TWorkerChannelValues FSData;
    QString FSDataError;
};

// The parallel runner.
class IThreadCollection
{
public:
    virtual ~IThreadCollection() = default;
    // Sends every present operation of the batch at once, each on its own worker with its own
    // session channel, behind the shared wait window "Ожидание ответа сервера", and keeps the
    // calling thread's event loop running until every worker has ended; then sets each
    // operation's result to its worker's answer (absent when it got none; a refusal naming the input as the
    // window shows it, with result 1, when a parameter held a character the request cannot carry). Absent entries are
    // left untouched. Callers judge status and result themselves.
    virtual void Run(const ICollectionOperationPtr& Batch) = 0;
    // The same for a session the service object does not hold (yet): the workers' channels are made of
    // Session's values.
    virtual void Run(const ICollectionOperationPtr& Batch, const TWorkerChannelValues& Session) = 0;
};
using IThreadCollectionPtr = std::shared_ptr<IThreadCollection>;

class TThreadCollection : public IThreadCollection
{
public:
    TThreadCollection() = default;
    void Run(const ICollectionOperationPtr& Batch) override;
    void Run(const ICollectionOperationPtr& Batch, const TWorkerChannelValues& Session) override;

private:
    void RunWith(const ICollectionOperationPtr& Batch, const TWorkerChannelValues& Session,
                 const QString& SessionError);
};

IThreadCollectionPtr CreateThreadCollection();
