/*
 * Keeps three lists in memory and answers eight commands from them, so that a save or a status
 * change shows in later lists and details. The lists are read from fixtures once, at installation,
 * and the handlers share them through one store, each running under its lock. A details reply
 * starts from its own fixture, read anew for the request, and has cells or values overwritten from
 * the list row found by key; an order's reply then takes the fields saved for it. An unknown key
 * is refused before anything is changed.
 */
#include "tests/standin/PayoutsDemoStore.h"

#include "tests/standin/AnswerWriter.h"
#include "tests/standin/FixtureTables.h"
#include "tests/standin/StandinServer.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <memory>

namespace standin {

namespace {

const QString kOrders = QStringLiteral("adm_getlist_western_order");
const QString kOrder = QStringLiteral("adm_getparams_western_order");
const QString kSaveOrder = QStringLiteral("adm_setparams_western_order");
const QString kBankOuts = QStringLiteral("adm_getlist_bankout");
const QString kBankOut = QStringLiteral("adm_getparams_bankout");
const QString kBankOutStatus = QStringLiteral("adm_setstatus_bankout");
const QString kPaySystems = QStringLiteral("adm_getlist_pay_system");
const QString kPaySystem = QStringLiteral("adm_getparams_pay_system");

// The command is also the file name, so "adm_getlist_bankout" is read from
// standin/settlement/adm_getlist_bankout.xml.
QString FixturePath(const QString& cmd)
{
    return QStringLiteral("standin/settlement/") + cmd + QStringLiteral(".xml");
}

// The complete answer of the file, where fixtureTable() would give one table. A file that cannot
// be read becomes a refusal with the reader's error text, which makes a broken fixture visible to
// the client.
Answer FixtureAnswer(const QString& cmd)
{
    Answer answer;
    QString error;
    if (!readAnswerFile(Server::fixturesFolder() + u'/' + FixturePath(cmd), answer, &error))
        return Answer::refusal(99, QStringLiteral("Демо-данные не прочитаны: ") + error);
    return answer;
}

// Replaces the first value of that name in place, which keeps the file order, and appends the pair
// when the name is new. The loop must bind by reference, or the assignment would change a copy.
void SetValue(QList<QPair<QString, QString>>& values, const QString& name, const QString& value)
{
    for (auto& [n, v] : values)
        if (n == name) {
            v = value;
            return;
        }
    values.append({name, value});
}

// Writes only into a cell that exists and otherwise does nothing. Callers rely on this to pass
// names that some tables do not have, as OrderDetails() does with saved fields.
void SetCell(AnswerTable& table, int row, const QString& column, const QString& value)
{
    const int c = columnIndex(table, column);
    if (c >= 0 && row >= 0 && row < table.rows.size() && c < table.rows[row].size())
        table.rows[row][c] = value;
}

// A missing column, row or cell reads as an empty string. A value copied with Cell() and SetCell()
// is therefore blanked when the source lacks it.
QString Cell(const AnswerTable& table, int row, const QString& column)
{
    const int c = columnIndex(table, column);
    return c >= 0 && row >= 0 && row < table.rows.size() ? table.rows[row].value(c) : QString();
}

// The first row whose cell equals the key exactly; later duplicates are not reached. The column
// test sits in the loop condition, so a table without the key column gives -1.
int RowOf(const AnswerTable& table, const QString& keyColumn, const QString& key)
{
    const int c = columnIndex(table, keyColumn);
    for (int r = 0; c >= 0 && r < table.rows.size(); ++r)
        if (table.rows[r].value(c) == key)
            return r;
    return -1;
}

Answer NotFound(const QString& what, const QString& key)
{
    return Answer::refusal(12, what + u' ' + key + QStringLiteral(" не найден"));
}

// The state shared by the handlers. The functions that take a Store& do not lock: Locked() already
// holds the mutex around them, and as QMutex is not recursive, locking again inside would hang.
struct Store
{
    QMutex lock;
    AnswerTable orders = fixtureTable(FixturePath(kOrders));
    AnswerTable bankOuts = fixtureTable(FixturePath(kBankOuts));
    AnswerTable paySystems = fixtureTable(FixturePath(kPaySystems));
    // What a save sent for an order, field by field.
    QHash<QString, QHash<QString, QString>> savedOrders;
};

// Result and named values come from the fixture, the rows of its first table from the store.
// Further tables stay as the file has them.
Answer ListAnswer(const QString& cmd, const AnswerTable& table)
{
    Answer answer = FixtureAnswer(cmd);
    if (!answer.tables.isEmpty())
        answer.tables.first() = table;
    return answer;
}

Answer OrderDetails(Store& s, const QString& order)
{
    const int row = RowOf(s.orders, QStringLiteral("order"), order);
    if (row < 0)
        return NotFound(QStringLiteral("Заказ"), order);
    Answer answer = FixtureAnswer(kOrder);
    // value() gives an empty map for an order never saved, without adding an entry as operator[]
    // would.
    const QHash<QString, QString> saved = s.savedOrders.value(order);
    for (AnswerTable& t : answer.tables) {
        // SetCell() does not add rows, so a table without any has nothing to fill.
        if (t.rows.isEmpty())
            continue;
        if (t.name == QLatin1String("order")) {
            SetCell(t, 0, QStringLiteral("order"), order);
            for (const char* field : {"date_in", "sum"})
                SetCell(t, 0, QLatin1String(field), Cell(s.orders, row, QLatin1String(field)));
            // Saved fields are written after the list's, so that they win. Each is tried as a
            // column name, and those this table lacks change nothing.
            for (auto it = saved.cbegin(); it != saved.cend(); ++it)
                SetCell(t, 0, it.key(), it.value());
        } else if (t.name == QLatin1String("sender")) {
            SetCell(t, 0, QStringLiteral("name"), Cell(s.orders, row, QStringLiteral("sender_name")));
        } else if (t.name == QLatin1String("recipient")) {
            SetCell(t, 0, QStringLiteral("name"), Cell(s.orders, row, QStringLiteral("recipient_name")));
            // The prefix is 10 characters long, so a saved "recipient_phone" goes to the column
            // "phone". A saved "recipient_name" replaces the name just taken from the list.
            for (auto it = saved.cbegin(); it != saved.cend(); ++it)
                if (it.key().startsWith(QLatin1String("recipient_")))
                    SetCell(t, 0, it.key().mid(10), it.value());
        }
    }
    return answer;
}

Answer SaveOrder(Store& s, const RecordedRequest& r)
{
    const QString order = r.param(QStringLiteral("order"));
    const int row = RowOf(s.orders, QStringLiteral("order"), order);
    if (row < 0)
        return NotFound(QStringLiteral("Заказ"), order);
    // Saves add up: the entry is created by the first one and later ones merge into it. A save of
    // a=1, b=2 followed by one of b=3 leaves a=1, b=3.
    QHash<QString, QString>& saved = s.savedOrders[order];
    // A field the editor left empty keeps what the order held.
    for (const auto& [name, value] : r.params)
        if (name != QLatin1String("cmd") && name != QLatin1String("order") && !value.isEmpty())
            saved.insert(name, value);
    const QString done = r.param(QStringLiteral("done"));
    // The state's caption as the list writes it for that code.
    const int sameDone = RowOf(fixtureTable(FixturePath(kOrders)), QStringLiteral("done"), done);
    // The caption is looked up in the file and not in s.orders, where earlier saves may have left
    // no row with this code. A code the file does not use leaves the caption alone.
    SetCell(s.orders, row, QStringLiteral("done"), done);
    if (sameDone >= 0)
        SetCell(s.orders, row, QStringLiteral("done_text"),
                Cell(fixtureTable(FixturePath(kOrders)), sameDone, QStringLiteral("done_text")));
    SetCell(s.orders, row, QStringLiteral("sum"), r.param(QStringLiteral("sum")));
    SetCell(s.orders, row, QStringLiteral("recipient_name"), r.param(QStringLiteral("recipient_name")));
    return FixtureAnswer(kSaveOrder);
}

Answer BankOutDetails(Store& s, const QString& code)
{
    const int row = RowOf(s.bankOuts, QStringLiteral("code"), code);
    if (row < 0)
        return NotFound(QStringLiteral("Заказ"), code);
    Answer answer = FixtureAnswer(kBankOut);
    // The list's columns and the reply's values share these names. SetValue() also adds a value
    // that the sample does not have.
    for (const char* field : {"code", "id", "zenk", "curr", "date_order", "transact", "status", "result"})
        SetValue(answer.advanced, QLatin1String(field), Cell(s.bankOuts, row, QLatin1String(field)));
    SetValue(answer.advanced, QStringLiteral("summ_order"), Cell(s.bankOuts, row, QStringLiteral("summ_order")));
    return answer;
}

Answer SetBankOutStatus(Store& s, const RecordedRequest& r)
{
    const QString code = r.param(QStringLiteral("code"));
    const int row = RowOf(s.bankOuts, QStringLiteral("code"), code);
    if (row < 0)
        return NotFound(QStringLiteral("Заказ"), code);
    // Only the text "1" means paid; any other value is a rejection. Paid stores 1 and "OK", a
    // rejection stores -2 and the request's own "result" text.
    const bool paid = r.param(QStringLiteral("ok")) == QLatin1String("1");
    const QString done = paid ? QStringLiteral("1") : QStringLiteral("-2");
    SetCell(s.bankOuts, row, QStringLiteral("done"), done);
    SetCell(s.bankOuts, row, QStringLiteral("status"), paid ? QStringLiteral("Выполнена") : QStringLiteral("Отказана"));
    SetCell(s.bankOuts, row, QStringLiteral("result"), paid ? QStringLiteral("OK") : r.param(QStringLiteral("result")));
    // The row is already changed here; the fixture gives the form of the reply, and "done" repeats
    // what was stored.
    Answer answer = FixtureAnswer(kBankOutStatus);
    SetValue(answer.advanced, QStringLiteral("done"), done);
    return answer;
}

Answer PaySystemDetails(Store& s, const QString& num)
{
    const int row = RowOf(s.paySystems, QStringLiteral("num"), num);
    if (row < 0)
        return NotFound(QStringLiteral("Платежная система"), num);
    Answer answer = FixtureAnswer(kPaySystem);
    // The list's columns drive the copy, so a column added to both fixtures is carried over
    // without a change here. Columns found in the details alone keep the sample's text.
    if (!answer.tables.isEmpty() && !answer.tables.first().rows.isEmpty())
        for (const AnswerColumn& column : s.paySystems.columns)
            SetCell(answer.tables.first(), 0, column.name, Cell(s.paySystems, row, column.name));
    return answer;
}

// Wraps a function of a Store& and a request into a handler that holds the lock until the answer
// is built. The lambda owns a copy of the shared pointer, which keeps the store alive as long as a
// handler using it exists.
template <typename Handle>
Server::Handler Locked(const std::shared_ptr<Store>& store, Handle handle)
{
    return [store, handle](const RecordedRequest& r) {
        const QMutexLocker guard(&store->lock);
        return handle(*store, r);
    };
}

} // namespace

bool payoutsDemoHandles(const QString& cmd)
{
    // This list must name the same commands as installPayoutsDemo() registers.
    static const QStringList handled{kOrders,  kOrder,       kSaveOrder,     kBankOuts, kBankOut,
                                     kBankOutStatus, kPaySystems, kPaySystem};
    return handled.contains(cmd);
}

void installPayoutsDemo(Server& server)
{
    // The fixtures are read here. Each installation gets a store of its own, so two servers do not
    // see each other's changes.
    auto store = std::make_shared<Store>();
    server.onCommand(kOrders, Locked(store, [](Store& s, const RecordedRequest&) { return ListAnswer(kOrders, s.orders); }));
    server.onCommand(kOrder, Locked(store, [](Store& s, const RecordedRequest& r) {
        return OrderDetails(s, r.param(QStringLiteral("order")));
    }));
    server.onCommand(kSaveOrder, Locked(store, [](Store& s, const RecordedRequest& r) { return SaveOrder(s, r); }));
    server.onCommand(kBankOuts,
                     Locked(store, [](Store& s, const RecordedRequest&) { return ListAnswer(kBankOuts, s.bankOuts); }));
    server.onCommand(kBankOut, Locked(store, [](Store& s, const RecordedRequest& r) {
        return BankOutDetails(s, r.param(QStringLiteral("code")));
    }));
    server.onCommand(kBankOutStatus, Locked(store, [](Store& s, const RecordedRequest& r) { return SetBankOutStatus(s, r); }));
    server.onCommand(kPaySystems,
                     Locked(store, [](Store& s, const RecordedRequest&) { return ListAnswer(kPaySystems, s.paySystems); }));
    server.onCommand(kPaySystem, Locked(store, [](Store& s, const RecordedRequest& r) {
        return PaySystemDetails(s, r.param(QStringLiteral("system_num")));
    }));
}

} // namespace standin
