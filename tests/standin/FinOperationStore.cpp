/*
 * Answers five operation commands from one in-memory table, so that a change made by one command
 * is seen by the others. installFinOperations loads the fixtures into a Store and hands it to a
 * handler per command. The list filters a copy of the table, the two detail answers overlay a
 * row's values on a fixture, the notice builds an XML document from rows, and annulment changes a
 * row in place. One mutex guards the table after loading, and nothing is written back to disk, so
 * a new Store starts from the fixtures again.
 */
#include "tests/standin/FinOperationStore.h"

#include "tests/standin/StandinServer.h"

#include <pugixml.hpp>

#include <QDate>
#include <QDir>
#include <QSet>

#include <memory>
#include <mutex>
#include <sstream>

namespace standin {

namespace {

// For the first three the command is also the base name of the fixture that load reads; the notice
// and the annulment are built from the list's rows alone.
const QString kList = QStringLiteral("getlist_finoperation");
const QString kDetails = QStringLiteral("getparams_finoperation");
const QString kLight = QStringLiteral("getparams_finoperation_light");
const QString kNotice = QStringLiteral("get_transact_notice");
const QString kAnnul = QStringLiteral("annulate_transact");

// The transaction the detail fixtures were written for; each answer puts the asked one in its place.
const QString kDetailsTransact = QStringLiteral("1000000000000102");
// Both numbers must be the ones written in the fixtures: if they differ, ReplaceEverywhere finds
// nothing and the answer keeps the fixture's number.
const QString kLightTransact = QStringLiteral("1000000000000101");

// How many days before today each row of the list's fixture lies (rows past the list: today).
const int kDaysBack[] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 6};

QString FixturePath(const QString& cmd)
{
    return QDir(Server::fixturesFolder()).filePath(QStringLiteral("standin/operations/") + cmd + QStringLiteral(".xml"));
}

// Works on substrings, so a number inside a longer text is changed as well. It covers the named
// values and the table cells, but not the names or resultText.
void ReplaceEverywhere(Answer& a, const QString& from, const QString& to)
{
    for (auto& [name, value] : a.advanced)
        value.replace(from, to);
    for (AnswerTable& t : a.tables)
        for (QStringList& row : t.rows)
            for (QString& cell : row)
                cell.replace(from, to);
}

// Overwrites the first value of that name, or appends one when the fixture has none, so the answer
// carries the value either way.
void SetValue(Answer& a, const QString& name, const QString& value)
{
    for (auto& [n, v] : a.advanced)
        if (n == name) {
            v = value;
            return;
        }
    a.advanced.append({name, value});
}

class Store
{
public:
    // Takes no lock, because it runs before a handler can reach the store. On false the store must
    // not be used: the other methods index the first table without checking.
    bool load(QString* error)
    {
        if (!readAnswerFile(FixturePath(kList), FList, error) || !readAnswerFile(FixturePath(kDetails), FDetails, error)
            || !readAnswerFile(FixturePath(kLight), FLight, error))
            return false;
        // column, find and list all use tables[0], and this check is what entitles them to.
        if (FList.tables.isEmpty()) {
            if (error)
                *error = QStringLiteral("the list's fixture has no table");
            return false;
        }
        // The rows happened today and in the days before, so that the screen's first period shows them.
        AnswerTable& t = FList.tables[0];
        const QDate today = QDate::currentDate();
        for (int c = 0; c < t.columns.size(); ++c) {
            if (t.columns[c].type != QLatin1String("datetime"))
                continue;
            for (int r = 0; r < t.rows.size(); ++r) {
                QString& cell = t.rows[r][c];
                // The offset goes by row position, so reordering the fixture's rows moves their
                // days: rows 0 to 6 become today, row 7 yesterday, row 8 two days ago, row 9 six
                // days ago, and row 10 onwards today again.
                const int back = r < int(std::size(kDaysBack)) ? kDaysBack[r] : 0;
                // Only the ten characters of the date are replaced, and the time after them stays.
                // Shorter cells, such as empty ones, hold no full date and are left alone.
                if (cell.size() >= 10)
                    cell.replace(0, 10, today.addDays(-back).toString(Qt::ISODate));
            }
        }
        return true;
    }

