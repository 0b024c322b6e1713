#include "core/text/AmountFormat.h"

#include "tests/support/LocaleTest.h"

#include <gtest/gtest.h>

namespace {

using AmountsShownUnderLocale = LocaleTest;

TEST_P(AmountsShownUnderLocale, FollowTheProgramsRuleNotTheLocale)
{
    const QString nb(QChar(0x00A0));
    struct Case { const char* wire; int decimals; QString shown; };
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
    EXPECT_EQ(FormatAmount(Currency::fromRaw(-150050000)), "-15" + nb + "005,00");
}

// A typed amount means the same under every system locale: only blanks group digits, "," and "." are both
// decimal marks, and a text with two marks is never guessed into a number.
TEST_P(AmountsShownUnderLocale, TypedAmountsKeepTheirValue)
{
    struct Case { const char16_t* typed; const char* wire; const char* amount; };
    const Case cases[] = {
        {u"1234,50", "1234.50", "1234.5"},
        {u"1234.50", "1234.50", "1234.5"},
        {u" 1 234,5 ", "1234.5", "1234.5"},
        {u"1\u00A0234\u202F567,89", "1234567.89", "1234567.89"},
        {u"-0,25", "-0.25", "-0.25"},
        {u",5", ".5", "0.5"},
        {u"1,234.50", "1.234.50", nullptr},
        {u"1.234,50", "1.234.50", nullptr},
        {u"1'234", "1'234", nullptr},
        {u"12a", "12a", nullptr},
        {u"", "", nullptr},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const QString wire = DigitalToString(typed);
        EXPECT_EQ(wire, QString::fromUtf8(c.wire)) << typed.toStdString();
        const std::optional<Currency> value = Currency::parse(wire);
        if (c.amount)
            EXPECT_EQ(value, Currency::parse(QString::fromUtf8(c.amount))) << typed.toStdString();
        else
            EXPECT_TRUE(!value || wire.isEmpty()) << typed.toStdString() << " must be refused, not guessed";
    }
    EXPECT_EQ(WithoutDigitGroups(QString::fromUtf16(u" 1 000\u00A0000,5\u202F")), QStringLiteral("1000000,5"));
    EXPECT_EQ(WithoutDigitGroups(QStringLiteral("1,2,3")), QStringLiteral("1,2,3")) << "commas of a list stay";
}

INSTANTIATE_TEST_SUITE_P(Locales, AmountsShownUnderLocale,
                         ::testing::Values("C", "en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"));

}   // namespace
