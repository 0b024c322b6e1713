/*
 * Keeps tariff plans, their rules, limits and limit restrictions in memory and answers the server
 * commands that list, read, save and delete them. The entry point creates one store, fills it with
 * demo data if asked, then registers a handler per command. A request is dispatched under the
 * store's mutex to a private handler, which finds records by code, changes the lists and builds
 * the answer. Direct calls from C++ work on the same lists under the same mutex, so each side sees
 * the other's changes. Records refer to their owner by code alone, which is why deleting an owner
 * must also clear what hangs on it.
 */
#include "tests/standin/TariffPlanStore.h"

#include "tests/standin/StandinServer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <mutex>

namespace standin {

namespace {

// The order here is the column order of the rule table in getRule: 11 general names, 4 blocks of
// 10, then 5 single ones, 56 in all. Names stored in a rule but absent from this list are not
// reported by getRule.
QStringList ruleColumns()
{
    QStringList c{"comment", "sort", "how", "forms", "cmd_codes", "num_points", "operation_curr",
                  "min_sum", "min_sum_rule", "max_sum", "max_sum_rule"};
    // Prefix and suffix are joined by an underscore, so "pay_commission" and "percent" give
    // "pay_commission_percent". The same scheme builds the keys in block(), and the two must stay
    // in step for the demo values to be found.
    for (const char* prefix : {"pay_commission", "shop_commission", "pay_compensation", "shop_compensation"}) {
        for (const char* suffix : {"active", "percent", "percent_type", "percent_rule", "plusmoney", "curr",
                                   "minlimit", "maxlimit", "rounding", "comment"})
            c.append(QLatin1String(prefix) + '_' + QLatin1String(suffix));
    }
    c.append({"pay_commission_calc_type", "pay_commission_add_export_commission",
              "pay_commission_excess_export_commission", "shop_commission_add_export_commission",
              "shop_commission_excess_export_commission"});
    return c;
}

// getRule pairs these names by index with its own list of captions, so a column added, removed or
// moved here needs the same change there. Posting rows are keyed by these names too.
const QStringList kPostingColumns{"entry_code",     "vo",           "debet_zenk",      "credit_zenk",
                                  "sum",            "purpose",      "summary_debet",   "summary_credit",
                                  "summary_purpose", "visible_consolidated", "return", "mission"};

// One list serves both directions: setLimit stores exactly these parameters and getLimit returns
// exactly these names. A value that is to survive a save and a read back has to be listed here.
const QStringList kLimitValues{"comment",     "if_operation_type", "if_cmd_code_rule", "if_cmd_code",
                               "if_how_rule", "if_how",            "if_form_rule",     "if_form",
                               "every_curr_separately", "count_limits_in_curr", "limit_strategy"};

// Used for saving, reading and listing restrictions. listRestrictions takes the caption at the
// same index, so both lists must have the same length.
const QStringList kRestrictionValues{"period",
                                     "limit_one_payment",
                                     "limit_count",
                                     "limit_all_payments",
                                     "limit_rest_max_account",
                                     "limit_rest_max_all_accounts",
                                     "limit_rest_min_account",
                                     "limit_rest_min_all_accounts",
                                     "including_commission"};
// The titles the restrictions list gives its columns, in the order of kRestrictionValues.
const QStringList kRestrictionCaptions{"Период",
                                       "Один платеж",
                                       "Количество платежей",
                                       "Сумма всех платежей",
                                       "Макс. остаток на счете",
                                       "Макс. остаток на всех счетах",
                                       "Мин. остаток на счете",
                                       "Мин. остаток на всех счетах",
                                       "Включая комиссию"};

// Makes a table with columns and no rows. It sets only name and caption of a column; getRule fills
// its postings table by hand because those columns also state a type.
AnswerTable table(const QString& name, const QList<std::pair<QString, QString>>& columns)
{
    AnswerTable t;
    t.name = name;
    for (const auto& [column, caption] : columns)
        t.columns.append(AnswerColumn{column, caption});
    return t;
}

// The rows of the one table of a document in the answer format, each as a map by column name.
bool documentRows(const QString& text, QList<QHash<QString, QString>>& rows)
{
    rows.clear();
    // Blank text counts as an empty document and succeeds with no rows. Callers that insist on the
    // parameter being present must check that themselves, as readRule does.
    if (text.trimmed().isEmpty())
        return true;
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size())))
        return false;
    // The path is fixed as response/table, and a well-formed document without it is a failure,
    // unlike a table with no "colvalues", which yields an empty list.
    pugi::xml_node t = doc.child("response").child("table");
    if (!t)
        return false;
    for (pugi::xml_node row = t.child("colvalues"); row; row = row.next_sibling("colvalues")) {
        QHash<QString, QString> values;
        // A cell without text is stored as an empty string. If a row repeats a cell name, the last
        // one wins.
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling())
            values.insert(QString::fromUtf8(cell.name()), QString::fromUtf8(cell.text().get()));
        rows.append(values);
    }
    return true;
}

