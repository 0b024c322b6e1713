/*
 * Checks a money type that holds a whole number of ten-thousandths in 64 bits. Text is parsed into
 * that raw number, arithmetic works on it, and formatting rounds only what is shown.
 */
#include "platform/Currency.h"

#include <gtest/gtest.h>

namespace Currency_test {

TEST(Currency, ParsesDotCommaSignAndBlanks)
{
    struct Case { const char* text; int64_t raw; };
    // Raw is the amount times 10000, so 12.5 is 125000. A fifth decimal is rounded half away from
    // zero: 0.00005 gives 1, 0.00004 gives 0. The last case is the largest amount that fits.
    const Case cases[] = {
        {"0", 0}, {"12.5", 125000}, {"12,5", 125000}, {"-0.0001", -1}, {"+3", 30000},
        {"1 234 567,89", 12345678900}, {" 7 ", 70000}, {"0.00005", 1}, {"-0.00005", -1},
        {"0.00004", 0}, {"922337203685477.5807", INT64_MAX},
    };
    for (const Case& c : cases) {
        const auto v = Currency::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
}

TEST(Currency, RefusesMalformedAndOverflowingText)
{
    // The last text is all digits but, times 10000, passes the 64-bit range; it is refused, not
    // clamped.
    for (const char* text : {"", " ", "-", "1.2.3", "1,2.3", "12a", "--1", "1-", "999999999999999999"})
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(text)).has_value()) << text;
}

TEST(Currency, FormatsExactlyWithoutExponent)
{
    const Currency big = *Currency::parse("123456789012.1265");
    EXPECT_EQ(big.toString(2), "123456789012.13");
    EXPECT_EQ(big.toString(4, ','), "123456789012,1265");
    EXPECT_EQ(Currency::fromRaw(-5).toString(3), "-0.001");
    // -0.0004 rounds to nothing at three places, and the minus sign goes with it.
    EXPECT_EQ(Currency::fromRaw(-4).toString(3), "0.000");
    EXPECT_EQ(Currency::fromInt(10).toString(2), "10.00");
    EXPECT_EQ(Currency::fromInt(10).toString(0), "10");
    EXPECT_EQ(Currency::fromRaw(15000).toPlainString(','), "1,5");
    EXPECT_EQ(Currency::fromInt(-3).toPlainString(), "-3");
}

TEST(Currency, ArithmeticIsExact)
{
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += *Currency::parse("0.1");
    // Ten times raw 1000 is exactly 10000; binary fractions would miss it.
    EXPECT_EQ(sum, Currency::fromInt(1));
    EXPECT_EQ((*Currency::parse("2.5") * *Currency::parse("0.0003")).raw(), 8); // 0.00075 -> 0.0008
    EXPECT_EQ((Currency::fromInt(1) / Currency::fromInt(3)).toString(4), "0.3333");
    // The quotient is rounded, not cut: -0.66666… ends in 7.
    EXPECT_EQ((Currency::fromInt(-2) / Currency::fromInt(3)).toString(4), "-0.6667");
    EXPECT_THROW(Currency::fromInt(1) / Currency(), std::domain_error);
}

} // namespace Currency_test
