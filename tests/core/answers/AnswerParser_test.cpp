/*
 * Feeds hand-built XML answers to ParseXML and checks the result object, its tables and the error
 * text that come back. Most tests go through parse, which fixes the command, parameters and
 * script, or through parseBody, which also supplies a valid declaration and a root. Failures take
 * two forms that the tests keep apart: a false return with a text in err, and a thrown
 * EAnswerFormat. The SEMTRA test builds an answer with the writer and reads it back through the
 * same parser. The last tests generate thousands of rows to check cell order and which bad row is
 * reported. Tests share no mutable state, so their order does not matter.
 */
#include "core/answers/AnswerParser.h"
#include "core/answers/SEMTRA.h"
#include "core/text/VariantText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace AnswerParser_test {

namespace {

// Both attributes have to be here: without version or encoding the parser refuses the answer
// before it looks at the body, as the shape cases show.
const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Outcome of one ParseXML call. A false ok does not mean an empty res: what was read before the
// failure can still be inspected there.
struct Parsed
{
    bool ok = false;
    IResultCMDPtr res;
    QString err;
};

// Catches nothing, so an EAnswerFormat passes straight to the caller and EXPECT_THROW can wrap the
// call. A refusal without an exception shows in ok and err instead.
Parsed parse(const QByteArray& text)
{
    Parsed p;
    p.ok = ParseXML("cmd", CreateHybridArray(), "semtra/krv.py", text, p.res, p.err);
    return p;
}

// Places the body directly under the root, where the parser looks for header fields, named values
// and tables. Tests that need another declaration, or nodes outside the root, call parse
// themselves.
Parsed parseBody(const QByteArray& body) { return parse(QByteArray(kHead) + "<response>" + body + "</response>"); }

TEST(AnswerParser, ReadsHeaderValuesNamedValuesAndTables)
{
    // Kept in a variable because GetParams is compared with it after the parse.
    auto params = CreateHybridArray();
    params->SetItems("uid", 7);
    IResultCMDPtr res;
    QString err;
    // The input varies on purpose: the root is called answer, status occurs twice, id also comes
    // as ID, one caption is padded with blanks, and the second row spells its cells in capitals.
    const QByteArray text = QByteArray(kHead) + R"(<answer>
        <status>1</status><status>2</status><result>0</result>
        <result_text>Операция успешно завершена.</result_text><status_text>Команда выполнена</status_text>
        <date>20230913102030</date><transact>9000000000</transact><ext_transact>x12</ext_transact>
        <advanced><id>5</id><ID>6</ID><name>Пётр &amp; Co</name></advanced>
        <table name="list" col="2" row="2">
          <colnames><id type="int">  Номер </id><name type="str" display="hide">Имя</name></colnames>
          <colvalues><id>1</id><name>Иван</name></colvalues>
          <colvalues><ID>2</ID><NAME></NAME></colvalues>
        </table>
        <table name="empty" col="0" row="0"/>
      </answer>)";
    ASSERT_TRUE(ParseXML("getlist", params, "semtra/krv.py", text, res, err)) << err.toStdString();
    EXPECT_EQ(res->GetCmd(), "getlist");
    EXPECT_EQ(res->GetScript(), "semtra/krv.py");
    EXPECT_EQ(res->GetParams(), params);
    EXPECT_EQ(res->GetStatus(), 2); // the last of two counts
    EXPECT_EQ(res->GetResult(), 0);
    EXPECT_EQ(res->GetResult_text(), QString::fromUtf8("Операция успешно завершена."));
    EXPECT_EQ(res->GetStatus_text(), QString::fromUtf8("Команда выполнена"));
    // Fourteen digits are year, month, day, hour, minute and second: 20230913102030 is 2023-09-13
    // 10:20:30.
    EXPECT_EQ(res->GetDateLabel(), QDateTime(QDate(2023, 9, 13), QTime(10, 20, 30)));
    // Nine billion does not fit in 32 bits, so this fails if the number is narrowed anywhere on
    // its way.
    EXPECT_EQ(res->GetTransact(), 9000000000LL);
    EXPECT_EQ(res->GetExt_transact(), 0); // not a number
    // id and ID are both kept, which makes three entries with name, yet a lookup of "id" ignores
    // Latin case and gives the later value, 6.
    EXPECT_EQ(res->GetAnswer()->Count(), 3);
    EXPECT_EQ(res->GetAnswerValue("id"), "6");
    EXPECT_EQ(res->GetAnswerValue("name"), QString::fromUtf8("Пётр & Co"));

