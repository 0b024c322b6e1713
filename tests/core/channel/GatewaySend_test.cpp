// The older text-search parser of answers and its element helpers.
#include "core/channel/GatewaySend.h"
#include "core/channel/XmlParser.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace GatewaySend_test {

using uCMD_::TResultCMDPtr;
using uCMD_::TResultFields;

namespace {

QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

// Shared by the full-read test and the prefix test, so a change here reaches both. The oddities
// are deliberate inputs: blanks around 77, a self-closed child, a second row without fio, two
// tables whose names differ only in case, and a cell named b that has no column.
const char* const kFull =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<response><transact>1234567890123</transact><ext_transact> 77 </ext_transact>"
    "<date>20230913102030</date><status>2</status><result>0</result>"
    "<result_text>Готово</result_text><status_text>ok</status_text>"
    "<advanced><num>5</num><Name>Иван</Name><empty/><tail>x</tail></advanced>"
    "<table row=\"2\" col=\"2\" name=\"Users\"><colnames><id>Код</id><fio>ФИО</fio></colnames>"
    "<colvalues><id>1</id><fio>Петров</fio></colvalues>"
    "<colvalues><id>2</id></colvalues></table>"
    "<table row=\"1\" col=\"1\" name=\"users\"><colnames><a>A</a></colnames>"
    "<colvalues><a>x</a><b>extra</b></colvalues></table>"
    "<table row=\"1\" col=\"1\" name=\"third\"><colnames><z>Z</z></colnames><colvalues><z>3</z></colvalues></table>"
    "</response>";

TEST(OlderParser, ReadsHeaderValuesAndTables)
{
    const TResultCMDPtr res = _ParseXML(utf8(kFull));
    EXPECT_EQ(res->transact, 1234567890123);
    // The blanks around 77 in the text are dropped before the number is read.
    EXPECT_EQ(res->ext_transact, 77);
    EXPECT_EQ(res->date, QDateTime(QDate(2023, 9, 13), QTime(10, 20, 30)));
    EXPECT_EQ(res->status, 2);
    EXPECT_EQ(res->result, 0);
    EXPECT_EQ(res->result_text, QStringLiteral("Готово"));
    // The whole answer is kept as decoded text, XML declaration and line break included.
    EXPECT_EQ(res->All, QString::fromUtf8(kFull));

    // The children of advanced become Answer entries in document order: num, Name, empty, tail.
    ASSERT_EQ(res->Answer.size(), 4);
    EXPECT_EQ(res->Answer[1].Name, "Name");
    EXPECT_EQ(res->Answer[1].Value, QStringLiteral("Иван"));
    EXPECT_EQ(res->Answer[2].Name, "empty");   // the short empty form keeps its place
    EXPECT_EQ(res->Answer[2].Value, "");
    // The element is written as tail, so this lookup by name ignores case.
    EXPECT_EQ(res->GetAnswerValue("TAIL"), "x");

    ASSERT_TRUE(res->Table);
    const TResultFields& t = *res->Table;
    EXPECT_EQ(t.Name, "Users");
    // Each child of colnames feeds two lists at the same index: its tag goes to ColName and its
    // text to ColRName.
    EXPECT_EQ(t.ColName, QStringList({"id", "fio"}));
    EXPECT_EQ(t.ColRName, QStringList({QStringLiteral("Код"), QStringLiteral("ФИО")}));
    EXPECT_EQ(t.RowCount, 2);
    EXPECT_EQ(t.ColCount, 2);
    EXPECT_EQ(t.Data[0], QStringList({"1", QStringLiteral("Петров")}));
    EXPECT_EQ(t.Data[1], QStringList({"2", ""}));   // a missing child leaves an empty cell

    // The first table goes to Table and later ones to advTables. Three tables therefore give two
    // entries here, and "users" stays a table of its own beside "Users".
    ASSERT_EQ(res->advTables.size(), 2u);
    EXPECT_EQ(res->advTables[0].Data[0], QStringList({"x"}));   // extra children are not cells
    EXPECT_EQ(res->advTables[1].Name, "third");
}

// In the expected values, -1 means no usable response element was found. 0 means the response was
// read but the number was missing, empty or not numeric.
struct ParseCase
{
    const char* what;
    const char* text;
    int status;
    int result;
    int tables;
};

TEST(OlderParser, DegenerateAnswers)
{
    // Blanks are removed inside numbers as well as around them, so "1 2" reads as 12. In the case
    // with a blank table body, neither the blank table nor the one after it is kept.
    const ParseCase cases[] = {
        {"empty", "", -1, -1, 0},
        {"blank", "  \n\t ", -1, -1, 0},
        {"no response", "<answer><status>2</status></answer>", -1, -1, 0},
        {"blank response", "<response>   </response>", -1, -1, 0},
        {"unclosed response", "<response><status>2</status>", -1, -1, 0},
        {"numbers with blanks", "<response><status> 2 </status><result>1 2</result></response>", 2, 12, 0},
        {"not numbers", "<response><status>two</status><result></result></response>", 0, 0, 0},
        {"32 bits", "<response><status>70000</status><result>65536</result></response>", 70000, 65536, 0},
        {"32-bit limits", "<response><status>-2147483648</status><result>+2147483647</result></response>",
         INT32_MIN, INT32_MAX, 0},
        {"self-closed elements", "<response><status/><result>3</result><date/></response>", 0, 3, 0},
        {"table with blank body", "<response><result>0</result><table row=\"1\" col=\"1\" name=\"a\"> </table>"
                                  "<table row=\"1\" col=\"1\" name=\"b\"><colnames><x>X</x></colnames>"
                                  "</table></response>", 0, 0, 0},
        {"unclosed table", "<response><result>0</result><table row=\"1\" name=\"a\"><colnames></response>", 0, 0, 0},
        {"garbage", "<response><<<>>></></ >< /><table ><table </response>", 0, 0, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TResultCMDPtr res = _ParseXML(utf8(c.text));
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->result, c.result);
        // Table may be null, so it counts as one only when set; the further tables are added to
        // it.
        EXPECT_EQ(int(bool(res->Table)) + int(res->advTables.size()), c.tables);
        // Holds for the self-closed date too: an empty date leaves the field null, whereas a
        // malformed one throws.
        EXPECT_TRUE(res->date.isNull());
    }
}

TEST(OlderParser, TableAttributesAreReadInTheOrderRowColName)
{
    struct Case
    {
        const char* attributes;
        int rows;
        const char* name;
    } cases[] = {
        {"row=\"1\" col=\"1\" name=\"t\"", 1, "t"},
        {"name=\"t\" col=\"1\" row=\"1\"", 1, ""},   // the row is found, the name before it is not
        {"row=\"1\" name=\"t\"", 1, "t"},
        {"col=\"1\" name=\"t\"", 0, "t"},            // no row: no rows and no columns
        {"row=\"0\" col=\"1\" name=\"t\"", 0, "t"},
        {"row=\"-3\" col=\"1\" name=\"t\"", 0, "t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The body always holds one column and one row, so any difference between cases comes from
        // the attributes alone.
        const QByteArray text = "<response><table " + QByteArray(c.attributes)
                                + "><colnames><a>A</a></colnames><colvalues><a>1</a></colvalues></table></response>";
        const TResultCMDPtr res = _ParseXML(text);
        ASSERT_TRUE(res->Table);
        EXPECT_EQ(res->Table->RowCount, c.rows);
        EXPECT_EQ(res->Table->Data.size(), c.rows);
        // The column count follows colnames, not the col attribute: the case without col still
        // gives 1. When the row count is missing, zero or negative, columns are dropped along with
        // the rows, but the table and its name remain.
        EXPECT_EQ(res->Table->ColCount, c.rows > 0 ? 1 : 0);
        EXPECT_EQ(res->Table->ColName.size(), c.rows > 0 ? 1 : 0);
        EXPECT_EQ(res->Table->Name, QString::fromUtf8(c.name));
    }
}

TEST(OlderParser, RowCountBeyondTheBodyIsBounded)
{
    // A row count far beyond what the body holds keeps the rows that are there, fast.
    QByteArray text = "<response><table row=\"2000000000\" col=\"3\" name=\"t\"><colnames>";
    for (int c = 0; c < 3; ++c)
        text += "<c" + QByteArray::number(c) + ">C</c" + QByteArray::number(c) + ">";
    text += "</colnames><colvalues><c0>1</c0></colvalues><colvalues></colvalues></table></response>";
    QElapsedTimer timer;
    timer.start();
    const TResultCMDPtr res = _ParseXML(text);
    ASSERT_TRUE(res->Table);
    // Two colvalues elements are present, so two rows result despite the declared 2000000000.
    EXPECT_EQ(res->Table->RowCount, 2);
    // An empty colvalues still makes a row, filled with one empty cell for each of the three
    // columns.
    EXPECT_EQ(res->Table->Data[1], QStringList({"", "", ""}));

    // Many columns times many empty rows may not grow without bound.
    QByteArray wide = "<response><table row=\"100000\" col=\"1\" name=\"w\"><colnames>";
    // The repeated tag c is not merged: each occurrence counts as a column, giving 20000.
    for (int c = 0; c < 20000; ++c)
        wide += "<c>C</c>";
    wide += "</colnames>";
    for (int r = 0; r < 20000; ++r)
        wide += "<colvalues></colvalues>";
    wide += "</table></response>";
    const TResultCMDPtr flood = _ParseXML(wide);
    ASSERT_TRUE(flood->Table);
    EXPECT_EQ(flood->Table->ColCount, 20000);
    EXPECT_GT(flood->Table->RowCount, 0);
    // Keeping all rows would need 20000 * 20000 = 400 million cells. The text is 620087 bytes
    // long, so at most 31 rows of 20000 columns pass this bound.
    EXPECT_LE(qint64(flood->Table->RowCount) * flood->Table->ColCount, qint64(wide.size()));
}

TEST(OlderParser, EveryPrefixOfAnAnswerParsesWithoutFailing)
{
    // Cut anywhere, with and without the closing tag of the whole answer.
    const QByteArray full = utf8(kFull);
    // The bound is inclusive, so both the empty text and the whole answer are tried. Cuts fall
    // between bytes and can split a Cyrillic letter.
    for (int n = 0; n <= full.size(); ++n) {
        for (const QByteArray& text : {full.left(n), full.left(n) + "</response>"}) {
            // Catching here reports the failing prefix length and lets the remaining prefixes run.
            try {
                _ParseXML(text);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "prefix " << n << ": " << e.what();
            }
        }
    }
}

TEST(OlderParser, MalformedDateIsAConversionError)
{
    // In order: separators, 13 digits, 15 digits, month 13, and 14 characters with hour 25 and a
    // letter.
    const char* bad[] = {"2023-09-13", "2023091310203", "202309131020301", "20231313102030", "2023091325000x"};
    for (const char* d : bad) {
        SCOPED_TRACE(d);
        EXPECT_THROW(DateDecode(QString::fromLatin1(d)), EConvertError);
        // The error from the date is not swallowed by the parser; the whole answer is rejected.
        EXPECT_THROW(_ParseXML("<response><date>" + QByteArray(d) + "</date><result>0</result></response>"),
                     EConvertError);
    }
    // Surrounding blanks are accepted, and 29 February is valid because 2024 is a leap year.
    EXPECT_EQ(DateDecode(" 20240229235959 "), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
}

TEST(OlderParser, StatusOrResultBeyond32BitsIsAConversionError)
{
    // The first two are one past each 32-bit limit. 4294967296 is 2^32, which would turn into a
    // plausible 0 if merely truncated, and the last does not fit 64 bits either.
    const char* bad[] = {"<status>2147483648</status><result>0</result>", "<status>2</status><result>-2147483649</result>",
                         "<status>2</status><result>4294967296</result>",
                         "<status>2</status><result>99999999999999999999999</result>"};
    for (const char* body : bad) {
        SCOPED_TRACE(body);
        EXPECT_THROW(_ParseXML("<response>" + QByteArray(body) + "</response>"), EConvertError);
    }
}

TEST(OlderParser, ChildElementsStopAtWhatCannotBeRead)
{
    // The names are those read before the first unreadable child. Reading does not resume after
    // it, so d is missing in the second case, while plain text before a child is skipped.
    struct Case
    {
        const char* text;
        QStringList names;
    } cases[] = {
        {"<a>1</a> <b>2</b>  ", {"a", "b"}},
        {"<a>1</a><b c=\"1\">2</b><d>3</d>", {"a"}},   // a child with attributes is not read
        {"<a>1</a><b>2", {"a"}},                       // not closed
        {"<a>1</a><>x</>", {"a"}},                     // blank name
        {"<a>1</a>< / >", {"a"}},
        {"text<a>1</a>", {"a"}},
        {"<a/><b/>", {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        qsizetype pos = 0;
        QString name, value;
        QStringList names;
        // Each successful call moves pos past the child it read, so the next call continues from
        // there; false ends the walk.
        while (GetXmlSubElement(text, pos, name, value))
            names.append(name);
        EXPECT_EQ(names, c.names);
    }
}

TEST(OlderParser, CutElementWalksThroughRepeatedElements)
{
    const QString text = QStringLiteral("<r>1</r><x/><r>2</r><r>3");
    qsizetype pos = 0;
    EXPECT_EQ(GetCutElement(text, pos, "r"), "1");
    EXPECT_EQ(GetCutElement(text, pos, "r"), "2");
    const qsizetype before = pos;
    EXPECT_EQ(GetCutElement(text, pos, "r"), "");   // never closed
    // A failed search leaves the position alone, so the caller can go on to look for another
    // element from the same place.
    EXPECT_EQ(pos, before);
    EXPECT_EQ(GetXmlElement(text, "x"), "");
    // The tag name must match in full: status_text comes first but is not taken for status.
    EXPECT_EQ(GetXmlElement(QStringLiteral("<status_text>a</status_text><status>2</status>"), "status"), "2");
}

} // namespace

} // namespace GatewaySend_test
