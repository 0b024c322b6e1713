#include "shell/export/ReportWait.h"

#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

class TReportWait : public IReportProgress
{
public:
    void Begin(const QString& what, int pages) override
    {
        FStopped = false;
        FWait = dmApi ? dmApi->fmWaitMiniApi : nullptr;
        if (!FWait)
            return;
        FWait->FormWaitMiniStart(what);
        // Stopping loses nothing here (the report stays, the file is not written), so the window offers it for
        // this job only.
        FStop = new QPushButton(QStringLiteral("Прервать"), FWait);
        FStop->setObjectName(QStringLiteral("btnStop"));
        if (QLayout* layout = FWait->layout())
            layout->addWidget(FStop);
        QObject::connect(FStop, &QPushButton::clicked, [this] { FStopped = true; });
        FStop->show();
        FShown.invalidate();
        Show(0, pages);
    }

    bool Page(int page, int pages) override
    {
        if (FWait && (!FShown.isValid() || FShown.elapsed() >= ShowEveryMs || page == pages))
            Show(page, pages);
        return !FStopped;
    }

    void End() override
    {
        delete FStop.data();
        if (FWait)
            FWait->FormWaitMiniHide();
        FWait = nullptr;
    }

private:
    // The window's text and a turn of the loop for its paint and for the stop, a few times a second: the
    // wait window is modal, so nothing but it takes input meanwhile.
    void Show(int page, int pages)
    {
        FWait->FormWaitMiniUpdateState(page > 0 ? QStringLiteral("Страница %1 из %2").arg(page).arg(pages)
                                                : QStringLiteral("Страниц: %1").arg(pages));
        QCoreApplication::processEvents();
        FShown.start();
    }

    static constexpr int ShowEveryMs = 100;

    QPointer<TfmWaitMini> FWait;
    QPointer<QPushButton> FStop;
    QElapsedTimer FShown;
    bool FStopped = false;
};

} // namespace

void InstallReportWait()
{
    SetReportProgress(std::make_shared<TReportWait>());
}
