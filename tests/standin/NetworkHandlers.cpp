/*
 * Answers three network commands by building each reply from the request instead of sending a
 * fixture as it stands. The point lists are written in the code and chosen by the request's
 * parameters, while the order list and a single order are put together from the same order and
 * cassette fixtures, so that the two agree. The fixtures are read again for each request and
 * nothing is kept between calls. The command test and the installer share the same names and must
 * be changed together.
 */
#include "tests/standin/NetworkHandlers.h"

#include "tests/standin/AnswerWriter.h"
#include "tests/standin/FixtureTables.h"
#include "tests/standin/StandinServer.h"

#include <QHash>

namespace standin {

namespace {

const QString kPoints = QStringLiteral("getlist_point");
const QString kOrders = QStringLiteral("getlist_incass_atm_orders");
const QString kOrder = QStringLiteral("getparams_incass_atm_order");
// The orders and their cassettes: the list's amounts are the sums of the cassettes its prints show.
const QString kOrdersFile = QStringLiteral("standin/network/getlist_incass_atm_orders.xml");
const QString kOrderFile = QStringLiteral("standin/network/getparams_incass_atm_order.xml");
const QString kCassettesFile = QStringLiteral("standin/network/orders/incass_atm_order_cassettes.xml");

// The reply for "type_point" 6. Its columns have the names and order of the first three in
// Points(), so a caller that reads number, name and address can take either list.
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
    // Without a uid the three fixed points are given; with one, a single kiosk named after its
    // last four characters, so that uid 100234 gives a name ending in 0234.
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

// The cassettes of the order `code`, with the columns of the order's "cassette" table.
AnswerTable OrderCassettes(const QString& code)
{
    const AnswerTable all = fixtureTable(kCassettesFile);
    // The columns up to and including this one are cut from the header and from the rows by the
    // same offset, which keeps cells under their captions. Without the column fOrder is -1:
    // nothing is cut, and row.value(-1) is empty, so no row matches a non-empty code.
    const int fOrder = columnIndex(all, QStringLiteral("incass_atm"));
    AnswerTable out{all.name, all.columns.mid(fOrder + 1), {}};
    for (const QStringList& row : all.rows)
        if (row.value(fOrder) == code)
            out.rows.append(row.mid(fOrder + 1));
    return out;
}

// Nominal × count over the cassettes, in roubles, as "1234.00".
QString CassettesAmount(const AnswerTable& cassettes)
{
    // For example, cassettes of 500 × 10 and 1000 × 5 add up to 10000 and give "10000.00". A
    // missing column or a cell that is not a whole number counts as 0.
    const int fNominal = columnIndex(cassettes, QStringLiteral("cassette_nominal"));
    const int fCount = columnIndex(cassettes, QStringLiteral("cassette_count"));
    qint64 roubles = 0;
    for (const QStringList& row : cassettes.rows)
        roubles += row.value(fNominal).toLongLong() * row.value(fCount).toLongLong();
    return QString::number(roubles) + QStringLiteral(".00");
}

Answer Orders()
{
    AnswerTable list = fixtureTable(kOrdersFile);
    const int fCode = columnIndex(list, QStringLiteral("code"));
    const int fAmount = columnIndex(list, QStringLiteral("full_amount"));
    // The range test keeps operator[] inside the row when the column is missing or the row is
    // shorter than the header.
    for (QStringList& row : list.rows)
        if (fAmount >= 0 && fAmount < row.size())
            row[fAmount] = CassettesAmount(OrderCassettes(row.value(fCode)));
    Answer answer = Answer::success();
    for (const auto& [name, value] : fixtureValues(kOrdersFile))
        answer.value(name, value);
    answer.tables.append(list);
    return answer;
}

// The order as the list shows it, with its own cassettes; the cards and the collectors are the sample's.
Answer Order(const QString& code)
{
    const AnswerTable list = fixtureTable(kOrdersFile);
    const int fCode = columnIndex(list, QStringLiteral("code"));
    // The row becomes a map from column name to cell, so the fields below do not depend on column
    // order. If two rows had the same code, the cells of the later one would win.
    QHash<QString, QString> row;
    for (const QStringList& r : list.rows)
        if (r.value(fCode) == code)
            for (int i = 0; i < list.columns.size(); ++i)
                row.insert(list.columns.at(i).name, r.value(i));
    // The map stays empty when no row has the code and also when the list could not be read.
    if (row.isEmpty())
        return Answer::refusal(3, QStringLiteral("Заявка не найдена"));
    // The left name is the order's, the right one the list's column: "date_create" is filled from
    // "date_order", for instance.
    const QHash<QString, QString> fromList{{QStringLiteral("incass_atm"), row.value(QStringLiteral("code"))},
                                           {QStringLiteral("date_create"), row.value(QStringLiteral("date_order"))},
                                           {QStringLiteral("num_point"), row.value(QStringLiteral("num_point"))},
                                           {QStringLiteral("group_status"), row.value(QStringLiteral("status"))},
                                           {QStringLiteral("special_loading"), row.value(QStringLiteral("special_loading"))}};
    Answer answer = Answer::success();
    // The fixture decides which values are sent and in what order; the map only replaces their
    // text. A list column that is missing gives an empty value and not the sample's, because its
    // key is in the map all the same.
    for (const auto& [name, value] : fixtureValues(kOrderFile))
        answer.value(name, fromList.value(name, value));
    answer.tables.append(OrderCassettes(code));
    answer.tables.append(fixtureTable(kOrderFile, QStringLiteral("cards")));
    return answer;
}

} // namespace

bool networkHandles(const QString& cmd)
{
    return cmd == kPoints || cmd == kOrders || cmd == kOrder;
}

void installNetworkHandlers(Server& server)
{
    // The type is tested first, so a request for type 6 gets the same ATMs whatever its uid.
    server.onCommand(kPoints, [](const RecordedRequest& r) {
        if (r.param(QStringLiteral("type_point")) == QLatin1String("6"))
            return Atms();
        return Points(r.param(QStringLiteral("uid")));
    });
    server.onCommand(kOrders, [](const RecordedRequest&) { return Orders(); });
    server.onCommand(kOrder, [](const RecordedRequest& r) { return Order(r.param(QStringLiteral("incass_atm"))); });
}

} // namespace standin
