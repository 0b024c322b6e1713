#pragma once

// What the support desk tests share: the stand-in answering every command of the access folder (and the few the
// side panel borrows from other folders), a logged-in session whose key file carries the test certificate (the
// loaders and the notifications worker make channels of their own), and dialogs worked through the modal runner.

#include "shell/ModalRunner.h"
#include "tests/standin/AccessHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/SessionKit.h"

#include <QDir>
#include <QTest>

namespace supporttest {

inline const QString kFolder = QStringLiteral("standin/access/");

// Every file of the access folder answers the command of its name; `overrides` maps a command to a file below
// the access folder (a variant).
inline void Serve(standin::Server& server, const QList<QPair<QString, QString>>& overrides = {})
{
    const QDir dir(standin::Server::fixturesFolder() + QLatin1Char('/') + kFolder);
    for (const QString& file : dir.entryList({QStringLiteral("*.xml")}, QDir::Files))
        server.onCommandFixture(QFileInfo(file).completeBaseName(), kFolder + file);
    server.onCommandFixture(QStringLiteral("sub_getlist_zenk"), QStringLiteral("standin/operations/sub_getlist_zenk.xml"));
    server.onCommandFixture(QStringLiteral("right_getparams_trust"), QStringLiteral("standin/users/right_getparams_trust.xml"));
    server.onCommandFixture(QStringLiteral("sub_get_user_info"), kFolder + QStringLiteral("variants/user_data_avatar.xml"));
    server.onCommandFixture(QStringLiteral("getlist_level_trust"), QStringLiteral("standin/users/getlist_level_trust.xml"));
    server.onCommandFixture(QStringLiteral("adm_getlist_type_passport"),
                            QStringLiteral("standin/dictionaries/adm_getlist_type_passport.xml"));
    server.onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
    standin::installExampleFiles(server);
    for (const auto& [cmd, file] : overrides)
        server.onCommandFixture(cmd, kFolder + file);
}

struct Session : testsupport::SessionKit
{
    Session()
    {
        RecordMessages();
        LogInWithKeyFile();
        Serve(*f.server);
    }
    ~Session() { SetModalRunner({}); }
    QList<standin::RecordedRequest> sent(const QString& cmd) const { return Sent(cmd); }
    QStringList boxes() const { return Boxes(); }
};

using testsupport::ModalScript;

} // namespace supporttest
