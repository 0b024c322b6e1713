/*
 * Follows a PIN file from raw bytes to the outgoing load document. DecodePinFile turns bytes into
 * text, ParseXML finds the PIN elements in it and fills a TXMLFile, and ParseNominal and EndXML
 * then combine that with the mapping in a TXMLResult to collect nominals and build PINs. Values
 * sit either in attributes or in child elements, and the two layouts treat missing values
 * differently. The finished result is written as a load document, or its mapping is saved as a
 * template and read back. Several tests pass the same result, text or error variable through
 * successive calls, so the order of their statements matters.
 */
#include <gtest/gtest.h>

#include "cards/pins/PinImportFormats.h"
#include "platform/Codepage.h"
#include "tests/standin/StandinServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

namespace PinImportFormats_test {

namespace {

// Reads and decodes one file of the pins fixture folder. The checks here are non-fatal: if the
// file doesn't open, the failure is recorded with its name and decoding goes on with empty bytes,
// so the caller's own ASSERT has to stop the test.
QString Fixture(const char* name, QString* err = nullptr)
{
    QFile file(QDir(standin::Server::fixturesFolder()).filePath(QStringLiteral("pins/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QString text, reason;
    EXPECT_TRUE(DecodePinFile(file.readAll(), text, reason)) << reason.toStdString();
    if (err)
        *err = reason;
    return text;
}

// A mapping that takes the nominal, the shop number and the terminal price from the file and has one custom
// field; the dealer price is fixed.
TXMLResult Mapping(const QString& nominal, const QString& shopPin, const QString& price, const QString& field)
{
    // attr_price_dealer is deliberately absent from this chain: with the other three flags set
    // those values are looked up in the file, while every PIN gets the fixed 95.50 below.
    TXMLResult r;
    r.attr_nominal = r.attr_num_shop_pin = r.attr_price = true;
    r.elem_nominal = nominal;
    r.elem_num_shop_pin = shopPin;
    r.elem_price = price;
    r.val_price_dealer = QStringLiteral("95.50");
    // The three field lists run in parallel, one entry per custom field: code 2101, its display
    // name, and the attribute or element of the file that holds its value. They must stay the same
    // length.
    r.field_codes = {QStringLiteral("2101")};
    r.field_names = {QStringLiteral("Код оплаты")};
    r.field_attr = {field};
    // An association reads file code, system code, system name: a PIN whose file says 98 gets
    // nominal code 11 and the name "100 руб.".
    r.nominals = {{QStringLiteral("98"), QStringLiteral("11"), QStringLiteral("100 руб.")}};
    return r;
}

} // namespace

// Where the PIN elements are found and which names are offered, for the layouts as emitents write them.
TEST(PinImportFormats, LocatesThePinElements)
{
    struct Case
    {
        const char* name;
        const char* xml;
        bool attr;
        // Counts the wrappers between the root and the PIN elements: 0 for PINs directly under the
        // root, 1 when they sit inside a batch element.
        int depth;
        QStringList names;
    };
    // Names are expected once each however often they recur: the first case has a and b, then b
    // and a, then a alone, and offers just a, b. The third case shows that a namespace prefix is
    // dropped, ns:w being offered as w, and that a lone element with attributes counts as a PIN at
    // depth 0.
    const Case cases[] = {
        {"attributes under the root", "<r><p a=\"1\" b=\"2\"/>\n  <p b=\"3\" a=\"4\"/>\n<p a=\"5\"/></r>", true, 0,
         {"a", "b"}},
        {"attributes in a wrapper", "<r>\n <batch>\n  <p x=\"1\" y=\"2\"/>\n  <p x=\"3\"/>\n </batch>\n</r>", true, 1,
         {"x", "y"}},
        {"one attribute element under the root", "<r>\n  <p q=\"1\" ns:w=\"2\"/>\n</r>", true, 0, {"q", "w"}},
        {"one element-layout PIN", "<r>\n  <p>\n    <s>1</s>\n    <t>2</t>\n  </p>\n</r>", false, 0, {"s", "t"}},
    };
    for (const Case& c : cases) {
        TXMLFile file;
        QString err;
        // A fatal check inside the loop: when one layout fails to parse, the remaining cases are
        // not run.
        ASSERT_TRUE(ParseXML(QString::fromUtf8(c.xml), c.attr, file, err)) << c.name;
        EXPECT_EQ(file.depth, c.depth) << c.name;
        // The layout decides which list carries the offered names, Atributes or Elements, so the
        // comparison has to pick the same one.
        EXPECT_EQ(c.attr ? file.Atributes : file.Elements, c.names) << c.name;
        EXPECT_EQ(file.Attr, c.attr) << c.name;
    }
    // The element layout reads a root with a single child as one PIN, not as a wrapper.
    TXMLFile single;
    QString err;
    ASSERT_TRUE(ParseXML(QStringLiteral("<r><p><s>1</s></p></r>"), false, single, err));
    TXMLResult r;
    // With just this flag set, the shop number is the one value looked up in the file, so the
    // missing nominal and price can't interfere.
    r.attr_num_shop_pin = true;
    r.elem_num_shop_pin = QStringLiteral("s");
    ASSERT_TRUE(EndXML(single, r, err));
    // Had p been taken for a wrapper, s itself would be the PIN and have no child s to read; one
    // PIN with the value 1 shows that p was chosen.
    ASSERT_EQ(r.pins.size(), 1);
    EXPECT_EQ(r.pins.first().num_shop_pin, QStringLiteral("1"));

    // A mismatched tag, an empty text, a root without children and a root holding just a line
    // break: none contains a PIN element that can be read.
    for (const char* bad : {"<r><p a=\"1\"></r>", "", "<r/>", "<r>\n</r>"})
        EXPECT_FALSE(ParseXML(QString::fromUtf8(bad), true, single, err)) << bad;
    // Looked at after the loop, so it covers the last input alone, the root with nothing but
    // whitespace.
    EXPECT_EQ(err, QStringLiteral("message263"));
}

// A missing child is an empty value; a missing attribute stops the build and leaves the PINs as they were.
TEST(PinImportFormats, MissingValuesByLayout)
{
    QString err;
    TXMLFile elements;
    ASSERT_TRUE(ParseXML(QStringLiteral("<r><p><n>98</n><s>1</s><c>A</c><c>B</c></p><p><n>98</n></p></r>"), false,
                         elements, err));
    // Neither PIN has a price child although the mapping asks for one; in the element layout
    // EndXML must still succeed.
    TXMLResult r = Mapping(QStringLiteral("n"), QStringLiteral("s"), QStringLiteral("price"), QStringLiteral("c"));
    ASSERT_TRUE(EndXML(elements, r, err));
    ASSERT_EQ(r.pins.size(), 2);
    EXPECT_EQ(r.pins[0].field_values, QStringList{QStringLiteral("B")});   // the last of the same name
    // QString compares null and empty as equal, so this accepts either form of a missing value.
    EXPECT_EQ(r.pins[1].num_shop_pin, QString());
    // A missing field keeps its place as an empty entry, so field_values still lines up with
    // field_codes.
    EXPECT_EQ(r.pins[1].field_values, QStringList{QString()});
    EXPECT_EQ(r.pins[1].price_dealer, QStringLiteral("95.50"));
    EXPECT_EQ(r.pins[1].nominal_name, QStringLiteral("100 руб."));

    TXMLFile attributes;
    // The second element lacks s, the mapped shop number, while every other mapped attribute is
    // present, so that gap alone causes the refusal.
    ASSERT_TRUE(ParseXML(QStringLiteral("<r><p n=\"98\" s=\"1\" price=\"1\" c=\"x\"/><p n=\"98\" price=\"2\" c=\"y\"/></r>"),
                         true, attributes, err));
    // r still holds the two PINs of the element run; the failed build below must neither clear
    // them nor add the first, complete attribute PIN.
    const qsizetype before = r.pins.size();
    EXPECT_FALSE(EndXML(attributes, r, err));
    EXPECT_EQ(err, QStringLiteral("message265"));
    EXPECT_EQ(r.pins.size(), before);
    // Names are compared exactly.
    r.elem_num_shop_pin = QStringLiteral("S");
    // Both layouts differ here too: no attribute is called S, though the first element does have
    // s="1", and a lookup ignoring case would have got past that element.
    EXPECT_FALSE(EndXML(attributes, r, err));
}

// Five PINs carry the codes 98, empty, none, 7 and 98. The nominal list keeps distinct non-empty
// codes in order of first appearance, so it ends as 98, 7, whereas building the PINs still yields
// all five.
TEST(PinImportFormats, NominalsAndTheirAssociation)
{
    QString err;
    TXMLFile file;
    ASSERT_TRUE(ParseXML(QStringLiteral("<r><p><n>98</n></p><p><n></n></p><p/><p><n>7</n></p><p><n>98</n></p></r>"),
                         false, file, err));
    TXMLResult r = Mapping(QStringLiteral("n"), QStringLiteral("s"), QStringLiteral("price"), QStringLiteral("c"));
    ASSERT_TRUE(ParseNominal(file, r, err));
    // Mapping already put an entry for 98 into r; it must not show up twice beside the one
    // collected from the file.
    ASSERT_EQ(r.nominals.size(), 2);
    EXPECT_EQ(r.nominals[0].file_code, QStringLiteral("98"));
    EXPECT_EQ(r.nominals[1].file_code, QStringLiteral("7"));
    r.nominals[0].system_code = QStringLiteral("11");
    r.nominals[0].system_name = QStringLiteral("100 руб.");
    ASSERT_TRUE(EndXML(file, r, err));
    // PINs with an empty or missing nominal are kept, which is why "7" is found at index 3 below.
    ASSERT_EQ(r.pins.size(), 5);
    EXPECT_EQ(r.pins[0].nominal_code, QStringLiteral("11"));
    // "7" has no association: code and name stay empty.
    EXPECT_EQ(r.pins[3].nominal_code, QString());
    EXPECT_EQ(r.pins[3].nominal_name, QString());

    TXMLFile attributes;
    // In the attribute layout a PIN without the mapped nominal is an error, unlike the empty p
    // element accepted above.
    ASSERT_TRUE(ParseXML(QStringLiteral("<r><p n=\"1\"/><p m=\"2\"/></r>"), true, attributes, err));
    EXPECT_FALSE(ParseNominal(attributes, r, err));
    EXPECT_EQ(err, QStringLiteral("message264"));
}

// The edited text is what counts, also after the parse was kept.
TEST(PinImportFormats, AChangedTextIsReadAgain)
{
    QString err;
    TXMLFile file;
    ASSERT_TRUE(ParseXML(QStringLiteral("<r><p s=\"1\"/></r>"), true, file, err));
    // Replaces the text alone and leaves the rest of the struct as the first parse filled it. A
    // build from the earlier parse would give one PIN with the value 1 instead of two ending in 3.
    file.xml = QStringLiteral("<r><p s=\"2\"/><p s=\"3\"/></r>");
    TXMLResult r;
    r.attr_num_shop_pin = true;
    r.elem_num_shop_pin = QStringLiteral("s");
    ASSERT_TRUE(EndXML(file, r, err));
    ASSERT_EQ(r.pins.size(), 2);
    EXPECT_EQ(r.pins[1].num_shop_pin, QStringLiteral("3"));
}

TEST(PinImportFormats, LoadDocumentText)
{
    TXMLResult r;
    r.zenk = QStringLiteral("R1");
    r.shop_code = QStringLiteral("5");
    r.emitent_code = QStringLiteral("1");
    r.service_code = QStringLiteral("21");
    r.field_codes = {QStringLiteral("2101"), QStringLiteral("2102")};
    // The custom field values follow the order of field_codes: c0 belongs to 2101 and the string
    // of special characters to 2102. The second member, "100", doesn't appear in the pin line; the
    // price there is the separate "100.00".
    for (int i = 0; i < 3; ++i)
        r.pins.append({QStringLiteral("11"), QStringLiteral("100"), QString::number(i), QStringLiteral("100.00"),
                       QStringLiteral("95.50"), {QStringLiteral("c%1").arg(i), QStringLiteral("a\"&<b>'")}});
    const QString doc = WritePinLoadDocument(r, false);
    // Lines are separated by a bare carriage return, with none after the last, so splitting on it
    // gives no empty tail.
    EXPECT_FALSE(doc.contains(QLatin1Char('\n')));
    EXPECT_FALSE(doc.endsWith(QLatin1Char('\r')));
    const QStringList lines = doc.split(QLatin1Char('\r'));
    // Declaration and opening load tag make 2 lines, three PINs of 4 lines each (opening tag, two
    // fields, closing tag) make 12, and the closing load tag makes 1: 15 in all.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(lines[1], QStringLiteral("<load zenk=\"R1\" shop_code=\"5\" active=\"0\" emitent_code=\"1\" service_code=\"21\">"));
    EXPECT_EQ(lines[2], QStringLiteral("<pin nominal_code=\"11\" num_shop_pin=\"0\" price=\"100.00\" price_dealer=\"95.50\">"));
    EXPECT_EQ(lines[3], QStringLiteral("<field num=\"2101\" value=\"c0\"/>"));
    // The value stands in double quotes, so the apostrophe may stay as it is while the quote,
    // ampersand and angle brackets are escaped.
    EXPECT_EQ(lines[4], QStringLiteral("<field num=\"2102\" value=\"a&quot;&amp;&lt;b&gt;'\"/>"));
    EXPECT_EQ(lines[5], QStringLiteral("</pin>"));
    EXPECT_EQ(lines[14], QStringLiteral("</load>"));

    // As the request carries it: the same text in 1251, what 1251 lacks as references an XML reader gives back.
    EXPECT_EQ(Cp1251::toUnicode(WritePinLoadBytes(r, false)), doc);
    // Every length of UTF-8 sequence, with and without a 1251 byte, between characters to escape.
    const QString odd = QStringLiteral("Zäö-ß €Ж😀中&ł<\"");
    // Covers one byte (Z), two (ä, Ж, ł), three (€, 中) and four (😀) in UTF-8; of the non-ASCII
    // ones, 1251 has a byte only for € and Ж.
    r.pins.append({QStringLiteral("11"), QStringLiteral("100"), QStringLiteral("9"), QStringLiteral("1.00"),
                   QStringLiteral("1.00"), {odd, QString()}});
    const QByteArray wire = WritePinLoadBytes(r, false);
    // References give the decimal code point, such as 228 for ä. The emoji is two UTF-16 units in
    // a QString but must become the single reference 128512, since references to surrogates are
    // not valid XML.
    EXPECT_TRUE(Cp1251::toUnicode(wire).contains(QStringLiteral("value=\"Z&#228;&#246;-&#223; €Ж&#128512;&#20013;&amp;&#322;&lt;&quot;\"")));
    pugi::xml_document back;
    const QByteArray utf8 = Cp1251::toUnicode(wire).toUtf8();
    ASSERT_TRUE(back.load_buffer(utf8.constData(), size_t(utf8.size())));
    // The last child of load is the PIN appended above, and its first child is the field holding
    // the odd text. pugixml drops whitespace-only text by default, so the carriage returns don't
    // come up as nodes.
    EXPECT_EQ(QString::fromUtf8(back.document_element().last_child().first_child().attribute("value").value()), odd);
}

// A template written from a mapping reads back into the same mapping, escaped values included.
TEST(PinImportFormats, TemplateRoundTrip)
{
    // The nominal and price names contain quotes, an ampersand and angle brackets, so the round
    // trip fails if either the writer or the reader skips escaping.
    TXMLResult r = Mapping(QStringLiteral("n&\"1\""), QStringLiteral("s"), QStringLiteral("<p>"), QStringLiteral("c"));
    r.XMLFile.Attr = false;
    r.XMLFile.Elements = {QStringLiteral("n&\"1\""), QStringLiteral("s")};
    r.emitent_code = QStringLiteral("1");
    r.emitent_name = QStringLiteral("Связьком \"Юг\" & Ко");
    r.service_code = QStringLiteral("21");
    r.zenk = QStringLiteral("R100");
    r.shop_name = QStringLiteral("Склад");
    const QString doc = WritePinTemplate(r);
    // The root follows the declaration directly; the first carriage return comes only after the
    // opening xml_result tag.
    EXPECT_TRUE(doc.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml_result>\r<xml_file attr=\"0\" depth=\"0\">\r")));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("\r</xml_result>")));
    const TParseTemplate t = ParseTemplate(doc);
    ASSERT_TRUE(t.Ok) << t.TextError.toStdString();
    // Refers into t, which therefore has to live as long as b is used.
    const TXMLResult& b = t.XmlResult;
    EXPECT_EQ(b.emitent_name, r.emitent_name);
    EXPECT_EQ(b.elem_nominal, r.elem_nominal);
    EXPECT_EQ(b.elem_price, r.elem_price);
    EXPECT_EQ(b.XMLFile.Elements, r.XMLFile.Elements);
    EXPECT_FALSE(b.XMLFile.Attr);
    EXPECT_EQ(b.field_codes, r.field_codes);
    EXPECT_EQ(b.field_attr, r.field_attr);
    EXPECT_EQ(b.nominals.size(), 1);
    EXPECT_EQ(b.nominals.first().system_name, QStringLiteral("100 руб."));
    // The dealer price flag must come back unset: together with the fixed 95.50 below, it keeps
    // that price from being looked up in the file.
    EXPECT_TRUE(b.attr_nominal && b.attr_num_shop_pin && b.attr_price && !b.attr_price_dealer);
    EXPECT_EQ(b.val_price_dealer, QStringLiteral("95.50"));
    EXPECT_EQ(b.zenk, QStringLiteral("R100"));
}