    ASSERT_EQ(res->GetTables()->GetCount(), 2);
    IDataSetPtr t = res->GetDefaultTable();
    EXPECT_EQ(t->GetName(), "list");
    // The cursor starts before the first row, so Next has to succeed once before a field can be
    // read by name. With two rows the third Next returns false.
    EXPECT_EQ(t->GetCurRowIndex(), -1);
    ASSERT_EQ(t->GetColCount(), 2);
    const IColumnHeadItemPtr id = t->GetHeader()->GetItemByIndex(0);
    // The blanks around the caption in the XML are trimmed.
    EXPECT_EQ(id->GetCaption(), QString::fromUtf8("Номер"));
    EXPECT_EQ(id->GetProcType(), "int");
    EXPECT_TRUE(id->GetVisible());
    // The type attribute is kept only as the text "int" in GetProcType; it does not set the
    // column's own type.
    EXPECT_EQ(id->GetTypeOf(), ctNone);
    EXPECT_FALSE(t->GetHeader()->GetItemByIndex(1)->GetVisible());
    ASSERT_TRUE(t->Next());
    EXPECT_EQ(t->GetFieldByName("name").toString(), QString::fromUtf8("Иван"));
    ASSERT_TRUE(t->Next());
    // The cell was sent as <ID> under a header named id: cell names are matched to the header
    // without regard to Latin case.
    EXPECT_EQ(t->GetFieldByName("ID").toString(), "2");
    EXPECT_EQ(t->GetFieldByName("name").toString(), "");
    EXPECT_FALSE(t->Next());

    IDataSetPtr e;
    ASSERT_TRUE(res->GetTableByName("EMPTY", e, err));
    EXPECT_EQ(e->GetColCount(), 0);
    EXPECT_EQ(e->GetRowCount(), 0);
}

TEST(AnswerParser, AbsentElementsKeepInitialValues)
{
    const Parsed p = parseBody("<status>2</status>");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.res->GetResult(), 0);
    EXPECT_EQ(p.res->GetTransact(), 0);
    // A missing date stays invalid rather than turning into the current time, so a caller can tell
    // that none was sent.
    EXPECT_FALSE(p.res->GetDateLabel().isValid());
    EXPECT_EQ(p.res->GetTables()->GetCount(), 0);
    EXPECT_EQ(p.res->GetAnswer()->Count(), 0);

    // The short form of eight digits is accepted too and means midnight of that day.
    const Parsed d = parseBody("<date>20230913</date>");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.res->GetDateLabel(), QDateTime(QDate(2023, 9, 13), QTime(0, 0)));
}

TEST(AnswerParser, StatusAndResultAreThirtyTwoBit)
{
    // 65536 is 2 to the 16th: its low 16 bits are all zero, so a 16-bit field would turn this
    // error code into 0.
    const Parsed big = parseBody("<status>2</status><result>65536</result>");
    ASSERT_TRUE(big.ok);
    EXPECT_EQ(big.res->GetResult(), 65536); // not 0: no false success
    const Parsed neg = parseBody("<result>-2147483648</result>");
    ASSERT_TRUE(neg.ok);
    EXPECT_EQ(neg.res->GetResult(), INT32_MIN);
    // One past either end of the 32-bit range must throw and not wrap round: 2147483648 would
    // otherwise become -2147483648.
    EXPECT_THROW(parseBody("<result>2147483648</result>"), EAnswerFormat);
    EXPECT_THROW(parseBody("<status>-2147483649</status>"), EAnswerFormat);
}

