#pragma once

// What the tests of the users list's per-user dialogs share: answers to build, the request's own
// parameters, the boxes shown.

#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QStringList>

namespace usertest {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;

// What every request carries besides the command's own parameters.
inline const QStringList kChannelParams{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                        "lang", "program",      "mac_address",        "semtra_protocol_version"};

// The command's own parameters as "name=value", in wire order.
inline QStringList OwnParams(const RecordedRequest& request)
{
    QStringList own;
    for (const auto& [name, value] : request.params)
        if (!kChannelParams.contains(name))
            own.append(name + QLatin1Char('=') + value);
    return own;
}

inline AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c.toUpper()});
    t.rows = rows;
    return t;
}

inline Answer WithTables(const QList<AnswerTable>& tables)
{
    Answer a;
    a.tables = tables;
    return a;
}

using testsupport::RequestsOf;

using testsupport::Boxes;

inline QString Lang(const testsupport::ServiceFixture& f, const char* name)
{
    return f.api->LangMsg.GetMessage(QLatin1String(name));
}

} // namespace usertest
