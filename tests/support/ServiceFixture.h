#pragma once

// A service object over throw-away folders, with a session channel to a stand-in server over real HTTPS
// with client certificates. One per test; the certificates are made once per program.

#include "core/channel/CMD.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "tests/standin/StandinServer.h"
#include "tests/standin/TestCertificates.h"
#include "tests/support/KeptLogs.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

// Defined by the shell (the main window's table); where a test program does not link it, there is none.
QList<int32_t> MainEntryNumbers() __attribute__((weak));

namespace testsupport {

// What a fixture's login grants: every command of the main window, so that a screen a test builds directly
// passes its own right; a test of the rights sets the key's numbers itself.
inline QList<int32_t> FixtureNumbers()
{
    return MainEntryNumbers ? MainEntryNumbers() : QList<int32_t>();
}

// The language file the service object reads: the program's own when it is there, else a small one.
inline void SeedLanguageFiles(const QString& templateLangFolder)
{
    QDir().mkpath(templateLangFolder);
    const QDir resources(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/LANG"));
    bool copied = false;
    for (const QString& name : resources.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile::copy(resources.filePath(name), QDir(templateLangFolder).filePath(name));
        copied = true;
    }
    if (copied)
        return;
    QFile f(QDir(templateLangFolder).filePath(QStringLiteral("ru.xml")));
    if (f.open(QIODevice::WriteOnly))
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lang><languages><language code=\"ru\" "
                "caption=\"Русский\"/></languages><messages>"
                "<message name=\"message641\" text=\"Да\"/><message name=\"message642\" text=\"Нет\"/>"
                "<message name=\"message650\" text=\"Выполнение запроса\"/>"
                "<message name=\"message654\" text=\"Нет таблицы: \"/>"
                "</messages><forms/></lang>\n");
}

inline standin::TestCertificates& SharedCertificates()
{
    static standin::TestCertificates certs;
    return certs;
}

class ServiceFixture
{
public:
    static inline const QString Login = QStringLiteral("alice");
    static inline const QString Password = QStringLiteral("secret");

    // Starts the stand-in, makes the folders and the service object. Throws std::runtime_error on failure.
    ServiceFixture()
    {
        standin::TestCertificates& certs = SharedCertificates();
        if (!certs.isValid())
            throw std::runtime_error(certs.errorString().toStdString());
        server = std::make_unique<standin::Server>(certs);
        QString err;
        if (!server->start(&err))
            throw std::runtime_error(err.toStdString());
        server->addUser(Login, Password);

        // The program folder holds ca.crt (for the channel) and Template (for the data folders).
        const QString program = programDir.path() + QLatin1Char('/');
        QFile::copy(certs.caFile(), program + QStringLiteral("ca.crt"));
        SeedLanguageFiles(program + QStringLiteral("Template/LANG"));
        InitGlobalVars(program, appDataDir.path());

        TCMDOptions options = DefaultCMDOptions();
        options.ProgramFolder = program;
        // Long enough for the largest document a test sends on a machine busy with a whole parallel test run; a
        // test of a silent server sets its own.
        options.TimeoutMs = 30000;
        SetDefaultCMDOptions(options);

        api = std::make_unique<TdmApi>();
    }

    ~ServiceFixture()
    {
        const QString logs = api ? api->LogDir() : QString();
        api.reset();
        server.reset();
        KeepLogsForSweep(logs);
    }

    // Logs in: the session channel and the user key, as the login leaves them.
    void LogIn()
    {
        standin::TestCertificates& certs = SharedCertificates();
        ICMDPtr channel = CreateCMD(server->address(), api->Log(), QStringLiteral("global"), certs.clientCertFile(),
                                    Login, Password, true);
        IUserKeyPtr key = CreateUserKey();
        key->SetLogin(Login);
        key->SetPassword(Password);
        key->SetAccessComands(FixtureNumbers());
        api->UserKey = key;
        api->PathUser = api->PathSettings + QStringLiteral("users_cms/1/");
        QString ignored;
        MakeDataFolders(api->PathUser, ignored);   // the user's folders as the login makes them
        api->SetCMD(channel);
        api->UserConnected = true;
    }

    // Logs in with a user key opened from a key file that carries the test client certificate and key, as
    // workers' own channels need. False, with the reason, when the file cannot be written or opened.
    bool LogInWithKeyFile(QString& reason)
    {
        LogIn();
        standin::TestCertificates& certs = SharedCertificates();
        auto read = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        testkey::KeyFields fields;
        fields.certificate = read(certs.clientCertFile());
        fields.privateKey = read(certs.clientKeyFile());
        const QString path = api->PathSettings + QStringLiteral("user.dat");
        if (!testkey::WriteKeyFile(path, fields)) {
            reason = QStringLiteral("cannot write ") + path;
            return false;
        }
        TUserKeyEnvironment env;
        env.DataFolder = api->PathSettings;
        IUserKeyPtr key = CreateUserKey(env);
        if (!key->Open(path, reason))
            return false;
        key->SetLogin(Login);
        key->SetPassword(Password);
        key->SetAccessComands(FixtureNumbers());
        api->UserKey = key;
        return true;
    }

    QString ProgramFolder() const { return programDir.path() + QLatin1Char('/'); }

    QTemporaryDir programDir, appDataDir;
    std::unique_ptr<standin::Server> server;
    std::unique_ptr<TdmApi> api;
};

} // namespace testsupport
