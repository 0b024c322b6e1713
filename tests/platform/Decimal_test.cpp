// A rate times an amount: every digit of the rate counts, and only the product is rounded to money.
#include "platform/Decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace Decimal_test {

TEST(Decimal, TimesKeepsTheRatesDigitsAndRoundsOnlyTheProduct)
{
    struct Case
    {
        const char* rate;
        const char* amount;
        int64_t raw; // of the money product
    };
    const Case cases[] = {
        {"0.012345", "1000000", 123450000},  // not 0.0123 × 1 000 000 = 12 300
        {"0.5", "0.03", 150},                // 0.015 exactly
        {"0.00001234", "1000000", 123400},
        {"90.1255", "500", 450627500},
        {"0.00005", "1", 1},                 // 0.00005 → 0.0001, half away from zero
        {"0.00005", "-1", -1},
        {"0.00004999", "1", 0},
        {"-1.5", "2", -30000},
        {"0", "123.45", 0},
    };
    for (const Case& c : cases) {
        const auto rate = Decimal::parse(QString::fromLatin1(c.rate));
        const auto amount = Currency::parse(QString::fromLatin1(c.amount));
        ASSERT_TRUE(rate && amount) << c.rate << " " << c.amount;
        EXPECT_EQ(rate->times(*amount).raw(), c.raw) << c.rate << " × " << c.amount;
    }
    // A product beyond money's range is held at its edge.
    const auto big = Decimal::parse(QStringLiteral("1000"));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->times(Currency::fromRaw(std::numeric_limits<int64_t>::max() / 10)).raw(),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(big->times(Currency::fromRaw(std::numeric_limits<int64_t>::min() / 10)).raw(),
              std::numeric_limits<int64_t>::min());
}

// The usual amounts take a short road; they must read as the longer texts around them do.
TEST(Decimal, ParseReadsShortAndLongFormsAlike)
{
    struct Case
    {
        const char* text;
        std::optional<int64_t> raw;
    };
    const Case cases[] = {
        {"1234.5", 123450000000},       {"-0,5", -50000000},
        {"+7", 700000000},              {" 12.50 ", 1250000000},
        {"1.", 100000000},              {".25", 25000000},
        {"0000000000012.5", 1250000000}, // more whole digits than the short road reads
        {"9999999999.99999999", 999999999999999999},
        {"12345678901.5", 1234567890150000000},
        {"0.123456785", 12345679},      // a ninth decimal is rounded
        {"1e2", 10000000000},           {"", std::nullopt},
        {".", std::nullopt},            {"-", std::nullopt},
        {"1.2.3", std::nullopt},        {"12a", std::nullopt},
        {"1 000", std::nullopt},        {"99999999999.5", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Decimal> d = Decimal::parse(QString::fromLatin1(c.text));
        ASSERT_EQ(d.has_value(), c.raw.has_value()) << "[" << c.text << "]";
        if (d)
            EXPECT_EQ(d->raw(), *c.raw) << "[" << c.text << "]";
    }
}

// An exponent of nothing sends a text down the general road: every short text of digits, points and signs, and
// amounts about the short road's edges, read the same down both.
TEST(Decimal, ParseShortRoadAgreesWithTheGeneralOne)
{
    const QString letters = QStringLiteral("0159.,-+");
    std::vector<QString> texts{QString()};
    for (int length = 1; length <= 6; ++length) {
        std::vector<QString> longer;
        for (const QString& t : texts)
            if (t.size() == length - 1)
                for (QChar c : letters)
                    longer.push_back(t + c);
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    for (int whole = 8; whole <= 12; ++whole)
        for (int decimals = 0; decimals <= 10; ++decimals)
            for (const char* digits : {"9", "1", "5"})
                texts.push_back(QString(whole, QLatin1Char(digits[0])) + (decimals ? "." : "") + QString(decimals, QLatin1Char('7')));
    int compared = 0;
    for (const QString& t : texts) {
        const std::optional<Decimal> shortRoad = Decimal::parse(t);
        const std::optional<Decimal> general = Decimal::parse(t + "e0");
        ASSERT_EQ(shortRoad.has_value(), general.has_value()) << t.toStdString();
        if (shortRoad) {
            ASSERT_EQ(shortRoad->raw(), general->raw()) << t.toStdString();
            ++compared;
        }
    }
    EXPECT_GT(compared, 10000);
}

} // namespace Decimal_test
