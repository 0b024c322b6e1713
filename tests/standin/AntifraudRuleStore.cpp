/*
 * Answers the three antifraud commands from one list of rules held in memory.
 * installAntifraudRules creates a single Store and hands it to the three handlers, so whatever the
 * set command writes is what the next list or get command reads. The list starts from Seed() and
 * changes last only as long as that Store. Each public method of Store holds the mutex for its
 * whole run, while the private find() relies on its caller holding it. A saved rule's field
 * condition arrives as an XML text, and DocumentValues reduces it to plain strings before it is
 * stored.
 */
#include "tests/standin/AntifraudRuleStore.h"

#include "tests/standin/StandinServer.h"

#include <pugixml.hpp>

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <mutex>

namespace standin {

namespace {

const QString kList = QStringLiteral("getlist_anti_fraud");
const QString kGet = QStringLiteral("getparams_anti_fraud");
const QString kSet = QStringLiteral("setparams_anti_fraud");

// The named values of a rule, as "getparams_anti_fraud" gives them back.
const QStringList kValues{
    "name", "active", "stage", "cmd_code", "form", "how", "min_sum", "min_sum_rule", "max_sum", "max_sum_rule",
    "num_point", "pay_do", "pay_digital_passport", "pay_digital_passport_active", "pay_tariff_plan",
    "pay_tariff_plan_active", "pay_uid", "pay_uid_active", "pay_level_trust", "pay_level_trust_active", "shop_do",
    "shop_digital_passport", "shop_digital_passport_active", "shop_tariff_plan", "shop_tariff_plan_active",
    "shop_uid", "shop_uid_active", "shop_level_trust", "shop_level_trust_active", "script_validation"};

// One stored rule. set() builds it by position as Rule{next, 0, {}, {}}, so the order of the
// fields matters.
struct Rule
{
    // Identifies the rule; set() keeps it when a known rule is saved again.
    int code = 0;
    int version = 1;
    // Keyed by the names in kValues. A name may be absent, as in the seeded rules, and then reads
    // as an empty string.
    QHash<QString, QString> values;
    QStringList fieldValues;
};

// The captions of the keyword dictionary's stages (group 462).
QString StageCaption(const QString& stage)
{
    if (stage == QLatin1String("1"))
        return QStringLiteral("До проведения операции");
    if (stage == QLatin1String("2"))
        return QStringLiteral("После проведения операции");
    // An unknown or empty stage is shown as it was stored, so the list never fails on it.
    return stage;
}

// The commands, points, gateways, plans, passports and trust levels below are those of the demo's dictionaries.
QList<Rule> Seed()
{
    // The seeded codes are 11, 12 and 14. The gap at 13 is never filled, because set() counts on
    // from the highest code.
    Rule night;
    night.code = 11;
    night.version = 3;
    night.values = {{"name", "Крупные платежи ночью"}, {"active", "1"}, {"stage", "1"},
                    {"cmd_code", "2001,2003"}, {"form", "501,502"}, {"how", "101,104"},
                    {"min_sum", "15000.5"}, {"min_sum_rule", "1"}, {"num_point", "1002"},
                    {"pay_do", "1"}, {"pay_digital_passport", "11,21"}, {"pay_digital_passport_active", "1"},
                    {"pay_tariff_plan", "101"}, {"pay_tariff_plan_active", "1"},
                    {"pay_uid", "100000000000021,100000000000022"}, {"pay_uid_active", "0"},
                    {"pay_level_trust", "1"}, {"pay_level_trust_active", "1"}, {"shop_do", "0"},
                    {"script_validation", "if transact.amount() > 50000:\r\n    result.points = 10"}};
    // These become the rows of the "form_field" table in get(), one row for each string.
    night.fieldValues = {"1111", "2222"};

    Rule transfers;
    transfers.code = 12;
    transfers.values = {{"name", "Частые переводы одному получателю"}, {"active", "1"}, {"stage", "2"},
                        {"cmd_code", "2003"}, {"max_sum", "300000"}, {"max_sum_rule", "3"},
                        {"pay_do", "0"}, {"shop_do", "1"}, {"shop_digital_passport", "21"},
                        {"shop_digital_passport_active", "1"},
                        {"script_validation", "transact.recipient_count(hours = 24) >= 10"}};

    Rule newcomer;
    newcomer.code = 14;
    newcomer.version = 2;
    newcomer.values = {{"name", "Новый пользователь"}, {"active", "0"}, {"stage", "1"},
                       {"pay_do", "1"}, {"pay_level_trust", "0"}, {"pay_level_trust_active", "1"},
                       {"script_validation", "person.points(days = 7) > 5"}};
    return {night, transfers, newcomer};
}

// The "value" column of the document a rule's field condition is sent as.
QStringList DocumentValues(const QString& text)
{
    // Expects response/table/colvalues/value and reads the first table only. Empty or unparsable
    // text gives an empty list, so saving such a condition leaves the rule with no field values.
    QStringList values;
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    if (text.trimmed().isEmpty() || !doc.load_buffer(utf8.constData(), size_t(utf8.size())))
        return values;
    // A missing "response" or "table" yields a null node in pugixml and the loop does not run. A
    // row without "value" still adds an empty string, so the result has one entry for each row.
    for (pugi::xml_node row = doc.child("response").child("table").child("colvalues"); row;
         row = row.next_sibling("colvalues"))
        values.append(QString::fromUtf8(row.child("value").text().get()));
    return values;
}

// Owns the rules and turns them into answers. The mutex is not recursive, so a public method must
// not call another one, and find() must not lock.
class Store
{
public:
    Answer list() const
    {
        std::lock_guard lock(FMutex);
        // Cells are matched to columns by position, so a row appended below must follow the column
        // order given here. The three tables are filled in one pass and list the rules in the same
        // order.
        AnswerTable checks{QStringLiteral("anti_fraud_checks"),
                           {{QStringLiteral("code"), QStringLiteral("Код"), QStringLiteral("int")},
                            {QStringLiteral("name"), QStringLiteral("Название правила")},
                            {QStringLiteral("active"), QStringLiteral("Активно")},
                            {QStringLiteral("stage"), QStringLiteral("Контроль")},
                            {QStringLiteral("version"), QStringLiteral("Версия"), QStringLiteral("int")}},
                           {}};
        AnswerTable names{QStringLiteral("anti_fraud"),
                          {{QStringLiteral("code"), QStringLiteral("Код"), QStringLiteral("int")},
                           {QStringLiteral("name"), QStringLiteral("Название")}},
                          {}};
        AnswerTable versions{QStringLiteral("anti_fraud_version"),
                             {{QStringLiteral("code"), QStringLiteral("Код"), QStringLiteral("int")},
                              {QStringLiteral("version"), QStringLiteral("Версия"), QStringLiteral("int")}},
                             {}};
        for (const Rule& r : FRules) {
            const QString code = QString::number(r.code), name = r.values.value(QStringLiteral("name"));
            // Only the exact text "1" counts as active; an empty or missing value is shown as
            // "Нет".
            checks.rows.append({code, name,
                                r.values.value(QStringLiteral("active")) == QLatin1String("1") ? QStringLiteral("Да")
                                                                                               : QStringLiteral("Нет"),
                                StageCaption(r.values.value(QStringLiteral("stage"))), QString::number(r.version)});
            names.rows.append({code, name});
            versions.rows.append({code, QString::number(r.version)});
        }
        Answer a = Answer::success();
        a.tables = {checks, names, versions};
        return a;
    }