// Locking rule: the public data methods take FMutex themselves, while the private helpers and
// command handlers expect it to be held already. Private code must therefore call rulesOf or
// limitsOf, not rules or limits.
class Store final : public TariffPlanStore
{
public:
    QList<TariffPlanRecord> plans() const override
    {
        std::lock_guard lock(FMutex);
        // The list is returned by value, so the caller holds a snapshot that later commands do not
        // alter.
        return FPlans;
    }
    QList<TariffRuleRecord> rules(const QString& plan) const override
    {
        std::lock_guard lock(FMutex);
        return rulesOf(plan);
    }
    QList<TariffLimitRecord> limits(const QString& plan) const override
    {
        std::lock_guard lock(FMutex);
        return limitsOf(plan);
    }
    QList<TariffRestrictionRecord> restrictions(const QString& limit) const override
    {
        std::lock_guard lock(FMutex);
        QList<TariffRestrictionRecord> out;
        for (const auto& r : FRestrictions)
            if (r.limit == limit)
                out.append(r);
        return out;
    }

    QString addPlan(const QString& name, const QString& passportsAllow) override
    {
        std::lock_guard lock(FMutex);
        TariffPlanRecord p{nextCode(), name, passportsAllow};
        FPlans.append(p);
        return p.code;
    }
    QString addRule(const QString& plan, const QHash<QString, QString>& values, const QString& formFields,
                    const QList<QHash<QString, QString>>& postings) override
    {
        std::lock_guard lock(FMutex);
        TariffRuleRecord r;
        // The rule takes its code before its postings do: with the counter at 102 the rule becomes
        // 103 and its first posting without a code 104.
        r.code = nextCode();
        r.plan = plan;
        r.values = values;
        // The position is kept as a number apart from the text in values, because sorting and
        // reordering use the number. A missing or non-numeric "sort" gives 0.
        r.sort = values.value("sort").toInt();
        r.formFields = formFields;
        r.postings = postings;
        assignEntryCodes(r.postings);
        FRules.append(r);
        return r.code;
    }
    QString addLimit(const QString& plan, const QHash<QString, QString>& values) override
    {
        std::lock_guard lock(FMutex);
        // A new limit goes after those its plan already has: with two limits present it gets sort
        // 3. The count is taken before the append, hence the added one.
        TariffLimitRecord l{nextCode(), plan, int(limitsOf(plan).size()) + 1, values};
        FLimits.append(l);
        return l.code;
    }
    QString addRestriction(const QString& limit, const QHash<QString, QString>& values) override
    {
        std::lock_guard lock(FMutex);
        TariffRestrictionRecord r{nextCode(), limit, values};
        FRestrictions.append(r);
        return r.code;
    }