TEST(PinImportFormats, TemplateReading)
{
    // Unknown children are skipped and the order is free.
    const TParseTemplate reordered = ParseTemplate(QStringLiteral(
        "<xml_result><vals val_nominal_code=\"11\" val_nominal_name=\"N\" val_num_shop_pin=\"\" val_price=\"1\" "
        "val_price_dealer=\"2\"/><extra><x/></extra><shop code=\"5\" name=\"S\"/><xml_file attr=\"1\" depth=\"1\">"
        "<attribut>a</attribut></xml_file></xml_result>"));
    ASSERT_TRUE(reordered.Ok) << reordered.TextError.toStdString();
    EXPECT_EQ(reordered.XmlResult.val_nominal_name, QStringLiteral("N"));
    EXPECT_EQ(reordered.XmlResult.shop_code, QStringLiteral("5"));
    EXPECT_EQ(reordered.XmlResult.XMLFile.depth, 1);
    EXPECT_EQ(reordered.XmlResult.XMLFile.Atributes, QStringList{QStringLiteral("a")});
    // Blocks absent from the template, here the service, leave their values empty and don't make
    // the reading fail.
    EXPECT_TRUE(reordered.XmlResult.service_code.isEmpty());

    // Each text pairs a message with the place it concerns, where one is named. In the attrs block
    // a bad value names the attribute ("yes" for attr_num_shop_pin), while missing attributes name
    // the whole block.
    const std::pair<const char*, const char*> failures[] = {
        {"<xml_result>", "message266"},
        {"<other/>", "message267"},
        {"<xml_result><xml_file attr=\"2\" depth=\"0\"/></xml_result>", "message268"},
        {"<xml_result><xml_file attr=\"1\" depth=\"0\"><a/></xml_file></xml_result>", "message269"},
        {"<xml_result><xml_file attr=\"1\" depth=\"x\"/></xml_result>", "message270 \"xml_file\""},
        {"<xml_result><nominals><n/></nominals></xml_result>", "message271 \"nominals\""},
        {"<xml_result><nominals><nominal file_code=\"1\"/></nominals></xml_result>", "message272 \"nominals\""},
        {"<xml_result><fields><field field_code=\"1\" field_name=\"a\"/></fields></xml_result>", "message274 \"fields\""},
        {"<xml_result><zenk/></xml_result>", "message270 \"zenk\""},
        {"<xml_result><attrs attr_nominal=\"1\" attr_num_shop_pin=\"yes\" attr_price=\"0\" attr_price_dealer=\"0\"/>"
         "</xml_result>",
         "message275 \"attr_num_shop_pin\""},
        {"<xml_result><attrs attr_nominal=\"1\"/></xml_result>", "message275 \"attrs\""},
        {"<xml_result><elems elem_nominal=\"a\"/></xml_result>", "message275 \"elems\""},
    };
    for (const auto& [doc, text] : failures) {
        const TParseTemplate t = ParseTemplate(QString::fromUtf8(doc));
        EXPECT_FALSE(t.Ok) << doc;
        // The full text is compared, so the quoted block or attribute name has to match as well as
        // the message number.
        EXPECT_EQ(t.TextError.toStdString(), text) << doc;
    }
}

