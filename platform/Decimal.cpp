/*
 * Converts between eight-decimal fixed point, money and text without passing through a double.
 * parse tries a short path for ordinary amounts and falls back to a digit-by-digit reading that
 * also handles exponents and excess decimals. toString hands its value to format, which works on
 * 128 bits so that wider sums print by the same rules. Conversions into this type give an empty
 * result when the value does not fit, whereas times clamps.
 */
#include "platform/Decimal.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isBlank(QChar c) { return c.unicode() <= 32 || c == QChar(0x00A0); }

} // namespace

Currency Decimal::times(Currency amount) const
{
    // The product carries both scales, 10^4 and 10^8, so dividing by 10^8 leaves a money raw
    // value. 100 times 0.12345678 is 1000000 * 12345678 / 10^8 = 123456.78, rounded to raw 123457,
    // or 12.3457.
    const __int128 product = __int128(amount.raw()) * m_raw;
    constexpr __int128 divisor = Scale;
    const __int128 magnitude = product < 0 ? -product : product;
    __int128 q = magnitude / divisor;
    if ((magnitude % divisor) * 2 >= divisor)
        ++q;
    if (product < 0)
        q = -q;
    constexpr __int128 top = std::numeric_limits<int64_t>::max(), bottom = std::numeric_limits<int64_t>::min();
    return Currency::fromRaw(int64_t(q > top ? top : q < bottom ? bottom : q));
}

std::optional<Decimal> Decimal::fromInt(int64_t units)
{
    if (units > INT64_MAX / Scale || units < INT64_MIN / Scale)
        return std::nullopt;
    return fromRaw(units * Scale);
}