    // Applies the filters to a copy, so the stored rows are untouched. A row must pass every
    // filter given, and a filter whose parameter is empty lets all rows through. Column numbers
    // come from FList but fit the copy, which has the same columns.
    Answer list(const RecordedRequest& r) const
    {
        std::lock_guard lock(FMutex);
        Answer a = FList;
        AnswerTable& t = a.tables[0];
        const int transact = column(QStringLiteral("transact")), done = column(QStringLiteral("done"));
        const int typeLocal = column(QStringLiteral("typelocal"));
        int date = column(r.param(QStringLiteral("date_type")) == QLatin1String("date_out") ? QStringLiteral("date_out")
                                                                                             : QStringLiteral("date_in"));
        // Without a date_out column the period is applied to date_in; if that is missing too, date
        // stays -1 and the period is ignored.
        if (date < 0)
            date = column(QStringLiteral("date_in"));
        const QString number = r.param(QStringLiteral("transact_num")).trimmed();
        // The bounds are compared with the cells as text, which follows time order because year,
        // month and day come first at fixed width. A start without a time sorts before every timed
        // cell of its day, so it needs no completion.
        const QString from = (r.param(QStringLiteral("date_start")) + u' ' + r.param(QStringLiteral("time_start"))).trimmed();
        QString to = (r.param(QStringLiteral("date_end")) + u' ' + r.param(QStringLiteral("time_end"))).trimmed();
        // Ten characters mean a date without a time. As text it sorts before any cell of that day
        // that has a time, so without this the whole last day would be cut off.
        if (to.size() == 10)
            to += QStringLiteral(" 23:59:59");
        QSet<QString> statuses;
        // For example, "0, -3" gives the set of "0" and "-3", and a row passes when its status is
        // either of them.
        for (const QString& code : r.param(QStringLiteral("done")).split(u',', Qt::SkipEmptyParts))
            statuses.insert(code.trimmed());
        const QString type = r.param(QStringLiteral("type"));
        // Type 1 selects incoming and 2 outgoing operations by the wording used in the typelocal
        // column; any other type leaves direction empty and filters nothing.
        const QString direction = type == QLatin1String("1")   ? QStringLiteral("Приход")
                                  : type == QLatin1String("2") ? QStringLiteral("Расход")
                                                               : QString();
        // -1 stands for no limit. With is_limit set, a num_limit that is not a number reads as 0
        // and the list comes back empty.
        const int limit = r.param(QStringLiteral("is_limit")) == QLatin1String("1")
                              ? r.param(QStringLiteral("num_limit")).toInt()
                              : -1;
        QList<QStringList> shown;
        for (const QStringList& row : std::as_const(t.rows)) {
            // "-1" asks for any transaction, just as an empty number does.
            if (!number.isEmpty() && number != QLatin1String("-1") && row.value(transact) != number)
                continue;
            if (date >= 0 && !from.isEmpty() && row.value(date) < from)
                continue;
            if (date >= 0 && !to.isEmpty() && row.value(date) > to)
                continue;
            if (!statuses.isEmpty() && !statuses.contains(row.value(done)))
                continue;
            if (!direction.isEmpty() && row.value(typeLocal).compare(direction, Qt::CaseInsensitive) != 0)
                continue;
            // Checked after the filters, so the limit counts matching rows: with a limit of 2 the
            // first two matches are returned, however many rows were skipped before them.
            if (limit >= 0 && shown.size() >= limit)
                break;
            shown.append(row);
        }
        t.rows = shown;
        return a;
    }

    // The details of a row: a fixture written for one transaction, with the row's own values in its place.
    struct TValue
    {
        const char* Name;     // the answer value
        const char* Prefix;   // the caption the value is shown after
        const char* Column;   // the list's column it comes from
    };

