#pragma once

#include "platform/Currency.h"

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

// Exact fixed point with eight decimals over 64 bits (about ±92 billion), for the decimal
// columns of answers: rates and amounts keep every digit the server sent up to the eighth
// decimal, and sums never pass through a double. Small enough to sit inside a QVariant.
class Decimal
{
public:
    static constexpr int Decimals = 8;
    static constexpr int64_t Scale = 100000000;

    constexpr Decimal() = default;
    static constexpr Decimal fromRaw(int64_t raw) { Decimal d; d.m_raw = raw; return d; }
    // Empty when the value does not fit.
    static std::optional<Decimal> fromInt(int64_t units);
    static std::optional<Decimal> fromCurrency(Currency value);

    // Plain number text: optional sign, digits with at most one "." or "," as the decimal
    // separator, an optional exponent ("1e-05"), blanks at both ends. More than eight
    // decimals are rounded half away from zero. No group separators: "1.234,56" is refused.
    static std::optional<Decimal> parse(QStringView text);

    constexpr int64_t raw() const { return m_raw; }
    bool isZero() const { return m_raw == 0; }

    // At least `minDecimals` and at most `maxDecimals` (0..8) decimals, rounded half away
    // from zero; `group` (when not null) between groups of three integer digits.
    QString toString(int minDecimals = 2, int maxDecimals = 8, QChar separator = QLatin1Char(','),
                     QChar group = QChar()) const;
    // Shortest exact text with ".", as the server writes it.
    QString toPlainString() const { return toString(0, 8, QLatin1Char('.')); }
    // The same formatting for a raw value wider than 64 bits (a footer sum).
    static QString format(__int128 raw, int minDecimals, int maxDecimals, QChar separator, QChar group);

    // `amount` times this value, rounded half away from zero to money's four decimals
    // (clamped to money's range), so that a rate keeps all its digits until the product.
    Currency times(Currency amount) const;

    Decimal operator-() const { return fromRaw(-m_raw); }
    auto operator<=>(const Decimal&) const = default;

private:
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Decimal)
