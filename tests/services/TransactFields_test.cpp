// The payment-form field model: shaping from answers, the numbering kept by moves and deletions, and
// the exact "form_fields" document.
#include "core/answers/AnswerParser.h"
#include "core/answers/SEMTRA.h"
#include "core/service/MultiLangText.h"
#include "services/forms/TransactFields.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace TransactFields_test {

namespace {

// A "getparams_transact" answer with the given tables, each a list of columns and rows.
struct Table
{
    QString name;
    QStringList columns;
    QList<QStringList> rows;
};

// The ampersand must be replaced first: done later, it would turn the "&lt;" just written into
// "&amp;lt;".
QString Escape(QString s)
{
    return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

// Writes the answer as XML and runs it through the real parser, so the model under test receives
// what a server answer would give it. A parse failure is recorded as a test failure but does not
// stop the caller, which then gets whatever the parser left in the result.
IResultCMDPtr Answer(const QList<Table>& tables)
{
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0</result>"
                  "<result_text>ok</result_text><date>20240115110000</date><transact>1</transact>"
                  "<ext_transact>0</ext_transact><status_text/><advanced/>";
    for (const Table& t : tables) {
        // The col and row attributes are counted from the lists, so they agree with the content
        // written below them.
        xml += QString("<table name=\"%1\" col=\"%2\" row=\"%3\"><colnames>")
                   .arg(t.name).arg(t.columns.size()).arg(t.rows.size());
        // One argument fills all three places of %1, so column f_sort gets the caption "f_sort
        // caption". Tests recognise captions in the output by that ending.
        for (const QString& c : t.columns)
            xml += QString("<%1 type=\"str\" display=\"show\">%1 caption</%1>").arg(c);
        xml += "</colnames>";
        for (const QStringList& row : t.rows) {
            xml += "<colvalues>";
            // The loop runs over the columns, not the row: a row with fewer values than columns
            // gets empty elements for the rest. Several tests below rely on this and give short
            // rows.
            for (int i = 0; i < t.columns.size(); ++i)
                xml += QString("<%1>%2</%1>").arg(t.columns[i], Escape(row.value(i)));
            xml += "</colvalues>";
        }
        xml += "</table>";
    }
    xml += "</response>";
    IResultCMDPtr res;
    QString err;
    if (!ParseXML("getparams_transact", CreateHybridArray(), "semtra/reg_transact.py", xml, res, err))
        ADD_FAILURE() << err.toStdString();
    return res;
}

const QStringList kFieldColumns = {"f_field", "f_sort", "f_name", "f_hint", "f_custom_example"};
const QStringList kChoiceColumns = {"num", "value", "field", "next_field"};

// Three fields numbered 3, 7, 9: field 7 is a list whose choices jump to 9 and 3; field 9 has one
// choice without a jump.
IResultCMDPtr ThreeSevenNine()
{
    return Answer({{"fields", kFieldColumns,
                    {{"3", "1", "{\"ru\":\"Телефон\"}", "", ""},
                     {"7", "2", "{\"ru\":\"Тариф\"}", "", ""},
                     {"9", "3", "{\"ru\":\"Сумма\"}", "", ""}}},
                   {"fields_list_values", kChoiceColumns,
                    {{"a", "A", "7", "9"}, {"b", "B", "7", "3"}, {"c", "C", "9", ""}, {"d", "D", "3", "7"}}}});
}

// Reads cells by row index and leaves the table's current record alone, so it can be called
// between moves without disturbing what a test checks about RecNo.
QStringList Column(const TMemTable& t, const QString& name)
{
    QStringList out;
    const int f = t.FieldByName(name);
    for (int r = 0; r < t.RecordCount(); ++r)
        out << t.Cell(r, f).toString();
    return out;
}

// Puts each choice into one string as num:field>next_field, using columns 0, 2 and 3 of
// kChoiceColumns. The row a, A, 7, 9 would read "a:7>9", and an empty jump leaves nothing after
// the sign.
QStringList Choices(const TTransactFields& m)
{
    QStringList out;
    const TMemTable& c = m.Choices();
    for (int r = 0; r < c.RecordCount(); ++r)
        out << c.Cell(r, 0).toString() + ":" + c.Cell(r, 2).toString() + ">" + c.Cell(r, 3).toString();
    return out;
}

// Values of one element name in the document, in order.
QStringList Elements(const QString& doc, const QString& name)
{
    QStringList out;
    // Matches an element without attributes, or its self-closed form, which yields an empty
    // string. The opening bracket must touch the name, so "field" does not match inside "f_field".
    // Captions in the built tables carry no attributes and match as well, which is why the first
    // hit is a caption and callers skip it with mid(1) or value(1).
    const QRegularExpression re("<" + name + "(?:>([^<]*)</" + name + ">|/>)");
    for (auto it = re.globalMatch(doc); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// For documents expected to succeed without warnings. Both checks are non-fatal, so the text comes
// back even after a failure and the caller's own comparisons still run.
QString Document(const TTransactFields& m)
{
    QString text, err;
    QStringList warnings;
    EXPECT_TRUE(m.CurFieldsTransact(text, err, warnings)) << err.toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
    return text;
}

} // namespace

TEST(TransactFields, EmptyGridSendsTheTemplateAsWritten)
{
    TTransactFields m;
    QString err;
    ASSERT_TRUE(m.LoadTemplate(err)) << err.toStdString();
    EXPECT_EQ(m.Fields().FieldCount(), 25);
    EXPECT_EQ(m.Choices().FieldCount(), 4);
    EXPECT_EQ(m.Fields().Field(0).DisplayLabel, QString("Номер"));

    QString compact = TTransactFields::EmptyFormTemplate();
    // Whitespace between elements is removed from the template before comparing, so its layout may
    // change freely while its elements, attributes and their order may not.
    compact.replace(QRegularExpression(">\\s+<"), "><");
    compact = compact.trimmed();
    const QString doc = Document(m);
    EXPECT_EQ(doc, compact);
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status>"));
    EXPECT_TRUE(doc.contains("<table col=\"25\" name=\"fields\" row=\"0\"><colnames>"
                             "<f_field display=\"show\" type=\"int\">Номер</f_field>"));
    EXPECT_TRUE(doc.contains("</colnames><excluded_colnames/></table>"
                             "<table col=\"4\" name=\"fields_list_values\" row=\"0\">"));
    EXPECT_TRUE(doc.endsWith("<transact>0</transact><status_text/><ext_transact>0</ext_transact><advanced/></response>"));
}

TEST(TransactFields, ClosedTableGivesNoDocument)
{
    TTransactFields m;
    m.Fields().Close();
    // The text starts as "x" so that finding it empty afterwards proves the call cleared it. A
    // closed table counts as success with nothing to send, not as an error.
    QString text = "x", err;
    QStringList warnings;
    EXPECT_TRUE(m.CurFieldsTransact(text, err, warnings));
    EXPECT_TRUE(text.isEmpty());
}

TEST(TransactFields, FieldsNumberedOutOfStepAreSentInOrderWithTheirChoices)
{
    TTransactFields m;
    QString err;
    ASSERT_TRUE(m.Load(ThreeSevenNine(), err)) << err.toStdString();
    // Numbers are positions once loaded, the choices and jumps following.
    EXPECT_EQ(Column(m.Fields(), "f_field"), QStringList({"1", "2", "3"}));
    // Loading maps 3 to 1, 7 to 2 and 9 to 3 in both the field and next_field columns. Choice a
    // goes from 7>9 to 2>3, and d from 3>7 to 1>2.
    EXPECT_EQ(Choices(m), QStringList({"a:2>3", "b:2>1", "c:3>", "d:1>2"}));
    // Field numbers start at 1 but the returned rows are indexes from 0: field 2 owns choices a
    // and b, in rows 0 and 1.
    EXPECT_EQ(m.ChoiceRows(2), std::vector<int>({0, 1}));

    const QString doc = Document(m);
    EXPECT_EQ(Elements(doc, "f_field"), QStringList({"f_field caption", "1", "2", "3"}));
    EXPECT_EQ(Elements(doc, "f_sort"), QStringList({"f_sort caption", "1", "2", "3"}));
    EXPECT_EQ(Elements(doc, "field"), QStringList({"field caption", "2", "2", "3", "1"}));
    EXPECT_EQ(Elements(doc, "next_field"), QStringList({"next_field caption", "3", "1", "", "2"}));
    // The built tables: name, row, col in that order; captions without attributes.
    EXPECT_TRUE(doc.contains("<table name=\"fields\" row=\"3\" col=\"5\"><colnames><f_field>f_field caption</f_field>"));
    EXPECT_TRUE(doc.contains("<table name=\"fields_list_values\" row=\"4\" col=\"4\">"));
    EXPECT_TRUE(doc.contains("<advanced/><table name=\"fields\""));
    EXPECT_FALSE(doc.contains("excluded_colnames"));
}

TEST(TransactFields, SaveMapsNumbersTheTablesStillCarry)
{
    // A field written with the number of its old position (4) before the save: its choices follow.
    TTransactFields m;
    QString err;
    // Field 4 sits in the second row and becomes 2, so choice x turns from 4>4 into 2>2. Choice y
    // belongs to field 1 and keeps its number, and its jump to 9 has no field to map to.
    ASSERT_TRUE(m.Load(Answer({{"fields", {"f_field", "f_sort"}, {{"1", "0001"}, {"4", "0004"}}},
                               {"fields_list_values", kChoiceColumns, {{"x", "X", "4", "4"}, {"y", "Y", "1", "9"}}}}),
                       err));
    // Loading already made 4 the second field; an unknown jump (9) is left as it is.
    const QString doc = Document(m);
    EXPECT_EQ(Elements(doc, "field").mid(1), QStringList({"2", "1"}));
    EXPECT_EQ(Elements(doc, "next_field").mid(1), QStringList({"2", "9"}));
    EXPECT_EQ(Column(m.Fields(), "f_sort"), QStringList({"0001", "0004"}));   // locally as written
}

TEST(TransactFields, MovesSwapTheChoicesAndJumpsOfBothFields)
{
    TTransactFields m;
    QString err;
    ASSERT_TRUE(m.Load(ThreeSevenNine(), err));
    m.Fields().SetRecNo(0);
    // The second argument is the direction: false moves down, true moves up. Moving field 1 down
    // exchanges the numbers 1 and 2 wherever a choice holds them, as owner or as target, so b
    // changes from 2>1 to 1>2 while c, which holds only 3, stays.
    ASSERT_TRUE(m.MoveField(1, false));
    EXPECT_EQ(m.Fields().RecNo(), 1);   // the current row follows the field
    EXPECT_EQ(Column(m.Fields(), "f_name"), QStringList({"{\"ru\":\"Тариф\"}", "{\"ru\":\"Телефон\"}", "{\"ru\":\"Сумма\"}"}));
    EXPECT_EQ(Column(m.Fields(), "f_field"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Choices(m), QStringList({"a:1>3", "b:1>2", "c:3>", "d:2>1"}));

    // A move past either end returns false and must leave the choices untouched, since renumbering
    // without moving the row would attach them to the wrong field.
    EXPECT_FALSE(m.MoveField(3, false));   // the last field down
    EXPECT_FALSE(m.MoveField(1, true));
    EXPECT_EQ(Choices(m), QStringList({"a:1>3", "b:1>2", "c:3>", "d:2>1"}));
    // Moving up exchanges 3 and 2: a's jump falls from 3 to 2, b's rises from 2 to 3, and c now
    // belongs to field 2.
    ASSERT_TRUE(m.MoveField(3, true));
    EXPECT_EQ(Choices(m), QStringList({"a:1>2", "b:1>3", "c:2>", "d:3>1"}));
}

TEST(TransactFields, DeletionDropsTheFieldsChoicesAndLowersLaterNumbers)
{
    TTransactFields m;
    QString err;
    ASSERT_TRUE(m.Load(ThreeSevenNine(), err));
    ASSERT_TRUE(m.DeleteField(2));
    EXPECT_EQ(Column(m.Fields(), "f_name"), QStringList({"{\"ru\":\"Телефон\"}", "{\"ru\":\"Сумма\"}"}));
    // a and b were field 2's; c (field 3) is lowered; d's jump to the deleted field is now empty.
    EXPECT_EQ(Choices(m), QStringList({"c:2>", "d:1>"}));
    // Two fields are left after the deletion, so number 3 no longer exists and the call is
    // refused.
    EXPECT_FALSE(m.DeleteField(3));

    const QString doc = Document(m);
    EXPECT_EQ(Elements(doc, "f_field").mid(1), QStringList({"1", "2"}));
    EXPECT_EQ(Elements(doc, "field").mid(1), QStringList({"2", "1"}));
}

TEST(TransactFields, DocumentEscapesAndRemovesTabsAndLineEnds)
{
    TMultiLangText hint;
    hint.SetText("ru", "Первая строка\r\nвторая");
    TMultiLangText name;
    name.SetText("ru", "ООО \"Ромашка\" <и> & ко");
    QStringList columns = kFieldColumns;
    // Pads the five named columns with f_extra5 to f_extra26, 27 in all, which is more than the
    // template's 25. The built table must take its columns from the answer and not from the
    // template.
    for (int i = columns.size(); i < 27; ++i)
        columns << QString("f_extra%1").arg(i);
    // Only four values are given for 27 columns; Answer fills the others with empty elements,
    // including f_custom_example, which is set below.
    QStringList row = {"1", "1", name.ToJson(), hint.ToJson()};
    TTransactFields m;
    QString err;
    ASSERT_TRUE(m.Load(Answer({{"fields", columns, {row}}, {"fields_list_values", kChoiceColumns, {}}}), err));
    // The example is written straight into the loaded table, so its tab and line ends reach the
    // document builder exactly as typed and do not depend on how XML parsing treats line ends.
    // Edit must come before SetValue, and Post stores the change.
    m.Fields().First();
    m.Fields().Edit();
    m.Fields().SetValue("f_custom_example", "12\t34\r\n5\n6");
    m.Fields().Post();
    const QString doc = Document(m);
    EXPECT_TRUE(doc.contains("<table name=\"fields\" row=\"1\" col=\"27\">"));
    EXPECT_EQ(Elements(doc, "f_extra26").value(1), QString());
    // The line breaks travel as JSON escapes; the tab and the CR LF pair of the example are removed,
    // a lone line feed stays.
    EXPECT_EQ(Elements(doc, "f_hint").value(1), QString("{&quot;ru&quot;:&quot;Первая строка\\r\\nвторая&quot;}"));
    // Tracing "12\t34\r\n5\n6": without the tab it starts "1234", without the CR LF pair the 5
    // joins on, and the single line feed before 6 survives.
    EXPECT_EQ(Elements(doc, "f_custom_example").value(1), QString("12345\n6"));
    // Quotes inside the name are escaped twice, first by JSON as a backslash and quote, then by
    // XML, which turns the quote into an entity and leaves the backslash in front of it.
    EXPECT_EQ(Elements(doc, "f_name").value(1),
              QString("{&quot;ru&quot;:&quot;ООО \\&quot;Ромашка\\&quot; &lt;и&gt; &amp; ко&quot;}"));
    EXPECT_FALSE(doc.contains("\\u04"));
}

TEST(TransactFields, FieldWithoutNumberStopsTheDocument)
{
    TTransactFields m;
    QString err;
    // The second field has an empty number. Load accepts it, and the refusal comes only when the
    // document is built, with an error text and no partial output.
    ASSERT_TRUE(m.Load(Answer({{"fields", kFieldColumns, {{"1", "1"}, {"", "2"}}},
                               {"fields_list_values", kChoiceColumns, {}}}),
                       err));
    QString text, error;
    QStringList warnings;
    EXPECT_FALSE(m.CurFieldsTransact(text, error, warnings));
    EXPECT_EQ(error, QString("Поле не имеет номера, продолжение работы невозможно"));
    EXPECT_TRUE(text.isEmpty());
}

TEST(TransactFields, AnswerWithoutATableStillGivesADocument)
{
    TTransactFields m;
    QString err;
    // Load returns false and names the missing table but still takes over the fields, and their
    // number 5 becomes 1.
    EXPECT_FALSE(m.Load(Answer({{"fields", kFieldColumns, {{"5", "1"}}}}), err));
    EXPECT_EQ(err, QString("Table not exist: fields_list_values"));
    EXPECT_EQ(Column(m.Fields(), "f_field"), QStringList({"1"}));
    QString text, error;
    QStringList warnings;
    // Building succeeds here although loading did not: the absent table is reported as a warning
    // and written as an empty element with zero rows and columns. The Document helper is not used
    // because it would fail on that warning.
    ASSERT_TRUE(m.CurFieldsTransact(text, error, warnings));
    EXPECT_EQ(warnings, QStringList({"Table not exist: fields_list_values"}));
    EXPECT_TRUE(text.endsWith("<table name=\"fields_list_values\" row=\"0\" col=\"0\"/></response>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<colnames><f_field>f_field caption</f_field>"));
}

TEST(CodeNames, LookupKeepsTheDictionaryOrder)
{
    const IResultCMDPtr a = Answer({{"t", {"code", "name"}, {{"4", "Основная"}, {"1", "Первая"}}}});
    IDataSetPtr t;
    QString err;
    ASSERT_TRUE(a->GetTableByName("t", t, err));
    const IHybridArrayPtr lookup = LoadCodeNames(t, "code", "name");
    // The names keep the order of the rows, 4 before 1, rather than being sorted, so a list filled
    // from the lookup shows the server's order.
    EXPECT_EQ(lookup->GetNames(), QStringList({"4", "1"}));
    EXPECT_EQ(CodeName(lookup, "1"), QString("Первая"));
    EXPECT_EQ(CodeName(lookup, "7"), QString());
}

TEST(MultiLangText, LooksUpIgnoringCaseAndWritesCompactText)
{
    TMultiLangText t;
    QString err;
    ASSERT_TRUE(t.Parse("{\"RU\": \"Имя\", \"en\": \"Name\"}", err));
    EXPECT_EQ(t.Text("ru"), QString("Имя"));
    EXPECT_EQ(t.Text("EN"), QString("Name"));
    EXPECT_EQ(t.Text("de"), QString());   // a missing language reads empty
    // Setting "ru" finds the existing "RU" key and keeps its spelling, while the new "DE" is
    // stored in lower case. The output is ordered by character code, so upper-case "RU" comes
    // before "de" and "en".
    t.SetText("ru", "Новое");
    t.SetText("DE", "Name");
    EXPECT_EQ(t.ToJson(), QString("{\"RU\":\"Новое\",\"de\":\"Name\",\"en\":\"Name\"}"));

    EXPECT_EQ(TMultiLangText::WithLanguages({"RU", "EN"}).ToJson(), QString("{\"en\":\"\",\"ru\":\"\"}"));
    // Valid JSON that is not an object is refused just like truncated text. The object held three
    // languages before these calls, so the IsEmpty check shows that a failed parse drops the old
    // content.
    EXPECT_FALSE(t.Parse("[1]", err));
    EXPECT_FALSE(t.Parse("{\"ru\":", err));
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(TMultiLangText::FromJson("").IsEmpty());

    // Text that is not a language object is shown as it is, so plain strings can pass through the
    // same call.
    EXPECT_EQ(ShownText("{\"ru\":\"Да\",\"en\":\"Yes\"}", "EN"), QString("Yes"));
    EXPECT_EQ(ShownText("STRING", "ru"), QString("STRING"));
}

TEST(MultiLangText, UnicodeEscapesBecomeCharactersOthersStay)
{
    struct Case
    {
        QString in, out;
    } cases[] = {
        {"{\"ru\":\"\\u0418\\u043c\\u044f\"}", "{\"ru\":\"Имя\"}"},
        {"\"a\\\"b\\\\c\\n\\r\\t\\b\\f\"", "\"a\\\"b\\\\c\\n\\r\\t\\b\\f\""},
        {"\"\\u0001\"", "\"\\u0001\""},                 // a control character stays escaped
        {"\"\\\\u0041\"", "\"\\\\u0041\""},             // an escaped backslash before a plain u
        {"\"\\u00e9\\u0041\"", "\"éA\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeJsonUnicodeEscapes(c.in), c.out) << c.in.toStdString();

    TMultiLangText t;
    t.SetText("ru", "строка\nвторая\t\"к\"\\");
    EXPECT_EQ(t.ToJson(), QString("{\"ru\":\"строка\\nвторая\\t\\\"к\\\"\\\\\"}"));
}

// The rows' elements are named after the columns: a column whose name cannot name an element stops the
// document with a message naming it, instead of a malformed document.
TEST(TransactFields, ColumnThatCannotNameAnElementStopsTheDocument)
{
    TTransactFields m;
    QString err;
    // The answer with such a column parses and loads normally; the name matters only when it has
    // to become an element of the outgoing document.
    ASSERT_TRUE(m.Load(Answer({{"fields", {"f_field", "f_sort", "ext:code"}, {{"1", "1", "x"}}},
                               {"fields_list_values", kChoiceColumns, {}}}),
                       err))
        << err.toStdString();
    QString text, error;
    QStringList warnings;
    EXPECT_FALSE(m.CurFieldsTransact(text, error, warnings));
    EXPECT_EQ(error, QString("Имя столбца \"ext:code\" не может быть именем элемента XML; таблица не отправлена."));
    EXPECT_TRUE(text.isEmpty());
}

TEST(ElementNames, NamesOfTheXmlRuleWithoutColons)
{
    // U+00B7, the middle dot, is allowed inside a name but not at its start, so it appears in both
    // lists. The colon is legal in XML names in general and is refused here.
    for (const char* good : {"f_field", "_x", "a-b.c9", "поле", "a\u00B7b", "\u4E2D"})
        EXPECT_TRUE(IsElementName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "1a", "-a", ".a", "a b", "a:b", "a\u00D7b", "a&b", "a\"b", "\u00B7a"})
        EXPECT_FALSE(IsElementName(QString::fromUtf8(bad))) << bad;
    QString error;
    EXPECT_TRUE(CheckElementNames({"name", "template"}, error));
    // Checking stops at the first unsuitable name: "1st" and "a b" are both wrong, and the message
    // names "1st".
    EXPECT_FALSE(CheckElementNames({"name", "1st", "a b"}, error));
    EXPECT_EQ(error, QString("Имя столбца \"1st\" не может быть именем элемента XML; таблица не отправлена."));
}

} // namespace TransactFields_test
