#pragma once

// What the PIN tests share besides the card folder: the dictionaries the PIN screens read from the other
// folders (accounts, service groups, field definitions, points) and the sample import files.

#include "tests/cards/CardsTesting.h"
#include "tests/standin/NetworkHandlers.h"

#include <QComboBox>
#include <QTest>

namespace pinstest {

inline void Serve(standin::Server& server, const QList<QPair<QString, QString>>& overrides = {})
{
    cardstest::Serve(server, overrides);
    server.onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
    server.onCommandFixture(QStringLiteral("getlist_group"), QStringLiteral("standin/services/getlist_group.xml"));
    server.onCommandFixture(QStringLiteral("getlist_field"), QStringLiteral("standin/users/getlist_field.xml"));
    standin::installNetworkHandlers(server);
}

inline QString SampleFile(const char* name)
{
    return standin::Server::fixturesFolder() + QStringLiteral("/pins/") + QLatin1String(name);
}

// The account list has finished its background load.
inline bool AccountsLoaded(const QComboBox* accounts)
{
    return QTest::qWaitFor([accounts] { return !accounts->isEditable(); }, 10000);
}

} // namespace pinstest