    // ---- the commands
    void install(Server& server, const std::shared_ptr<Store>& self)
    {
        // Each handler captures its own copy of the shared pointer, so the store lives as long as
        // the server keeps the handler, even if the caller drops the returned pointer.
        const auto on = [&server, self](const char* cmd, Answer (Store::*handler)(const RecordedRequest&)) {
            server.onCommand(QLatin1String(cmd), [self, handler](const RecordedRequest& r) {
                // Handlers run on the server's threads. Holding the lock for the whole call makes
                // a lookup, the change after it and the answer one indivisible step.
                std::lock_guard lock(self->FMutex);
                return (self.get()->*handler)(r);
            });
        };
        on("getlist_tariff_plans", &Store::listPlans);
        on("add_tariff_plan", &Store::addPlanCmd);
        on("setparams_tariff_plan", &Store::setPlan);
        on("del_tariff_plan", &Store::delPlan);
        on("getlist_tariff_plan_rules", &Store::listRules);
        on("getparams_tariff_plan_rule", &Store::getRule);
        on("add_tariff_plan_rule", &Store::addRuleCmd);
        on("setparams_tariff_plan_rule", &Store::setRule);
        on("del_tariff_plan_rule", &Store::delRule);
        on("getlist_tariff_plan_limits", &Store::listLimits);
        on("getparams_tariff_plan_limit", &Store::getLimit);
        on("setparams_tariff_plan_limit", &Store::setLimit);
        on("del_tariff_plan_limit", &Store::delLimit);
        on("getlist_tariff_plan_limit_restrictions", &Store::listRestrictions);
        on("getparams_tariff_plan_limit_restriction", &Store::getRestriction);
        on("setparams_tariff_plan_limit_restriction", &Store::setRestriction);
        on("del_tariff_plan_limit_restriction", &Store::delRestriction);
    }

    // Mutable so that the const readers can lock it. It is not recursive: locking it again from a
    // handler that already holds it is undefined behaviour and typically a deadlock.
    mutable std::mutex FMutex;

private:
    // One counter serves plans, rules, postings, limits and restrictions, so a code is not handed
    // out twice, even across kinds or after a deletion. Requires FMutex.
    QString nextCode() { return QString::number(++FLastCode); }

    // Gives a new code to postings whose "entry_code" is absent or blank and leaves the others as
    // they came, so an edited posting keeps its identity through a save.
    void assignEntryCodes(QList<QHash<QString, QString>>& postings)
    {
        for (auto& p : postings)
            if (p.value("entry_code").trimmed().isEmpty())
                p.insert("entry_code", nextCode());
    }

    // Returns null for an unknown code. The pointer leads into FPlans and is good only until that
    // list is changed, so use it before any append or erase; the three lookups below follow the
    // same rule.
    TariffPlanRecord* plan(const QString& code)
    {
        for (auto& p : FPlans)
            if (p.code == code)
                return &p;
        return nullptr;
    }
    TariffRuleRecord* rule(const QString& code)
    {
        for (auto& r : FRules)
            if (r.code == code)
                return &r;
        return nullptr;
    }
    TariffLimitRecord* limit(const QString& code)
    {
        for (auto& l : FLimits)
            if (l.code == code)
                return &l;
        return nullptr;
    }
    TariffRestrictionRecord* restriction(const QString& code)
    {
        for (auto& r : FRestrictions)
            if (r.code == code)
                return &r;
        return nullptr;
    }

