#pragma once

// What the tests of the users list's per-user dialogs share: answers to build, the request's own
// parameters, the boxes shown.

#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"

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

// The requests of one command.
inline QList<RecordedRequest> RequestsOf(const standin::Server& server, const QString& cmd)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests())
        if (r.cmd() == cmd)
            out.append(r);
    return out;
}

// The kinds and texts of the boxes shown, as "E:text" / "I:text" / "C:text" / "W:text".
inline QStringList Boxes(const ui::RecordingMessageService& messages)
{
    QStringList out;
    for (const auto& s : messages.shown) {
        const char* kind = s.kind == ui::MessageKind::Error         ? "E:"
                           : s.kind == ui::MessageKind::Information ? "I:"
                           : s.kind == ui::MessageKind::Warning     ? "W:"
                                                                    : "C:";
        out.append(QLatin1String(kind) + s.text);
    }
    return out;
}

inline QString Lang(const testsupport::ServiceFixture& f, const char* name)
{
    return f.api->LangMsg.GetMessage(QLatin1String(name));
}

} // namespace usertest