// A file declared UTF-8 with a byte-order mark and a file in windows-1251 both give the right values, and the
// escaped quote and ampersand come back as they were.
TEST(PinImportFormats, FilesAreReadInTheirOwnEncoding)
{
    QString err;
    const QString utf8 = Fixture("codes_elements.xml");
    TXMLFile elements;
    ASSERT_TRUE(ParseXML(utf8, false, elements, err));
    TXMLResult r = Mapping(QStringLiteral("service_id"), QStringLiteral("serialno"), QStringLiteral("price"),
                           QStringLiteral("paypassword"));
    ASSERT_TRUE(EndXML(elements, r, err));
    ASSERT_EQ(r.pins.size(), 3);
    EXPECT_EQ(r.pins[0].field_values.first(), QStringLiteral("пароль&\"1\""));
    EXPECT_EQ(r.pins[2].field_values.first(), QStringLiteral("ёжик"));

    const QString cp1251 = Fixture("codes_attributes.xml");
    TXMLFile attributes;
    ASSERT_TRUE(ParseXML(cp1251, true, attributes, err));
    EXPECT_EQ(attributes.depth, 1);
    r.elem_price = QStringLiteral("price");
    // r still holds three PINs from the element file. A successful build replaces them, so the
    // count stays at 3 instead of growing to 6.
    ASSERT_TRUE(EndXML(attributes, r, err));
    ASSERT_EQ(r.pins.size(), 3);
    EXPECT_EQ(r.pins[2].field_values.first(), QStringLiteral("Ё&\"ж"));
    EXPECT_EQ(r.pins[2].price, QStringLiteral("300.00"));

    // Without a declaration the bytes are 1251; a declared UTF-8 file without a mark is UTF-8.
    QString text;
    // Byte C6 is Ж in 1251; followed by a quote it can't be valid UTF-8, so the undeclared text
    // can't be mistaken for that.
    ASSERT_TRUE(DecodePinFile(QByteArray("<r a=\"\xc6\"/>"), text, err)) << err.toStdString();
    EXPECT_EQ(text, QStringLiteral("<r a=\"Ж\"/>"));
    ASSERT_TRUE(DecodePinFile(QByteArray("<?xml version='1.0' encoding='utf-8'?><r a=\"\xd0\x96\"/>"), text, err));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<r a=\"Ж\"/>")));
    // An encoding the reader doesn't support is refused with its name in the reason, not decoded
    // as 1251.
    EXPECT_FALSE(DecodePinFile(QByteArray("<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r/>"), text, err));
    EXPECT_TRUE(err.contains(QStringLiteral("KOI8-R")));

    // Undeclared bytes that are valid UTF-8 beyond ASCII are UTF-8, and the reader says so; plain ASCII and
    // 1251 letters are read as before, without a word.
    QString warning;
    // Read as 1251, these four bytes would give "Р–Рё" instead of "Жи", with no error to reveal
    // it.
    ASSERT_TRUE(DecodePinFile(QByteArray("<r a=\"\xd0\x96\xd0\xb8\"/>"), text, err, &warning));
    EXPECT_EQ(text, QStringLiteral("<r a=\"Жи\"/>"));
    EXPECT_TRUE(warning.contains(QStringLiteral("UTF-8"))) << warning.toStdString();
    // In the second input C6 would need a continuation byte in UTF-8, and E8 isn't one, so it
    // stays 1251. The warning still holds the text from the call above, so DecodePinFile has to
    // clear it itself.
    for (const QByteArray& bytes : {QByteArray("<r a=\"1\"/>"), QByteArray("<r a=\"\xc6\xe8\"/>")}) {
        ASSERT_TRUE(DecodePinFile(bytes, text, err, &warning));
        EXPECT_TRUE(warning.isEmpty());
    }
    // Holds the result of the last pass, the 1251 bytes C6 E8.
    EXPECT_EQ(text, QStringLiteral("<r a=\"Жи\"/>"));
}

