/*
 * Checks how a sum becomes Russian words. Whole amounts go through RealToRouble under two locales
 * and must come out the same in both, from zero up to quadrillions and on to values that cannot be
 * spelled. The helpers that spell one group of three digits, join the groups and pick the noun's
 * ending are then checked apart, so a failure there points at the piece at fault.
 */
#include "core/text/AmountInWords.h"
#include "core/text/TextUtils.h"

#include <QLocale>

#include "tests/support/LocaleTest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace AmountInWords_test {

namespace {

using AmountInWords = LocaleTest;

TEST_P(AmountInWords, BoundaryAmounts)
{
    struct Case { double value; const char* text; };
    // The noun follows the last two digits before the last one: 112 ends in 12 and takes "рублей",
    // 21 takes "рубль". Thousands are feminine, hence "одна тысяча" beside "один миллион". The
    // minus survives zero roubles (-0.5) but not a sum that rounds to nothing (-0.001). The double
    // for 1.005 lies just below it, so rounding the binary value would give 00 kopecks, not 01.
    const Case cases[] = {
        {123.45, "Сто двадцать три рубля 45 копеек"},
        {1, "Один рубль 00 копеек"},
        {0.01, "Ноль рублей 01 копейка"},
        {0, "Ноль рублей 00 копеек"},
        {11, "Одиннадцать рублей 00 копеек"},
        {21.02, "Двадцать один рубль 02 копейки"},
        {112.11, "Сто двенадцать рублей 11 копеек"},
        {14.21, "Четырнадцать рублей 21 копейка"},
        {1000, "Одна тысяча рублей 00 копеек"},
        {2000, "Две тысячи рублей 00 копеек"},
        {5000, "Пять тысяч рублей 00 копеек"},
        {11000, "Одиннадцать тысяч рублей 00 копеек"},
        {21000, "Двадцать одна тысяча рублей 00 копеек"},
        {1000000, "Один миллион рублей 00 копеек"},
        {2000000, "Два миллиона рублей 00 копеек"},
        {1001000, "Один миллион одна тысяча рублей 00 копеек"},
        {5000000000.0, "Пять миллиардов рублей 00 копеек"},
        {3000000000000.0, "Три триллиона рублей 00 копеек"},
        {1e15, "Один квадриллион рублей 00 копеек"},
        {512000000000000000.0, "Пятьсот двенадцать квадриллионов рублей 00 копеек"},
        {-5.5, "Минус пять рублей 50 копеек"},
        {-0.5, "Минус ноль рублей 50 копеек"},
        {-0.001, "Ноль рублей 00 копеек"},
        // Rounded to the kopeck half away from zero, as the amount was written.
        {2.675, "Два рубля 68 копеек"},
        {0.125, "Ноль рублей 13 копеек"},
        {1.005, "Один рубль 01 копейка"},
        {99.999, "Сто рублей 00 копеек"},
        {999999.995, "Один миллион рублей 00 копеек"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealToRouble(c.value).toStdString(), c.text) << c.value;
}

TEST_P(AmountInWords, TooLargeToSpellGivesTheNumberText)
{
    // 1e19 is beyond a signed 64-bit integer, while 5.12e17 above is still spelled. The fallback
    // keeps the decimal comma under the C locale too.
    EXPECT_EQ(RealToRouble(1e19), "1E19");
    EXPECT_EQ(RealToRouble(-1.5e20), "-1,5E20");
    EXPECT_EQ(RealToRouble(NAN), "NAN");
}

INSTANTIATE_TEST_SUITE_P(Locales, AmountInWords, ::testing::Values("C", "ru_RU.UTF-8"));

TEST(AmountInWordsParts, GroupsAndEndings)
{
    // A zero group gives no text, which is how 1000000001 below skips its millions and thousands.
    // Other groups end in a blank so that they can be joined.
    EXPECT_EQ(Num000toStr("000", wgMasculine), "");
    EXPECT_EQ(Num000toStr("012", wgMasculine).toStdString(), "двенадцать ");
    EXPECT_EQ(Num000toStr("910", wgMasculine).toStdString(), "девятьсот десять ");
    EXPECT_EQ(Num000toStr("342", wgFeminine).toStdString(), "триста сорок две ");
    EXPECT_EQ(NumToStr("0").toStdString(), "ноль");
    // The groups are 3, 001 and 001: the same digits read "одна" before thousands and "один" at
    // the end.
    EXPECT_EQ(NumToStr("-3001001").toStdString(), "минус три миллиона одна тысяча один ");
    EXPECT_EQ(NumToStr("1000000001").toStdString(), "один миллиард один ");
    // The result is a class of ending, not the last digit: 11 gives '0' although it ends in 1.
    EXPECT_EQ(ending("11"), u'0');
    EXPECT_EQ(ending("21"), u'1');
    EXPECT_EQ(ending("3"), u'3');
    EXPECT_EQ(ending("-5"), u'5');
}

} // namespace

} // namespace AmountInWords_test
