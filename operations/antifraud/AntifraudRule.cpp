/*
 * Turns an antifraud rule into command parameters and translates its lists between codes and
 * readable names. RuleParams flattens a TRule into keys and values, using AddSide for the pay and
 * shop halves and FieldValuesDocument for the form values. CodesToNames and NamesToCodes work as a
 * pair: the first collects the codes it could not name in kept, and the second needs that same
 * list to let them through unchanged.
 */
#include "operations/antifraud/AntifraudRule.h"

#include "core/answers/SEMTRA.h"
#include "platform/MemTable.h"

namespace antifraud {

namespace {

QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

void AddText(pugi::xml_node parent, const char* name, const QString& text)
{
    // The UTF-8 bytes are a temporary that lasts to the end of this statement, which is enough
    // because pugixml copies the text.
    parent.append_child(name).text().set(text.toUtf8().constData());
}

void AddSide(const IHybridArrayPtr& bag, const QString& prefix, const TRuleSide& side)
{
    // The prefix is joined to each key, so pay_ gives pay_do and pay_uid. Unlike in RuleParams(),
    // the lists go out even when their flag is 0; only the trust level is left out altogether, key
    // and flag, when it is off.
    bag->SetItems(prefix + QStringLiteral("do"), Flag(side.Do));
    bag->SetItems(prefix + QStringLiteral("digital_passport"), side.Passports);
    bag->SetItems(prefix + QStringLiteral("digital_passport_active"), Flag(side.PassportsOn));
    bag->SetItems(prefix + QStringLiteral("tariff_plan"), side.TariffPlans);
    bag->SetItems(prefix + QStringLiteral("tariff_plan_active"), Flag(side.TariffPlansOn));
    bag->SetItems(prefix + QStringLiteral("uid"), side.Uids);
    bag->SetItems(prefix + QStringLiteral("uid_active"), Flag(side.UidsOn));
    if (side.LevelTrustOn) {
        bag->SetItems(prefix + QStringLiteral("level_trust"), side.LevelTrust);
        bag->SetItems(prefix + QStringLiteral("level_trust_active"), QStringLiteral("1"));
    }
}

// The first row whose `keyField` equals `key` ignoring case; -1 when none.
int FindRow(const TMemTable& table, int keyField, const QString& key)
{
    // The cell is trimmed but the key is not, so a key has to come without surrounding spaces. If
    // several rows match, table order decides.
    for (int row = 0; row < table.RecordCount(); ++row)
        if (table.Cell(row, keyField).toString().trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

bool Usable(TMemTable* table, const QString& keyField, const QString& resultField)
{
    return table && table->Active() && table->FindField(keyField) >= 0 && table->FindField(resultField) >= 0;
}

} // namespace

IHybridArrayPtr RuleParams(const TRule& rule, qint64 extTransact)
{
    // A condition that is switched off still sends its key, with an empty value: with MaxSumOn
    // false, max_sum is empty and max_sum_active is 0, even if the rule still holds a sum.
    const auto when = [](bool on, const QString& value) { return on ? value : QString(); };
    IHybridArrayPtr bag = CreateHybridArray();
    bag->SetItems(QStringLiteral("code"), rule.Code);
    bag->SetItems(QStringLiteral("name"), rule.Name);
    bag->SetItems(QStringLiteral("cmd_code"), when(rule.CmdCodesOn, rule.CmdCodes));
    bag->SetItems(QStringLiteral("cmd_code_active"), Flag(rule.CmdCodesOn));
    bag->SetItems(QStringLiteral("form"), when(rule.FormsOn, rule.Forms));
    bag->SetItems(QStringLiteral("form_active"), Flag(rule.FormsOn));
    bag->SetItems(QStringLiteral("form_field"),
                  rule.FieldValuesOn ? FieldValuesDocument(rule.FieldValues, extTransact) : QString());
    bag->SetItems(QStringLiteral("form_field_active"), Flag(rule.FieldValuesOn));
    bag->SetItems(QStringLiteral("how"), when(rule.HowsOn, rule.Hows));
    bag->SetItems(QStringLiteral("how_active"), Flag(rule.HowsOn));
    bag->SetItems(QStringLiteral("max_sum"), when(rule.MaxSumOn, rule.MaxSum));
    bag->SetItems(QStringLiteral("max_sum_active"), Flag(rule.MaxSumOn));
    bag->SetItems(QStringLiteral("max_sum_rule"), when(rule.MaxSumOn, rule.MaxSumRule));
    bag->SetItems(QStringLiteral("min_sum"), when(rule.MinSumOn, rule.MinSum));
    bag->SetItems(QStringLiteral("min_sum_active"), Flag(rule.MinSumOn));
    bag->SetItems(QStringLiteral("min_sum_rule"), when(rule.MinSumOn, rule.MinSumRule));
    bag->SetItems(QStringLiteral("num_point"), when(rule.PointsOn, rule.Points));
    bag->SetItems(QStringLiteral("num_point_active"), Flag(rule.PointsOn));
    AddSide(bag, QStringLiteral("pay_"), rule.Pay);
    AddSide(bag, QStringLiteral("shop_"), rule.Shop);
    bag->SetItems(QStringLiteral("script_validation"), rule.Script);
    bag->SetItems(QStringLiteral("active"), Flag(rule.Active));
    bag->SetItems(QStringLiteral("stage"), rule.Stage);
    return bag;
}

QString FieldValuesDocument(const QStringList& values, qint64 extTransact)
{
    // Values A and B give a table with row = 2, col = 2 and two colvalues nodes numbered 1 and 2;
    // an empty list gives row = 0 and no colvalues. The row attribute comes from the list's size,
    // so the loop must add exactly one node per value.
    TSEMTRA semtra(extTransact);
    pugi::xml_node table = semtra.GetTable(QStringLiteral("tariff_plan_rule_form_fields"));
    table.append_attribute("row").set_value(QString::number(values.size()).toUtf8().constData());
    table.append_attribute("col").set_value("2");
    pugi::xml_node names = table.append_child("colnames");
    AddText(names, "num", QStringLiteral("Номер"));
    AddText(names, "value", QStringLiteral("Значение"));
    for (int i = 0; i < values.size(); ++i) {
        pugi::xml_node row = table.append_child("colvalues");
        AddText(row, "num", QString::number(i + 1));
        AddText(row, "value", values.at(i));
    }
    return semtra.ToString();
}

QString CodesToNames(TMemTable* table, const QStringList& codes, const QString& keyField,
                     const QString& resultField, QStringList& kept, const std::function<void(const QString&)>& onMiss)
{
    // If the table maps 1 to A and 2 to B, the codes 1, 2, 9 give "A,B,9" and 9 is added to kept,
    // which is not cleared here. A row with a blank name counts as a miss too. onMiss is called
    // only for a usable table, so a lookup that did not load causes no report for each code.
    const bool usable = Usable(table, keyField, resultField);
    QStringList out;
    for (const QString& code : codes) {
        const int row = usable ? FindRow(*table, table->FindField(keyField), code) : -1;
        const QString name = row >= 0 ? table->Cell(row, table->FindField(resultField)).toString().trimmed() : QString();
        if (!name.isEmpty()) {
            out.append(name);
            continue;
        }
        // Kept as it came, so that the next save does not drop it.
        out.append(code);
        if (!kept.contains(code, Qt::CaseInsensitive))
            kept.append(code);
        if (usable && onMiss)
            onMiss(code);
    }
    return out.join(QLatin1Char(','));
}

QString NamesToCodes(TMemTable* table, const QStringList& names, const QString& keyField, const QString& resultField,
                     const QStringList& kept, const std::function<void(const QString&)>& onMiss)
{
    // The table is tried first, then kept. With A = 1, B = 2 and 9 in kept, the names A, 9, X give
    // "1,9", and X is reported through onMiss and left out of the result. Unlike in
    // CodesToNames(), onMiss is called even when the table is not usable.
    const bool usable = Usable(table, keyField, resultField);
    QStringList out;
    for (const QString& name : names) {
        const int row = usable ? FindRow(*table, table->FindField(keyField), name) : -1;
        const QString code = row >= 0 ? table->Cell(row, table->FindField(resultField)).toString().trimmed() : QString();
        if (!code.isEmpty())
            out.append(code);
        else if (kept.contains(name, Qt::CaseInsensitive))
            out.append(name);
        else if (onMiss)
            onMiss(name);
    }
    return out.join(QLatin1Char(','));
}

} // namespace antifraud