    Answer get(const QString& code) const
    {
        std::lock_guard lock(FMutex);
        // The pointer leads into FRules and holds only while the lock is held and the list is not
        // changed.
        const Rule* rule = find(code);
        if (!rule)
            return Answer::refusal(2, QStringLiteral("Правило антифрода ") + code + QStringLiteral(" не найдено"));
        Answer a = Answer::success();
        // Goes through kValues and not through the stored hash, so the answer has a fixed set of
        // names in a fixed order, with empty text for those the rule lacks.
        for (const QString& name : kValues)
            a.value(name, rule->values.value(name));
        AnswerTable fields{QStringLiteral("form_field"), {{QStringLiteral("value"), QStringLiteral("Значение")}}, {}};
        for (const QString& v : rule->fieldValues)
            fields.rows.append({v});
        a.tables.append(fields);
        return a;
    }

    Answer set(const RecordedRequest& r)
    {
        std::lock_guard lock(FMutex);
        const QString code = r.param(QStringLiteral("code"));
        // An empty code asks for a new rule. A code that is given but unknown is refused below and
        // never creates a rule; a code of blanks counts as given and is refused too.
        Rule* rule = code.isEmpty() ? nullptr : find(code);
        if (!code.isEmpty() && !rule)
            return Answer::refusal(2, QStringLiteral("Правило антифрода ") + code + QStringLiteral(" не найдено"));
        if (!rule) {
            // One above the highest code in use, so the seeded 11, 12 and 14 give 15. An empty
            // list would give 1.
            int next = 1;
            for (const Rule& existing : FRules)
                next = qMax(next, existing.code + 1);
            // Version 0 is raised by the increment below, so a new rule is stored as version 1.
            FRules.append(Rule{next, 0, {}, {}});
            // Taken after the append, which may move the list's elements and would make an earlier
            // pointer invalid.
            rule = &FRules.last();
        }
        ++rule->version;
        // A save replaces the whole rule: all names in kValues are read from the request, and no
        // earlier value is merged in.
        rule->values.clear();
        for (const QString& name : kValues)
            rule->values.insert(name, r.param(name));
        rule->fieldValues = DocumentValues(r.param(QStringLiteral("form_field")));
        Answer a = Answer::success();
        a.resultText = QStringLiteral("Правило антифрода сохранено.");
        // The code goes back to the caller, who has no other way to learn it from this answer when
        // the rule is new.
        return a.value(QStringLiteral("code"), QString::number(rule->code));
    }

private:
    // Compares decimal text after trimming the argument, so " 12 " finds rule 12 but "012" does
    // not. The caller must hold FMutex.
    const Rule* find(const QString& code) const
    {
        for (const Rule& r : FRules)
            if (QString::number(r.code) == code.trimmed())
                return &r;
        return nullptr;
    }
    Rule* find(const QString& code)
    {
        // as_const picks the const overload; without it this method would call itself endlessly.
        // Dropping const again is allowed because this overload runs only on a Store that is not
        // const.
        return const_cast<Rule*>(std::as_const(*this).find(code));
    }

    // Mutable because list() and get() are const and still have to lock.
    mutable std::mutex FMutex;
    QList<Rule> FRules = Seed();
};

} // namespace

// Must name the same commands as installAntifraudRules registers, since the demo setup leaves out
// the plain fixture of a command named here.
bool antifraudRulesHandle(const QString& cmd)
{
    return cmd == kList || cmd == kGet || cmd == kSet;
}

void installAntifraudRules(Server& server)
{
    // Each handler holds its own copy of the pointer, so the store lives until the last of them is
    // destroyed.
    auto store = std::make_shared<Store>();
    server.onCommand(kList, [store](const RecordedRequest&) { return store->list(); });
    server.onCommand(kGet, [store](const RecordedRequest& r) { return store->get(r.param(QStringLiteral("code"))); });
    server.onCommand(kSet, [store](const RecordedRequest& r) { return store->set(r); });
}

} // namespace standin
