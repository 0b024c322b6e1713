// Brevanto: the back-office client of the processing centre.
#include "app/ProgramOpeners.h"
#include "shell/Version.h"
#include "shell/mainwindow/ApplicationStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevanto"));
    QApplication::setApplicationVersion(QStringLiteral(BREVANTO_VERSION));

    RegisterProgramOpeners();

    // Declared after app and so destroyed before it. When Start returns false, the process ends
    // with code 1 and the event loop never runs.
    TApplicationStart start;
    if (!start.Start())
        return 1;
    start.ShowMain();
    return app.exec();
}