// Broken XML and unreadable values throw, while a well-formed answer of the wrong shape returns
// false with a text, as the next test checks.
TEST(AnswerParser, MalformedInputRaises)
{
    EXPECT_THROW(parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><status>2</r>"), EAnswerFormat);
    EXPECT_THROW(parseBody("<status>two</status>"), EAnswerFormat);
    // Present but empty differs from absent: a missing result keeps 0, an empty one is an error.
    // The same holds for <date/> below.
    EXPECT_THROW(parseBody("<result></result>"), EAnswerFormat);
    // The digits have the right count but name month 13, so the length alone does not make a date
    // valid.
    EXPECT_THROW(parseBody("<date>20231301</date>"), EAnswerFormat);
    EXPECT_THROW(parseBody("<date/>"), EAnswerFormat);
    EXPECT_THROW(parseBody("<date>13.09.2023</date>"), EAnswerFormat);
}

TEST(AnswerParser, ShapeErrorsGiveTheirTexts)
{
    // One answer that must be refused without an exception, and the complete text expected in err.
    struct Case
    {
        QByteArray text;
        // For the empty input this is empty as well, so callers must go by the return value and
        // not by whether err holds a text.
        const char* error;
    };
    const QByteArray h(kHead);
    // Node type numbers are those of the XML DOM: 4 is CDATA, 7 a processing instruction, 8 a
    // comment. Row numbers in the texts count from zero, so swapped cells in the second row give
    // 1. In "2<>1" the header's column count comes first and the row's cell count second.
    const Case cases[] = {
        {"", ""},
        {"<r/>", "XML head not assigned"},
        {h, "XML root not assigned"},
        {"<?xml encoding=\"UTF-8\"?><r/>", "Attr not exist:VERSION"},
        {"<?xml version=\"1.0\"?><r/>", "Attr not exist:ENCODING"},
        {"<?xml version=\"1.1\" encoding=\"UTF-8\"?><r/>", "Wrong xml VersionStr:1.1"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", "Source code page not supported:ISO-8859-1"},
        {h + "<r><status>2</status><!-- note --></r>", "Unknown conversation XML node type ID:8"},
        {h + "<r><a><![CDATA[x]]></a></r>", "Unknown conversation XML node type ID:4"},
        {h + "<r><?pi x?></r>", "Unknown conversation XML node type ID:7"},
        {h + "<r><table row=\"0\"/></r>", "Не найден атрибут: [col]"},
        {h + "<r><table col=\"0\"/></r>", "Не найден атрибут: [row]"},
        {h + "<r><table name=\"t\" col=\"0\" row=\"3\"/></r>",
         "[ColCount] равна нулю, при этом [RowCount] не равно нулю:3"},
        {h + "<r><table name=\"t\" col=\"1\" row=\"0\"/></r>", "Не найдена секция: [colnames]"},
        {h + "<r><table name=\"t\" col=\"2\" row=\"0\"><colnames><a/></colnames></table></r>",
         "Не совпадает число реальных и заявленных столбцов. [t]"},
        {h + "<r><table name=\"t\" col=\"1\" row=\"2\"><colnames><a/></colnames><colvalues><a/></colvalues></table></r>",
         "Не совпадает число реальных и заявленных строк. [t]"},
        {h + "<r><table name=\"t\" col=\"2\" row=\"1\"><colnames><a/><b/></colnames>"
             "<colvalues><a/></colvalues></table></r>",
         "Строка:[0]. Разное количество записей в элементе строки XML и в заголовке XML (2<>1)"},
        {h + "<r><table name=\"t\" col=\"3\" row=\"2\"><colnames><a/><b/><c/></colnames>"
             "<colvalues><a/><b/><c/></colvalues><colvalues><b/><a/><c/></colvalues></table></r>",
         "Строка:[1]. Различны имя поля в строке данных:[b] и в заголовке XML:[a]."},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.text);
        EXPECT_FALSE(p.ok) << c.text.toStdString();
        EXPECT_EQ(p.err, QString::fromUtf8(c.error)) << c.text.toStdString();
    }
}

TEST(AnswerParser, OnlyNodesInsideTheRootAreRefused)
{
    // Comments and processing instructions before and after the root are skipped; the same nodes
    // inside it are refused.
    const Parsed outside = parse(QByteArray(kHead) + "<!-- before --><?pi x?><r><status>2</status></r><!-- after -->");
    EXPECT_TRUE(outside.ok) << outside.err.toStdString();
    // The refused node sits two levels below the root, beside an allowed one outside it, so a
    // check of the root's direct children alone would miss it.
    const Parsed deep = parse(QByteArray(kHead) + "<?pi x?><r><a><b><?pi y?></b></a></r>");
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.err, "Unknown conversation XML node type ID:7");
    // "<!" and "<?" inside texts and attributes are escaped, so they are no nodes.
    const Parsed escaped = parseBody("<result_text a=\"&lt;!x\">&lt;?y &lt;!-- z</result_text>");
    ASSERT_TRUE(escaped.ok);
    EXPECT_EQ(escaped.res->GetResult_text(), "<?y <!-- z");
    // Question and exclamation marks without a "<" before them are plain text and must not cause a
    // refusal.
    const Parsed marks = parseBody("<result_text>Что?! Да!</result_text>");
    ASSERT_TRUE(marks.ok);
    // The bare "<" inside the leading comment must not be taken for the start of the root; the
    // comment after <x/> is the one that causes the refusal.
    const Parsed lt = parse(QByteArray(kHead) + "<!-- a < b --><r><x/><!-- c --></r>");
    EXPECT_FALSE(lt.ok);
    EXPECT_EQ(lt.err, "Unknown conversation XML node type ID:8");
}

