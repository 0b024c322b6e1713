#pragma once

// What the card-sale tests share beyond the card tests' kit: the stand-in answering the sale folder's commands
// and the neighbouring answers these dialogs read (accounts, card types, the user's cards).

#include "tests/cards/CardsTesting.h"

#include <QComboBox>
#include <QTest>

namespace saletest {

using namespace cardstest;

// The card folder, and the accounts, card types and own cards from their folders.
inline void ServeSale(standin::Server& server, const QList<QPair<QString, QString>>& overrides = {})
{
    Serve(server, overrides);
    server.onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
    server.onCommandFixture(QStringLiteral("getlist_mcard"), QStringLiteral("standin/accounts/getlist_mcard.xml"));
    for (const auto& [cmd, file] : overrides)
        server.onCommandFixture(cmd, kFolder + file);
}

// The account list the dialogs load in the background has arrived.
inline bool WaitAccounts(QComboBox& combo)
{
    return QTest::qWaitFor([&] { return combo.count() > 1 && !combo.isEditable(); }, 10000);
}

// "name=value" of the request's own fields.
inline QStringList Fields(const standin::RecordedRequest& r, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << n + u'=' + r.param(n);
    return out;
}

} // namespace saletest
