#pragma once

// The session the subsystems' test kits build on: the stand-in with a logged-in service object, the
// recording message service and readers of what was sent and shown. A kit picks its login and when the
// boxes start being recorded (before the login, or only after it); screenshots and scripted modal dialogs
// are shared too.

#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QDir>
#include <QLineEdit>
#include <QQueue>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>

namespace testsupport {

class SessionKit
{
public:
    SessionKit() : messages(std::make_shared<ui::RecordingMessageService>()) {}
    ~SessionKit() { ui::setMessageService(nullptr); }
    SessionKit(const SessionKit&) = delete;
    SessionKit& operator=(const SessionKit&) = delete;

    // The boxes shown from now on are recorded.
    void RecordMessages() { ui::setMessageService(messages); }
    // The login with a key file that carries the test certificate, so that workers open channels of their own;
    // throws with the reason when it fails.
    void LogInWithKeyFile()
    {
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            throw std::runtime_error(reason.toStdString());
    }

    QList<standin::RecordedRequest> Sent(const QString& cmd) const { return RequestsOf(*f.server, cmd); }
    QStringList Boxes() const { return testsupport::Boxes(*messages); }
    QString Lang(const char* name) const { return f.api->LangMsg.GetMessage(QLatin1String(name)); }

    ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Modal dialogs answered in turn: each handler works the dialog and returns its result code; a dialog with no
// handler left is cancelled.
class ModalScript
{
public:
    ModalScript()
    {
        SetModalRunner([this](QDialog& dialog) {
            ++shown;
            names << dialog.metaObject()->className();
            if (FSteps.isEmpty())
                return int(QDialog::Rejected);
            return FSteps.dequeue()(dialog);
        });
    }
    ~ModalScript() { SetModalRunner({}); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void then(std::function<int(QDialog&)> step) { FSteps.enqueue(std::move(step)); }
    // The one-value input: types `text` and confirms.
    void type(const QString& text)
    {
        then([text](QDialog& d) {
            auto* input = qobject_cast<TFmInput*>(&d);
            if (!input)
                return int(QDialog::Rejected);
            input->edtInput->setText(text);
            return int(QDialog::Accepted);
        });
    }
    int shown = 0;
    QStringList names;   // class names of the dialogs shown, in order

private:
    QQueue<std::function<int(QDialog&)>> FSteps;
};

// Saves a window's picture for the screenshots when BREVANTO_SHOTS names a folder.
inline void Shot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name));
}

// The whole screen as the X server shows it, window manager's frames and sizing included, when
// BREVANTO_SCREEN_SHOTS names a folder and the program runs on a display (xvfb-run with a window manager, QT_QPA_PLATFORM
// xcb): offscreen grabs draw a widget alone, at the size Qt gave it. Needs ImageMagick's import.
inline bool ScreenShotsWanted() { return !qEnvironmentVariable("BREVANTO_SCREEN_SHOTS").isEmpty(); }
inline void ScreenShot(const QString& name)
{
    if (!ScreenShotsWanted())
        return;
    const QString folder = qEnvironmentVariable("BREVANTO_SCREEN_SHOTS");
    QDir().mkpath(folder);
    QTest::qWait(500);   // the window manager places and frames the window
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), QDir(folder).filePath(name + QStringLiteral(".png"))});
}

} // namespace testsupport
