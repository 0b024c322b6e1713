#pragma once

// What the transfer and bank-dictionary tests share: a session whose workers may open their own channels,
// the recording message service, the user's own accounts and readers of what was sent.

#include "core/LoadDB.h"
#include "core/TextUtils.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QDir>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace trftest {

using standin::RecordedRequest;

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

// The user's own accounts as "getlist_zenk" lists them.
inline standin::Answer OwnAccounts()
{
    standin::AnswerTable t;
    t.name = QStringLiteral("zenk");
    for (const char* c : {"zenk", "curr", "summ", "name"})
        t.columns.append({QLatin1String(c), QLatin1String(c)});
    t.rows = {{"40817810000000000001", "810", "15000.00", "Основной"},
              {"40817840000000000002", "840", "320.50", "Долларовый"},
              {"42301978000000000003", "978", "1000.00", "Вклад"}};
    standin::Answer a;
    a.tables.append(t);
    return a;
}

struct Session
{
    // Without ownAccounts the server's own answers (the demo set, say) list the accounts.
    explicit Session(bool ownAccounts = true)
    {
        InitGSxBigInt();
        if (ownAccounts)
            f.server->onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) { return OwnAccounts(); });
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            throw std::runtime_error(reason.toStdString());
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    ~Session()
    {
        // Background account lists of dialogs already gone still deliver to nothing; let them end first.
        (void)QTest::qWaitFor([] { return TThreadListZenk::Running() == 0; }, 10000);
        ui::setMessageService(nullptr);
        Openers().Clear();
    }

    QList<RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*f.server, cmd); }
    QStringList Boxes() const { return testsupport::Boxes(*messages); }
    void Fixture(const QString& folder, const QString& cmd)
    {
        f.server->onCommandFixture(cmd, QStringLiteral("standin/") + folder + u'/' + cmd + QStringLiteral(".xml"));
    }
    QString Lang(const char* name) const { return f.api->LangMsg.GetMessage(QLatin1String(name)); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Waits for the background account list of a combo.
inline bool WaitAccounts(QComboBox& combo, int count)
{
    return QTest::qWaitFor([&] { return combo.count() == count && !combo.isEditable(); }, 10000);
}

// Waits for a background account list of any length.
inline bool WaitAnyAccounts(QComboBox& combo)
{
    return QTest::qWaitFor([&] { return combo.count() > 0 && !combo.isEditable(); }, 10000);
}

// Saves a window's picture for the screenshots when BREVANTO_SHOTS names a folder.
inline void Shot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name));
}

} // namespace trftest
