/*
 * Turns a DemoUser and the test certificates into a key file and an Options.ini that refers to it.
 * The key file comes first, then the ini sections in turn, and the first failure ends the work
 * with what was already written left in place. The sections Servers and option are rebuilt from
 * nothing, while sign and BrandSite are filled in only when empty, so a repeated run keeps what
 * was set by hand there.
 */
#include "tests/standin/DemoFiles.h"

#include "core/local/PasswordCipher.h"
#include "platform/IniFile.h"
#include "tests/standin/SettlementHandlers.h"
#include "tests/standin/TestCertificates.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace standin {

namespace {

// When the open fails, bytes is left as it was and the reason, path first, goes to error, which
// may be null.
bool readAll(const QString& path, QByteArray& bytes, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    bytes = f.readAll();
    return true;
}

} // namespace

bool writeDemoDataFolder(const QString& dataFolder, const QString& keyFile, const QString& serverAddress,
                         const TestCertificates& certs, const DemoUser& user, QString* error)
{
    // Lets a failing step record its reason and leave in one return statement; with a null error
    // the reason is dropped.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(dataFolder) || !QDir().mkpath(QFileInfo(keyFile).absolutePath()))
        return fail(QStringLiteral("cannot make ") + dataFolder);

    testkey::KeyFields fields;
    fields.id = user.keyId.toLatin1();
    fields.number = user.keyNumber.toLatin1();
    fields.userName = user.userName;
    fields.keyValue = user.keyValue.toLatin1();
    // readAll has already put its own reason into error, so this returns plain false; going
    // through fail would overwrite it.
    if (!readAll(certs.clientCertFile(), fields.certificate, error)
        || !readAll(certs.clientKeyFile(), fields.privateKey, error))
        return false;
    fields.pfx.clear();
    if (!testkey::WriteKeyFile(keyFile, fields))
        return fail(QStringLiteral("cannot write ") + keyFile);

    TIniFile ini(QDir(dataFolder).filePath(QStringLiteral("Options.ini")));
    // An Options.ini that cannot be loaded ends the work here, before any of its sections is
    // erased.
    if (!ini.LoadError().isEmpty())
        return fail(ini.LoadError());
    // The password is packed with the phrase this Options.ini already holds, or with
    // GetXorPasswordHide when it holds none. The Cipher section is not among those erased below,
    // so phrase and packed password stay a pair.
    const QString phrase = ini.ReadString(QStringLiteral("Cipher"), QStringLiteral("PassPhrase"), QString());
    const QString password =
        PackStringRC6(user.password, coOruma, phrase.isEmpty() ? GetXorPasswordHide() : phrase.toUtf8());
    const QString keyPath = QFileInfo(keyFile).absoluteFilePath();
    QString keyFolder = QFileInfo(keyFile).absolutePath();
    // absolutePath ends in a slash only for a root folder: /tmp/demo/user.key gives /tmp/demo and
    // needs one added, while /user.key gives / and must not become a double slash.
    if (!keyFolder.endsWith(u'/'))
        keyFolder += u'/';

    QString why;
    const QString servers = QStringLiteral("Servers"), option = QStringLiteral("option");
    // Erasing comes first because entries with other numbers, such as Server_02 or TemplateName_1,
    // would otherwise survive beside the new ones. The chain stops at the first step that fails,
    // so no later step can replace its reason in why.
    const bool ok = ini.EraseSection(servers, why) && ini.EraseSection(option, why)
                    && ini.WriteString(servers, QStringLiteral("Server_01"),
                                       serverAddress + QStringLiteral(";Демо-сервер ") + serverAddress, why)
                    && ini.WriteString(option, QStringLiteral("KeyPath"), keyFolder, why)
                    && ini.WriteString(option, QStringLiteral("TemplateArray"), QStringLiteral("0"), why)
                    && ini.WriteString(option, QStringLiteral("TemplateName_0"),
                                       user.userName + QStringLiteral(" / ") + user.login, why)
                    && ini.WriteString(option, QStringLiteral("TemplateUser_0"), user.login, why)
                    && ini.WriteString(option, QStringLiteral("TemplatePassword_0"), password, why)
                    && ini.WriteString(option, QStringLiteral("TemplateKey_0"), keyPath, why)
                    && ini.WriteString(option, QStringLiteral("TemplateServer_0"), serverAddress, why);
    if (!ok)
        return fail(why);
    // Registries are signed with the demo's key and stored in the data folder; signing settings set by hand stay.
    const QString sign = QStringLiteral("sign");
    // The type entry alone decides: when it is set, key and storage_registry are not touched
    // either; when it is empty, all three are written.
    if (ini.ReadString(sign, QStringLiteral("type"), QString()).isEmpty()) {
        const QString signKey = QDir(dataFolder).filePath(QStringLiteral("registry/demo_sign.key"));
        QDir().mkpath(QFileInfo(signKey).absolutePath());
        QFile key(signKey);
        if (!key.open(QIODevice::WriteOnly | QIODevice::Truncate) || key.write(demoRegistrySigningKey()) < 0)
            return fail(QStringLiteral("cannot write ") + signKey);
        // Closing writes out the buffered key before Options.ini is made to point at it.
        key.close();
        if (!ini.WriteString(sign, QStringLiteral("type"), QStringLiteral("SimpleHash"), why)
            || !ini.WriteString(sign, QStringLiteral("key"), signKey, why)
            || !ini.WriteString(sign, QStringLiteral("storage_registry"),
                                QDir(dataFolder).filePath(QStringLiteral("Registers")), why))
            return fail(why);
    }
    // The web pages the program links to (payment forms of the e-shops among them); a site set by hand stays.
    const QString sites = QStringLiteral("Sites"), brand = QStringLiteral("BrandSite");
    if (ini.ReadString(sites, brand, QString()).isEmpty()
        && !ini.WriteString(sites, brand, QStringLiteral("https://pay.example.com"), why))
        return fail(why);
    return true;
}

} // namespace standin