    template <class T>
    static QList<T> sorted(QList<T> list)
    {
        // Equal positions fall back on the code, compared as a number: as text "1000" would come
        // before "999". Codes grow, so ties end up in order of creation.
        std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) {
            return a.sort != b.sort ? a.sort < b.sort : a.code.toLongLong() < b.code.toLongLong();
        });
        return list;
    }
    // An unknown plan gives an empty list, not an error. The result holds sorted copies; to change
    // a stored rule, go through rule() or FRules.
    QList<TariffRuleRecord> rulesOf(const QString& plan) const
    {
        QList<TariffRuleRecord> out;
        for (const auto& r : FRules)
            if (r.plan == plan)
                out.append(r);
        return sorted(out);
    }
    QList<TariffLimitRecord> limitsOf(const QString& plan) const
    {
        QList<TariffLimitRecord> out;
        for (const auto& l : FLimits)
            if (l.plan == plan)
                out.append(l);
        return sorted(out);
    }

    // The argument is the visible name of the record kind, so "Тарифный план" becomes "Тарифный
    // план не найден". The refusal carries code 1.
    static Answer notFound(const QString& what) { return Answer::refusal(1, what + QStringLiteral(" не найден")); }

    // "17=1&4=2" sets the sort of each listed item of the plan.
    template <class T>
    static void applySort(QList<T>& items, const QString& plan, const QString& sortText)
    {
        // Both plan and code must match, so codes belonging to another plan are ignored, and items
        // the text leaves out keep their position. Empty text changes nothing.
        for (const QString& item : sortText.split('&', Qt::SkipEmptyParts)) {
            // For "17=1" the code is "17" and the position "1". Without an equals sign the
            // position is empty and becomes 0, which sorts ahead of positive ones.
            const QString code = item.section('=', 0, 0), position = item.section('=', 1);
            for (auto& i : items)
                if (i.plan == plan && i.code == code)
                    i.sort = position.toInt();
        }
    }

    Answer listPlans(const RecordedRequest&)
    {
        AnswerTable t = table("tariff_plans", {{"code", "Код"}, {"name", "Наименование"},
                                               {"passports_allow", "Серии паспортов"}, {"rules", "Правил"}});
        // Plans appear in the order they were added, having no sort of their own. The last cell is
        // the current number of rules, counted anew on each call.
        for (const auto& p : FPlans)
            t.rows.append({p.code, p.name, p.passportsAllow, QString::number(rulesOf(p.code).size())});
        Answer a;
        a.tables.append(t);
        return a;
    }

    Answer addPlanCmd(const RecordedRequest& r)
    {
        TariffPlanRecord p{nextCode(), r.param("name"), r.param("passports_allow")};
        FPlans.append(p);
        return Answer::success().value("tariff_plan", p.code);
    }

    // Name and passports are overwritten even when their parameters are absent, which leaves them
    // empty. The two sort parameters behave differently: leaving one out keeps the order as it is.
    Answer setPlan(const RecordedRequest& r)
    {
        TariffPlanRecord* p = plan(r.param("tariff_plan"));
        if (!p)
            return notFound(QStringLiteral("Тарифный план"));
        p->name = r.param("name");
        p->passportsAllow = r.param("passports_allow");
        applySort(FRules, p->code, r.param("rule_sort"));
        applySort(FLimits, p->code, r.param("limit_sort"));
        return Answer::success();
    }

    Answer delPlan(const RecordedRequest& r)
    {
        const QString code = r.param("tariff_plan");
        if (!plan(code))
            return notFound(QStringLiteral("Тарифный план"));
        FPlans.erase(std::remove_if(FPlans.begin(), FPlans.end(), [&](const auto& p) { return p.code == code; }),
                     FPlans.end());
        FRules.erase(std::remove_if(FRules.begin(), FRules.end(), [&](const auto& x) { return x.plan == code; }),
                     FRules.end());
        // Restrictions know only their limit, not the plan. The codes of the plan's limits must be
        // gathered before those limits are erased, or their restrictions could no longer be found.
        QStringList limits;
        for (const auto& l : FLimits)
            if (l.plan == code)
                limits.append(l.code);
        FLimits.erase(std::remove_if(FLimits.begin(), FLimits.end(), [&](const auto& x) { return x.plan == code; }),
                      FLimits.end());
        FRestrictions.erase(std::remove_if(FRestrictions.begin(), FRestrictions.end(),
                                           [&](const auto& x) { return limits.contains(x.limit); }),
                            FRestrictions.end());
        return Answer::success();
    }

    Answer listRules(const RecordedRequest& r)
    {
        AnswerTable t = table("tariff_plans", {{"code", "Код"}, {"sort", "Порядок"}, {"comment", "Описание"},
                                               {"pay_commission_percent", "Комиссия, %"},
                                               {"operation_curr", "Валюты"}});
        // An unknown or missing plan code gives a table without rows and no refusal. Cells must
        // follow the order of the columns declared above.
        for (const auto& x : rulesOf(r.param("tariff_plan")))
            t.rows.append({x.code, QString::number(x.sort), x.values.value("comment"),
                           x.values.value("pay_commission_percent"), x.values.value("operation_curr")});
        Answer a;
        a.tables.append(t);
        return a;
    }

    // Answers with three tables: one row of rule values, one row holding the form fields as a
    // single string, and one row per posting.
    Answer getRule(const RecordedRequest& r)
    {
        const TariffRuleRecord* x = rule(r.param("tariff_plan_rule"));
        if (!x)
            return notFound(QStringLiteral("Правило тарифного плана"));
        AnswerTable values;
        values.name = "tariff_plan_rule";
        QStringList row;
        values.columns.append(AnswerColumn{"code", "Код"});
        row.append(x->code);
        values.columns.append(AnswerColumn{"tariff_plan", "Тариф"});
        row.append(x->plan);
        for (const QString& c : ruleColumns()) {
            values.columns.append(AnswerColumn{c, c});
            // The position comes from the record's number, not from values: applySort changes only
            // the number, so the text in values may be out of date after a reorder.
            row.append(c == "sort" ? QString::number(x->sort) : x->values.value(c));
        }
        values.rows.append(row);
        AnswerTable fields = table("tariff_plan_rule_form_fields", {{"value", "Значение"}});
        fields.rows.append({x->formFields});
        AnswerTable postings;
        postings.name = "tariff_plan_rule_postings_entry";
        static const QStringList captions{"Код", "Вид операции", "Счет дебета", "Счет кредита", "Сумма отчисления",
                                          "Назначение проводки", "Консолидированный счет дебета",
                                          "Консолидированный счет кредита", "Назначение консолидированной проводки",
                                          "Отображать в консолидированном реестре", "Возвращать при аннулировании",
                                          "Особое назначение"};
        // Three columns are declared as "int" and the rest as "str". The cells themselves stay
        // text, and a value missing from a posting is sent as an empty string.
        for (int i = 0; i < kPostingColumns.size(); ++i) {
            const QString& c = kPostingColumns.at(i);
            postings.columns.append(AnswerColumn{c, captions.at(i),
                                                 c == "entry_code" || c == "visible_consolidated" || c == "return"
                                                     ? QStringLiteral("int")
                                                     : QStringLiteral("str")});
        }
        for (const auto& p : x->postings) {
            QStringList cells;
            for (const QString& c : kPostingColumns)
                cells.append(p.value(c));
            postings.rows.append(cells);
        }
        Answer a;
        a.tables = {values, fields, postings};
        return a;
    }

    // The rule's values from a save request: every parameter but the codes; the two documents read.
    bool readRule(const RecordedRequest& r, TariffRuleRecord& x, QString& error)
    {
        QList<QHash<QString, QString>> fields, postings;
        // A missing form_fields reads as an empty string and so means no fields; only a document
        // that cannot be read is refused.
        if (!documentRows(r.param("form_fields"), fields)) {
            error = QStringLiteral("Неверный документ form_fields");
            return false;
        }
        // Unlike form_fields, this parameter has to be present, though it may be blank, which
        // stores a rule without postings. Both documents are checked before x is touched, so a
        // refusal leaves x as it was and uses up no codes.
        if (!r.has("scheme_posting_entry") || !documentRows(r.param("scheme_posting_entry"), postings)) {
            error = QStringLiteral("Неверный документ scheme_posting_entry");
            return false;
        }
        // Parameters that belong to the request as a whole, name the records, or are documents
        // handled separately. Whatever is not listed here is stored as a rule value, so a new
        // common request parameter has to be added.
        static const QStringList skip{"cmd", "ext_transact", "device_fingerprint", "login", "password", "lang",
                                      "program", "mac_address", "semtra_protocol_version", "tariff_plan",
                                      "tariff_plan_rule", "form_fields", "scheme_posting_entry"};
        // A save replaces the whole set: a value the request does not send is dropped, not kept
        // from before. If a name is sent twice, the later value is stored.
        x.values.clear();
        for (const auto& [name, value] : r.params)
            if (!skip.contains(name))
                x.values.insert(name, value);
        x.sort = r.param("sort").toInt();
        // Each row becomes "num=value" and the rows are joined by commas: num 3 with value 7 and
        // num 4 with value 8 give "3=7,4=8". Values are put in as they came, without escaping.
        QStringList items;
        for (const auto& f : fields)
            items.append(f.value("num") + '=' + f.value("value"));
        x.formFields = items.join(',');
        x.postings = postings;
        assignEntryCodes(x.postings);
        return true;
    }

    // The plan is checked first, so no rule is stored without an owner. Here postings get their
    // codes inside readRule, before the rule gets its own, the reverse of addRule.
    Answer addRuleCmd(const RecordedRequest& r)
    {
        if (!plan(r.param("tariff_plan")))
            return notFound(QStringLiteral("Тарифный план"));
        TariffRuleRecord x;
        QString error;
        if (!readRule(r, x, error))
            return Answer::refusal(1, error);
        x.code = nextCode();
        x.plan = r.param("tariff_plan");
        FRules.append(x);
        return Answer::success().value("tariff_plan_rule", x.code);
    }

    Answer setRule(const RecordedRequest& r)
    {
        TariffRuleRecord* x = rule(r.param("tariff_plan_rule"));
        if (!x)
            return notFound(QStringLiteral("Правило тарифного плана"));
        // The edit is made on a copy and written back only on success. Code and plan carry over
        // from the copy, as readRule sets neither; a "tariff_plan" in the request does not move
        // the rule.
        TariffRuleRecord changed = *x;
        QString error;
        if (!readRule(r, changed, error))
            return Answer::refusal(1, error);
        *x = changed;
        return Answer::success();
    }

    // Postings and form fields are held inside the rule record and go with it. The remaining rules
    // keep their positions, so gaps in the numbering are normal.
    Answer delRule(const RecordedRequest& r)
    {
        const QString code = r.param("tariff_plan_rule");
        if (!rule(code))
            return notFound(QStringLiteral("Правило тарифного плана"));
        FRules.erase(std::remove_if(FRules.begin(), FRules.end(), [&](const auto& x) { return x.code == code; }),
                     FRules.end());
        return Answer::success();
    }

    Answer listLimits(const RecordedRequest& r)
    {
        AnswerTable t = table("tariff_plan_limits", {{"code", "Код"}, {"sort", "Порядок"}, {"comment", "Описание"},
                                                     {"limit_strategy", "Стратегия"}});
        for (const auto& l : limitsOf(r.param("tariff_plan")))
            t.rows.append({l.code, QString::number(l.sort), l.values.value("comment"),
                           l.values.value("limit_strategy")});
        Answer a;
        a.tables.append(t);
        return a;
    }

    Answer getLimit(const RecordedRequest& r)
    {
        const TariffLimitRecord* l = limit(r.param("code"));
        if (!l)
            return notFound(QStringLiteral("Лимит тарифного плана"));
        Answer a;
        // Every listed name is answered, with an empty string for a value the limit does not have.
        for (const QString& name : kLimitValues)
            a.value(name, l->values.value(name));
        return a;
    }

    // Adds or edits depending on "code": empty creates a limit in "tariff_plan" and answers with
    // its new code, anything else must name an existing limit.
    Answer setLimit(const RecordedRequest& r)
    {
        QHash<QString, QString> values;
        // A parameter that was not sent is stored as an empty string, so a caller changing one
        // value has to send all of them.
        for (const QString& name : kLimitValues)
            values.insert(name, r.param(name));
        const QString code = r.param("code");
        if (code.isEmpty()) {
            const QString owner = r.param("tariff_plan");
            if (!plan(owner))
                return notFound(QStringLiteral("Тарифный план"));
            TariffLimitRecord l{nextCode(), owner, int(limitsOf(owner).size()) + 1, values};
            FLimits.append(l);
            return Answer::success().value("code", l.code);
        }
        TariffLimitRecord* l = limit(code);
        if (!l)
            return notFound(QStringLiteral("Лимит тарифного плана"));
        // Only the values are replaced. Plan and position stay, the latter being changed through
        // "limit_sort" of setPlan.
        l->values = values;
        return Answer::success();
    }

    Answer delLimit(const RecordedRequest& r)
    {
        const QString code = r.param("code");
        if (!limit(code))
            return notFound(QStringLiteral("Лимит тарифного плана"));
        FLimits.erase(std::remove_if(FLimits.begin(), FLimits.end(), [&](const auto& x) { return x.code == code; }),
                      FLimits.end());
        // Restrictions go with their limit; otherwise they would stay in the list under a code
        // that no longer exists.
        FRestrictions.erase(std::remove_if(FRestrictions.begin(), FRestrictions.end(),
                                           [&](const auto& x) { return x.limit == code; }),
                            FRestrictions.end());
        return Answer::success();
    }

    Answer listRestrictions(const RecordedRequest& r)
    {
        QList<std::pair<QString, QString>> columns{{"code", "Код"}};
        // The header is the code followed by the 9 restriction values, and each row below is
        // filled in the same order.
        for (int i = 0; i < kRestrictionValues.size(); ++i)
            columns.append({kRestrictionValues.at(i), kRestrictionCaptions.at(i)});
        AnswerTable t = table("tariff_plan_limit_restrictions", columns);
        for (const auto& x : FRestrictions) {
            // Restrictions have no position, so they are listed in the order they were added. An
            // unknown limit matches none and gives an empty table.
            if (x.limit != r.param("tariff_plan_limit"))
                continue;
            QStringList row{x.code};
            for (const QString& name : kRestrictionValues)
                row.append(x.values.value(name));
            t.rows.append(row);
        }
        Answer a;
        a.tables.append(t);
        return a;
    }

    Answer getRestriction(const RecordedRequest& r)
    {
        const TariffRestrictionRecord* x = restriction(r.param("code"));
        if (!x)
            return notFound(QStringLiteral("Ограничение лимита"));
        Answer a;
        for (const QString& name : kRestrictionValues)
            a.value(name, x->values.value(name));
        return a;
    }

    // Follows setLimit: an empty "code" adds to the limit named by "tariff_plan_limit", a filled
    // one replaces all values of an existing restriction while it stays with its limit.
    Answer setRestriction(const RecordedRequest& r)
    {
        QHash<QString, QString> values;
        for (const QString& name : kRestrictionValues)
            values.insert(name, r.param(name));
        const QString code = r.param("code");
        if (code.isEmpty()) {
            const QString owner = r.param("tariff_plan_limit");
            if (!limit(owner))
                return notFound(QStringLiteral("Лимит тарифного плана"));
            TariffRestrictionRecord x{nextCode(), owner, values};
            FRestrictions.append(x);
            return Answer::success().value("code", x.code);
        }
        TariffRestrictionRecord* x = restriction(code);
        if (!x)
            return notFound(QStringLiteral("Ограничение лимита"));
        x->values = values;
        return Answer::success();
    }

    Answer delRestriction(const RecordedRequest& r)
    {
        const QString code = r.param("code");
        if (!restriction(code))
            return notFound(QStringLiteral("Ограничение лимита"));
        FRestrictions.erase(std::remove_if(FRestrictions.begin(), FRestrictions.end(),
                                           [&](const auto& x) { return x.code == code; }),
                            FRestrictions.end());
        return Answer::success();
    }

    QList<TariffPlanRecord> FPlans;
    QList<TariffRuleRecord> FRules;
    QList<TariffLimitRecord> FLimits;
    QList<TariffRestrictionRecord> FRestrictions;
    // Incremented before use, so the first code of a fresh store is 101.
    qint64 FLastCode = 100;
};

