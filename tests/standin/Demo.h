#pragma once

#include <QHash>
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

// The answer files of the demo set under fixturesRoot, by command, as paths relative to it: every file of
// standin/dictionaries, standin/users, standin/demo, standin/operations and standin/services is the answer of the
// command it is named after, and a few commands share another's file. False, naming each command, when two files
// (or a file and the login command) would answer the same command, or when a file the set names is missing.
bool demoAnswerFiles(const QString& fixturesRoot, QHash<QString, QString>& answers, QString* error);

// The demo data set: the login command "krv_authorize" (the key's ID and key value checked, the demo login
// and password known) and the answer files of demoAnswerFiles. False, with nothing installed, when the set is
// ambiguous or a command of it already has an answer on the server (a handler installed before).
bool installDemo(Server& server, const DemoUser& user = DemoUser(), DemoKeyCheck otherKeys = {},
                 QString* error = nullptr);

} // namespace standin
