#pragma once

#include "core/answers/HybridArray.h"
#include "core/channel/SessionStamp.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>

class ICMD;
class QLabel;
class TThreadLog;
using ICMDPtr = std::shared_ptr<ICMD>;

// Looks up a subdealer's name ("get_corr_name") off the user-interface thread, on a channel and a log of its
// own, and writes it into the label. The label is reached only on the user-interface thread and only while it
// exists, so a dialog closed before the answer arrives is left alone. A failure is written to the worker's log
// only. Frees itself when done.
class TThreadGetInfoSubDialer : public QThread
{
    Q_OBJECT
public:
    // Starts a lookup at idle priority; false (and nothing started) without a session channel or a user key.
    static bool Start(const QString& uid, QLabel* label);

    // Lookups not yet deleted.
    static int Running();

    ~TThreadGetInfoSubDialer() override;

protected:
    void run() override;

private:
    TThreadGetInfoSubDialer(const QString& uid, QLabel* label);
    void Deliver();

    QString FUid;
    QPointer<QLabel> FLabel;
    TSessionStamp FSession;
    QString FResultText;

    std::unique_ptr<TThreadLog> FLog;
    ICMDPtr FChannel;
    bool FOk = false;
    QString FErr;
};
