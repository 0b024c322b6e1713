#pragma once

// What the point dialog and point list tests share: a logged-in session whose workers have channels of their
// own, the point answers of the demo, address entry points that record what they were asked, and a wait for
// the background account loads.
#include "core/dictionaries/LoadDB.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Pickers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QStringList>
#include <QTest>

#include <atomic>
#include <memory>

namespace pointtest {

inline const QString kAddressCode = QStringLiteral("770000000555");
inline const QString kAddressText = QStringLiteral("125009, Москва, ул. Тверская, д. 1");

inline standin::Answer PointAnswer(const QString& type, const QString& object)
{
    standin::Answer a = standin::Answer::success();
    a.value(QStringLiteral("is_login"), QStringLiteral("0"));
    a.tables.append({QStringLiteral("point"),
                     {{"num_point", "Номер"}, {"type_point", "Тип"}, {"name_point", "Название"}, {"object", "Объект"},
                      {"tel", "Телефон"}, {"zenk", "Счет"}, {"address", "Адрес"}, {"active", "Активность"},
                      {"accept", "Акцепт"}},
                     {{"1001", type, "Касса", object, "+7 495 000-00-01", "100200301", "", "0", "0"}}});
    return a;
}

struct Env
{
    // `own`: commands the test answers itself (a fixture would take precedence over its handler).
    explicit Env(const QStringList& own = {})
    {
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        if (!own.contains(QStringLiteral("getlist_zenk")))
            f.server->onCommandFixture(QStringLiteral("getlist_zenk"),
                                       QStringLiteral("standin/users/getlist_zenk.xml"));
        for (const char* cmd : {"getlist_additional_params", "getparams_point", "register_point", "setparams_point",
                                "getlist_incass_point_orders"})
            if (!own.contains(QLatin1String(cmd)))
                f.server->onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/network/") + QLatin1String(cmd)
                                                                   + QStringLiteral(".xml"));
        pickers::EntryPoints() = {};
        pickers::EntryPoints().GetFastFullAddress = [this](const QString& code, const QString& script, QString& full) {
            asked << QStringLiteral("text ") + code + u' ' + script;
            full = QStringLiteral("Москва, ул. Тверская, д. 1 (") + code + u')';
            return true;
        };
        pickers::EntryPoints().GetAddressFromUser = [this](QString& code, QString& full, QString&, bool office,
                                                           const QString& script, QWidget*) {
            asked << QStringLiteral("dialog ") + code + u' ' + script
                         + (office ? QStringLiteral(" office") : QStringLiteral(" no office"));
            code = kAddressCode;
            full = kAddressText;
            return true;
        };
    }
    ~Env()
    {
        WaitForAccounts();
        SetModalRunner({});
        pickers::EntryPoints() = {};
        ui::setMessageService(nullptr);
    }
    // Every background account load has delivered (or found its combo gone).
    static bool WaitForAccounts()
    {
        for (int i = 0; i < 500 && TThreadListZenk::Running() > 0; ++i)
            QTest::qWait(10);
        return TThreadListZenk::Running() == 0;
    }
    QList<standin::RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*f.server, cmd); }
    QStringList Boxes() const { return testsupport::Boxes(*messages); }
    QString Lang(const QString& name) const { return f.api->LangMsg.GetMessage(name); }
    // The account list answers only once released (at most five seconds later); the Env must own "getlist_zenk".
    void HoldAccounts()
    {
        f.server->onCommand(QStringLiteral("getlist_zenk"), [this](const standin::RecordedRequest&) {
            for (int i = 0; i < 500 && !release; ++i)
                QThread::msleep(10);
            standin::Answer a = standin::Answer::success();
            a.tables.append({QStringLiteral("zenks"),
                             {{"zenk", "Счет"}, {"name", "Название"}, {"curr", "Валюта"}, {"summ", "Баланс"}},
                             {{"100200300", "Основной", "RUB", "1500.00"}, {"100200301", "Бонусный", "RUB", "0.00"}}});
            return a;
        });
    }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
    QStringList asked;
    std::atomic<bool> release{false};
};

// The names of a request among `names`, in the order they were sent, with their values.
inline QStringList Sent(const standin::RecordedRequest& r, const QStringList& names)
{
    QStringList out;
    for (const auto& [name, value] : r.params)
        if (names.contains(name))
            out << name + u'=' + value;
    return out;
}

} // namespace pointtest
