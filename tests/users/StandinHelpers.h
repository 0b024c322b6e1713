#pragma once

// Small builders of stand-in answers and readers of recorded requests for the users screens' tests.

#include "tests/standin/StandinServer.h"
#include "tests/support/StandinRequests.h"

#include <QStringList>

namespace usertest {

// What every request carries besides the command's own parameters.
inline const QStringList kChannelParams{"cmd",  "ext_transact", "device_fingerprint", "login",
                                        "password", "mac_address"};

// The command's own parameters as "name=value", in wire order.
inline QStringList OwnParams(const standin::RecordedRequest& request, const QStringList& skip = kChannelParams)
{
    QStringList own;
    for (const auto& [name, value] : request.params)
        if (!skip.contains(name))
            own.append(name + QLatin1Char('=') + value);
    return own;
}

inline standin::AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    standin::AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c.toUpper()});
    t.rows = rows;
    return t;
}

inline standin::Answer WithTables(const QList<standin::AnswerTable>& tables)
{
    standin::Answer a;
    a.tables = tables;
    return a;
}

// The requests of one command, in order.
using testsupport::RequestsOf;

} // namespace usertest
