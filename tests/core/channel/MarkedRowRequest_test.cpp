/*
 * Checks the request text that WriteMarkedRowRequest builds from a list of rows, each an ordered
 * set of attribute names and values. Plain values, empty input and the option combinations are
 * compared with whole expected strings, so a changed space or quote fails. Values with markup are
 * also read back through QXmlStreamReader, which shows that a parser recovers them unchanged. The
 * tests share no state.
 */
#include <gtest/gtest.h>
#include "core/channel/MarkedRowRequest.h"

#include <QXmlStreamReader>

namespace MarkedRowRequest_test {

TEST(MarkedRowRequest, OrdinaryValuesGiveTheExactText)
{
    // Attributes must come out in the order listed here. The empty inner_rate of the second row
    // still gives an attribute with an empty value; it is not dropped.
    const QList<TRowAttributes> rows{
        {{"dst", "840"}, {"rate", "92.5"}, {"inner_rate", "90.65"}, {"inner_rate_p", "94.35"}},
        {{"dst", "978"}, {"rate", "100"}, {"inner_rate", ""}, {"inner_rate_p", "102"}},
    };
    EXPECT_EQ(WriteMarkedRowRequest(rows).toStdString(),
              "<request><row dst=\"840\" rate=\"92.5\" inner_rate=\"90.65\" inner_rate_p=\"94.35\" />"
              "<row dst=\"978\" rate=\"100\" inner_rate=\"\" inner_rate_p=\"102\" /></request>");
    EXPECT_EQ(WriteMarkedRowRequest({{{"payform", "Связь-1"}, {"persent", "1.4"}}}),
              QStringLiteral("<request><row payform=\"Связь-1\" persent=\"1.4\" /></request>"));
}

TEST(MarkedRowRequest, NoRowsAndTheDeclaration)
{
    EXPECT_EQ(WriteMarkedRowRequest({}).toStdString(), "<request></request>");
    // The declaration is only text put before the root element. Nothing here is converted to bytes
    // in the encoding it names.
    EXPECT_EQ(WriteMarkedRowRequest({}, TRequestDeclaration::Windows1251).toStdString(),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?><request></request>");
    EXPECT_EQ(WriteMarkedRowRequest({{{"from", "08:00:00"}}}, TRequestDeclaration::Windows1251).toStdString(),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?><request><row from=\"08:00:00\" /></request>");
}

// A server value with markup in it must come back unchanged to whoever parses the request, and must not add
// attributes or elements.
TEST(MarkedRowRequest, MarkupInValuesIsEscaped)
{
    // Left unescaped, this value would close the first row and open another. That first row would
    // read f as a and pr as 9, still two attributes, so the values and the row count are checked
    // as well as the number of attributes.
    const QString nasty = QStringLiteral("a\" pr=\"9\"/><row f=\"x & <y> 'z'");
    const QString text = WriteMarkedRowRequest({{{"f", nasty}, {"pr", "1"}}});
    QXmlStreamReader reader(text);
    int rows = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("row")) {
            ++rows;
            ASSERT_EQ(reader.attributes().size(), 2);
            EXPECT_EQ(reader.attributes().value("f").toString(), nasty);
            EXPECT_EQ(reader.attributes().value("pr").toString(), QStringLiteral("1"));
        }
    }
    // The loop also ends at a parse error, so only this check tells malformed text from text read
    // to its end.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(rows, 1);
}

// The options add to the default form and nothing else: the apostrophe as "&apos;" and the tight "/>".
TEST(MarkedRowRequest, OptionsEscapeTheApostropheAndCloseTight)
{
    const QList<TRowAttributes> rows{{{"name", "Дом \"Лес\" & 'Сад' <1>"}, {"remove", "0"}}};
    TRowRequestOptions options;
    EXPECT_EQ(WriteMarkedRowRequest(rows, options), WriteMarkedRowRequest(rows));
    options.Declaration = TRequestDeclaration::Windows1251;
    // The options object is changed step by step: this text keeps the declaration set above, and
    // still has the space before the closing slash.
    options.EscapeApostrophe = true;
    EXPECT_EQ(WriteMarkedRowRequest(rows, options),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><request>"
                             "<row name=\"Дом &quot;Лес&quot; &amp; &apos;Сад&apos; &lt;1&gt;\" remove=\"0\" />"
                             "</request>"));
    options.TightClose = true;
    EXPECT_EQ(WriteMarkedRowRequest(rows, options),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><request>"
                             "<row name=\"Дом &quot;Лес&quot; &amp; &apos;Сад&apos; &lt;1&gt;\" remove=\"0\"/>"
                             "</request>"));
    QXmlStreamReader reader(WriteMarkedRowRequest(rows, options));
    // readNext runs in the condition, and the assertion in the body ends the test if no row is
    // found, which would otherwise loop forever.
    while (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("row"))
        ASSERT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.attributes().value("name").toString(), QStringLiteral("Дом \"Лес\" & 'Сад' <1>"));
    // With no second argument the apostrophe stays as it is, in line with the default form of the
    // writer. XML allows that inside double quotes.
    EXPECT_EQ(EscapeXmlAttribute(QStringLiteral("'")), QStringLiteral("'"));
}

} // namespace MarkedRowRequest_test
