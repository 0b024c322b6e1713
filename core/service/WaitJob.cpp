#include "core/service/WaitJob.h"

#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPushButton>

namespace {

TWaitJob*& RunningWaitJob()
{
    static TWaitJob* running = nullptr;
    return running;
}

} // namespace

TWaitJob::TWaitJob(const QString& what) : FOuter(RunningWaitJob()), FWait(dmApi ? dmApi->fmWaitMiniApi : nullptr)
{
    RunningWaitJob() = this;
    if (FOuter) {
        FRoot = FOuter->FRoot;
        FWait = FOuter->FWait;
        if (FWait) {
            FOuterStatus = FWait->StatusText();
            FWait->ShowStatus(what, false);
        }
        return;
    }
    if (!FWait)
        return;
    FWait->FormWaitMiniStart(what);
    // A job stopped keeps what it would replace and leaves nothing written, so every job offers it.
    FStop = new QPushButton(QStringLiteral("Прервать"), FWait);
    FStop->setObjectName(QStringLiteral("btnStop"));
    if (QLayout* layout = FWait->layout())
        layout->addWidget(FStop);
    QObject::connect(FStop, &QPushButton::clicked, FStop, [this] { FStopped = true; });
    FStop->show();
}

TWaitJob::~TWaitJob()
{
    RunningWaitJob() = FOuter;
    if (FOuter) {
        if (FWait)
            FWait->ShowStatus(FOuterStatus, false);
        return;
    }
    delete FStop.data();
    if (FWait)
        FWait->FormWaitMiniHide();
}

QString TWaitJob::StateText(qint64 done, qint64 total, TUnit unit)
{
    switch (unit) {
    case TUnit::Rows:
        return QStringLiteral("Строка %1 из %2").arg(done).arg(total);
    case TUnit::Pages:
        return QStringLiteral("Страница %1 из %2").arg(done).arg(total);
    case TUnit::Percent:
        break;
    }
    return QStringLiteral("%1%").arg(total > 0 ? done * 100 / total : 0);
}

bool TWaitJob::Step(qint64 done, qint64 total, TUnit unit)
{
    if (!FWait || Stopped())
        return !Stopped();
    if (FShown.isValid() && FShown.elapsed() < ShowEveryMs && done < total)
        return true;
    FWait->ShowState(StateText(done, total, unit));
    // The one turn of the loop between steps: the paint and the click on "Прервать" (the window is modal, so no
    // other window takes input meanwhile). A job started from inside that turn has no turn of its own.
    static bool turning = false;
    if (!turning) {
        turning = true;
        QCoreApplication::processEvents();
        turning = false;
    }
    FShown.start();
    return !Stopped();
}
