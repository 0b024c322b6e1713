/*
 * Checks that amounts keep one written form, a no-break space between thousands and a decimal
 * comma, under several process locales.
 */
#include "core/AmountFormat.h"

#include "tests/support/LocaleTest.h"

#include <gtest/gtest.h>

namespace {

using AmountsShownUnderLocale = LocaleTest;

TEST_P(AmountsShownUnderLocale, FollowTheProgramsRuleNotTheLocale)
{
    const QString nb(QChar(0x00A0));
    struct Case { const char* wire; int decimals; QString shown; };
    // Rounding goes both ways: 0.125 gives 0,13 and 0.012345 at four decimals 0,0123. Blank text
    // becomes empty, and text that is no number stays as it is.
    const Case cases[] = {
        {"5000", 2, "5" + nb + "000,00"},
        {"1234567.5", 2, "1" + nb + "234" + nb + "567,50"},
        {"-12,3", 2, "-12,30"},
        {"0.125", 2, "0,13"},
        {"999", 0, "999"},
        {"0.012345", 4, "0,0123"},
        {"", 2, ""},
        {"  ", 2, ""},
        {"n/a", 2, "n/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAmountText(QString::fromUtf8(c.wire), c.decimals), c.shown) << c.wire;
    // The raw value counts ten-thousandths: -150050000 / 10000 = -15005.
    EXPECT_EQ(FormatAmount(Currency::fromRaw(-150050000)), "-15" + nb + "005,00");
}

INSTANTIATE_TEST_SUITE_P(Locales, AmountsShownUnderLocale,
                         ::testing::Values("C", "en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"));

}   // namespace