// Inputs the fuzzer found faults with.
TEST(AnswerParser, FuzzFindings)
{
    // A "<" as the very last byte after the declaration was read past the end.
    const Parsed p = parse(QByteArray("<?xml?>\0<", 9));
    // The length 9 is passed because the literal contains a NUL, where QByteArray would otherwise
    // stop: 7 bytes of declaration, the NUL and the "<".
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.err, "XML root not assigned");
    // After a complete declaration the same lone "<" throws instead of returning false.
    EXPECT_THROW(parse(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><")), EAnswerFormat);
}

TEST(AnswerParser, RowsAreIgnoredWithoutADeclaredRowCount)
{
    // With row="0" the existing colvalues is skipped without an error, whereas a declared count
    // above zero has to match the rows present.
    const Parsed p = parseBody("<table name=\"t\" col=\"1\" row=\"0\"><colnames><a>A</a></colnames>"
                               "<colvalues><a>1</a></colvalues></table>");
    ASSERT_TRUE(p.ok) << p.err.toStdString();
    EXPECT_EQ(p.res->GetDefaultTable()->GetColCount(), 1);
    EXPECT_EQ(p.res->GetDefaultTable()->GetRowCount(), 0);
}

TEST(AnswerParser, TablesBeforeAFailingTableStay)
{
    // Table b declares a column but has no colnames, so it fails. The count of 2 includes b
    // itself: a table is added before its contents are checked.
    const Parsed p = parseBody("<table name=\"a\" col=\"0\" row=\"0\"/><table name=\"b\" col=\"1\" row=\"0\"/>");
    EXPECT_FALSE(p.ok);
    ASSERT_TRUE(p.res);
    EXPECT_EQ(p.res->GetTables()->GetCount(), 2);
}

TEST(AnswerParser, RepeatedTableNameAddsToTheSameTable)
{
    // T finds the existing t, so its column b joins a in one header. The header now has two
    // columns while the second table's row brings one cell, hence "2<>1".
    const Parsed p = parseBody("<table name=\"t\" col=\"1\" row=\"1\"><colnames><a/></colnames><colvalues><a>1</a>"
                               "</colvalues></table><table name=\"T\" col=\"1\" row=\"1\"><colnames><b/></colnames>"
                               "<colvalues><b>2</b></colvalues></table>");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.res->GetTables()->GetCount(), 1);
    EXPECT_EQ(p.err, QString::fromUtf8("Строка:[0]. Разное количество записей в элементе строки XML и в заголовке XML (2<>1)"));
}