std::optional<Decimal> Decimal::fromCurrency(Currency value)
{
    constexpr int64_t k = Scale / Currency::Scale;
    // Money has fewer decimals in the same 64 bits and so reaches 10,000 times further; the test
    // must come before the multiplication.
    if (value.raw() > INT64_MAX / k || value.raw() < INT64_MIN / k)
        return std::nullopt;
    return fromRaw(value.raw() * k);
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    qsizetype i = b;
    bool negative = false;
    if (i < e && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';

    // The usual amount, up to ten whole digits and eight decimals, needs none of the general reading below.
    {
        // Indexed by the number of decimals read, this brings the fraction to eight places: "1,5"
        // gives 1 * 10^8 + 5 * 10^7 = 150000000.
        static constexpr int64_t kPower[] = {100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
        qsizetype j = i;
        int64_t whole = 0, fraction = 0;
        int wholeDigits = 0, fractionDigits = 0;
        // The loop may take an eleventh digit, which only pushes the count past ten so that the
        // test below turns the short path down. The fraction loop does the same with a ninth
        // digit. Since j moves and i does not, the general reading starts again right after the
        // sign.
        for (; j < e && isDigit(text[j]) && wholeDigits <= 10; ++j, ++wholeDigits)
            whole = whole * 10 + (text[j].unicode() - '0');
        if (j < e && (text[j] == u'.' || text[j] == u',')) {
            ++j;
            for (; j < e && isDigit(text[j]) && fractionDigits <= 8; ++j, ++fractionDigits)
                fraction = fraction * 10 + (text[j].unicode() - '0');
        }
        if (j == e && wholeDigits <= 10 && fractionDigits <= 8 && wholeDigits + fractionDigits > 0) {
            const int64_t raw = whole * Scale + fraction * kPower[fractionDigits];
            return fromRaw(negative ? -raw : raw);
        }
    }

    // Significant digits (leading zeros dropped) and the power of ten of the last one.
    std::string digits;
    int fractionDigits = 0;
    bool seenDigit = false, inFraction = false;
    for (; i < e; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            seenDigit = true;
            // Leading zeros are not stored, but those after the separator still count in
            // fractionDigits, which holds the place value.
            if (!(digits.empty() && c == u'0'))
                digits.push_back(char(c.unicode()));
            if (inFraction)
                ++fractionDigits;
            if (digits.size() > 60)
                return std::nullopt;
        } else if ((c == u'.' || c == u',') && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < e && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < e && (text[i] == u'-' || text[i] == u'+'))
            expNegative = text[i++] == u'-';
        if (i == e)
            return std::nullopt;
        for (; i < e && isDigit(text[i]); ++i) {
            exponent = exponent * 10 + (text[i].unicode() - '0');
            // Checked at each digit, so a long exponent cannot overflow the int.
            if (exponent > 100)
                return std::nullopt;
        }
        if (expNegative)
            exponent = -exponent;
    }
    if (i != e)
        return std::nullopt;

    // raw = digits × 10^shift, rounded half away from zero where shift < 0.
    const int shift = exponent - fractionDigits + Decimals;
    // How many leading digits survive. "1e-05" has shift 3 and keep 1, giving raw 1000;
    // "0.000000012" has digits "12", shift -1 and keep 1, giving raw 1. A negative keep means the
    // value is below half of the last decimal, and the result is zero.
    const int keep = int(digits.size()) + (shift < 0 ? shift : 0);
    constexpr unsigned __int128 kMax = INT64_MAX;
    unsigned __int128 acc = 0;
    for (int k = 0; k < keep; ++k) {
        acc = acc * 10 + unsigned(digits[size_t(k)] - '0');
        if (acc > kMax)
            return std::nullopt;
    }
    // The first dropped digit decides the rounding; with keep 0 that is the very first digit, so
    // "0.000000005" becomes raw 1.
    if (shift < 0 && keep >= 0 && keep < int(digits.size()) && digits[size_t(keep)] >= '5')
        ++acc;
    for (int k = 0; k < shift && acc != 0; ++k) {
        acc *= 10;
        if (acc > kMax)
            return std::nullopt;
    }
    // Rounding up can step one past the limit after the loop's own check.
    if (acc > kMax)
        return std::nullopt;
    const int64_t raw = int64_t(acc);
    return fromRaw(negative ? -raw : raw);
}

QString Decimal::toString(int minDecimals, int maxDecimals, QChar separator, QChar group) const
{
    return format(m_raw, minDecimals, maxDecimals, separator, group);
}

QString Decimal::format(__int128 raw, int minDecimals, int maxDecimals, QChar separator, QChar group)
{
    maxDecimals = std::clamp(maxDecimals, 0, Decimals);
    minDecimals = std::clamp(minDecimals, 0, maxDecimals);
    const bool negative = raw < 0;
    using u128 = unsigned __int128;
    // Adding one before negating keeps the smallest 128-bit value from overflowing.
    u128 v = negative ? u128(-(raw + 1)) + 1 : u128(raw);
    unsigned __int128 unit = 1;
    for (int k = maxDecimals; k < Decimals; ++k)
        unit *= 10;
    if (unit > 1) {
        const unsigned __int128 rest = v % unit;
        v -= rest;
        if (rest * 2 >= unit)
            v += unit;
    }
    unsigned __int128 units = v / Scale;
    int64_t fraction = int64_t(v % Scale);

    char intBuf[64];
    int n = 0;
    do {
        intBuf[n++] = char('0' + int(units % 10));
        units /= 10;
    } while (units != 0);

    QString out;
    out.reserve(n + n / 3 + Decimals + 3);
    // Tested on the rounded value, so a tiny negative amount does not print as minus zero.
    if (negative && (v != 0))
        out += QLatin1Char('-');
    for (int k = n - 1; k >= 0; --k) {
        out += QLatin1Char(intBuf[k]);
        // k is the number of digits still to write, so 1234567 gets a mark after the 1 and after
        // the 4.
        if (!group.isNull() && k > 0 && k % 3 == 0)
            out += group;
    }
    char frac[Decimals];
    for (int k = Decimals - 1; k >= 0; --k) {
        frac[k] = char('0' + fraction % 10);
        fraction /= 10;
    }
    int shown = maxDecimals;
    // Zeros are dropped only down to minDecimals: 1.5 with a minimum of 2 shows 50 after the
    // separator.
    while (shown > minDecimals && frac[shown - 1] == '0')
        --shown;
    if (shown > 0) {
        out += separator;
        for (int k = 0; k < shown; ++k)
            out += QLatin1Char(frac[k]);
    }
    return out;
}
