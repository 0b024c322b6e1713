/*
 * Registers handlers that choose a fixture file by a request parameter, for the example files and
 * the user data. Both go through one reader, which turns a file into an answer when the request
 * arrives.
 */
#include "tests/standin/AccessHandlers.h"

#include "tests/standin/StandinServer.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace standin {

namespace {

const QString kExample = QStringLiteral("get_file_example");
const QString kUserInfo = QStringLiteral("sub_get_user_info");

Answer FromFile(const QString& relativePath)
{
    Answer a;
    QString error;
    // A fixture that cannot be read becomes a refusal with result 1 and the reader's reason, so
    // the failure shows up in the answer itself.
    if (!readAnswerFile(Server::fixturesFolder() + u'/' + relativePath, a, &error))
        return Answer::refusal(1, error);
    return a;
}

} // namespace

bool accessHandles(const QString& cmd)
{
    return cmd == kExample || cmd == kUserInfo;
}

void installAccessHandlers(Server& server)
{
    installExampleFiles(server);
    server.onCommand(kUserInfo, [](const RecordedRequest& r) {
        return FromFile(r.param(QStringLiteral("user_data_param")) == QLatin1String("avatar")
                            ? QStringLiteral("standin/access/variants/user_data_avatar.xml")
                            : QStringLiteral("standin/users/user_data.xml"));
    });
}

void installExampleFiles(Server& server)
{
    server.onCommand(kExample, [](const RecordedRequest& r) {
        // The type becomes part of a file name, so only lowercase letters and underscores are
        // accepted. An empty type, or one with a dot or slash, gets the common example.
        static const QRegularExpression name(QStringLiteral("^[a-z_]+$"));
        const QString type = r.param(QStringLiteral("example_type"));
        const QString own = QStringLiteral("standin/access/examples/") + type + QStringLiteral(".xml");
        if (name.match(type).hasMatch() && QFileInfo::exists(Server::fixturesFolder() + u'/' + own))
            return FromFile(own);
        return FromFile(QStringLiteral("standin/accounts/get_file_example.xml"));
    });
}

} // namespace standin
