#include "shell/mainwindow/ApplicationStart.h"

#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "core/text/ProgramLocale.h"
#include "platform/ui/MessageService.h"
#include "shell/export/ReportWait.h"
#include "shell/mainwindow/FontPreload.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/StartForm.h"

#include <QCoreApplication>
#include <QScreen>

#include <exception>

TApplicationStart::TApplicationStart(const QString& ProgramFolder, const QString& AppDataFolder)
    : FProgramFolder(ProgramFolder), FAppDataFolder(AppDataFolder)
{
}

TApplicationStart::~TApplicationStart()
{
    // Reverse order of creation: the service object, then the main window with the screens in its tabs.
    FApi.reset();
    FMain.reset();
    FSplash.reset();
}

QString TApplicationStart::AboutText()
{
    return QStringLiteral("г.Москва, Июль 2023г.");
}

void TApplicationStart::Fail(const QString& text)
{
    FSplash.reset();
    // Texts made for carriage-return line ends break their lines here too.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ui::messages().showMessage(ui::MessageKind::Error, QStringLiteral("Ошибка"),
                               QStringLiteral("Программа не может быть запущена.\n") + shown, nullptr);
}

bool TApplicationStart::Start()
{
    // Before any window: every control built from here on reads and shows numbers and dates one way.
    ApplyProgramLocale();
    PreloadFontDatabase();
    try {
        if (FProgramFolder.isEmpty() && FAppDataFolder.isEmpty())
            InitGlobalVars();
        else
            InitGlobalVars(FProgramFolder, FAppDataFolder);
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
        return false;
    }
    FSteps << QStringLiteral("folders");

    try {
        FSplash = std::make_unique<TfmStartForm>();
        FSplash->show();
        FSteps << QStringLiteral("splash");
        QCoreApplication::processEvents();

        FMain = std::make_unique<TfmMain>();
        FSteps << QStringLiteral("main window");
        FApi = std::make_unique<TdmApi>();
        FSteps << QStringLiteral("service object");
        FApi->SetAbout(AboutText());
        InstallReportWait();
    } catch (const std::exception& e) {
        FApi.reset();
        FMain.reset();
        Fail(QString::fromUtf8(e.what()));
        return false;
    }
    FSplash.reset();
    FSteps << QStringLiteral("splash closed");
    return true;
}

void TApplicationStart::ShowMain()
{
    if (!FMain)
        return;
    // Without a window manager "maximised" has no effect: start with the screen's size then too.
    if (QScreen* screen = FMain->screen())
        FMain->setGeometry(screen->availableGeometry());
    FMain->showMaximized();
}
