/*
 * Prepares a complete login environment and gives tests the means to fill the dialog and see what
 * was requested and shown. The constructor works in a fixed order: demo data on the server, then
 * the key file built from the user and the shared certificates, then the server list, and last the
 * recording message service. A test then takes a dialog, fills it, acts on it and reads back the
 * requests and messages.
 */
#pragma once

// A service object and a stand-in serving the demo data set, the demo user's key file made from the
// stand-in's client certificate, and an Options.ini that lists the stand-in as its first server.

#include "platform/IniFile.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/login/Authorization.h"
#include "tests/shell/DialogScript.h"
#include "tests/standin/Demo.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace testsupport {

// An unreadable file gives the same empty result as an empty one, so callers cannot tell them
// apart.
inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LoginFixture
{
public:
    static inline const QString ServerName = QStringLiteral("Стенд");
    static inline const QString SpareAddress = QStringLiteral("10.0.0.2:8443");
    static inline const QString SpareName = QStringLiteral("Резерв");

    // Passing false skips writing the "Servers" section, for tests of a login without listed
    // servers.
    explicit LoginFixture(bool withServers = true)
    {
        standin::installDemo(*f.server, user);
        keyFile = QDir(f.appDataDir.path()).filePath(QStringLiteral("keys/demo.dat"));
        // A constructor cannot return failure, so it throws. The destructor does not run then,
        // which is harmless as the message service has not been replaced yet.
        if (!writeKey(keyFile, user.keyId))
            throw std::runtime_error("cannot write the key file");
        optionsFile = f.api->PathSettings + QStringLiteral("Options.ini");
        if (withServers) {
            TIniFile ini(optionsFile);
            QString err;
            ini.WriteString(QStringLiteral("Servers"), QStringLiteral("Server_01"), address() + u';' + ServerName,
                            err);
            ini.WriteString(QStringLiteral("Servers"), QStringLiteral("Server_02"),
                            SpareAddress + u';' + SpareName, err);
        }
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    // The message service is global, so it is reset here to keep the recorder from serving later
    // tests.
    ~LoginFixture() { ui::setMessageService(nullptr); }

    // A key file of the demo user (or of another ID) holding the stand-in's client certificate.
    bool writeKey(const QString& path, const QString& id) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        testkey::KeyFields fields;
        // Only the ID comes from the argument. With another ID the key still carries the demo
        // user's number, name and value, so the ID is the only mismatch.
        fields.id = id.toLatin1();
        fields.number = user.keyNumber.toLatin1();
        fields.userName = user.userName;
        fields.keyValue = user.keyValue.toLatin1();
        fields.certificate = FileBytes(SharedCertificates().clientCertFile());
        fields.privateKey = FileBytes(SharedCertificates().clientKeyFile());
        return testkey::WriteKeyFile(path, fields);
    }

    QString address() const { return f.server->address(); }

    // A login dialog as the main window opens it.
    std::unique_ptr<TfmAuthorization> dialog() const
    {
        auto dlg = std::make_unique<TfmAuthorization>();
        dlg->FCMDName = QStringLiteral("krv_authorize");
        dlg->FCMDCaption = QStringLiteral("Авторизация в Oruma");
        return dlg;
    }

    // Sets the three texts only; the test itself has to start the login.
    void fill(TfmAuthorization& dlg, const QString& login, const QString& password, const QString& key) const
    {
        dlg.edtLogin->setText(login);
        dlg.edtPassword->setText(password);
        dlg.edtKeyFileName->setText(key);
    }
    void fillDemo(TfmAuthorization& dlg) const { fill(dlg, user.login, user.password, keyFile); }

    // Repeated commands are kept, so the size of the result is the number of times the command was
    // sent.
    QList<standin::RecordedRequest> requestsOf(const QString& cmd) const
    {
        QList<standin::RecordedRequest> out;
        for (const standin::RecordedRequest& r : f.server->requests())
            if (r.cmd() == cmd)
                out.append(r);
        return out;
    }

    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto& s : messages->shown)
            out.append(s.text);
        return out;
    }

    // Declared first, so the server and settings folder exist before the constructor body uses
    // them and outlive the other members.
    ServiceFixture f;
    standin::DemoUser user;
    QString keyFile;
    QString optionsFile;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

} // namespace testsupport
