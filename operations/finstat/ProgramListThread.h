#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/CMD.h"
#include "core/channel/CMDOruma.h"
#include "core/channel/SessionStamp.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class TThreadLog;

// A background load of the financial statistics: the request runs on the worker's own channel and log, and
// SetList runs afterwards on the user-interface thread (a queued call from the finished thread). The worker
// frees itself when done; the screen that started it is not waited for and may be gone by then, so it is
// reached only through a guarded pointer.
class TThreadFinOperation : public QThread
{
    Q_OBJECT
public:
    // `screen` only guards the delivery: while it lives, errors are shown and `delivered` runs.
    explicit TThreadFinOperation(QObject* screen);
    ~TThreadFinOperation() override;

    // Workers not yet freed (tests wait for them).
    static int Running();

    // Called on the user-interface thread after SetList, while the screen lives.
    std::function<void()> Delivered;

protected:
    void run() override;
    // On the worker's thread: true when the list arrived; otherwise FErr says why (empty: nothing to say).
    virtual bool GetList() = 0;
    // On the user-interface thread, after a successful GetList.
    virtual void SetList() = 0;

    bool HasSession() const { return FHasSession; }
    TWorkerChannelValues FValues;
    QString FLogFile;
    QString FErr;

private:
    void deliver();

    QPointer<QObject> FScreen;
    TSessionStamp FSession;   // a result of an earlier login is dropped
    bool FHasSession = false;
    bool FOk = false;
};

// The list of programs for the search dialog: "getlist_program" on "semtra/register_partner.py"; each row
// becomes an entry of the programs map, "name" → "code_program".
class TThreadProgramsList : public TThreadFinOperation
{
    Q_OBJECT
public:
    // The thread keeps its own reference to the map.
    TThreadProgramsList(QObject* screen, IHybridArrayPtr programs);

    // Creates and starts one (normal priority); it frees itself.
    static TThreadProgramsList* Start(QObject* screen, const IHybridArrayPtr& programs);

protected:
    bool GetList() override;
    void SetList() override;

private:
    IHybridArrayPtr FPrograms;
    IResultCMDPtr FRes;
    IDataSetPtr FTable;
};
