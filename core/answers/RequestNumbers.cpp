#include "core/answers/RequestNumbers.h"

#include "core/text/AmountFormat.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

namespace {

// One parameter that carries a number. `cmd` empty: the name carries one in every command. `caption` is the
// field as the user sees it; the parameter's own name stands in where several screens send it.
struct TNumberParam
{
    const char* cmd;
    const char* name;
    const char* caption;
    bool mayBeEmpty;
};

// Commands whose amounts the users type. Empty is taken only where the command sends a value left out as empty;
// where it is not certain that a screen never does, the entry takes it too, and still stops a word.
constexpr TNumberParam kNumbers[] = {
    // Limits of the lists: how many rows to fetch.
    {"", "num_limit", "Ограничение", false},

    // Payments and their checks.
    {"check_momental", "amount", "Сумма платежа", false},
    {"pay_momental", "sum", "Сумма платежа", false},
    {"repay_momental", "sum", "Сумма платежа", false},
    {"add_anti_fraud_points", "number", "Количество баллов", false},

    // Cards and PIN codes.
    {"create_echeck", "summ", "Номинал", false},
    {"create_echeck", "count", "Количество", false},
    {"getlist_echeck", "from_limit", "Начиная с", false},
    {"getlist_card_pending", "sum", "Сумма", false},
    {"add_varnelcard_order", "card_count", "Количество", false},
    {"add_pincode", "price", "Цена для терминала", false},
    {"add_pincode", "price_dealer", "Цена для дилеров", false},
    {"add_pincode", "num_shop_pin", "Номер пина в системе учета магазина", true},
    {"add_pin_discount", "mincount", "При покупке не менее", false},
    {"add_pin_discount", "persent", "Установить скидку", false},
    {"setparams_pin_discount", "mincount", "При покупке не менее", false},
    {"setparams_pin_discount", "persent", "Установить скидку", false},

    // Accounts and settlements.
    {"sub_pay_corr", "sum", "Сумма", false},
    {"adm_bank_in_flow", "sum", "Сумма", true},
    {"adm_bank_out_flow", "sum", "Сумма", true},
    {"adm_bank_out_flow", "comiss", "comiss", true},
    {"adm_setparams_western_order", "sum", "Сумма", true},
    {"adm_setparams_western_order", "western_comiss_persent", "western_comiss_persent", true},
    {"adm_setparams_western_order", "our_comiss_persent", "our_comiss_persent", true},

    // Points, incassation and gateways.
    {"add_incass_bankomat_order", "card_count", "card_count", true},
    {"setparams_incass_bankomat_order", "card_count", "card_count", true},
    {"adm_add_how_operator", "real_persent", "real_persent", true},
    {"adm_setparams_how_operator", "real_persent", "real_persent", true},
    {"setparams_transact", "ext_persent", "Максимальный процент", true},
    {"setparams_transact", "ext_maxlimit", "ext_maxlimit", true},
    {"add_how_commission", "limit_fields_count_day", "limit_fields_count_day", true},
    {"add_how_commission", "limit_fields_count_month", "limit_fields_count_month", true},
    {"setparams_tariff_plan_limit_restriction", "limit_one_payment", "Максимальный размер одного платежа", true},
    {"setparams_tariff_plan_limit_restriction", "limit_count", "Максимальное количество платежей", true},
};

}   // namespace

namespace RequestNumbers {

bool Check(const QString& cmd, const IHybridArrayPtr& bag, QString& refusal)
{
    refusal.clear();
    if (!bag)
        return true;
    for (const TNumberParam& p : kNumbers) {
        if (*p.cmd && cmd != QLatin1String(p.cmd))
            continue;
        const QString name = QLatin1String(p.name);
        if (!bag->NameExist(name))
            continue;
        const QVariant item = bag->GetItems(name);
        if (item.metaType().id() == QMetaType::QByteArray)
            continue;
        const QString value = item.toString();
        if (IsWireNumber(value) || (value.isEmpty() && p.mayBeEmpty))
            continue;
        const QString caption = QString::fromUtf8(p.caption);
        refusal = value.isEmpty()
                      ? QStringLiteral("Заполните поле \"%1\": запрос не отправлен.").arg(caption)
                      : QStringLiteral("В поле \"%1\" должно быть число, а не \"%2\": запрос не отправлен.")
                            .arg(caption, value);
        return false;
    }
    return true;
}

}   // namespace RequestNumbers