// Builds the ten values of one commission or compensation block. Only the active flag, percent and
// fixed sum vary; other values get common defaults, which callers override afterwards.
QHash<QString, QString> block(const char* prefix, const char* active, const char* percent, const char* plus)
{
    const QString p = QLatin1String(prefix) + '_';
    return {{p + "active", active},   {p + "percent", percent}, {p + "percent_type", "1"},
            {p + "percent_rule", "1"}, {p + "plusmoney", plus},  {p + "curr", "-1"},
            {p + "minlimit", "0.00"}, {p + "maxlimit", "0.00"}, {p + "rounding", "1"},
            {p + "comment", ""}};
}

// Works through the public methods, each of which locks by itself, so it must not be called with
// FMutex held. In a fresh store the plans get codes 101 and 102, the first rule 103 and its
// posting 104; tests relying on codes depend on this order.
void seedDemo(TariffPlanStore& store)
{
    const QString base = store.addPlan(QStringLiteral("Базовый"), QStringLiteral("1,2"));
    const QString partner = store.addPlan(QStringLiteral("Партнерский"), QStringLiteral("2"));

    QHash<QString, QString> mobile{{"comment", "Мобильная связь"}, {"sort", "1"}, {"cmd_codes", "2001"},
                                   {"operation_curr", "810"}};
    mobile.insert(block("pay_commission", "1", "1.50", "10.00"));
    // Must come after the block is merged in, since the later insert wins: the block sets
    // "pay_commission_minlimit" to 0.00 and this makes it 5.00.
    mobile.insert("pay_commission_minlimit", "5.00");
    mobile.insert("pay_commission_calc_type", "1");
    mobile.insert("pay_commission_add_export_commission", "0");
    mobile.insert("pay_commission_excess_export_commission", "0");
    mobile.insert(block("shop_commission", "0", "0.00", "0.00"));
    mobile.insert("shop_commission_add_export_commission", "1");
    mobile.insert(block("pay_compensation", "0", "0.00", "0.00"));
    mobile.insert(block("shop_compensation", "0", "0.00", "0.00"));
    // The empty "entry_code" asks the store to assign one.
    store.addRule(base, mobile, QStringLiteral("3=%C4%E0"),
                  {{{"entry_code", ""}, {"vo", "09"}, {"debet_zenk", "30232810000000000001"},
                    {"credit_zenk", "70601810000000000001"}, {"sum", "{commission}"},
                    {"purpose", "Комиссия;по договору"}, {"summary_debet", ""}, {"summary_credit", ""},
                    {"summary_purpose", ""}, {"visible_consolidated", "1"}, {"return", "1"},
                    {"mission", "add_to_comiss_pay"}}});

    QHash<QString, QString> other{{"comment", "Прочие платежи"}, {"sort", "2"}, {"min_sum", "100.00"},
                                  {"min_sum_rule", "1"}};
    other.insert(block("pay_commission", "1", "2.00", "0.00"));
    other.insert("pay_commission_add_export_commission", "1");
    other.insert(block("shop_commission", "0", "0.00", "0.00"));
    other.insert("shop_commission_add_export_commission", "1");
    other.insert(block("pay_compensation", "0", "0.00", "0.00"));
    other.insert(block("shop_compensation", "0", "0.00", "0.00"));
    store.addRule(base, other);

    const QString day = store.addLimit(base, {{"comment", "Дневной лимит"}, {"if_operation_type", "pay"},
                                              {"if_cmd_code_rule", "include"}, {"if_how_rule", "include"},
                                              {"if_form_rule", "include"}, {"every_curr_separately", "0"},
                                              {"count_limits_in_curr", "810"}, {"limit_strategy", "restricted"}});
    store.addRestriction(day, {{"period", "day"}, {"limit_one_payment", "15000.00"}, {"limit_count", "10"},
                               {"including_commission", "1"}});
    // Becomes the second limit of the plan, with sort 2. It sets no "count_limits_in_curr", so
    // getLimit answers that name with an empty string.
    store.addLimit(base, {{"comment", "Запрет переводов"}, {"if_operation_type", "transfer"}, {"if_cmd_code", "2003"},
                          {"if_cmd_code_rule", "include"}, {"if_how_rule", "include"}, {"if_form_rule", "include"},
                          {"every_curr_separately", "0"}, {"limit_strategy", "forbidden"}});

    QHash<QString, QString> flat{{"comment", "Без комиссии"}, {"sort", "1"}};
    flat.insert(block("pay_commission", "0", "0.00", "0.00"));
    flat.insert("pay_commission_add_export_commission", "1");
    flat.insert(block("shop_commission", "0", "0.00", "0.00"));
    flat.insert("shop_commission_add_export_commission", "1");
    flat.insert(block("pay_compensation", "0", "0.00", "0.00"));
    flat.insert(block("shop_compensation", "0", "0.00", "0.00"));
    store.addRule(partner, flat);
}

} // namespace

// The returned pointer and the registered handlers share one store, so a test can prepare data or
// inspect what commands changed while the server runs.
TariffPlanStorePtr installTariffPlans(Server& server, bool demoData)
{
    auto store = std::make_shared<Store>();
    // Seeding precedes registration, so no request can meet a half-filled store.
    if (demoData)
        seedDemo(*store);
    // The shared pointer is passed in besides the object because the handlers need ownership,
    // which a plain this would not give them.
    store->install(server, store);
    return store;
}

} // namespace standin