TEST(AnswerParser, CodePages)
{
    // Declared in the client's own code page: read as 1251 bytes.
    const QByteArray cp = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r><result_text>\xcf\xf0\xe8\xe2\xe5\xf2"
                          "</result_text><table name=\"\xf2\" col=\"1\" row=\"1\"><colnames><a>\xc8\xec\xff</a>"
                          "</colnames><colvalues><A>\xe4\xe0</A></colvalues></table></r>";
    const Parsed p = parse(cp);
    ASSERT_TRUE(p.ok) << p.err.toStdString();
    // The bytes cf f0 e8 e2 e5 f2 are these six letters in windows-1251; read as UTF-8 they would
    // be invalid.
    EXPECT_EQ(p.res->GetResult_text(), QString::fromUtf8("Привет"));
    IDataSetPtr t;
    QString err;
    // The name is the single byte f2 in an attribute, so attribute values go through the code page
    // as element texts do.
    ASSERT_TRUE(p.res->GetTableByName(QString::fromUtf8("т"), t, err));
    EXPECT_EQ(t->GetHeader()->GetItemByIndex(0)->GetCaption(), QString::fromUtf8("Имя"));
    EXPECT_EQ(t->GetItem(0, 0).toString(), QString::fromUtf8("да"));

    // A 1251 answer carries a character it lacks as a reference: shown whole, in every kind of text, beside the
    // named references; one that names no character stays as it came.
    const Parsed ref = parse("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r><result_text>&#321;ukasz "
                             "&#x151; \xe4\xe0 &amp;&lt;&#128512;</result_text><advanced><n>&#200;</n></advanced>"
                             "<table name=\"&#321;\" col=\"&#49;\" row=\"1\"><colnames><a>&#xC8;\xec\xff</a></colnames>"
                             "<colvalues><a>&#321;<i>&#337;</i> &#0; &#xD800; &#99999999; &#12 &nbsp;</a></colvalues>"
                             "</table></r>");
    ASSERT_TRUE(ref.ok) << ref.err.toStdString();
    EXPECT_EQ(ref.res->GetResult_text(), QString::fromUtf8("Łukasz ő да &<😀"));
    EXPECT_EQ(ref.res->GetAnswer()->GetItems(0)->GetValue(), QString::fromUtf8("È"));
    // References are resolved in attributes before their values are used: the name is &#321; and
    // the column count &#49; is the digit 1.
    ASSERT_TRUE(ref.res->GetTableByName(QString::fromUtf8("Ł"), t, err)) << err.toStdString();
    EXPECT_EQ(t->GetHeader()->GetItemByIndex(0)->GetCaption(), QString::fromUtf8("Èмя"));
    // The first two letters join across the <i> element. The rest stays literal: 0 is NUL, D800 is
    // half of a surrogate pair, 99999999 lies above the last code point 10FFFF, &#12 lacks its
    // semicolon, and nbsp is not a name XML predefines.
    EXPECT_EQ(t->GetItem(0, 0).toString(), QString::fromUtf8("Łő &#0; &#xD800; &#99999999; &#12 &nbsp;"));

    // Characters beyond 1251 are kept rather than lost.
    const Parsed u = parseBody("<result_text>€ 中 😀</result_text>");
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.res->GetResult_text(), QString::fromUtf8("€ 中 😀"));

    // Invalid UTF-8 becomes U+FFFD, in cells as in header values.
    const Parsed bad = parseBody("<result_text>a\xff</result_text><table name=\"t\" col=\"1\" row=\"1\"><colnames><a/>"
                                 "</colnames><colvalues><a>\xc3(\xe2\x82</a></colvalues></table>");
    ASSERT_TRUE(bad.ok);
    EXPECT_EQ(bad.res->GetResult_text(), QString::fromUtf8("a\xef\xbf\xbd"));
    // Each unusable byte gives one replacement character: c3 has no continuation before "(", which
    // survives, and the cut-off e2 82 gives two.
    EXPECT_EQ(bad.res->GetDefaultTable()->GetItem(0, 0).toString(),
              QString::fromUtf8("\xef\xbf\xbd(\xef\xbf\xbd\xef\xbf\xbd"));
}

