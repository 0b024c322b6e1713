#pragma once

#include "core/answers/HybridArray.h"

#include <QString>
#include <QStringList>

#include <functional>

class TMemTable;

// The antifraud rule as the server stores it: conditions with their switches, the payer's and the
// recipient's checks, the validation script. Every value travels as text; a condition that is off carries
// an empty value.
namespace antifraud {

// The checks made for one side of an operation (the payer "pay_", the recipient "shop_").
struct TRuleSide
{
    bool Do = false;            // run the script for this side
    QString Passports;          // series codes
    bool PassportsOn = false;
    QString TariffPlans;        // plan codes, sent whether or not the switch is on
    bool TariffPlansOn = false;
    QString Uids;
    bool UidsOn = false;
    QString LevelTrust;         // sent only with its switch on
    bool LevelTrustOn = false;
};

struct TRule
{
    QString Code;               // empty: stored as a new rule
    QString Name;
    bool Active = false;
    QString Stage;
    QString CmdCodes;
    bool CmdCodesOn = false;
    QString Forms;
    bool FormsOn = false;
    QStringList FieldValues;
    bool FieldValuesOn = false;
    QString Hows;
    bool HowsOn = false;
    QString MinSum;             // "." as the decimal separator
    QString MinSumRule;
    bool MinSumOn = false;
    QString MaxSum;
    QString MaxSumRule;
    bool MaxSumOn = false;
    QString Points;
    bool PointsOn = false;
    TRuleSide Pay;
    TRuleSide Shop;
    QString Script;             // lines joined by CR LF
};

// The bag of "setparams_anti_fraud" in the order the server reads it; the field values go as a local answer
// document made with `extTransact`.
IHybridArrayPtr RuleParams(const TRule& rule, qint64 extTransact);

// The field-values condition as a local answer document: table "tariff_plan_rule_form_fields", one row per
// value numbered from 1.
QString FieldValuesDocument(const QStringList& values, qint64 extTransact);

// Codes shown by name through a lookup table (`keyField` -> `resultField`). A code the table does not know
// is shown as itself, added to `kept` and reported through `onMiss` (when given); without a usable table
// every code is kept silently.
QString CodesToNames(TMemTable* table, const QStringList& codes, const QString& keyField,
                     const QString& resultField, QStringList& kept, const std::function<void(const QString&)>& onMiss);

// The shown names back to codes (`keyField` is the name column). An entry that is one of the kept codes
// goes back unchanged; any other entry without a code is reported through `onMiss` and left out.
QString NamesToCodes(TMemTable* table, const QStringList& names, const QString& keyField, const QString& resultField,
                     const QStringList& kept, const std::function<void(const QString&)>& onMiss);

} // namespace antifraud
