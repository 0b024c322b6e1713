// The commission preview of an instant payment (both directions, halves to even) and the receipt filler.
#include "operations/actions/CheckReceipt.h"
#include "operations/actions/MomentalCommission.h"
#include "platform/Codepage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace MomentalCommission_test {

namespace {

// The parse result is dereferenced unchecked, so `text` must be a valid number. S prints four
// decimals, which is why whole cents appear below as "1.0000".
Currency C(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }
std::string S(Currency c) { return c.toString(4).toStdString(); }

// Dealer 1 %, rate 1, system 0.5 %, gateway 0.2 %, no minimums.
TMomentalRates Rates(int numPoint = 0)
{
    // The maximum of 500 is set because an unset one counts as 0 and would cap the dealer
    // commission at 0. The amounts used in the tests stay far below it.
    TMomentalRates r;
    r.ExtPersent = C("1");
    r.ExtMaxLimit = C("500");
    r.Rate = C("1");
    r.SysPersent = C("0.5");
    r.HowPersent = C("0.2");
    r.NumPoint = numPoint;
    return r;
}

} // namespace

TEST(MomentalCommission, RoundsHalvesToEven)
{
    // Most values lie exactly on a half in decimal: 1.015 is 101.5 cents and goes to 102, 0.125 is
    // 12.5 and goes to 12. Many have no exact binary form (1.005 is stored slightly off), so
    // rounding the raw double could miss the half. 2.506 is the ordinary case, and 99.995 carries
    // into the whole part.
    struct Case { double value; int decimals; const char* expected; };
    const Case cases[] = {
        {1.005, 2, "1.0000"},   {1.015, 2, "1.0200"},   {0.125, 2, "0.1200"},  {0.135, 2, "0.1400"},
        {-1.005, 2, "-1.0000"}, {2.506, 2, "2.5100"},   {12.34565, 4, "12.3456"}, {12.34575, 4, "12.3458"},
        {99.995, 2, "100.0000"}, {1234567.125, 2, "1234567.1200"},
    };
    for (const Case& c : cases) {
        const auto r = RoundHalfEven(c.value, c.decimals);
        ASSERT_TRUE(r) << c.value;
        EXPECT_EQ(S(*r), c.expected) << c.value;
    }
    // Values that are not finite, and one as large as 1e20, give an empty result and not a wrong
    // amount.
    EXPECT_FALSE(RoundHalfEven(std::nan(""), 2));
    EXPECT_FALSE(RoundHalfEven(INFINITY, 2));
    EXPECT_FALSE(RoundHalfEven(1e20, 2));
}

TEST(MomentalCommission, ForwardDeductsOrAddsTheSystemCommission)
{
    // E = cent(1.005) = 1.00 (half to even); C = 99.50; S = cent(0.4975) = 0.50.
    const auto deducted = CountWithComiss(Rates(0), C("100.50"));
    ASSERT_TRUE(deducted);
    EXPECT_EQ(S(deducted->ExtComiss), "1.0000");
    EXPECT_EQ(S(deducted->SysComiss), "0.5000");
    EXPECT_EQ(S(deducted->SumFromPayer), "99.5000");
    EXPECT_EQ(S(deducted->HowComiss), "0.2000");   // cent(99.00 × 0.2 %)
    // 99.50 − 0.50 − 0.20 = 98.80: both shares come out of what the payer gives.
    EXPECT_EQ(S(deducted->SumToShop), "98.8000");
    EXPECT_EQ(S(deducted->SumPayment), "100.5000");

    // NumPoint -1: S on top of the converted amount, the gateway's share taken from all of it.
    const auto onTop = CountWithComiss(Rates(-1), C("100.50"));
    ASSERT_TRUE(onTop);
    EXPECT_EQ(S(onTop->SumFromPayer), "100.0000");
    EXPECT_EQ(S(onTop->HowComiss), "0.2000");
    // 99.50 − 0.20 = 99.30: the shop loses only the gateway's share, since the payer covers the
    // 0.50 on top.
    EXPECT_EQ(S(onTop->SumToShop), "99.3000");
}