namespace {

struct TPinFileCase
{
    const char* name;
    // A byte array and not a C string, because some cases contain NUL bytes.
    QByteArray bytes;
    bool loads;
    QString said;   // in the refusal, or in the text read
};

// Writes each UTF-16 unit as two bytes and adds no byte-order mark. Ж, U+0416, becomes 04 16 in
// big-endian order and 16 04 in little-endian.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray out;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

} // namespace

// Files written to disk and read as the import reads them: decoded, then parsed for their layout. What cannot
// be read honestly is refused with a reason; nothing is loaded with replacement characters or entity names.
TEST(PinImportFormats, FilesThatCannotBeReadHonestlyAreRefused)
{
    const QString pins = QStringLiteral("<pins><pin code=\"Ж1\"/><pin code=\"Ж2\"/></pins>");
    // Some bytes are exact by design. The length 30 keeps the NULs that a plain literal would end
    // at, and \x31 stands for "1" because that digit would extend the escape before it. In the
    // padded case 44 bytes of prologue, 2^20 - 56 spaces and the 11 bytes up to the value put D0
    // at offset 1048575 and 96 at 1048576, splitting Ж across the 1 MiB boundary. The reference to
    // 10FFFF must load, whereas 110000 must not.
    const TPinFileCase cases[] = {
        {"declared UTF-8, written in 1251", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                       "<pins><pin code=\"\xc6\x31\"/></pins>"),
         false, QStringLiteral("UTF-8")},
        {"UTF-16 little-endian without a mark", Utf16(pins, false), true, QStringLiteral("Ж2")},
        {"UTF-16 big-endian without a mark", Utf16(pins, true), true, QStringLiteral("Ж2")},
        {"NUL bytes without a mark", QByteArray("<pins><pin code=\"1\0\0\"/></pins>", 30), false,
         QStringLiteral("нулевые байты")},
        {"declared UTF-16, written in 8 bits", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><pins/>"),
         false, QStringLiteral("UTF-16")},
        {"a document type", QByteArray("<?xml version=\"1.0\"?><!DOCTYPE pins SYSTEM \"pins.dtd\">"
                                       "<pins><pin code=\"1\"/></pins>"),
         false, QStringLiteral("DOCTYPE")},
        {"an entity the document type defines", QByteArray("<!DOCTYPE pins [<!ENTITY x \"7\">]>"
                                                           "<pins><pin code=\"&x;\"/></pins>"),
         false, QStringLiteral("&...;")},
        {"an unknown entity", QByteArray("<pins><pin code=\"12&x;\"/></pins>"), false, QStringLiteral("&...;")},
        {"1251 with the byte it does not define", QByteArray("<pins><pin code=\"1\x98\"/></pins>"), false,
         QStringLiteral("0x98")},
        {"a reference to NUL", QByteArray("<pins><pin code=\"12&#0;34\"/></pins>"), false, QStringLiteral("&#0;")},
        {"a reference to a surrogate", QByteArray("<pins><pin code=\"&#xD800;\"/></pins>"), false,
         QStringLiteral("&#xD800;")},
        {"a reference beyond U+10FFFF", QByteArray("<pins><pin code=\"&#x110000;\"/></pins>"), false,
         QStringLiteral("&#x110000;")},
        {"a reference too long for any code", QByteArray("<pins><pin code=\"&#99999999999999999999;\"/></pins>"),
         false, QStringLiteral("U+10FFFF")},
        {"a processing instruction holding an ampersand",
         QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><?app a & b?><pins><pin code=\"&#x10FFFF;\"/>"
                    "<pin code=\"\xc6\"/></pins>"),
         true, QStringLiteral("Ж")},
        {"a letter across the pieces the file is read in",
         QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pins>") + QByteArray((1 << 20) - 56, ' ')
             + QByteArray("<pin code=\"\xd0\x96\"/></pins>"),
         true, QStringLiteral("<pin code=\"Ж\"/>")},
        {"UTF-8 cut inside its last letter", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pins/>\xd0"), false,
         QStringLiteral("UTF-8")},
        {"XML's own references, a comment and CDATA",
         QByteArray("<pins><!-- a & b --><pin code=\"1&amp;2&#65;&#x42;\"/><pin code=\"3\"><![CDATA[&]]></pin></pins>"),
         true, QStringLiteral("&amp;2&#65;")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TPinFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(dir.filePath(QStringLiteral("codes.xml")));
        // Every case reuses the same file name, so Truncate is needed to keep the tail of a longer
        // earlier case out.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        // Closing flushes the buffered bytes to disk before the second QFile reads them.
        out.close();
        QFile in(out.fileName());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text, err;
        TXMLFile file;
        // Parsing runs only if decoding succeeded, so err holds the reason of whichever step
        // refused the file, and the table doesn't say which one.
        const bool loaded = DecodePinFile(in.readAll(), text, err) && ParseXML(text, true, file, err);
        EXPECT_EQ(loaded, c.loads) << err.toStdString();
        if (c.loads) {
            // This looks at the decoded text, in which references are still unresolved: the last
            // case expects "&amp;2&#65;" as written.
            EXPECT_TRUE(text.contains(c.said));
            EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
        } else {
            EXPECT_TRUE(err.contains(c.said)) << err.toStdString();
        }
    }
}

