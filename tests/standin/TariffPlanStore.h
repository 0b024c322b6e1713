#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace standin {

class Server;

// The tariff plans the stand-in keeps in memory for "semtra/tariff_plan.py": plans, their rules (values, the
// field-value condition in text form and the posting templates), limits and the restrictions of limits. Codes are
// handed out by the store, counting up. Thread-safe; the readers return copies.
struct TariffRuleRecord
{
    QString code, plan;
    int sort = 0;
    QHash<QString, QString> values;            // every rule value by its wire name, "tariff_plan_rule" excluded
    QString formFields;                        // "<num>=<value>,..." as the condition's document gave it
    QList<QHash<QString, QString>> postings;   // one map per template, columns by name
};

struct TariffLimitRecord
{
    QString code, plan;
    int sort = 0;
    QHash<QString, QString> values;            // "comment", "if_...", "limit_strategy", ...
};

struct TariffRestrictionRecord
{
    QString code, limit;
    QHash<QString, QString> values;            // "period", the seven bounds, "including_commission"
};

struct TariffPlanRecord
{
    QString code, name, passportsAllow;
};

class TariffPlanStore
{
public:
    virtual ~TariffPlanStore() = default;

    virtual QList<TariffPlanRecord> plans() const = 0;
    // In the order of their "sort", then of their codes.
    virtual QList<TariffRuleRecord> rules(const QString& plan) const = 0;
    virtual QList<TariffLimitRecord> limits(const QString& plan) const = 0;
    virtual QList<TariffRestrictionRecord> restrictions(const QString& limit) const = 0;

    // Seeding for tests and the demo; each returns the new code.
    virtual QString addPlan(const QString& name, const QString& passportsAllow = QString()) = 0;
    virtual QString addRule(const QString& plan, const QHash<QString, QString>& values,
                            const QString& formFields = QString(),
                            const QList<QHash<QString, QString>>& postings = {}) = 0;
    virtual QString addLimit(const QString& plan, const QHash<QString, QString>& values) = 0;
    virtual QString addRestriction(const QString& limit, const QHash<QString, QString>& values) = 0;
};
using TariffPlanStorePtr = std::shared_ptr<TariffPlanStore>;

// Answers the seventeen tariff commands from a new store (a handler already installed for one of them is
// replaced). With `demoData` the store starts with two plans, their rules, limits and a restriction.
TariffPlanStorePtr installTariffPlans(Server& server, bool demoData = false);

} // namespace standin