    Answer details(const RecordedRequest& r) const
    {
        // Each entry reads one list column into one answer value with its caption in front: a row
        // whose sum is 150 gives s_itogo the text "Сумма перевода: 150". status_code has no
        // caption and carries the bare status.
        static const TValue values[] = {
            {"date_in", "Дата операции: ", "date_in"},       {"op_result", "Результат: ", "result"},
            {"s_itogo", "Сумма перевода: ", "sum"},          {"p_pay_comiss", "Комиссия: ", "pcomiss"},
            {"p_sum", "Всего к оплате: ", "itogo"},          {"pay_name", "Плательщик: ", "name_pay"},
            {"info_pay_name", "Плательщик: ", "name_pay"},   {"shop_name", "Получатель: ", "name_shop"},
            {"name_corr", "Получатель: ", "name_corr"},      {"pay_zenk", "Счет плательщика: ", "zenk_pay"},
            {"shop_zenk", "Счет получателя: ", "zenk_shop"}, {"subj_param", "Форма: ", "subj_param"},
            {"status_code", "", "done"}};
        // No lock is taken here or in light, since filled takes it and std::mutex must not be
        // locked twice by one thread.
        return filled(FDetails, kDetailsTransact, r.param(QStringLiteral("transact_num")), values);
    }

    Answer light(const RecordedRequest& r) const
    {
        static const TValue values[] = {{"typelocal", "", "typelocal"}, {"name_corr", "", "name_corr"},
                                        {"date", "", "date_in"},        {"itogo", "", "itogo"},
                                        {"comiss", "", "pcomiss"},      {"result_text", "", "result"},
                                        {"zenk", "", "zenk_pay"},       {"done", "", "done"}};
        return filled(FLight, kLightTransact, r.param(QStringLiteral("transact_num")), values);
    }

    // Builds one document for all the transactions asked for, separated by commas. One unknown
    // number refuses the whole notice, so a notice never covers just part of the request.
    Answer notice(const RecordedRequest& r) const
    {
        std::lock_guard lock(FMutex);
        const QStringList numbers = r.param(QStringLiteral("transact_num")).split(u',', Qt::SkipEmptyParts);
        if (numbers.isEmpty())
            return Answer::refusal(1, QStringLiteral("Не указаны операции для ФЭС"));
        pugi::xml_document doc;
        auto decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        auto fes = doc.append_child("FES");
        const auto put = [](pugi::xml_node parent, const char* name, const QString& text) {
            // The temporary string lives until the end of this statement, which is enough because
            // pugixml copies the text it is given.
            parent.append_child(name).text().set(text.toStdString().c_str());
        };
        put(fes, "Type", r.param(QStringLiteral("fes_type")));
        put(fes, "OperCode", r.param(QStringLiteral("oper_code")));
        for (const QString& n : numbers) {
            const QString number = n.trimmed();
            const QStringList* row = find(number);
            // The row pointer leads into FList, so it may be used only while the lock is held.
            if (!row)
                return missing(number);
            auto op = fes.append_child("Operation");
            put(op, "Transact", number);
            put(op, "Date", row->value(column(QStringLiteral("date_in"))));
            put(op, "Sum", row->value(column(QStringLiteral("sum"))));
            put(op, "Payer", row->value(column(QStringLiteral("name_pay"))));
            put(op, "Recipient", row->value(column(QStringLiteral("name_shop"))));
        }
        std::ostringstream out;
        doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
        const QByteArray body = QByteArray::fromStdString(out.str());
        // The file is named after the first transaction, with the count added when there are
        // several: 501 alone gives FES_501.xml, while 501,502,503 gives FES_501_3.xml. The body is
        // the UTF-8 document in Base64, plain ASCII, so it fits in an answer value.
        return Answer::success()
            .value(QStringLiteral("name"), QStringLiteral("reports/fes/FES_") + numbers.first().trimmed()
                                               + (numbers.size() > 1 ? QStringLiteral("_%1").arg(numbers.size()) : QString())
                                               + QStringLiteral(".xml"))
            .value(QStringLiteral("body"), QString::fromLatin1(body.toBase64()));
    }

