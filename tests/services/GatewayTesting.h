/*
 * Helpers that have a test server answer commands from canned XML and then reduce what was sent or
 * logged to values a test can compare. A test calls ServeFixtures before the code under test sends
 * its commands, then hands a recorded request to OwnParams or its service fixture to LogText. No
 * state is kept here; it lives in the server and fixture passed in.
 */
#pragma once

// What the gateway screens' tests share: the demo fixtures, the keyword dictionary of the login, the
// requests' own parameters and the boxes shown.

#include "core/ThreadLog.h"
#include "core/channel/CMD.h"
#include "core/service/dmApi.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/Keywords.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace gatewaytest {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;

inline const QString kFixtures = QStringLiteral("standin/services/");

// What every request carries besides the command's own parameters.
inline const QStringList kChannelParams{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                        "lang", "program",      "mac_address",        "semtra_protocol_version"};

inline QStringList OwnParams(const RecordedRequest& request)
{
    QStringList own;
    // The result follows the iteration order of request.params, so an expected list has to be
    // written in that order. With cmd, lang and id=7 sent, just "id=7" is left.
    for (const auto& [name, value] : request.params)
        if (!kChannelParams.contains(name))
            own.append(name + QLatin1Char('=') + value);
    return own;
}

inline AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    // Each name is paired with its own upper-case form, so "code" gives {code, CODE}.
    for (const QString& c : columns)
        t.columns.append({c, c.toUpper()});
    t.rows = rows;
    return t;
}

using testsupport::RequestsOf;

using testsupport::Boxes;

using testsupport::LoadKeywords;

// Answers each command from its demo fixture.
inline void ServeFixtures(standin::Server& server, const QStringList& cmds)
{
    for (const QString& cmd : cmds) {
        const QString users = QStringLiteral("standin/users/") + cmd + QStringLiteral(".xml");
        // A file in the users folder wins over one in kFixtures. The second path is not checked
        // for existence here.
        const bool inUsers = QFile::exists(standin::Server::fixturesFolder() + QLatin1Char('/') + users);
        server.onCommandFixture(cmd, inUsers ? users : kFixtures + cmd + QStringLiteral(".xml"));
    }
}

inline QString LogText(testsupport::ServiceFixture& f)
{
    // The file is read back through a separate handle, so lines the log still holds must reach the
    // disk first.
    f.api->Log()->Flush();
    QFile file(f.api->Log()->CurrentFilePath());
    // A file that cannot be opened reads as empty text, the same as an empty log.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace gatewaytest
