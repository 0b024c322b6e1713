#pragma once

// What the tests of the operation action dialogs share: a logged-in session against the stand-in, the
// recording message service, and readers of what was sent and shown.

#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QDir>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace actiontest {

using standin::RecordedRequest;

using testsupport::RequestsOf;

// The request's own parameters "name=value" in wire order, without those the channel adds.
inline QStringList OwnParams(const RecordedRequest& request)
{
    static const QStringList channel{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                     "lang", "program",      "mac_address",        "semtra_protocol_version"};
    QStringList own;
    for (const auto& [name, value] : request.params)
        if (!channel.contains(name))
            own.append(name + QLatin1Char('=') + value);
    return own;
}

struct Session
{
    Session()
    {
        f.LogIn();
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    ~Session()
    {
        ui::setMessageService(nullptr);
        Openers().Clear();
    }

    // "E:text" for error boxes, "I:text" for the others, in order.
    QStringList Boxes() const
    {
        QStringList out;
        for (const auto& s : messages->shown)
            out << (s.kind == ui::MessageKind::Error ? QStringLiteral("E:") : QStringLiteral("I:")) + s.text;
        return out;
    }
    QList<RecordedRequest> Sent(const QString& cmd) const { return RequestsOf(*f.server, cmd); }
    void Fixture(const QString& cmd)
    {
        f.server->onCommandFixture(cmd, QStringLiteral("standin/operations/") + cmd + QStringLiteral(".xml"));
    }
    QString Lang(const char* name) const { return f.api->LangMsg.GetMessage(QLatin1String(name)); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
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

} // namespace actiontest