TEST(AnswerParser, ElementTextJoinsEveryDescendantInOrder)
{
    const QByteArray body = "<result_text>a<b>b<c>c</c>d</b>e</result_text><advanced><n>1<i>2</i></n></advanced>"
                            "<table name=\"t\" col=\"3\" row=\"1\"><colnames><a> Cap<i>tion</i> </a><b/><c/></colnames>"
                            "<colvalues><a>x<i>y</i>z</a><b><i/></b><c/></colvalues></table>";
    const Parsed p = parseBody(body);
    ASSERT_TRUE(p.ok) << p.err.toStdString();
    EXPECT_EQ(p.res->GetResult_text(), "abcde");
    EXPECT_EQ(p.res->GetAnswer()->GetItems(0)->GetValue(), "12");
    const IDataSetPtr t = p.res->GetDefaultTable();
    // Trimming applies to the joined text: " Cap", "tion" and " " make " Caption ", and only the
    // outer blanks go.
    EXPECT_EQ(t->GetHeader()->GetItemByIndex(0)->GetCaption(), "Caption");
    EXPECT_EQ(t->GetItem(0, 0).toString(), "xyz");
    // A cell with only an empty child and a self-closed cell both yield an empty string, not an
    // invalid variant.
    for (int c : {1, 2}) {
        EXPECT_EQ(t->GetItem(0, c).metaType().id(), QMetaType::QString);
        EXPECT_TRUE(t->GetItem(0, c).toString().isEmpty());
    }

    // The same in the client's own code page.
    const Parsed cp = parse("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r><table name=\"t\" col=\"1\" row=\"1\">"
                            "<colnames><a/></colnames><colvalues><a>\xe4<i>\xe0</i>!</a></colvalues></table></r>");
    ASSERT_TRUE(cp.ok) << cp.err.toStdString();
    EXPECT_EQ(cp.res->GetDefaultTable()->GetItem(0, 0).toString(), QString::fromUtf8("да!"));
}

// A mixed-content cell (text beside a child element) is as long as its whole text content: the row's room must be
// counted from that, not from its first text, or the later cells are written past it.
TEST(AnswerParser, MixedCellsTakeTheRoomOfTheirWholeText)
{
    struct Case
    {
        const char* what;
        // Filler lengths in bytes. The mixed cell of the first row is one longer than first,
        // because of the "x" before its child element.
        int first, second;
    };
    for (const Case& c : {Case{"small row", 1000, 2000}, Case{"large row", 200000, 400000}}) {
        SCOPED_TRACE(c.what);
        const QByteArray first = "x" + QByteArray(c.first, 'y');
        const QByteArray second(c.second, 'z');
        // In the small case the first text of cell a is 1 byte while the whole cell takes 1001, so
        // room counted from the first text would be 1000 bytes short when b is written.
        QByteArray row = "<colvalues><a>x<i/>" + QByteArray(c.first, 'y') + "</a><b>" + second + "</b></colvalues>";
        // Further rows after the mixed one reuse the same room: each must still read its own text.
        row += "<colvalues><a>" + QByteArray(c.second, 'q') + "</a><b>w<i>v</i>" + QByteArray(c.first, 'u') +
               "</b></colvalues>";
        const Parsed p =
            parseBody("<table name=\"t\" col=\"2\" row=\"2\"><colnames><a/><b/></colnames>" + row + "</table>");
        ASSERT_TRUE(p.ok) << p.err.toStdString();
        const IDataSetPtr t = p.res->GetDefaultTable();
        EXPECT_EQ(t->GetItem(0, 0).toString().toLatin1(), first);
        EXPECT_EQ(t->GetItem(0, 1).toString().toLatin1(), second);
        EXPECT_EQ(t->GetItem(1, 0).toString().toLatin1(), QByteArray(c.second, 'q'));
        // The mixed cell is now the last one, and its child has text of its own: "w", "v" and the
        // filler must join in that order.
        EXPECT_EQ(t->GetItem(1, 1).toString().toLatin1(), "wv" + QByteArray(c.first, 'u'));
    }
}

TEST(AnswerParser, CellsSharingARowBlockStayIndependent)
{
    const Parsed p = parseBody("<table name=\"t\" col=\"3\" row=\"1\"><colnames><a/><b/><c/></colnames>"
                               "<colvalues><a>один</a><b>two</b><c>три</c></colvalues></table>");
    ASSERT_TRUE(p.ok);
    IDataSetPtr t = p.res->GetDefaultTable();
    // Taken out as strings of their own; b lies between a and c in the row, so growing it in place
    // would run into a neighbour.
    QString b = t->GetItem(0, 1).toString();
    QString a = t->GetItem(0, 0).toString();
    p.res->GetTables().reset();
    t.reset();
    Parsed keep = p;
    keep.res.reset();
    b += QStringLiteral(" and more text that grows the string");
    a.append(QLatin1Char('!'));
    EXPECT_EQ(a, QString::fromUtf8("один!"));
    EXPECT_EQ(b, "two and more text that grows the string");
    // The unit after the last character must be the terminating zero that readers of utf16() rely
    // on.
    EXPECT_EQ(a.utf16()[a.size()], 0);
}

