#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QPushButton;
class TfmWaitMini;

// A long piece of local work a user started (a save, an export, a report's pages) behind the service object's wait
// window: what it does, how far it is ("Строка N из M", "Страница N из M") and "Прервать". The work reports each
// step; a few times a second the window shows the latest step and the loop takes its paint and the user's stop,
// never at every step. Without a service object the work runs without a window and cannot be stopped. A job begun
// while another runs (a report laid out for a print being prepared) is a part of it: it says what it does in the same
// window, under the same "Прервать", and stopping one stops both.
class TWaitJob
{
public:
    enum class TUnit { Rows, Pages, Percent };

    explicit TWaitJob(const QString& what);
    ~TWaitJob();
    TWaitJob(const TWaitJob&) = delete;
    TWaitJob& operator=(const TWaitJob&) = delete;

    // The work is at `done` of `total`; false once the user stopped it, and from then on.
    bool Step(qint64 done, qint64 total, TUnit unit = TUnit::Rows);
    bool Stopped() const { return FRoot->FStopped; }

    // The text the window shows for a step.
    static QString StateText(qint64 done, qint64 total, TUnit unit);

    static constexpr int ShowEveryMs = 100;

private:
    TWaitJob* FOuter = nullptr;
    TWaitJob* FRoot = this;
    QString FOuterStatus;
    QPointer<TfmWaitMini> FWait;
    QPointer<QPushButton> FStop;
    QElapsedTimer FShown;
    bool FStopped = false;
};