    // Marks the row in FList itself, which is why the list, the details and the notice see the
    // change from the next request on.
    Answer annul(const RecordedRequest& r)
    {
        std::lock_guard lock(FMutex);
        const QString number = r.param(QStringLiteral("transact_old")).trimmed();
        QStringList* row = const_cast<QStringList*>(find(number));
        if (!row)
            return missing(number);
        const int done = column(QStringLiteral("done")), result = column(QStringLiteral("result"));
        // Status -3 is the mark of an annulled row, so a second request for the same transaction
        // gets refusal 3 and changes nothing.
        if (row->value(done) == QLatin1String("-3"))
            return Answer::refusal(3, QStringLiteral("Операция ") + number + QStringLiteral(" уже аннулирована"));
        (*row)[done] = QStringLiteral("-3");
        // The result text is what the detail answers show as the outcome, so it is changed along
        // with the status where the list has that column.
        if (result >= 0)
            (*row)[result] = QStringLiteral("Аннулирован");
        Answer a = Answer::success();
        a.resultText = QStringLiteral("Операция ") + number + QStringLiteral(" аннулирована.");
        return a;
    }

private:
    // Shared by details and light: finds the asked row, copies the fixture and overlays the row's
    // values. N is deduced from the table passed in, so an entry can be added without changing a
    // count.
    template <size_t N>
    Answer filled(const Answer& fixture, const QString& fixtureTransact, const QString& asked,
                  const TValue (&values)[N]) const
    {
        std::lock_guard lock(FMutex);
        const QString number = asked.trimmed();
        const QStringList* row = find(number);
        if (!row)
            return missing(number);
        Answer a = fixture;
        // The number goes in before the row's values, so that a row's value which happens to
        // contain the fixture's number is not rewritten.
        ReplaceEverywhere(a, fixtureTransact, number);
        // A column the list lacks gives index -1, for which QList::value returns an empty text, so
        // the answer then shows the caption alone.
        for (const TValue& v : values)
            SetValue(a, QLatin1String(v.Name), QString::fromUtf8(v.Prefix) + row->value(column(QLatin1String(v.Column))));
        return a;
    }

    // Returns -1 for an unknown name. Callers either test for it or read through QList::value,
    // which accepts it. Like find, it expects the caller to hold the lock.
    int column(const QString& name) const
    {
        const QList<AnswerColumn>& columns = FList.tables[0].columns;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].name == name)
                return c;
        return -1;
    }
    // Returns null for an empty number even if some row has an empty transaction cell. The pointer
    // is good only under the caller's lock.
    const QStringList* find(const QString& number) const
    {
        const int transact = column(QStringLiteral("transact"));
        for (const QStringList& row : FList.tables[0].rows)
            if (!number.isEmpty() && row.value(transact) == number)
                return &row;
        return nullptr;
    }
    // Both cases share refusal code 2 and differ in the text: no number given, or a number no row
    // has.
    static Answer missing(const QString& number)
    {
        return Answer::refusal(2, number.isEmpty() ? QStringLiteral("Не указан номер транзакции")
                                                   : QStringLiteral("Операция ") + number + QStringLiteral(" не найдена"));
    }

    // Mutable so that the const methods, which only read, can lock it against annul.
    mutable std::mutex FMutex;
    Answer FList, FDetails, FLight;
};

} // namespace

// Must name the same commands as installFinOperations.
bool finOperationsHandle(const QString& cmd)
{
    return cmd == kList || cmd == kDetails || cmd == kLight || cmd == kNotice || cmd == kAnnul;
}

void installFinOperations(Server& server)
{
    // Every handler captures the shared pointer, so they all work on one table and the store lives
    // as long as any of them.
    auto store = std::make_shared<Store>();
    QString error;
    if (!store->load(&error)) {
        // Without its fixtures the store answers with the reason rather than with made-up rows.
        const Answer refusal = Answer::refusal(1, QStringLiteral("Стенд: ") + error);
        // All five commands get the same refusal, including the two without a fixture of their
        // own, since they need the list's rows as well.
        for (const QString& cmd : {kList, kDetails, kLight, kNotice, kAnnul})
            server.onCommand(cmd, [refusal](const RecordedRequest&) { return refusal; });
        return;
    }
    server.onCommand(kList, [store](const RecordedRequest& r) { return store->list(r); });
    server.onCommand(kDetails, [store](const RecordedRequest& r) { return store->details(r); });
    server.onCommand(kLight, [store](const RecordedRequest& r) { return store->light(r); });
    server.onCommand(kNotice, [store](const RecordedRequest& r) { return store->notice(r); });
    server.onCommand(kAnnul, [store](const RecordedRequest& r) { return store->annul(r); });
}

} // namespace standin
