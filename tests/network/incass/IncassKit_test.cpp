// The cash-collection kit: cassette IDs and parameter names, card texts, money totals, pictures, information
// lines and card ranges.
#include "core/text/TextUtils.h"
#include "network/incass/IncassKit.h"

#include <gtest/gtest.h>

namespace IncassKit_test {

using namespace incass;

TEST(IncassKit, CassetteIdsAndParameterNames)
{
    EXPECT_EQ(CassetteId("1234", "03"), "1234.03");
    QString atm, slot;
    // The split is at the last dot, so an ATM number may contain dots itself: "12.34.05" gives
    // "12.34" and "05".
    EXPECT_TRUE(SplitCassetteId("12.34.05", atm, slot));
    EXPECT_EQ(atm, "12.34");
    EXPECT_EQ(slot, "05");
    // Without a dot the call fails but still writes both outputs: the whole text goes to atm, and
    // slot, which held "05" from the call before, is emptied.
    EXPECT_FALSE(SplitCassetteId("1234", atm, slot));
    EXPECT_EQ(atm, "1234");
    EXPECT_TRUE(slot.isEmpty());

    // The slot is read as a number, which drops its leading zero: "05" becomes 5. A missing slot
    // or one that is not a number, such as "x1", gives an empty prefix.
    EXPECT_EQ(OrderCassettePrefix("1234.05"), "cassette5");
    EXPECT_EQ(OrderCassettePrefix("1234.01"), "cassette1");
    EXPECT_TRUE(OrderCassettePrefix("1234").isEmpty());
    EXPECT_TRUE(OrderCassettePrefix("1234.x1").isEmpty());
    // This prefix has an underscore and takes the number as it is, zero included, unlike
    // "cassette5" above; the two forms are not interchangeable.
    EXPECT_EQ(RestCassettePrefix(0), "cassette_0");
    EXPECT_EQ(CassetteSlots(), QStringList({"01", "02", "03", "04", "05", "06"}));
    EXPECT_EQ(CurrentNominals(), QList<int>({100, 200, 500, 1000, 2000, 5000}));

    RMoneyData money;
    // The setters cut overlong text without an error: 50 characters become 45 here, and the
    // 20-digit card number below keeps its first 16.
    money.SetID(QString(50, 'x'));
    EXPECT_EQ(money.ID.size(), 45);
    RCardData card;
    card.SetNumber("12345678901234567890");
    EXPECT_EQ(card.Number, "1234567890123456");
}

TEST(IncassKit, CardRestTexts)
{
    // Make takes type, type code and number, but the text puts the number first: "n1,1" is number
    // n1 with code 1.
    TCardListRest cards{RCardListRest::Make("Visa", 1, "n1"), RCardListRest::Make("Mir", 2, "n2")};
    EXPECT_EQ(CardRestText(cards, false), "n1,1;n2,2");
    // The third argument adds a semicolon after the last card too; an empty list stays an empty
    // text even then.
    EXPECT_EQ(CardRestText(cards, false, true), "n1,1;n2,2;");
    // The second argument limits the text to checked cards, and Make leaves a card unchecked, so
    // nothing comes out until one is marked.
    EXPECT_EQ(CardRestText(cards, true), "");
    cards[1].Checked = true;
    EXPECT_EQ(CardRestText(cards, true), "n2,2");
    EXPECT_EQ(CardRestText({}, false, true), "");

    const RCardListRest cut = RCardListRest::Make(QString(100, 't'), 3, QString(30, '9'));
    EXPECT_EQ(cut.CardType.size(), 96);
    EXPECT_EQ(cut.Number.size(), 24);
    EXPECT_FALSE(cut.Checked);
}

TEST(IncassKit, MoneyTotals)
{
    // The decimal separator is asked for and not written out, so the expected texts follow
    // whatever the kit uses; the thousands separator is a fixed no-break space.
    const QString sep = DecimalSeparator();
    EXPECT_EQ(FormatMoneyTotal(CassetteMoney(1000, 25)), QStringLiteral("25\u00A0000") + sep + "00");
    EXPECT_EQ(FormatMoneyTotal(Currency()), "0" + sep + "00");
    EXPECT_EQ(FormatMoneyTotal(CassetteMoney(5000, 2000000)), QStringLiteral("10\u00A0000\u00A0000\u00A0000") + sep + "00");
    // A half is rounded away from zero: -1234.505 becomes -1 234.51, where rounding to even would
    // give .50.
    EXPECT_EQ(FormatMoneyTotal(*Currency::parse("-1234.505")), QStringLiteral("-1\u00A0234") + sep + "51");
    // Beyond 32 bits: the totals are 64-bit.
    EXPECT_EQ(CassetteMoney(5000, 3000000).raw(), int64_t(15000000000) * Currency::Scale);

    // A zero nominal or a zero count gives a dash, not "0"; otherwise the product is shown without
    // a fraction, 100 × 5 as "500".
    EXPECT_EQ(WholeAmountText(0, 25), "-");
    EXPECT_EQ(WholeAmountText(1000, 0), "-");
    EXPECT_EQ(WholeAmountText(100, 5), "500");

    // The order of the arguments decides the labels: loaded (100 × 10 = 1 000), server, ATM,
    // actual. A zero total is written out and not left away.
    EXPECT_EQ(TotalsLine(CassetteMoney(100, 10), Currency::fromInt(900), Currency(), *Currency::parse("12.5")),
              QStringLiteral("Заряжено: 1\u00A0000") + sep + "00 руб., Сервер: 900" + sep + "00 руб., Банкомат: 0" + sep
                  + "00 руб., Факт: 12" + sep + "50 руб.");
}

TEST(IncassKit, ZeroPictures)
{
    // The change lies between 59 and 60: 1 and 59 give picture 1, 60 and 61 give picture 0. Zero
    // gives picture 0 as well, and an empty value gives -1, which is no valid index.
    const std::pair<const char*, int> cases[] = {{"59", 1}, {"1", 1}, {"60", 0}, {"61", 0}, {"0", 0}, {"", -1}};
    for (const auto& [value, picture] : cases)
        EXPECT_EQ(ZeroPictureIndex(value), picture) << value;
}

TEST(IncassKit, DeviceGroupsAndInformationLines)
{
    // Both conditions must hold: the value is "1" and the flag is true.
    EXPECT_TRUE(DeviceGroupEnabled("1", true));
    EXPECT_FALSE(DeviceGroupEnabled("1", false));
    EXPECT_FALSE(DeviceGroupEnabled("2", true));
    EXPECT_FALSE(DeviceGroupEnabled("", true));

    const QHash<QString, QString> values{{"rr_incass_atm", "77"},
                                         {"rr_code", "5"},
                                         {"rr_date_bankomat", "2024-01-10"},
                                         {"rr_date_bankomat_unload", "2024-01-15"},
                                         {"rr_collectors_load_text", "Иванов"},
                                         {"rr_collectors_unload_text", "Петров"},
                                         {"card_code", "6"}};
    // value() returns an empty string for an unknown name, so fields left out of the table are
    // read as empty.
    const auto get = [&](const QString& name) { return values.value(name); };
    // Read puts the prefix before each field name, so one lookup serves both the "rr_" and the
    // "card_" set.
    const TIncassInfo rr = TIncassInfo::Read("rr_", get);
    // The line uses the unloading only, while the hint gives both dates and crews, parted by \r.
    // ISO dates are turned round: 2024-01-15 becomes 15.01.2024.
    EXPECT_EQ(rr.Line(), "Инк. 77, выгрузка 15.01.2024, инкас.: Петров");
    EXPECT_EQ(rr.Hint(), "Инкассация 77 (5)\r  загружена 10.01.2024, инкассаторы: Иванов,\r  выгружена 15.01.2024, "
                         "инкассаторы: Петров");
    // Without both dates the line and the hint are empty.
    const TIncassInfo card = TIncassInfo::Read("card_", get);
    EXPECT_TRUE(card.Line().isEmpty());
    EXPECT_TRUE(card.Hint().isEmpty());
}

TEST(IncassKit, CardRanges)
{
    QStringList numbers;
    QString err;
    // Both ends belong to the range, so 101 to 103 gives three numbers.
    EXPECT_EQ(ExpandCardRange("101", "103", numbers, err), TRangeResult::Added);
    EXPECT_EQ(numbers, QStringList({"101", "102", "103"}));
    // The bounds are handled as numbers, so the zeros of "007" are lost. The list is replaced on
    // each call: nothing of 101 to 103 remains.
    EXPECT_EQ(ExpandCardRange("007", "009", numbers, err), TRangeResult::Added);
    EXPECT_EQ(numbers, QStringList({"7", "8", "9"}));
    EXPECT_EQ(ExpandCardRange("5", "5", numbers, err), TRangeResult::Added);
    EXPECT_EQ(numbers, QStringList({"5"}));
    // Sixteen digits still fit the 64-bit numbers.
    EXPECT_EQ(ExpandCardRange("9999999999999998", "9999999999999999", numbers, err), TRangeResult::Added);
    EXPECT_EQ(numbers, QStringList({"9999999999999998", "9999999999999999"}));

    // Reversed bounds, or a bound below 1, count as an empty range and not as an error in the
    // input; the list from the call before is emptied.
    for (const auto& [first, last] : {std::pair{"10", "5"}, {"0", "3"}, {"-3", "2"}, {"3", "0"}}) {
        EXPECT_EQ(ExpandCardRange(first, last, numbers, err), TRangeResult::Empty) << first << ".." << last;
        EXPECT_TRUE(numbers.isEmpty());
    }
    // Letters, a missing bound and a number too large for 64 bits all count as not a number; the
    // last one has 20 digits, while the signed 64-bit maximum has 19.
    for (const auto& [first, last] : {std::pair{"12a", "20"}, {"1", ""}, {"1", "99999999999999999999"}}) {
        // Cleared first, so that a text found afterwards must come from this call.
        err.clear();
        EXPECT_EQ(ExpandCardRange(first, last, numbers, err), TRangeResult::NotANumber) << first << ".." << last;
        EXPECT_FALSE(err.isEmpty());
        EXPECT_TRUE(numbers.isEmpty());
    }

    // The limit itself is still allowed, and one more is refused with an empty list and a message
    // that names the limit.
    EXPECT_EQ(ExpandCardRange("1", QString::number(kMaxCardsPerRange), numbers, err), TRangeResult::Added);
    EXPECT_EQ(numbers.size(), kMaxCardsPerRange);
    err.clear();
    EXPECT_EQ(ExpandCardRange("1", QString::number(kMaxCardsPerRange + 1), numbers, err), TRangeResult::TooLarge);
    EXPECT_TRUE(numbers.isEmpty());
    EXPECT_TRUE(err.contains(QString::number(kMaxCardsPerRange)));
    // A range as wide as the numbers go is refused, not walked.
    EXPECT_EQ(ExpandCardRange("1", "9223372036854775807", numbers, err), TRangeResult::TooLarge);
}

} // namespace IncassKit_test
