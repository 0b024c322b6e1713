#pragma once

#include "core/ThreadLog.h"
#include "core/answers/DataSet.h"
#include "core/channel/CMD.h"
#include "core/channel/SessionStamp.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>

// A background request of the support desk on a channel of its own: GetData runs on the worker, SetData on the
// user-interface thread once the worker has ended, and only while the receiver (the window it fills) still
// exists and the session that started it is still logged in, so that a worker finishing after its window
// closed or after another login touches nothing. The worker frees itself.
class TThreadMessageOperation : public QThread
{
    Q_OBJECT
public:
    // The channel and its log (`logName` in the program's log folder) are made here, on the user-interface
    // thread, from the logged-in session; without one the worker does nothing.
    // `enabled` false: no channel either (the user may not run the worker's command).
    TThreadMessageOperation(QObject* receiver, const QString& logName, bool enabled = true);
    ~TThreadMessageOperation() override;

    // Workers of this kind not yet freed.
    static int Running();

protected:
    // On the worker: true when SetData is to run.
    virtual bool GetData() = 0;
    // On the user-interface thread, with the receiver alive.
    virtual void SetData() = 0;
    // On the user-interface thread after a GetData that returned false, with the receiver alive.
    virtual void Failed() {}

    void run() override;

    // Sends on the worker's channel, the result code checked unless `checkResult` is false; false with the reason.
    bool Send(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params,
              int tries, int waitMs, IResultCMDPtr& res, QString& err, bool checkResult = true);

    TThreadLog* Log() const { return FLog.get(); }
    bool HasChannel() const { return bool(FChannel); }
    QObject* Receiver() const { return FReceiver.data(); }

private:
    QPointer<QObject> FReceiver;
    TSessionStamp FSession;
    std::unique_ptr<TThreadLog> FLog;
    ICMDPtr FChannel;
    bool FOk = false;
};
