#pragma once

#include <QString>

#include <functional>

namespace standin {

class Server;

// The demo user: what its key file holds and what the server expects at login.
struct DemoUser
{
    QString login = QStringLiteral("demo");
    QString password = QStringLiteral("demo");
    QString keyId = QStringLiteral("710000000000001");
    QString keyNumber = QStringLiteral("1");
    QString userName = QStringLiteral("Демо Пользователь");
    QString keyValue = QStringLiteral("demo-key-7f3a9c");
    // The command numbers the login grants: every control of the main window.
    QString accessCommands;
    QString passportSerial = QStringLiteral("DP01,DP02");
    QString passportCode = QStringLiteral("1,2");

    DemoUser();
};

// Whether the login takes a key other than the demo user's (for instance one issued by the registration).
using DemoKeyCheck = std::function<bool(const QString& keyId, const QString& keyValue)>;

// The demo data set: the login command "krv_authorize" (the key's ID and key value checked, the demo login
// and password known) and, as answers of the commands named by their file names, every fixture under
// standin/demo/ and standin/dictionaries/.
void installDemo(Server& server, const DemoUser& user = DemoUser(), DemoKeyCheck otherKeys = {});

} // namespace standin
