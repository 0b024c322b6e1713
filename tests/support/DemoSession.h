#pragma once

// The demo data set on the stand-in as its user meets it: the demo's answers, the recording message service,
// the key-file login with the user's command numbers, and the login of the main window.
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/login/Authorization.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/standin/Demo.h"
#include "tests/support/ServiceFixture.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace testsupport {

class DemoSession
{
public:
    // Installs the demo set; `error` says why when it could not.
    DemoSession()
    {
        standin::installDemo(*f.server, user, {}, &error);
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        Openers().Clear();
    }
    ~DemoSession()
    {
        ui::setMessageService(nullptr);
        Openers().Clear();
    }
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    // The login with the demo user's key file and command numbers.
    bool LogIn(QString& reason)
    {
        if (!f.LogInWithKeyFile(reason))
            return false;
        f.api->UserKey->SetAccessComands(ParseAccessCommands(user.accessCommands));
        FLoggedIn = true;
        return true;
    }

    // The demo set installed and the key-file login done: what most tests on the demo set start from.
    bool Ready(QString& reason)
    {
        if (!error.isEmpty()) {
            reason = error;
            return false;
        }
        return LogIn(reason);
    }

    // The dictionaries the login fetches after the key was accepted.
    bool LoadSessionDictionaries(QString& reason)
    {
        IResultCMDPtr params, keywords;
        if (TLocalData::GetListSemtraCmdParams(params) && TLocalData::GetListKeywords(keywords))
            return true;
        reason = messages->lastText();
        return false;
    }

    // Logs the main window in as the login dialog would: the key-file login unless LogIn came first, then
    // `afterLogin` (what the login fetches that a test needs).
    void SignIn(TfmMain& window, std::function<void()> afterLogin = {})
    {
        window.Authorize = [this, afterLogin](QString& server) {
            QString why;
            if (FLoggedIn)
                f.api->UserKey->SetAccessComands(ParseAccessCommands(user.accessCommands));
            else if (!LogIn(why))
                return false;
            f.api->ConfigKRV->Authorization->SetIsAuth(true);
            if (afterLogin)
                afterLogin();
            server = QStringLiteral("Демо-сервер");
            return true;
        };
        window.mMnInputClick();
    }

    // The texts of the error boxes shown.
    QStringList Errors() const
    {
        QStringList out;
        for (const auto& box : messages->shown)
            if (box.kind == ui::MessageKind::Error)
                out << box.text;
        return out;
    }

    ServiceFixture f;
    const standin::DemoUser user;
    QString error;
    std::shared_ptr<ui::RecordingMessageService> messages;

private:
    bool FLoggedIn = false;
};

} // namespace testsupport
