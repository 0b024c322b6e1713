#pragma once

// A login whose user key names a real certificate and key, as workers' own channels need:
// ServiceFixture::LogIn's key has none.

#include "tests/support/FileHelpers.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

namespace testsupport {

// False (with the reason) when the key file cannot be written or opened.
inline bool LogInWithKeyFile(ServiceFixture& f, QString& reason)
{
    f.LogIn();
    testkey::KeyFields fields;
    fields.certificate = ReadAll(SharedCertificates().clientCertFile());
    fields.privateKey = ReadAll(SharedCertificates().clientKeyFile());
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
    key->SetLogin(ServiceFixture::Login);
    key->SetPassword(ServiceFixture::Password);
    f.api->UserKey = key;
    return true;
}

} // namespace testsupport
