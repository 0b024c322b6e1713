#pragma once

// The walks of every window start from the demo set's main window: its user logged in, the program's openers
// registered, the window shown where the walk wants it.
#include "app/ProgramOpeners.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoSession.h"

#include <QRect>
#include <QTest>

namespace testsupport {

// False with the reason when the demo set or the login failed, or the window did not show.
inline bool ShowDemoMainWindow(DemoSession& demo, TfmMain& window, const QRect& geometry, QString& why)
{
    if (!demo.Ready(why))
        return false;
    RegisterProgramOpeners();
    demo.SignIn(window);
    if (!window.LoggedIn()) {
        why = QStringLiteral("the demo user did not log in");
        return false;
    }
    window.setGeometry(geometry);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        why = QStringLiteral("the main window was not shown");
        return false;
    }
    return true;
}

} // namespace testsupport
