#include "core/text/AmountFormat.h"

#include "core/text/TextUtils.h"
#include "platform/DigitGroups.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr QChar kGroup(0x00A0);

}   // namespace

QString FormatAmount(const Decimal& value, int decimals)
{
    return value.toString(decimals, decimals, DecimalSeparator(), kGroup);
}

QString FormatAmount(Currency value, int decimals)
{
    // Money reaches further than the exact decimal type: format the raw value widened to its eight places.
    constexpr __int128 widen = Decimal::Scale / Currency::Scale;
    return Decimal::format(__int128(value.raw()) * widen, decimals, decimals, DecimalSeparator(), kGroup);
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

QString FormatAmountText(const QString& wire, int minDecimals, int maxDecimals)
{
    const QString trimmed = wire.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (const auto d = Decimal::parse(trimmed))
        return d->toString(minDecimals, std::max(minDecimals, maxDecimals), DecimalSeparator(), kGroup);
    return wire;
}

QString WithoutDigitGroups(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString s;
    s.reserve(trimmed.size());
    for (const QChar c : trimmed)
        if (!IsDigitGroupMark(c))
            s += c;
    return s;
}

QString DigitalToString(const QString& text)
{
    const QChar decimal = DecimalSeparator();
    QString s = WithoutDigitGroups(text);
    for (QChar& c : s)
        if (c == u',' || c == decimal)
            c = u'.';
    return s;
}

bool ReadTypedAmount(const QString& typed, QString& wire)
{
    static const QRegularExpression plain(QStringLiteral("^-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    wire = DigitalToString(typed);
    if (plain.match(wire).hasMatch())
        return true;
    wire.clear();
    return false;
}
