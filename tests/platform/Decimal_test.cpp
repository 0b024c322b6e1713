// A rate times an amount: every digit of the rate counts, and only the product is rounded to money.
#include "platform/Decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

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

} // namespace Decimal_test