// Parsed rows keep their texts in one block per row; every table operation reads and changes them as variants.
TEST(AnswerParser, ParsedRowsBehaveAsRowsOfVariants)
{
    const Parsed p = parseBody("<table name=\"t\" col=\"3\" row=\"2\"><colnames><a/><b/><c/></colnames>"
                               "<colvalues><a>один</a><b></b><c>3</c></colvalues>"
                               "<colvalues><a>два</a><b>x</b><c>4</c></colvalues></table>");
    ASSERT_TRUE(p.ok) << p.err.toStdString();
    const IDataSetPtr t = p.res->GetDefaultTable();
    // An empty cell is a null QString inside a valid variant of string type. That sets it apart
    // from a cell never filled, which is an invalid variant, as the added column shows below.
    EXPECT_TRUE(t->GetItem(0, 1).toString().isNull());
    EXPECT_EQ(t->GetItem(0, 1).metaType(), QMetaType::fromType<QString>());

    // Writing an integer replaces one cell's type and value; its neighbours and the other row must
    // keep their parsed texts.
    t->SetItem(0, 2, 42);
    EXPECT_EQ(t->GetItem(0, 2), QVariant(42));
    EXPECT_EQ(t->GetItem(0, 0).toString(), QString::fromUtf8("один"));
    EXPECT_EQ(t->GetItem(1, 2).toString(), "4");

    // Existing rows gain a fourth cell without a value, which can then be set like the parsed
    // ones.
    t->AddColumn(QStringLiteral("d"), ctText, true, QString());
    EXPECT_FALSE(t->GetItem(1, 3).isValid());
    t->SetItem(1, 3, QStringLiteral("new"));
    EXPECT_EQ(t->GetItem(1, 3).toString(), "new");
    EXPECT_EQ(t->GetItem(1, 0).toString(), QString::fromUtf8("два"));

    // The filter "X" finds the cell "x", so the comparison ignores case here. The copy must carry
    // the added column too, hence four cells in its current row.
    const IDataSetPtr copy = t->FilterByFieldAnsiString(QStringLiteral("b"), QStringLiteral("X"), 0);
    ASSERT_EQ(copy->GetRowCount(), 1);
    EXPECT_EQ(copy->GetItem(0, 0).toString(), QString::fromUtf8("два"));
    ASSERT_TRUE(copy->First());
    EXPECT_EQ(copy->GetCurRow().size(), 4);

    // A parsed row of a second table stays as it was when the first is changed.
    const Parsed q = parseBody("<table name=\"t\" col=\"2\" row=\"1\"><colnames><a/><b/></colnames>"
                               "<colvalues><a>p</a><b>q</b></colvalues></table>");
    ASSERT_TRUE(q.ok);
    // Filtered before the change, so a copy that shared writable storage with its source would
    // show "changed" instead of "q".
    const IDataSetPtr filtered = q.res->GetDefaultTable()->FilterByFieldAnsiString(QStringLiteral("a"), "p", 0);
    q.res->GetDefaultTable()->SetItem(0, 1, QStringLiteral("changed"));
    EXPECT_EQ(filtered->GetItem(0, 1).toString(), "q");
    EXPECT_EQ(q.res->GetDefaultTable()->GetItem(0, 1).toString(), "changed");
}

