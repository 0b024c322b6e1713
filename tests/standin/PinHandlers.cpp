#include "tests/standin/PinHandlers.h"

#include "tests/standin/FixtureTables.h"
#include "tests/standin/StandinServer.h"

namespace standin {

namespace {

const QString kServices = QStringLiteral("getlist_pin_service");
const QString kNominals = QStringLiteral("getlist_pin_nominal");
const QString kService = QStringLiteral("getparams_pin_service");
const QString kFieldlessService = QStringLiteral("41");

// The rows of a list fixture whose `column` holds the request's `param`; every row for "-1" or none.
Answer Filtered(const RecordedRequest& r, const QString& file, const QString& param, const QString& column)
{
    const AnswerTable all = fixtureTable(file);
    const QString wanted = r.param(param);
    const int c = columnIndex(all, column);
    Answer a = Answer::success();
    a.tables.append(wanted.isEmpty() || wanted == QLatin1String("-1") || c < 0
                        ? all
                        : filteredRows(all, [&](const QStringList& row) { return row.value(c) == wanted; }));
    return a;
}

} // namespace

bool pinHandles(const QString& cmd)
{
    return cmd == kServices || cmd == kNominals || cmd == kService;
}

void installPinHandlers(Server& server)
{
    server.onCommand(kServices, [](const RecordedRequest& r) {
        return Filtered(r, QStringLiteral("standin/cards/getlist_pin_service.xml"), QStringLiteral("emitent"),
                        QStringLiteral("emitent_code"));
    });
    server.onCommand(kNominals, [](const RecordedRequest& r) {
        return Filtered(r, QStringLiteral("standin/cards/getlist_pin_nominal.xml"), QStringLiteral("service"),
                        QStringLiteral("service_code"));
    });
    server.onCommand(kService, [](const RecordedRequest& r) {
        const bool fieldless = r.param(QStringLiteral("num_service")) == kFieldlessService;
        const QString file = fieldless ? QStringLiteral("standin/cards/single/getparams_pin_service_nofields.xml")
                                       : QStringLiteral("standin/cards/getparams_pin_service.xml");
        Answer a = Answer::success();
        a.advanced = fixtureValues(file);
        a.tables.append(fixtureTable(file));
        return a;
    });
}

} // namespace standin
