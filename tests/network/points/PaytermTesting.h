#pragma once

// A session on the stand-in whose key carries a 15-digit dealer ID and chosen passport codes, and the
// answers the terminal screens read.
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QStringList>
#include <QTest>

namespace paytermtest {

inline const QString kOwnId = QStringLiteral("710000000000001");
inline const QString kSubId = QStringLiteral("710000000000010");

// False (with the reason) when the key could not be written or opened.
inline bool LogInAsDealer(testsupport::ServiceFixture& f, const QStringList& passportCodes, QString& reason)
{
    f.LogIn();
    testkey::KeyFields fields;
    fields.id = kOwnId.toLatin1();
    const QString path = f.api->PathSettings + QStringLiteral("user.dat");
    if (!testkey::WriteKeyFile(path, fields)) {
        reason = QStringLiteral("cannot write ") + path;
        return false;
    }
    TUserKeyEnvironment env;
    env.DataFolder = f.api->PathSettings;
    IUserKeyPtr key = CreateUserKey(env);
    if (!key->Open(path, reason))
        return false;
    key->SetLogin(testsupport::ServiceFixture::Login);
    key->SetPassword(testsupport::ServiceFixture::Password);
    key->SetPassportsCode(passportCodes);
    f.api->UserKey = key;
    return true;
}

inline void ServeFixtures(standin::Server& server, const QStringList& commands)
{
    for (const QString& cmd : commands)
        server.onCommandFixture(cmd, QStringLiteral("standin/network/") + cmd + QStringLiteral(".xml"));
}

// The request's names that belong to `wanted`, in wire order.
inline QStringList NamesAmong(const standin::RecordedRequest& r, const QStringList& wanted)
{
    QStringList out;
    for (const QString& n : r.names())
        if (wanted.contains(n))
            out << n;
    return out;
}

} // namespace paytermtest
