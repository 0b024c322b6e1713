#pragma once

// A logged-in service object against the stand-in with the users list's dictionaries and fixtures, and
// recording message and desktop services, for the users list's widget tests.

#include "core/answers/AnswerParser.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <memory>

namespace userslist {

inline QByteArray ReadFixture(const QString& relative)
{
    QFile f(QDir(standin::Server::fixturesFolder()).filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What every request carries besides the command's own parameters.
inline bool ChannelParam(const QString& name)
{
    static const QStringList names{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                   "lang", "program",      "mac_address",        "semtra_protocol_version"};
    return names.contains(name);
}

// The caller's own parameters of a request, in wire order.
inline QList<QPair<QString, QString>> OwnParams(const standin::RecordedRequest& r)
{
    QList<QPair<QString, QString>> own;
    for (const auto& p : r.params)
        if (!ChannelParam(p.first))
            own << p;
    return own;
}

inline QMap<QString, QString> OwnMap(const standin::RecordedRequest& r)
{
    QMap<QString, QString> own;
    for (const auto& [name, value] : OwnParams(r))
        own.insert(name, value);
    return own;
}

class Fixture
{
public:
    // A fixture answer takes precedence over a handler: tests that answer the list themselves go without it.
    explicit Fixture(bool usersFixture = true)
    {
        f.LogIn();
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        LoadKeywords();
        f.server->onCommandFixture(QStringLiteral("adm_getlist_type_passport"),
                                   QStringLiteral("standin/dictionaries/adm_getlist_type_passport.xml"));
        if (usersFixture)
            f.server->onCommandFixture(QStringLiteral("sub_getlist_users"),
                                       QStringLiteral("standin/users/sub_getlist_users.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_level_trust"),
                                   QStringLiteral("standin/users/getlist_level_trust.xml"));
    }
    ~Fixture()
    {
        ui::setMessageService(ui::qtMessageService());
        ui::setDesktopService(nullptr);
    }

    void LoadKeywords()
    {
        IResultCMDPtr res;
        QString err;
        ParseXML(QStringLiteral("getlist_keywords"), nullptr, QString(),
                 ReadFixture(QStringLiteral("standin/dictionaries/getlist_keywords.xml")), res, err);
        if (res) {
            res->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, err);
            res->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, err);
        }
    }

    // The requests of one command, oldest first.
    QList<standin::RecordedRequest> Requests(const QString& cmd) const
    {
        QList<standin::RecordedRequest> out;
        for (const standin::RecordedRequest& r : f.server->requests())
            if (r.cmd() == cmd)
                out << r;
        return out;
    }
    standin::RecordedRequest Last(const QString& cmd) const
    {
        const auto all = Requests(cmd);
        return all.isEmpty() ? standin::RecordedRequest() : all.last();
    }

    // A template of the program's own into the report folder.
    bool SeedReport(const QString& name) const
    {
        QDir().mkpath(f.api->PathReport);
        const QString target = f.api->PathReport + name;
        QFile::remove(target);
        return QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/") + name, target);
    }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
    std::shared_ptr<ui::RecordingDesktopService> desktop;
};

// The column of a table's rows as text.
inline QStringList Column(const TMemTable& table, const QString& field)
{
    QStringList out;
    const int f = table.FindField(field);
    for (int r = 0; r < table.RecordCount(); ++r)
        out << table.Cell(r, f).toString();
    return out;
}

} // namespace userslist
