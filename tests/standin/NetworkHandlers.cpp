#include "tests/standin/NetworkHandlers.h"

#include "tests/standin/AnswerWriter.h"
#include "tests/standin/StandinServer.h"

namespace standin {

namespace {

const QString kPoints = QStringLiteral("getlist_point");

Answer Atms()
{
    AnswerTable table;
    table.name = QStringLiteral("point");
    table.columns = {{QStringLiteral("num_point"), QStringLiteral("Номер точки"), QStringLiteral("int")},
                     {QStringLiteral("name"), QStringLiteral("Наименование")},
                     {QStringLiteral("address"), QStringLiteral("Адрес")}};
    table.rows = {{"2001", "Банкомат ТЦ Орбита", "Москва, пр. Мира, 20"},
                  {"2002", "Банкомат на Тверской", "Москва, ул. Тверская, 1"},
                  {"2003", "Банкомат Химки", "Химки, ул. Ленина, 5"}};
    Answer answer = Answer::success();
    answer.tables.append(table);
    return answer;
}

} // namespace

bool networkHandles(const QString& cmd)
{
    return cmd == kPoints;
}

void installNetworkHandlers(Server& server)
{
    server.onCommand(kPoints, [](const RecordedRequest& r) {
        if (r.param(QStringLiteral("type_point")) == QLatin1String("6"))
            return Atms();
        // Any other type: the points of the dictionary's own fixture.
        AnswerTable table;
        table.name = QStringLiteral("point");
        table.columns = {{QStringLiteral("num_point"), QStringLiteral("Номер точки"), QStringLiteral("int")},
                         {QStringLiteral("name"), QStringLiteral("Наименование")},
                         {QStringLiteral("address"), QStringLiteral("Адрес")}};
        table.rows = {{"1001", "Касса на Тверской", "Москва, ул. Тверская, 1"},
                      {"1002", "Терминал ТЦ Орбита", "Москва, пр. Мира, 20"},
                      {"1003", "Офис Химки", "Химки, ул. Ленина, 5"}};
        Answer answer = Answer::success();
        answer.tables.append(table);
        return answer;
    });
}

} // namespace standin
