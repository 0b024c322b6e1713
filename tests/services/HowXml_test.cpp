// The "how_xml" switching document: exact text of full and short elements, escaping of odd values, the tables.
#include "services/gateways/HowXml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace HowXml_test {

using namespace howxml;

namespace {

// toStdString gives UTF-8, so results compare directly with the literals below, Russian ones
// included.
std::string S(const QString& s)
{
    return s.toStdString();
}

TEST(HowXml, OrdinaryCodesGiveTheExactText)
{
    // Between them the rows leave "how" and "recommend_how" empty: an empty value must still be
    // written as an attribute, not left out.
    const QString doc = Request({FullRow({"101", "3", "-1", "profit", ""}),
                                 FullRow({"102", "", "0", "no_autoswitch", "7"})});
    EXPECT_EQ(S(doc),
              "<request>"
              "<row payform=\"101\" how=\"3\" delay=\"-1\" how_priority=\"profit\" recommend_how=\"\"/>"
              "<row payform=\"102\" how=\"\" delay=\"0\" how_priority=\"no_autoswitch\" recommend_how=\"7\"/>"
              "</request>");
}

TEST(HowXml, ShortRowsCloseWithOrWithoutBlank)
{
    // The flag changes nothing but the blank before the closing slash.
    EXPECT_EQ(S(ShortRow("101", "5", false)), "<row payform=\"101\" how=\"5\"/>");
    EXPECT_EQ(S(ShortRow("101", "5", true)), "<row payform=\"101\" how=\"5\" />");
    // No rows still gives the root's opening and closing tags, not empty text.
    EXPECT_EQ(S(Request({})), "<request></request>");
}

TEST(HowXml, OddValuesAreEscapedAndReadBack)
{
    // Tabs and line ends too: a reader turns them into blanks unless they are written as references.
    const QString odd = QStringLiteral("7\" recommend_how=\"9&<x>\t1\r\n2\n");
    // The value holds a quote followed by text shaped like another attribute. Unescaped, it would
    // end its own attribute early and start a new one.
    const QString doc = Request({FullRow({odd, odd, odd, odd, odd}), ShortRow(odd, odd, true)});
    EXPECT_EQ(S(ShortRow("a\"b", "<&>", false)), "<row payform=\"a&quot;b\" how=\"&lt;&amp;&gt;\"/>");

    pugi::xml_document parsed;
    const QByteArray utf8 = doc.toUtf8();
    ASSERT_TRUE(parsed.load_buffer(utf8.constData(), size_t(utf8.size())));
    int rows = 0;
    for (pugi::xml_node row : parsed.child("request").children("row")) {
        ++rows;
        int attrs = 0;
        for (pugi::xml_attribute a : row.attributes()) {
            ++attrs;
            EXPECT_EQ(QString::fromUtf8(a.value()), odd) << a.name();
        }
        // The first row is the full one with five attributes, the second the short one with two;
        // another count means a value broke out of its quotes.
        EXPECT_EQ(attrs, rows == 1 ? 5 : 2);
    }
    // Without this count a document with no rows would pass, since the loop's checks would not
    // run.
    EXPECT_EQ(rows, 2);
}

TEST(HowXml, TablesHoldTheKeysInOrder)
{
    QStringList keys;
    for (const auto& m : PriorityModes())
        keys << m.first;
    // Joining the keys into one string makes a missing key and a changed order fail alike.
    EXPECT_EQ(S(keys.join(',')), "no_autoswitch,recommend_hand,profit,balance_big");
    keys.clear();
    for (const auto& d : DelayCodes())
        keys << d.first;
    EXPECT_EQ(S(keys.join(',')), "-1,0,1,2,3,4,5,6,7,8");
    EXPECT_EQ(S(DelayText("0")), "Без задержки");
    EXPECT_EQ(S(PriorityText("recommend_hand")), "Использовать при возможности рекомендуемый шлюз");
    // An unknown key gives empty text, not the key itself.
    EXPECT_TRUE(PriorityText("nope").isEmpty());
}

} // namespace

} // namespace HowXml_test
