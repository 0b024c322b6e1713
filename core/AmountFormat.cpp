/*
 * Turns amounts into display text; currency values and server text go through Decimal, so that one
 * overload does the grouping.
 */
#include "core/AmountFormat.h"

#include "core/TextUtils.h"

namespace {

constexpr QChar kGroup(0x00A0);

}   // namespace

QString FormatAmount(const Decimal& value, int decimals)
{
    return value.toString(decimals, decimals, DecimalSeparator(), kGroup);
}

QString FormatAmount(Currency value, int decimals)
{
    if (const auto d = Decimal::fromCurrency(value))
        return FormatAmount(*d, decimals);
    // Reached when no Decimal could be made: the amount is still shown, but no group separator is
    // passed.
    return value.toString(decimals, DecimalSeparator());
}

QString FormatAmountText(const QString& wire, int decimals)
{
    const QString trimmed = wire.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (const auto d = Decimal::parse(trimmed))
        return FormatAmount(*d, decimals);
    return wire;
}
