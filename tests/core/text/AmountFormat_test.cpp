#include "core/text/AmountFormat.h"

#include "tests/support/LocaleTest.h"

#include <gtest/gtest.h>

namespace AmountFormat_test {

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

// The typed-amount rule and the money parser know one set of digit-group marks, every Unicode space separator;
// a tab, a line break or an invisible character between digits makes the text no amount for both.
TEST_P(AmountsShownUnderLocale, OneSetOfGroupMarks)
{
    struct Case { char16_t mark; bool groups; };
    const Case cases[] = {
        {u' ', true},      {u'\u00A0', true}, {u'\u2007', true}, {u'\u2009', true}, {u'\u202F', true},
        {u'\u3000', true}, {u'\u1680', true}, {u'\u205F', true}, {u'\t', false},     {u'\n', false},
        {u'\r', false},    {u'\u200B', false}, {u'\uFEFF', false}, {u'\'', false},    {u'_', false},
    };
    for (const Case& c : cases) {
        const QString typed = QStringLiteral("1") + QChar(c.mark) + QStringLiteral("234,5");
        const QString code = QString::number(c.mark, 16).toUpper();
        QString wire;
        EXPECT_EQ(ReadTypedAmount(typed, wire), c.groups) << "U+" << code.toStdString();
        EXPECT_EQ(WithoutDigitGroups(typed) == QStringLiteral("1234,5"), c.groups) << "U+" << code.toStdString();
        if (c.groups) {
            EXPECT_EQ(wire, QStringLiteral("1234.5"));
            EXPECT_EQ(Currency::parse(typed), Currency::parse(QStringLiteral("1234.5"))) << "U+" << code.toStdString();
        } else {
            EXPECT_TRUE(wire.isEmpty());
            EXPECT_FALSE(Currency::parse(typed).has_value()) << "U+" << code.toStdString();
        }
    }
    // Blanks of any kind around the number are no part of it.
    EXPECT_EQ(Currency::parse(QStringLiteral("\t 15,5\n")), Currency::parse(QStringLiteral("15.5")));
    QString wire;
    EXPECT_TRUE(ReadTypedAmount(QStringLiteral(" 15,5\n"), wire));
    EXPECT_EQ(wire, QStringLiteral("15.5"));
    for (const char* refused : {"1 234,560,00", "1.500,50", "сто", "1e5", "--5", "5-", "+5", ",", "-,", ""})
        EXPECT_FALSE(ReadTypedAmount(QString::fromUtf8(refused), wire)) << refused;
    // A mark with digits on one side only is still one typed number.
    for (const char* taken : {"5,", ",5", "-,5", "1 500."}) {
        EXPECT_TRUE(ReadTypedAmount(QString::fromUtf8(taken), wire)) << taken;
        EXPECT_TRUE(Decimal::parse(wire).has_value()) << taken;
    }
}

// The wire form the requests check is what the typed rule writes, and nothing looser.
TEST(AmountFormat, WireNumbers)
{
    for (const char* wire : {"0", "1500.50", "-2.5", "007"})
        EXPECT_TRUE(IsWireNumber(QString::fromLatin1(wire))) << wire;
    for (const char* text : {"", "-", "5.", ".5", "1 500", "1,5", "1.5.0", "+5", "1e5", " 5", "сто"})
        EXPECT_FALSE(IsWireNumber(QString::fromUtf8(text))) << text;
    QString wire;
    for (const char* typed : {"1 500,50", "1500.5", "1,5", "-300,5", "0"}) {
        ASSERT_TRUE(ReadTypedAmount(QString::fromUtf8(typed), wire)) << typed;
        EXPECT_TRUE(IsWireNumber(wire)) << typed;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, AmountsShownUnderLocale,
                         ::testing::Values("C", "en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"));

}   // namespace

} // namespace AmountFormat_test
