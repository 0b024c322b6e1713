/*
 * Sets up a server with the demo's user, answers and stores. installDemo first gathers a map from
 * command to fixture file and checks it against what the server already answers; only when both
 * steps succeed does it register anything. Login is then answered by a handler, commands that
 * belong to a store go to that store's handlers, and the remaining ones are served straight from
 * their files. Finally some commands get a list of parameters they cannot do without.
 */
#include "tests/standin/Demo.h"

#include "tests/standin/AccessHandlers.h"
#include "tests/standin/AccountsHandlers.h"
#include "tests/standin/AntifraudRuleStore.h"
#include "tests/standin/CardHandlers.h"
#include "tests/standin/FinOperationStore.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/PayoutsDemoStore.h"
#include "tests/standin/PinHandlers.h"
#include "tests/standin/ServicesHandlers.h"
#include "tests/standin/SettlementHandlers.h"
#include "tests/standin/StandinServer.h"

#include <QDir>
#include <QFileInfo>

namespace standin {

// Fills accessCommands with the granted numbers as one comma-separated text, "11254,11421,...",
// which the login answer sends as "access_comands".
DemoUser::DemoUser()
{
    static const int granted[] = {
        11254, 11421, 11441, 11521, 11522, 11721, 11801, 11821, 12331, 14051, 15421, 16102, 16303, 18611, 18621,
        18628, 18631, 19953, 21055, 21075, 22102, 24032, 24503, 31005, 32311, 35101, 35121, 36400, 36431, 36451,
        37021, 37171, 37181, 37201, 38031, 41011, 41051, 41061, 41074, 41081, 41089, 41091, 41101, 42012, 42121,
        // the PIN codes' summary, manual and automatic loads and the terminal reserve
        37022, 37024, 37029, 37151,
        // the card sale, own cards, electronic cheques and gift cards
        36124, 36411, 36414, 36529, 53101, 53102, 53103, 53104,
        42151, 42172, 42193, 42194, 47011, 48022, 48152, 51013, 51083, 51211, 53512, 73311, 73401, 73402, 74001,
        // the financial statistics' re-postings, gateway move, annulment above an amount and regulator notice
        12348, 51909, 51919, 51922, 51949,
        75700, 75706, 78231, 78241, 78311, 78501, 78503, 78601, 78621, 78631, 78639, 78640, 78641, 78648, 78661, 78721,
        78761, 78801, 78804, 78811, 78849, 78851, 78911, 78931, 79012, 79053, 79063, 79069, 79221, 82401, 82411, 89021,
        // the bank entries and the gateway's additional entries
        78819, 78829, 78854,
        89104, 89513, 94499,
        // persons, web cabinet, one-click payment, Ident and the registration form parameters
        89101, 24502, 22052, 23082, 78431};
    QStringList numbers;
    for (int n : granted)
        numbers << QString::number(n);
    accessCommands = numbers.join(u',');
}

namespace {

// Answered by the handler in installDemo, so a fixture file of this name counts as a conflict.
const QString kLogin = QStringLiteral("krv_authorize");

// The other sub-folders of standin/users hold variants of some answers for single tests; they are not part of
// the demo set. standin/accounts/named holds answers served under a command name through the aliases below.
const char* const kDemoFolders[] = {"standin/dictionaries", "standin/users", "standin/accounts", "standin/demo",
                                    "standin/operations", "standin/services", "standin/network",
                                    "standin/cards", "standin/settlement", "standin/access"};

// Commands that share an answer with another name.
const std::pair<const char*, const char*> kAliases[] = {
    {"sub_get_user_info", "standin/users/user_data.xml"},
    {"get_user_info", "standin/users/user_data.xml"},
    {"sub_set_user_info", "standin/users/set_user_info.xml"},
    {"create_zenk_special", "standin/accounts/named/settlement_account_created.xml"},
};

} // namespace

// Maps each command to a file path relative to fixturesRoot; the command is the file's name
// without ".xml". Problems are collected rather than returned at the first one, so a single run
// names them all. On failure the map is left empty.
bool demoAnswerFiles(const QString& fixturesRoot, QHash<QString, QString>& answers, QString* error)
{
    answers.clear();
    const QDir root(fixturesRoot);
    QStringList problems;
    // Both folders and aliases pass through here, so an alias that clashes with a fixture file is
    // found as well. The first file keeps its place and the message names both.
    auto add = [&](const QString& cmd, const QString& file) {
        if (cmd == kLogin)
            problems << cmd + QStringLiteral(": ") + file + QStringLiteral(" and the login handler");
        else if (answers.contains(cmd))
            problems << cmd + QStringLiteral(": ") + answers.value(cmd) + QStringLiteral(" and ") + file;
        else
            answers.insert(cmd, file);
    };
    for (const char* folder : kDemoFolders) {
        const QString name = QString::fromLatin1(folder);
        const QDir dir(root.filePath(name));
        // Tested explicitly because listing a missing folder would just give no files and its
        // commands would silently go unanswered.
        if (!dir.exists()) {
            problems << QStringLiteral("folder missing: ") + dir.path();
            continue;
        }
        // Takes the files of the folder itself and not of its sub-folders. Sorting by name keeps
        // the order of the reported problems stable.
        for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
            add(file.completeBaseName(), name + u'/' + file.fileName());
    }
    for (const auto& [cmd, file] : kAliases) {
        const QString path = QString::fromLatin1(file);
        // Several aliases may share one file; what must be unique is the command.
        if (!QFileInfo::exists(root.filePath(path)))
            problems << QString::fromLatin1(cmd) + QStringLiteral(": file missing: ") + path;
        else
            add(QString::fromLatin1(cmd), path);
    }
    if (problems.isEmpty())
        return true;
    answers.clear();
    if (error)
        *error = QStringLiteral("the demo set answers a command twice or lacks a file: ") + problems.join(QStringLiteral("; "));
    return false;
}

// Returns false before the server is touched, or true once all is registered. The two checks come
// first because nothing here takes a registration back.
bool installDemo(Server& server, const DemoUser& user, DemoKeyCheck otherKeys, QString* error)
{
    QHash<QString, QString> answers;
    if (!demoAnswerFiles(Server::fixturesFolder(), answers, error))
        return false;
    QStringList taken;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        if (server.hasAnswer(it.key()))
            taken << it.key();
    // Asked separately, as demoAnswerFiles never puts the login command into the map.
    if (server.hasAnswer(kLogin))
        taken << kLogin;
    if (!taken.isEmpty()) {
        // The hash has no fixed order, so sorting keeps the message the same from run to run.
        taken.sort();
        if (error)
            *error = QStringLiteral("the server already answers demo commands: ") + taken.join(QStringLiteral(", "));
        return false;
    }

    server.addUser(user.login, user.password);
    // The user and the key check are captured by value, because the handler is called after
    // installDemo has returned.
    server.onCommand(kLogin, [user, otherKeys](const RecordedRequest& r) {
        const QString id = r.param(QStringLiteral("id")), keyValue = r.param(QStringLiteral("p_key"));
        const bool demoKey = id == user.keyId && keyValue == user.keyValue;
        // The demo key needs both its id and its value to match. Otherwise otherKeys decides, if
        // one was given; without it any other key is refused.
        if (!demoKey && !(otherKeys && otherKeys(id, keyValue)))
            return Answer::refusal(1, QStringLiteral("Ключ пользователя не зарегистрирован"));
        return Answer::success()
            .value(QStringLiteral("access_comands"), user.accessCommands)
            .value(QStringLiteral("passport_serial"), user.passportSerial)
            .value(QStringLiteral("passport_code"), user.passportCode)
            .value(QStringLiteral("form_pay_agent_personification"), QStringLiteral("0"))
            .value(QStringLiteral("name"), user.userName);
    });
    // Leaves out commands that a store answers in code. A new store needs both its test in this
    // condition and its install call below; with the test alone, its commands would get no answer
    // from here.
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        if (!networkHandles(it.key()) && !servicesHandles(it.key()) && !finOperationsHandle(it.key()) &&
            !antifraudRulesHandle(it.key()) && !accountsHandles(it.key()) &&
            !settlementHandles(it.key()) && !pinHandles(it.key()) && !cardHandles(it.key()) &&
            !accessHandles(it.key()) && !payoutsDemoHandles(it.key()))
            server.onCommandFixture(it.key(), it.value());
    installNetworkHandlers(server);
    installServicesHandlers(server);
    installFinOperations(server);
    installAntifraudRules(server);
    installSettlementHandlers(server);
    installPayoutsDemo(server);
    installAccountsHandlers(server);
    installPinHandlers(server);
    installCardHandlers(server);
    installAccessHandlers(server);
    // Money that moves from or to no account, to no one, or for no client, and a registration of no one: the
    // demo refuses them as the processing server does, so that no window reports such a command as done.
    const struct
    {
        const char* cmd;
        std::initializer_list<const char*> params;
    } required[] = {
        {"pay_id", {"zenk", "zenk_shop"}},
        {"pay_uin", {"zenk", "uin"}},
        {"transfer_zenk", {"zenk_from", "zenk_to"}},
        {"create_deposit", {"zenk"}},
        {"sub_create_deposit", {"uid", "type", "new_zenk_curr"}},
        {"order_bankout", {"zenk"}},
        {"create_bankorder", {"zenk"}},
        {"pay_payrequest", {"zenk"}},
        {"order_mcard", {"zenk", "type_mcard"}},
        {"create_echeck", {"zenk"}},
        {"add_varnelcard_order", {"zenk", "type_mcard"}},
        {"create_gift", {"zenk"}},
        {"sub_pay_corr", {"uid", "zenk"}},
    };
    // Each command is passed on with its full list: "transfer_zenk", for example, with both
    // "zenk_from" and "zenk_to".
    for (const auto& r : required) {
        QStringList params;
        for (const char* p : r.params)
            params << QLatin1String(p);
        server.requireParams(QLatin1String(r.cmd), params);
    }
    return true;
}

} // namespace standin
