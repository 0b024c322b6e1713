/*
 * Money arithmetic and text run on integers here, in 128 bits wherever a 64-bit product or sum
 * could overflow. Multiplication, division and toString share roundDiv, so they round halves the
 * same way, while parse decides its rounding from the fifth decimal. Overflow has two outcomes:
 * parse gives an empty result, and the operators here clamp to the end of the range.
 */
#include "platform/Currency.h"

#include "platform/DigitGroups.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <algorithm>

namespace {

// Rounds half away from zero by dividing magnitudes and restoring the sign: -12350 / 100 leaves
// 123 rest 50, and 50 * 2 >= 100 makes it -124. The divisor must not be zero.
__int128 roundDiv(__int128 num, __int128 den)
{
    const bool negative = (num < 0) != (den < 0);
    __int128 n = num < 0 ? -num : num;
    const __int128 d = den < 0 ? -den : den;
    __int128 q = n / d;
    if ((n % d) * 2 >= d)
        ++q;
    return negative ? -q : q;
}

int64_t clampToInt64(__int128 v)
{
    if (v > INT64_MAX)
        return INT64_MAX;
    if (v < INT64_MIN)
        return INT64_MIN;
    return int64_t(v);
}

} // namespace

Currency Currency::fromDouble(double value)
{
    return fromRaw(int64_t(std::llround(value * Scale)));
}

std::optional<Currency> Currency::parse(const QString& text)
{
    bool negative = false;
    bool seenSign = false;
    bool seenDigit = false;
    bool inFraction = false;
    __int128 units = 0;
    __int128 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    bool roundDecided = false;

    // Blanks of any kind may surround the number; inside it only the marks that group digits are passed over.
    for (const QChar ch : QStringView(text).trimmed()) {
        if (IsDigitGroupMark(ch))
            continue;
        if ((ch == QLatin1Char('-') || ch == QLatin1Char('+')) && !seenSign && !seenDigit && !inFraction) {
            negative = ch == QLatin1Char('-');
            seenSign = true;
            continue;
        }
        if (ch == QLatin1Char('.') || ch == QLatin1Char(',')) {
            if (inFraction)
                return std::nullopt;
            inFraction = true;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        const int digit = ch.unicode() - '0';
        seenDigit = true;
        if (!inFraction) {
            units = units * 10 + digit;
            // Tested after each digit, so units stays small however long the input is.
            if (units > INT64_MAX / Scale)
                return std::nullopt;
        } else if (fractionDigits < 4) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (!roundDecided) {
            // The fifth decimal alone settles the rounding: 1.23455 becomes raw 12346, while
            // 1.23449 stays 12344 whatever follows the 4.
            roundUp = digit >= 5;
            roundDecided = true;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    while (fractionDigits < 4) {
        fraction *= 10;
        ++fractionDigits;
    }
    __int128 raw = units * Scale + fraction + (roundUp ? 1 : 0);
    // The whole part can pass its own limit and still overflow once the fraction is added.
    if (raw > INT64_MAX)
        return std::nullopt;
    return fromRaw(int64_t(negative ? -raw : raw));
}

QString Currency::toString(int decimals, QChar separator) const
{
    decimals = std::clamp(decimals, 0, 4);
    __int128 divisor = 1;
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    const __int128 scaled = roundDiv(m_raw, divisor); // in units of 10^-decimals
    // The sign is read after rounding, so -0.004 at two decimals prints as 0.00 without a minus.
    const bool negative = scaled < 0;
    unsigned __int128 mag = negative ? (unsigned __int128)(-scaled) : (unsigned __int128)scaled;
    unsigned __int128 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    const unsigned long long whole = (unsigned long long)(mag / unit);
    const unsigned long long frac = (unsigned long long)(mag % unit);
    QString out;
    if (negative)
        out += QLatin1Char('-');
    out += QString::number(whole);
    if (decimals > 0) {
        out += separator;
        out += QStringLiteral("%1").arg(frac, decimals, 10, QLatin1Char('0'));
    }
    return out;
}

QString Currency::toPlainString(QChar separator) const
{
    // Four decimals guarantee a separator, which stops the zero stripping: 100.0000 becomes 100.
    // and then 100.
    QString s = toString(4, separator);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(separator))
        s.chop(1);
    return s;
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(clampToInt64(roundDiv(__int128(m_raw) * o.m_raw, Scale)));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0)
        throw std::domain_error("Деление суммы на ноль");
    // Scaling the dividend first keeps four decimals in the quotient: 1 / 3 is 100000000 / 30000,
    // raw 3333.
    return fromRaw(clampToInt64(roundDiv(__int128(m_raw) * Scale, o.m_raw)));
}
