#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class QPushButton;
class TfmWaitMini;

// A long job of the registry preview behind the service object's wait window: what it does, how far it is
// (the line under it, a few times a second) and "Прервать", offered only for jobs where stopping loses nothing.
// The window is painted by the event loop the job runs from; nothing here turns the loop from inside an update.
// Without a service object the job runs without a window and cannot be stopped.
class TRegistryJob
{
public:
    explicit TRegistryJob(const QString& what);
    ~TRegistryJob();
    TRegistryJob(const TRegistryJob&) = delete;
    TRegistryJob& operator=(const TRegistryJob&) = delete;

    // Calls `step` (one small piece of the job, false once there is no more) from this thread's event loop, as
    // many times in a turn as fit in a few milliseconds, until it is done or stopped. False when it was stopped.
    bool RunInSteps(const std::function<bool()>& step);
    // Runs `work` on a worker while a local event loop keeps the window alive; `work` reads `stop` and returns early
    // once it is set, and must not touch any window. False when it was stopped.
    bool RunOnWorker(const std::function<void(const std::atomic<bool>& stop)>& work);

    // The line under what goes on; from any thread. Shown at the next turn of the loop.
    void SetState(const QString& state);
    bool Stopped() const { return FStop; }

    static constexpr int SliceMs = 30;
    static constexpr int ShowEveryMs = 100;

private:
    void Show();

    QPointer<TfmWaitMini> FWait;
    QPointer<QPushButton> FButton;
    std::atomic<bool> FStop{false};
    mutable std::mutex FLock;
    QString FState, FShown;
};
