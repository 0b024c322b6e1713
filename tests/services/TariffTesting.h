/*
 * Builds the environment that a tariff editor test starts from. Plain string lists are turned into
 * the two table kinds in use here: data sets for the keyword and gateway dictionaries, and an
 * in-memory table for the commands. The environment logs in, swaps the message service for a
 * recording one, installs the plan store on the fixture's server and then fills the dictionaries.
 * Tests afterwards read back the requests the server recorded and the messages that were shown.
 * The message service is shared by the whole process, so the environment must be destroyed before
 * another test installs its own.
 */
#pragma once

// The plan and limit editors' tests: a logged-in service object whose workers have their own channels, the
// stand-in's plan store, the keyword lists, gateways, commands and points as the plan editor leaves them.

#include "core/answers/DataSet.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/shell/DialogScript.h"
#include "tests/standin/TariffPlanStore.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"

#include <QTest>

namespace tarifftest {

// Columns are added before rows because row values are matched to them by position. Each value is
// stored as text, numbers included.
inline IDataSetPtr TextTable(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    IDataSetPtr t = CreateDataSet(1, 1, name);
    for (const QString& c : columns)
        t->AddColumn(c, ctNone, true, QStringLiteral("str"));
    for (const QStringList& row : rows) {
        TArrayOfVariant values;
        for (const QString& v : row)
            values.push_back(v);
        t->AddRow(values);
    }
    return t;
}

// Field definitions go in before Open, and each row is one Append, SetValue, Post cycle. Cells are
// set by index, so a row must not be longer than the column list; a shorter one leaves its last
// cells unset. The table ends on its first record, ready for a reader that starts from the current
// row.
inline void FillMemTable(TMemTable& table, const QStringList& columns, const QList<QStringList>& rows)
{
    std::vector<TFieldDef> defs;
    for (const QString& c : columns) {
        TFieldDef d;
        d.Name = c;
        defs.push_back(d);
    }
    table.SetFieldDefs(defs);
    table.Open();
    for (const QStringList& row : rows) {
        table.Append();
        for (int i = 0; i < row.size(); ++i)
            table.SetValue(i, row[i]);
        table.Post();
    }
    table.First();
}

// The keyword groups of the limit and restriction saves: every list has two values.
inline void SetTariffKeywords(TdmApi& api, const QList<QPair<QString, QString>>& extra = {})
{
    // Six pairs here plus two commands times fifteen parameters give 36 groups, numbered 901 to
    // 936; pairs from extra continue at 937.
    QList<QPair<QString, QString>> lists{{"setparams_tariff_plan_limit", "if_operation_type"},
                                         {"setparams_tariff_plan_limit", "if_cmd_code_rule"},
                                         {"setparams_tariff_plan_limit", "if_how_rule"},
                                         {"setparams_tariff_plan_limit", "if_form_rule"},
                                         {"setparams_tariff_plan_limit", "every_curr_separately"},
                                         {"setparams_tariff_plan_limit_restriction", "period"}};
    for (const char* cmd : {"add_tariff_plan_rule", "setparams_tariff_plan_rule"})
        for (const char* param :
             {"min_sum_rule", "max_sum_rule", "pay_commission_percent_rule", "shop_commission_percent_rule",
              "pay_compensation_percent_rule", "shop_compensation_percent_rule", "pay_commission_percent_type",
              "shop_commission_percent_type", "pay_compensation_percent_type", "shop_compensation_percent_type",
              "pay_commission_rounding", "shop_commission_rounding", "pay_compensation_rounding",
              "shop_compensation_rounding", "pay_commission_calc_type"})
            lists.append({QString::fromLatin1(cmd), QString::fromLatin1(param)});
    lists += extra;
    QList<QStringList> groups, values;
    int group = 900;
    for (const auto& [cmd, param] : lists) {
        ++group;
        groups.append({cmd, param, QString::number(group)});
        // The code is the parameter's first three letters and a digit, so "period" gives "per1"
        // and "per2". Parameters starting with "pay" share "pay1" and "pay2", which makes a code
        // unique only together with its group number.
        values.append({QString::number(group), param.left(3) + "1", param + " один"});
        values.append({QString::number(group), param.left(3) + "2", param + " два"});
    }
    api.Keywords = TextTable("keywords_group", {"cmd", "cmd_param", "group"}, groups);
    api.KeywordsVal = TextTable("keywords_values", {"group", "code", "value"}, values);
}

struct Env
{
    Env()
    {
        QString reason;
        // A failed login is only logged and construction goes on, so look for this warning first
        // when later checks find no requests.
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        store = standin::installTariffPlans(*f.server);
        SetTariffKeywords(*f.api);
        f.api->TableHows = TextTable("hows", {"num", "name", "protocol"},
                                     {{"11", "Шлюз А", "http"}, {"12", "Без протокола", ""}, {"13", "Шлюз В", "soap"}});
        FillMemTable(commands, {"code", "cmd", "description", "fin"},
                     {{"101", "pay", "Оплата", "1"}, {"102", "transfer", "Перевод", "1"}, {"103", "info", "Справка", "0"}});
    }
    ~Env() { ui::setMessageService(nullptr); }

    QList<standin::RecordedRequest> Requests(const QString& cmd) const { return usertest::RequestsOf(*f.server, cmd); }
    // A negative index means the latest request. With no request at all the result is "<not
    // sent>", which keeps that case apart from an empty parameter; an index past the end reads
    // from a default-constructed request.
    QString Param(const QString& cmd, const QString& name, int index = -1) const
    {
        const auto list = Requests(cmd);
        if (list.isEmpty())
            return QStringLiteral("<not sent>");
        return (index < 0 ? list.last() : list.value(index)).param(name);
    }
    QList<ui::RecordingMessageService::Shown> Shown(ui::MessageKind kind) const
    {
        QList<ui::RecordingMessageService::Shown> out;
        for (const auto& s : messages->shown)
            if (s.kind == kind)
                out.append(s);
        return out;
    }

    // Members are destroyed in reverse order, so the fixture, declared first, outlives the store
    // and the message recorder.
    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
    standin::TariffPlanStorePtr store;
    TMemTable commands;
};

} // namespace tarifftest
