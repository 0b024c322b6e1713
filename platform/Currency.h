#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

// 64-bit fixed point with four decimals: money is never held in a double.
class Currency
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw) { Currency c; c.m_raw = raw; return c; }
    static constexpr Currency fromInt(int64_t units) { return fromRaw(units * Scale); }
    // Rounds half away from zero to four decimals.
    static Currency fromDouble(double value);

    // Accepts "." or "," as the decimal separator, a leading sign, blanks at both ends, digit-group marks
    // (platform/DigitGroups.h) inside, up to four decimals (more are rounded half away from zero).
    static std::optional<Currency> parse(const QString& text);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }

    // Fixed notation, rounded half away from zero to `decimals` (0..4), no grouping.
    QString toString(int decimals = 2, QChar separator = QLatin1Char('.')) const;
    // Shortest exact text: trailing zeros of the fraction dropped.
    QString toPlainString(QChar separator = QLatin1Char('.')) const;

    Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency operator-() const { return fromRaw(-m_raw); }
    Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    // Products and quotients are rounded half away from zero to four decimals.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    Currency operator*(int64_t k) const { return fromRaw(m_raw * k); }

    auto operator<=>(const Currency&) const = default;

private:
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
