/*
 * Answers requests about PIN services and nominals by filtering fixture rows, and keeps each
 * point's reserve in memory so that a save is seen by later reads. The dictionary lists and a
 * service's parameters are read from their files for each request and hold no state. Reading and
 * saving the reserve share one store, and each holds its lock for the whole handler. A point gets
 * its own copy of the starting rows when it is first named, be it by a read or a save.
 */
#include "tests/standin/PinHandlers.h"

#include "tests/standin/FixtureTables.h"
#include "tests/standin/StandinServer.h"

#include <QHash>
#include <QMutex>
#include <QXmlStreamReader>

#include <array>
#include <memory>

namespace standin {

namespace {

const QString kServices = QStringLiteral("getlist_pin_service");
const QString kNominals = QStringLiteral("getlist_pin_nominal");
const QString kService = QStringLiteral("getparams_pin_service");
// The one service number answered from the file without fields; other numbers share the general
// file.
const QString kFieldlessService = QStringLiteral("41");
const QString kReserve = QStringLiteral("getlist_pin_reserve");
const QString kSetReserve = QStringLiteral("set_pin_reserve");

// Each point's reserve rows, the demo's own until a save changes them.
struct ReserveStore
{
    // Of() and NewRow() do not take it themselves: the handlers must hold it around the call and
    // for as long as they use the reference that Of() gives.
    QMutex lock;
    AnswerTable initial = fixtureTable(QStringLiteral("standin/cards/getlist_pin_reserve.xml"));
    AnswerTable nominals = fixtureTable(QStringLiteral("standin/cards/getlist_pin_nominal.xml"));
    AnswerTable services = fixtureTable(QStringLiteral("standin/cards/getlist_pin_service.xml"));
    // Filled by Of() alone, so it holds just the points that requests have named.
    QHash<QString, AnswerTable> byPoint;

    // Finds the point's table or adds a copy of the starting rows. The reference leads into the
    // hash, and a later insertion may move the entries, so do not keep it across a call for
    // another point.
    AnswerTable& Of(const QString& point)
    {
        auto it = byPoint.find(point);
        if (it == byPoint.end())
            it = byPoint.insert(point, initial);
        return *it;
    }

    // A new row for a nominal the point had none of, named from the dictionaries.
    QStringList NewRow(const AnswerTable& table, const QString& nominal, const QString& min, const QString& max) const
    {
        // Two lookups in a fixed order: the nominal gives its name and service code, and that code
        // then finds the emitent's name. For a nominal the dictionary lacks, the names taken from
        // its row stay empty.
        QString nominalName, serviceCode, serviceName, emitentName;
        for (const QStringList& row : nominals.rows)
            if (row.value(columnIndex(nominals, QStringLiteral("num"))) == nominal) {
                nominalName = row.value(columnIndex(nominals, QStringLiteral("name")));
                serviceCode = row.value(columnIndex(nominals, QStringLiteral("service_code")));
                serviceName = row.value(columnIndex(nominals, QStringLiteral("service_name")));
            }
        for (const QStringList& row : services.rows)
            if (row.value(columnIndex(services, QStringLiteral("num"))) == serviceCode)
                emitentName = row.value(columnIndex(services, QStringLiteral("emitent_name")));
        QStringList out;
        // Cells are written in the order of the table's columns, and a column not named here gets
        // an empty cell, so the row always lines up with the header.
        for (const AnswerColumn& c : table.columns) {
            const QString& n = c.name;
            out << (n == QLatin1String("nominal")        ? nominal
                    : n == QLatin1String("emitent_name") ? emitentName
                    : n == QLatin1String("service_name") ? serviceName
                    : n == QLatin1String("nominal_name") ? nominalName
                    : n == QLatin1String("min")          ? min
                    : n == QLatin1String("max")          ? max
                                                         : QString());
        }
        return out;
    }
};

// The rows of a list fixture whose `column` holds the request's `param`; every row for "-1" or none.
Answer Filtered(const RecordedRequest& r, const QString& file, const QString& param, const QString& column)
{
    // With "emitent" set to 7, for example, the rows whose "emitent_code" is 7 remain. Cells are
    // compared as text, so 07 would not match. A table without the column is returned whole.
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
    return cmd == kServices || cmd == kNominals || cmd == kService || cmd == kReserve || cmd == kSetReserve;
}

void installPinHandlers(Server& server)
{
    auto reserves = std::make_shared<ReserveStore>();
    server.onCommand(kReserve, [reserves](const RecordedRequest& r) {
        QMutexLocker guard(&reserves->lock);
        Answer a = Answer::success();
        // The table is copied into the answer, so a save made after the lock is released does not
        // alter it.
        a.tables.append(reserves->Of(r.param(QStringLiteral("num_point"))));
        return a;
    });
    // A save sets the rows it sends, by nominal, and adds those the point had not; with "all_point" on every
    // point the demo has shown.
    server.onCommand(kSetReserve, [reserves](const RecordedRequest& r) {
        QMutexLocker guard(&reserves->lock);
        // The whole document is read before a point is touched, so a malformed one is refused
        // without a partial save.
        QList<std::array<QString, 3>> rows;
        QXmlStreamReader xml(r.param(QStringLiteral("reserve")));
        while (!xml.atEnd()) {
            // An element counts by its "nominal" attribute, whatever its name or depth; a missing
            // "min" or "max" is taken as empty text.
            xml.readNext();
            if (xml.isStartElement() && xml.attributes().hasAttribute(QStringLiteral("nominal")))
                rows.append({xml.attributes().value(QStringLiteral("nominal")).toString(),
                             xml.attributes().value(QStringLiteral("min")).toString(),
                             xml.attributes().value(QStringLiteral("max")).toString()});
        }
        // atEnd() is also true after a parse error, so the loop ends the same way in both cases
        // and they are told apart here.
        if (xml.hasError())
            return Answer::refusal(1, QStringLiteral("Неверный документ резерва"));
        // Of() may insert and so move other entries. It therefore runs before the other pointers
        // are taken, and nothing is inserted while they are in use.
        QList<AnswerTable*> points{&reserves->Of(r.param(QStringLiteral("num_point")))};
        // The point asked for is already in the list and must not be added twice.
        if (r.param(QStringLiteral("all_point")) == QLatin1String("1"))
            for (auto it = reserves->byPoint.begin(); it != reserves->byPoint.end(); ++it)
                if (!points.contains(&*it))
                    points.append(&*it);
        for (AnswerTable* table : points) {
            const int nominal = columnIndex(*table, QStringLiteral("nominal"));
            const int min = columnIndex(*table, QStringLiteral("min")), max = columnIndex(*table, QStringLiteral("max"));
            // The search does not stop at a match, so every row with the code is set. If the
            // request names a new nominal twice, the second entry finds the row added by the first
            // and overwrites it.
            for (const auto& [code, low, high] : rows) {
                bool found = false;
                for (QStringList& row : table->rows)
                    if (row.value(nominal) == code) {
                        row[min] = low;
                        row[max] = high;
                        found = true;
                    }
                if (!found)
                    table->rows.append(reserves->NewRow(*table, code, low, high));
            }
        }
        return Answer::success();
    });
    // The parameter and the column it is matched with have different names, here "emitent" and
    // "emitent_code".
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
        // The values and the table must come from the same file, or one service's description
        // would go out with another's fields.
        a.advanced = fixtureValues(file);
        a.tables.append(fixtureTable(file));
        return a;
    });
}

} // namespace standin
