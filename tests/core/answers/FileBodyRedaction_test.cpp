// File bodies leave the log by what they are, whatever their name: a column or an element typed as a file, a
// registration field of type FILE, a long run of Base64 (with line breaks or in CDATA too) and any very long
// text go as their size, in answers and in requests, while codes, numbers and hashes stay readable.
#include "core/answers/LogRedaction.h"

#include <gtest/gtest.h>

#include <QString>

namespace FileBodyRedaction_test {

namespace {

// The text is 72 characters long, and the sizes expected below are worked out from that, so
// changing it means changing them too.
const QString kBase64 = QStringLiteral("UEsDBBQAAAAIAPa+j11QEcAU8QAAAGgBAAAMAAAAcGF5bWVudHMuY3N2bdDNaoNAEMDx8w==");

// One input with its expectations. The hidden pieces are looked for in both the text and the byte
// form, the shown ones in the text form only; "what" just labels a failure.
struct Shape
{
    const char* what;
    QString answer;
    QStringList hidden;   // none of these in the log
    QStringList shown;    // these stay
};

QString repeated(const QString& piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// Each answer goes through three routes: as text, as UTF-8 bytes, and as bytes handed out in
// pieces. The last two must agree for every shape, and the text form must match them too when the
// answer is pure ASCII.
TEST(FileBodyRedaction, EveryShapeOfAFileBodyGoesAsItsSize)
{
    // The piece has 28 characters, so 200 of them make the 5600 expected below. The text form
    // counts characters even though the label says bytes.
    const QString longText = repeated(QStringLiteral("Длинное письмо без пробелов-"), 200);
    // The break falls after 40 characters and its two characters are counted as well: 40 + 2 + 32
    // = 74.
    const QString lines = kBase64.left(40) + QStringLiteral("\r\n") + kBase64.mid(40);
    // Short bodies such as SMALLPHOTO could not be told from plain text by their content, so there
    // the declared type alone hides them, and only within its own table. In the FILE row the type
    // comes after the value, so the value cannot be judged until more of the row is read; its size
    // is 12 + 1 + 16 = 29. An element that is never closed is treated as running to the end of the
    // text. The last shape guards against hiding too much: long digit runs, a hash and a path must
    // stay.
    const QList<Shape> shapes = {
        {"column typed as an image",
         QStringLiteral("<table name=\"t\"><colnames><photo type=\"image\" display=\"show\">Фото</photo>"
                        "<name type=\"str\">Имя</name></colnames>"
                        "<colvalues><photo>SMALLPHOTO</photo><name>Иван</name></colvalues></table>"),
         {"SMALLPHOTO"}, {"<photo><10 bytes></photo>", ">Фото</photo>", "<name>Иван</name>"}},
        {"column typed as a stream, another table of the same column name is not",
         QStringLiteral("<table name=\"a\"><colnames><doc type='stream'>Д</doc></colnames>"
                        "<colvalues><doc>STREAMBODY</doc></colvalues></table>"
                        "<table name=\"b\"><colnames><doc type=\"str\">Д</doc></colnames>"
                        "<colvalues><doc>plain-doc</doc></colvalues></table>"),
         {"STREAMBODY"}, {"<doc><10 bytes></doc>", "<doc>plain-doc</doc>"}},
        {"element typed as a file", QStringLiteral("<advanced><scan type=\"FILE\">SCANBODY</scan><n>1</n></advanced>"),
         {"SCANBODY"}, {"<scan type=\"FILE\"><8 bytes></scan>", "<n>1</n>"}},
        {"registration field of type FILE",
         QStringLiteral("<colvalues><alias>scans</alias><value>JVBERi0xLjQ=:7+Dx7+7w8i5wZGY=</value>"
                        "<type_field>FILE</type_field></colvalues>"
                        "<colvalues><alias>city</alias><type_field>STRING</type_field><value>Тверь</value></colvalues>"),
         {"JVBERi0xLjQ"}, {"<alias>scans</alias><value><29 bytes></value>", "<value>Тверь</value>"}},
        {"long Base64 under a name of its own", QStringLiteral("<advanced><registry>") + kBase64
                                                    + QStringLiteral("</registry><sign>OTYyRDYyODY4MzMzM0RFRUZBQ0RDODVGMDJEQ0YwMEM=</sign></advanced>"),
         {kBase64.left(20), "OTYyRDYyODY4"}, {"<registry><72 bytes></registry>", "<sign><44 bytes></sign>"}},
        {"Base64 in lines", QStringLiteral("<body>") + lines + QStringLiteral("</body>"), {kBase64.left(20)},
         {"<body><74 bytes></body>"}},
        {"Base64 in CDATA", QStringLiteral("<body><![CDATA[") + kBase64 + QStringLiteral("]]></body>"),
         {kBase64.left(20)}, {"<body><72 bytes></body>"}},
        {"long text", QStringLiteral("<result_text>") + longText + QStringLiteral("</result_text>"),
         {longText.left(30)}, {"<result_text><5600 bytes></result_text>"}},
        {"an element never closed", QStringLiteral("<response><body>") + kBase64, {kBase64.left(20)},
         {"<response><body><72 bytes>"}},
        {"codes, numbers, hashes and names stay",
         QStringLiteral("<advanced><zenk>40817810000000000042</zenk><code>2200123450000018</code>"
                        "<md5>0123456789abcdef0123456789abcdef</md5><name>reports/fes/FES_1000000000000102.xml</name>"
                        "<date>20240115093000</date></advanced>"),
         {}, {"40817810000000000042", "2200123450000018", "0123456789abcdef0123456789abcdef",
              "reports/fes/FES_1000000000000102.xml", "20240115093000"}},
    };
    for (const Shape& s : shapes) {
        const QString text = LogRedaction::RedactAnswer(s.answer);
        const QByteArray utf8 = s.answer.toUtf8();
        const QByteArray bytes = LogRedaction::RedactAnswerBytes(utf8);
        QByteArray pieces;
        // The callback receives a view that does not own its bytes, so each piece is copied as it
        // is appended. Joined together, the pieces must equal the result made in one go.
        LogRedaction::RedactAnswerPieces(utf8, QString(), 7, [&](QByteArrayView p) { pieces += p.toByteArray(); });
        EXPECT_EQ(pieces, bytes) << s.what;
        const QString fromBytes = QString::fromUtf8(bytes);
        for (const QString& h : s.hidden) {
            EXPECT_FALSE(text.contains(h)) << s.what << ": " << h.toStdString();
            EXPECT_FALSE(fromBytes.contains(h)) << s.what << ": " << h.toStdString();
        }
        for (const QString& shown : s.shown)
            EXPECT_TRUE(text.contains(shown)) << s.what << ": " << shown.toStdString() << "\n"
                                              << text.left(300).toStdString();
        // The bytes' form counts bytes, which differ from characters only where the text is not ASCII.
        if (utf8.size() == s.answer.size()) {
            // Sizes in the two forms can be compared only when every character is a single byte.
            EXPECT_EQ(fromBytes, text) << s.what;
        }
    }
}

// Requests have no column types to go by, so the value itself decides, and the command passed here
// adds no masks of its own.
TEST(FileBodyRedaction, RequestValuesGoAsTheirSizeByTheSameRule)
{
    auto params = CreateHybridArray();
    // Two Base64 runs joined by a colon still count as one body: 72 + 1 + 16 = 89.
    params->SetItems(QStringLiteral("scans"), kBase64 + QStringLiteral(":") + QStringLiteral("7+Dx7+7w8i5wZGY="));
    // Six characters with the space, a thousand times over, give 6000. This is ordinary text that
    // goes as its size for its length alone.
    params->SetItems(QStringLiteral("about"), repeated(QStringLiteral("слово "), 1000));
    params->SetItems(QStringLiteral("zenk"), QStringLiteral("40817810000000000042"));
    // A byte array goes as its size even when it is as short as these nine bytes, while the
    // 20-digit text above it stays readable.
    params->SetItems(QStringLiteral("body"), QByteArray("raw bytes"));
    const QString log = LogRedaction::RedactedParams(params, QStringLiteral("sub_set_user_info"));
    EXPECT_EQ(log, QStringLiteral("scans=<89 bytes>&about=<6000 bytes>&zenk=40817810000000000042&body=<9 bytes>"));
}

} // namespace FileBodyRedaction_test
