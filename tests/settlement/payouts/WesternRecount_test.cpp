// The commission recount of a money-transfer order: who pays decides the base, the percentage parts round to
// hundredths of the double nearest 0.01 with ties to even, and the fixed parts are added unrounded.
#include "settlement/payouts/WesternRecount.h"

#include "core/text/AmountFormat.h"

#include <gtest/gtest.h>

namespace WesternRecount_test {

using namespace western;

namespace {

struct RecountCase
{
    const char* name;
    TWhoPays who;
    double amount;
    TTariffs tariffs;
    double transfer, service, other;
};

const RecountCase kRecounts[] = {
    {"recipient pays", TWhoPays::Recipient, 1000.00, {1.5, 20.00, 0.75, 0}, 35.00, 7.50, 957.50},
    {"payer pays", TWhoPays::Payer, 500.00, {1.5, 20.00, 0.75, 0}, 27.50, 3.75, 531.25},
    {"fixed parts stay unrounded", TWhoPays::Recipient, 100.00, {0, 0.005, 0, 1.234}, 0.005, 1.234, 98.761},
    {"half hundredth of 25.00", TWhoPays::Recipient, 25.00, {1.5, 0, 0, 0}, 0.37, 0, 24.63},
};

} // namespace

TEST(WesternRecount, CountsBothCommissionsFromTheBaseOfWhoPays)
{
    for (const RecountCase& c : kRecounts) {
        SCOPED_TRACE(c.name);
        TCommissions out;
        ASSERT_TRUE(Recount(c.who, c.amount, c.tariffs, out));
        EXPECT_DOUBLE_EQ(out.transfer, c.transfer);
        EXPECT_DOUBLE_EQ(out.service, c.service);
        EXPECT_DOUBLE_EQ(out.other, c.other);
    }
    TCommissions untouched{1, 2, 3};
    EXPECT_FALSE(Recount(TWhoPays::Neither, 1000, {1.5, 20, 0.75, 0}, untouched));
    EXPECT_EQ(untouched.other, 3);
}

TEST(WesternRecount, PercentPartsRoundTiesToEven)
{
    const struct
    {
        double percent, base, expected;
    } cases[] = {
        {1.5, 25.00, 0.37},    // 0.375
        {1.25, 10.00, 0.12},   // 0.125
        {0.5, 1.00, 0.00},     // 0.005
        {1.5, 1000.00, 15.00},
        {0.75, 1000.00, 7.50},
        {3, 0.5, 0.01},        // 0.015 held as a double lies just below the tie
        {10, -12.345, -1.23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% of " << c.base);
        EXPECT_EQ(PercentPart(c.percent, c.base), RoundHundredths(c.expected));
        EXPECT_NEAR(PercentPart(c.percent, c.base), c.expected, 1e-12);
    }
}

TEST(WesternRecount, AmountsShownGroupedAndReadBack)
{
    EXPECT_EQ(AmountText(957.5), QStringLiteral("957,50"));
    EXPECT_EQ(AmountText(1234567.891), QStringLiteral("1 234 567,89"));
    EXPECT_EQ(AmountText(-0.001), QStringLiteral("0,00"));
    EXPECT_EQ(AmountText(-1500), QStringLiteral("-1 500,00"));
    // Wire forms only: a typed text is the amount field's to read.
    EXPECT_DOUBLE_EQ(WireAmount(QStringLiteral("1234567.89")), 1234567.89);
    EXPECT_DOUBLE_EQ(WireAmount(QStringLiteral("20.00")), 20.0);
    EXPECT_DOUBLE_EQ(WireAmount(QStringLiteral("нет")), 0.0);
    // The recounted totals sit in amount fields: what they show must read back by the amount rule.
    QString wire;
    EXPECT_TRUE(ReadTypedAmount(AmountText(1234567.891), wire));
    EXPECT_EQ(wire, QStringLiteral("1234567.89"));
}

} // namespace WesternRecount_test