TEST(SEMTRA, RoundTripWithCyrillic)
{
    TSEMTRA semtra(4711);
    pugi::xml_node t = semtra.GetTable("Клиенты");
    // Asking again for the same name, this time as a QString, returns the existing node and does
    // not start a second table.
    EXPECT_EQ(semtra.GetTable(QString::fromUtf8("Клиенты")), t);
    // The counts are written by hand and must agree with the children added below, two columns and
    // one row, or the parser refuses the table.
    t.append_attribute("col").set_value(2);
    t.append_attribute("row").set_value(1);
    pugi::xml_node names = t.append_child("colnames");
    names.append_child("id").text().set("Номер");
    // The brackets, ampersand and quotes have to be escaped on writing and restored on reading for
    // the caption to survive.
    names.append_child("name").text().set("Имя <клиента> & \"кавычки\"");
    pugi::xml_node row = t.append_child("colvalues");
    row.append_child("id").text().set("1");
    row.append_child("name").text().set("Ёлкин Пётр");

    const QString text = semtra.ToString();
    // The comparison stops at <date> because the value that follows depends on the clock.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status>"
                                "<result_text>Операция успешно завершена.</result_text><result>0</result><date>"));
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(ParseXML("local", nullptr, "", text, res, err)) << err.toStdString();
    EXPECT_EQ(res->GetStatus(), 2);
    EXPECT_EQ(res->GetResult(), 0);
    EXPECT_EQ(res->GetExt_transact(), 4711);
    EXPECT_EQ(res->GetStatus_text(), QString::fromUtf8("Команда выполнена"));
    // The writer stamps its own time, so a few seconds between writing and this check are allowed.
    EXPECT_LE(qAbs(res->GetDateLabel().secsTo(QDateTime::currentDateTime())), 5);
    IDataSetPtr table;
    EXPECT_FALSE(res->GetTableByName(QString::fromUtf8("клиенты"), table, err)); // Cyrillic case is exact
    ASSERT_TRUE(res->GetTableByName(QString::fromUtf8("Клиенты"), table, err));
    EXPECT_EQ(table->GetHeader()->GetItemByName("name")->GetCaption(),
              QString::fromUtf8("Имя <клиента> & \"кавычки\""));
    EXPECT_EQ(table->GetItem(0, 1).toString(), QString::fromUtf8("Ёлкин Пётр"));
}

} // namespace

namespace {

// A long answer (converted on several threads) with an optional bad row: one whose cell is misnamed.
QByteArray LongAnswer(int rows, std::initializer_list<int> badRows)
{
    QByteArray t("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status>"
                 "<result>0</result><table name=\"t\" col=\"20\" row=\"");
    t += QByteArray::number(rows) + "\"><colnames>";
    for (int c = 0; c < 20; ++c)
        t += "<c" + QByteArray::number(c) + " type=\"str\">C</c" + QByteArray::number(c) + ">";
    t += "</colnames>";
    const QByteArray word = QString::fromUtf8("ячейка").toUtf8();
    for (int r = 0; r < rows; ++r) {
        t += "<colvalues>";
        const bool bad = std::find(badRows.begin(), badRows.end(), r) != badRows.end();
        for (int c = 0; c < 20; ++c) {
            // Only the tag of column 7 changes, so the row still has 20 cells and fails on the
            // name, not on the count.
            const QByteArray name = (bad && c == 7) ? "x" : "c" + QByteArray::number(c);
            // Columns 0, 5, 10 and 15 are empty; the others carry a number unique in the table, so
            // a misplaced cell is noticed: row 3, column 7 holds 3 * 20 + 7 = 67.
            t += "<" + name + ">" + (c % 5 == 0 ? QByteArray() : word + QByteArray::number(r * 20 + c)) + "</" + name
                 + ">";
        }
        t += "</colvalues>";
    }
    return t + "</table></response>";
}

TEST(AnswerParser, LongAnswerKeepsEveryCellInOrder)
{
    const Parsed p = parse(LongAnswer(6000, {}));
    ASSERT_TRUE(p.ok) << p.err.toStdString();
    const IDataSetPtr t = p.res->GetDefaultTable();
    ASSERT_EQ(t->GetRowCount(), 6000);
    // Samples the first and last rows and several between. Column 0 is one of the empty ones and
    // 19 is the last; row 1500, column 7 must hold number 30007.
    for (int r : {0, 1, 999, 1500, 2999, 3000, 4321, 5999})
        for (int c : {0, 1, 7, 19}) {
            const QString expected = c % 5 == 0 ? QString() : QStringLiteral("ячейка%1").arg(r * 20 + c);
            EXPECT_EQ(t->GetItem(r, c).toString(), expected) << r << "," << c;
        }
}

TEST(AnswerParser, LongAnswerReportsItsFirstBadRow)
{
    // The bad rows are given out of order, and on several threads a later one may be met first.
    // The report must still name the lowest, 3100.
    const Parsed p = parse(LongAnswer(6000, {5500, 3100, 4000}));
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.err.startsWith(QStringLiteral("Строка:[3100]."))) << p.err.toStdString();
}

} // namespace

} // namespace AnswerParser_test