// A file that already holds the replacement character, as itself or as a reference, lost a character in an
// earlier conversion: it is refused, not loaded with U+FFFD in a name or a PIN (found by the fuzz target).
TEST(PinImportFormats, AReplacementCharacterInTheFileIsRefused)
{
    // EF BF BD is U+FFFD in UTF-8, and 65533 is the same code in decimal. The literals are split
    // after \xBD because a following "a" or "3" would be read as more hex digits. The first input
    // starts in the middle of a declaration, yet its refusal must still name U+FFFD.
    for (const QByteArray& bytes : {QByteArray("sion=\"1.~\"?><xml_result><xml_file a\xEF\xBF\xBD" "attr=\"2\" depth=\"0\"/></xml_result>"),
                                    QByteArray("<codes><c n=\"12\xEF\xBF\xBD" "34\"/></codes>"),
                                    QByteArray("<codes><c n=\"12&#xFFFD;34\"/></codes>"),
                                    QByteArray("<codes><c n=\"12&#65533;34\"/></codes>")}) {
        QString text, err;
        // Decoding has to accept these bytes; the refusal is the work of ParseXML, which also
        // catches the character when it's written as a reference.
        ASSERT_TRUE(DecodePinFile(bytes, text, err)) << err.toStdString();
        TXMLFile file;
        EXPECT_FALSE(ParseXML(text, true, file, err)) << bytes.constData();
        EXPECT_TRUE(err.contains(QStringLiteral("U+FFFD"))) << err.toStdString();
    }
}

} // namespace PinImportFormats_test
