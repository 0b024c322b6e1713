#include "tests/standin/AccountsHandlers.h"

#include "tests/standin/AnswerWriter.h"
#include "tests/standin/StandinServer.h"

namespace standin {

namespace {

Answer TypeList(const QList<QStringList>& rows)
{
    AnswerTable table;
    table.name = QStringLiteral("typezenk");
    table.columns = {{QStringLiteral("type"), QStringLiteral("Код"), QStringLiteral("int")},
                     {QStringLiteral("pref"), QStringLiteral("Префикс")},
                     {QStringLiteral("descript"), QStringLiteral("Описание")}};
    table.rows = rows;
    Answer answer = Answer::success();
    answer.tables.append(table);
    return answer;
}

} // namespace

void installAccountsHandlers(Server& server)
{
    server.onCommand(QStringLiteral("getlist_typezenk"), [](const RecordedRequest& r) {
        if (r.param(QStringLiteral("special")) == QLatin1String("1"))
            return TypeList({{"11", "30233", "Специальный счет терминала"},
                             {"12", "30234", "Специальный счет банкомата"}});
        if (r.param(QStringLiteral("deposit")) == QLatin1String("1"))
            return TypeList({{"21", "42301", "Вклад до востребования"}, {"22", "42303", "Срочный вклад"}});
        return TypeList({{"1", "40817", "Счет физического лица"},
                         {"2", "40702", "Счет организации"},
                         {"6", "30232", "Счет агента"},
                         {"4", "45506", "Кредитный счет"}});
    });
}

} // namespace standin
