/*
 * Turns amounts into display text and typed text back into plain digits. The formatting functions
 * all end in the decimal types' own formatter with the same separator and group mark. The typed
 * direction runs in steps: WithoutDigitGroups drops the grouping, DigitalToString unifies the
 * decimal marks, and ReadTypedAmount has IsWireNumber judge the outcome.
 */
#include "core/text/AmountFormat.h"

#include "core/text/TextUtils.h"
#include "platform/DigitGroups.h"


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
    // The cast comes before the multiplication, so the product is formed in 128 bits.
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
    // A maximum below the minimum is raised to it, so the formatter gets a valid range.
    if (const auto d = Decimal::parse(trimmed))
        return d->toString(minDecimals, std::max(minDecimals, maxDecimals), DecimalSeparator(), kGroup);
    return wire;
}

QString WithoutDigitGroups(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString s;
    s.reserve(trimmed.size());
    // A tab inside the text is kept here, which makes IsWireNumber refuse it later.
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

bool IsWireNumber(QStringView value)
{
    qsizetype i = value.startsWith(u'-') ? 1 : 0;
    // Advances the shared index past a run of digits and demands at least one.
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < value.size() && value[i] >= u'0' && value[i] <= u'9')
            ++i;
        return i > from;
    };
    if (!digits())
        return false;
    if (i < value.size() && value[i] == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    // Leftover characters refuse the text: "1.500.50" stops at its second point.
    return i == value.size();
}

bool ReadTypedAmount(const QString& typed, QString& wire)
{
    wire = DigitalToString(typed);
    // Typed, a mark may stand without digits on one side: "5," is 5 and ",5" is 0,5.
    const qsizetype sign = wire.startsWith(u'-') ? 1 : 0;
    QString whole = wire;
    // A lone "," arrives as ".", is chopped to nothing and fails the check.
    if (whole.endsWith(u'.'))
        whole.chop(1);
    else if (QStringView(whole).mid(sign).startsWith(u'.'))
        whole.insert(sign, u'0');
    if (IsWireNumber(whole))
        return true;
    wire.clear();
    return false;
}
