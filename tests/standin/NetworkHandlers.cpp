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

// The dealer's own points (a subdealer's for a non-empty `uid`): number, name and address first, as the point
// pickers read them, then what the point list shows.
Answer Points(const QString& uid)
{
    AnswerTable table;
    table.name = QStringLiteral("point");
    table.columns = {{QStringLiteral("num_point"), QStringLiteral("Номер точки"), QStringLiteral("int")},
                     {QStringLiteral("name"), QStringLiteral("Наименование")},
                     {QStringLiteral("address"), QStringLiteral("Адрес")},
                     {QStringLiteral("type_code"), QStringLiteral("Тип точки"), QStringLiteral("int")},
                     {QStringLiteral("object"), QStringLiteral("Тип объекта")},
                     {QStringLiteral("zenk"), QStringLiteral("Счет")},
                     {QStringLiteral("active"), QStringLiteral("Активность")},
                     {QStringLiteral("accept"), QStringLiteral("Акцепт")}};
    if (uid.isEmpty())
        table.rows = {{"1001", "Касса на Тверской", "Москва, ул. Тверская, 1", "1", "Офис продаж", "100200301", "Да",
                       "Да"},
                      {"1002", "Терминал ТЦ Орбита", "Москва, пр. Мира, 20", "1", "Магазин", "100200300", "Да", "Нет"},
                      {"1003", "Офис Химки", "Химки, ул. Ленина, 5", "1", "Офис продаж", "100200300", "Нет", "Нет"}};
    else
        table.rows = {{"1101", "Киоск субдилера " + uid.right(4), "Москва, ул. Арбат, 12", "1", "Магазин",
                       "100200300", "Да", "Да"}};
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
        return Points(r.param(QStringLiteral("uid")));
    });
}

} // namespace standin