TEST(MomentalCommission, DealerLimitsAndProfile)
{
    TMomentalRates r = Rates();
    r.ExtPersent = C("5");
    r.ExtMaxLimit = Currency();   // a maximum of 0 caps the dealer commission at 0 whatever the percent
    EXPECT_EQ(S(CountWithComiss(r, C("100"))->ExtComiss), "0.0000");

    r = Rates();
    r.ExtMinLimit = C("3");
    r.SysMinLimit = C("2");
    // The percentages give less than the minimums, so the minimums win: 1 % of 100 is 1, raised to
    // 3, and 0.5 % of the remaining 97 is under 0.50, raised to 2.
    const auto limited = CountWithComiss(r, C("100"));
    EXPECT_EQ(S(limited->ExtComiss), "3.0000");
    EXPECT_EQ(S(limited->SysComiss), "2.0000");

    r.ExtProfile = true;   // the minimum does not apply either
    EXPECT_EQ(S(CountWithComiss(r, C("100"))->ExtComiss), "0.0000");
    EXPECT_EQ(S(CountAmount(r, C("100"))->ExtComiss), "0.0000");
}

TEST(MomentalCommission, ReverseGrossesEveryShareUp)
{
    // H = cent(98.80 / 0.998) − 98.80 = 0.20; T = 99.00; S = cent(99.00 / 0.995) − 99.00 = 0.50;
    // D = 99.50; B = 99.50; E = cent(99.50 / 0.99) − 99.50 = 1.01.
    const auto p = CountAmount(Rates(0), C("98.80"));
    ASSERT_TRUE(p);
    EXPECT_EQ(S(p->HowComiss), "0.2000");
    EXPECT_EQ(S(p->SysComiss), "0.5000");
    EXPECT_EQ(S(p->SumFromPayer), "99.5000");
    EXPECT_EQ(S(p->ExtComiss), "1.0100");
    // 99.50 + 1.01 = 100.51, a cent more than the 100.50 that gives the same 98.80 in the forward
    // test. Each step rounds to cents, so the two directions are not exact inverses.
    EXPECT_EQ(S(p->SumPayment), "100.5100");
    EXPECT_EQ(S(p->SumToShop), "98.8000");

    // NumPoint -1 converts T alone; B = cent(0.25 / 2) = 0.12, the half going to the even cent.
    TMomentalRates r;
    r.Rate = C("2");
    r.NumPoint = -1;
    EXPECT_EQ(S(CountAmount(r, C("0.25"))->SumPayment), "0.1200");
}

TEST(MomentalCommission, FailuresGiveNothing)
{
    TMomentalRates r = Rates();
    // The reverse count divides by the rate, so a zero rate has no result.
    r.Rate = Currency();
    EXPECT_FALSE(CountAmount(r, C("100")));
    EXPECT_TRUE(CountWithComiss(r, C("100")));   // forward multiplies by the rate: nothing to fail
    r = Rates();
    // A share of 100 % makes the gross-up divisor 1 − 100 / 100 = 0; the gateway's percent below
    // fails in the same way.
    r.SysPersent = C("100");
    EXPECT_FALSE(CountAmount(r, C("100")));
    r = Rates();
    r.HowPersent = C("100");
    EXPECT_FALSE(CountAmount(r, C("100")));
}

TEST(CheckReceipt, FillsMarkersLineByLineInTheirExactCase)
{
    QTemporaryDir dir;
    const QString file = CheckTemplateFile(dir.path(), QStringLiteral("ru"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/report/check_ru.dat")));
    EXPECT_FALSE(file.contains(QStringLiteral("//")));

    TLastPayment last;
    last.Transact = QStringLiteral("1000000000000901");
    last.ExtTransact = QStringLiteral("880001");
    last.Curr = QStringLiteral("RUB");
    last.Date = QStringLiteral("2024-01-15 12:00:00");
    QString value, err;
    // The report folder does not exist yet, so this is the missing-template case; the error names
    // the full path.
    EXPECT_FALSE(FillCheck(file, last, value, err));
    EXPECT_EQ(err, QStringLiteral("File not exist: ") + file);

    QDir().mkpath(dir.path() + QStringLiteral("/report"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The template is stored in code page 1251. Its text covers a repeated marker, one in the
    // wrong case, one with no value set in `last` (`params`) and an unknown one.
    f.write(Cp1251::fromUnicodeLossy(QStringLiteral(
        "Чек № <%chek%>\r\n<%transact%> и <%transact%>, <%Transact%>\r\n<%date%> <%curr%><%params%><%unknown%>")));
    // Closing flushes the text to disk before FillCheck opens the file by name.
    f.close();
    ASSERT_TRUE(FillCheck(file, last, value, err)) << err.toStdString();
    // The wrong-case and unknown markers stay as written, while `params` vanishes. CRLF becomes a
    // single newline, and the last line gains one although the template ends without it.
    EXPECT_EQ(value, QStringLiteral("Чек № 880001\n1000000000000901 и 1000000000000901, <%Transact%>\n"
                                    "2024-01-15 12:00:00 RUB<%unknown%>\n"));
}

} // namespace MomentalCommission_test
