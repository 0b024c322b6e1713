/*
 * Exercises the text forms of a data set (comma text, CSV buffers and files, XML, 1251 bytes) and
 * the operations that copy or filter its rows. A saved buffer is comma text twice over: cells are
 * joined into a line, then the lines are joined again, so a test splits the outer level before it
 * looks at a line. The head line carries names, captions and types, which is why round trips load
 * into a set without columns. Loading reports failure by false and a message in err, while some
 * row and column mistakes raise exceptions instead.
 */
#include "core/answers/DataSet.h"
#include "core/answers/DataSetOperations.h"
#include "platform/Variant.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>

namespace DataSetOperations_test {

namespace {

// The sample holds the cells that strain quoting: a space, a comma with quotes, and an empty text.
// Only id has a caption, so both kinds of head entry are covered.
IDataSetPtr people()
{
    IDataSetPtr t = CreateDataSet(0, 0, "people");
    t->AddColumn("id", "Номер", ctInteger, true, "");
    t->AddColumn("name", ctText, true, "");
    t->AddRow({1, "Иван Петров"});
    t->AddRow({2, "a,b \"q\""});
    t->AddRow({3, ""});
    return t;
}

TEST(CommaText, JoinAndSplit)
{
    // A space, a comma or a quote makes an item quoted, with inner quotes doubled: f"g becomes
    // "f""g". The empty last item shows only as the trailing comma.
    EXPECT_EQ(CommaTextJoin({"a", "b c", "d,e", "f\"g", ""}), "a,\"b c\",\"d,e\",\"f\"\"g\",");
    EXPECT_EQ(CommaTextSplit("a,\"b c\",\"d,e\",\"f\"\"g\","), QStringList({"a", "b c", "d,e", "f\"g", ""}));
    // Outside quotes a space separates items just as a comma does, and two commas in a row enclose
    // an empty item.
    EXPECT_EQ(CommaTextSplit("a b,,c"), QStringList({"a", "b", "", "c"}));
    // One empty item is written as a pair of quotes, because an empty text already means a list of
    // no items.
    EXPECT_EQ(CommaTextJoin({""}), "\"\"");
    EXPECT_EQ(CommaTextSplit("\"\""), QStringList({""}));
    EXPECT_TRUE(CommaTextSplit("").isEmpty());
}

TEST(DataSetText, HeadLineAndRoundTrip)
{
    IDataSetPtr t = people();
    QString text, err;
    ASSERT_TRUE(t->SaveToCSVBuffer(text, err));
    // Splitting once gives the head and three rows, with each line still holding its own quoted
    // cells. The cell a,b "q" has been quoted twice by then, once in its row and once with the
    // row.
    const QStringList lines = CommaTextSplit(text);
    ASSERT_EQ(lines.size(), 4);
    // A caption follows the name after a bar, and a column without one has no bar at all.
    EXPECT_EQ(lines[0], QString::fromUtf8("id|Номер:Integer,name:Text"));
    EXPECT_EQ(lines[1], QString::fromUtf8("1,\"Иван Петров\""));

    IDataSetPtr back = CreateDataSet(0, 0, "");
    ASSERT_TRUE(back->LoadFromCSVBuffer(text, err)) << err.toStdString();
    ASSERT_EQ(back->GetColCount(), 2);
    EXPECT_EQ(back->GetHeader()->GetItemByIndex(0)->GetCaption(), QString::fromUtf8("Номер"));
    EXPECT_EQ(back->GetHeader()->GetItemByIndex(0)->GetTypeOf(), ctInteger);
    ASSERT_EQ(back->GetRowCount(), 3);
    EXPECT_EQ(back->GetItem(1, 0).toInt(), 2);
    EXPECT_EQ(back->GetItem(1, 1).toString(), "a,b \"q\"");
    EXPECT_EQ(back->GetItem(2, 1).toString(), "");
}

TEST(DataSetText, NumericCellsUseAPointWhateverTheLocale)
{
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the loop changes the locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Both the C library's locale and Qt's default are switched, since a number could be formatted
    // through either, and the Russian one writes a decimal comma.
    for (const char* loc : {"C", "ru_RU.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, loc), nullptr) << loc;
        QLocale::setDefault(QLocale(QString::fromLatin1(loc).startsWith("ru") ? "ru_RU" : "C"));
        IDataSetPtr t = CreateDataSet(0, 0, "n");
        t->AddColumn("v", ctNumeric, true, "");
        t->AddRow({1234.5});
        // The sum is 0.30000000000000004 as a double, so the expected "0.3" shows that the digits
        // are rounded on writing.
        t->AddRow({0.1 + 0.2});
        QString text, err;
        ASSERT_TRUE(t->SaveToCSVBuffer(text, err));
        EXPECT_EQ(CommaTextSplit(text).mid(1), QStringList({"1234.5", "0.3"})) << loc;
        IDataSetPtr back = CreateDataSet(0, 0, "");
        ASSERT_TRUE(back->LoadFromCSVBuffer(text, err)) << err.toStdString();
        EXPECT_EQ(back->GetItem(0, 0).toDouble(), 1234.5) << loc;
    }
    // Both settings belong to the whole process and would otherwise carry over into tests that run
    // later.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(DataSetText, ReadErrors)
{
    struct Case
    {
        QStringList lines;
        const char* error;
    };
    // Each case is a list of lines that is joined before loading. Row numbers in messages do not
    // count the head: "5" is the fourth line but row 3, and it fails for having one cell under two
    // columns.
    const Case cases[] = {
        {{}, "Empty rows data"},
        {{"a:Text,b:Text", "1,2", "3,4", "5"}, "Wrong column structure. Row ID:3"},
        {{"a:Integer", "abc"}, "'abc' не является целым числом"},
        {{"nocolon"}, "Wrong column head format:[nocolon]"},
        {{"|cap:Text"}, "Empty column name value"},
    };
    for (const Case& c : cases) {
        IDataSetPtr t = CreateDataSet(0, 0, "");
        QString err;
        EXPECT_FALSE(t->LoadFromCSVBuffer(CommaTextJoin(c.lines), err)) << c.error;
        EXPECT_EQ(err, QString::fromUtf8(c.error));
    }
    IDataSetPtr t = CreateDataSet(0, 0, "");
    QString err;
    // This text is one empty line, not an empty buffer, so loading gets past "Empty rows data" and
    // fails on the head instead.
    EXPECT_FALSE(t->LoadFromCSVBuffer("\"\"", err));
    EXPECT_EQ(err, "Wrong head information");
    // A head without rows is valid. The same set is loaded again after a failure, and two columns
    // show that nothing was left over from it.
    ASSERT_TRUE(t->LoadFromCSVBuffer(CommaTextJoin({QString::fromUtf8("a:Text,b|Бэ:Null")}), err));
    EXPECT_EQ(t->GetColCount(), 2);
    EXPECT_EQ(t->GetRowCount(), 0);
}

TEST(DataSetText, OtherColumnTypes)
{
    IDataSetPtr t = CreateDataSet(0, 0, "");
    t->AddColumn("s", ctStream, true, "");
    t->AddColumn("b", ctBoolean, true, "");
    t->AddColumn("n", ctNull, true, "");
    t->AddColumn("x", ctNone, true, "");
    // The byte array needs its explicit length, because its first byte is zero and would otherwise
    // end the literal at once.
    t->AddRow({QByteArray("\x00\xff\x01", 3), true, Variant::null(), "answer text"});
    t->SetEncodeStream(true);
    QString text, err;
    ASSERT_TRUE(t->SaveToCSVBuffer(text, err));
    IDataSetPtr back = CreateDataSet(0, 0, "");
    // The setting is not part of the saved text, so the reader has to be given the same one as the
    // writer.
    back->SetEncodeStream(true);
    ASSERT_TRUE(back->LoadFromCSVBuffer(text, err)) << err.toStdString();
    EXPECT_EQ(back->GetItem(0, 0).toByteArray(), QByteArray("\x00\xff\x01", 3));
    EXPECT_EQ(back->GetItem(0, 1), QVariant(true));
    EXPECT_TRUE(Variant::isNull(back->GetItem(0, 2)));
    EXPECT_EQ(back->GetItem(0, 3).toString(), "answer text"); // untyped answer cells keep their text
}

TEST(DataSetText, Files)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("t.csv");
    IDataSetPtr t = people();
    // A line break inside a cell must survive the file without being taken for the end of a row.
    t->SetItem(2, 1, "two\nlines");
    QString err;
    ASSERT_TRUE(t->SaveToCSVFile(name, err)) << err.toStdString();
    IDataSetPtr back = CreateDataSet(0, 0, "");
    ASSERT_TRUE(back->LoadFromCSVFile(name, err)) << err.toStdString();
    EXPECT_EQ(back->GetRowCount(), 3);
    EXPECT_EQ(back->GetItem(2, 1).toString(), "two\nlines");

    EXPECT_FALSE(back->LoadFromCSVFile(dir.filePath("none.csv"), err));
    EXPECT_EQ(err, "File not found:" + dir.filePath("none.csv"));

    const QString export_ = dir.filePath("e.csv");
    IDataSetPtr plain = CreateDataSet(0, 0, "");
    plain->AddColumn("a", "Первая", ctText, true, "");
    plain->AddColumn("b", "Вторая", ctText, true, "");
    plain->AddRow({"x y", "z w"});
    // This overload writes a plain export: the head has captions only, without names or types, and
    // lines end in CR LF. The file is then opened without text mode, so that the line ends are
    // compared as written.
    ASSERT_TRUE(plain->SaveToCSVFile(export_, ",", "\"", err));
    QFile f(export_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString::fromUtf8("Первая;Вторая\r\n\"x y;z w\"\r\n"));
    EXPECT_FALSE(plain->SaveToCSVFile(dir.filePath("no/such/dir/x.csv"), err));
    EXPECT_FALSE(err.isEmpty());
}

TEST(DataSetOps, AddRowsAndFilters)
{
    IDataSetPtr t = people();
    QString err;
    IDataSetPtr other = CreateDataSet(0, 0, "");
    other->AddColumn("name", ctText, true, "");
    other->AddColumn("id", ctText, true, "");
    // The columns stand in the opposite order to those of the target, and id is text here. Names
    // are only checked for existence; the cells go in by position, so "x" lands under id.
    other->AddRow({"x", "9"});
    ASSERT_TRUE(t->AddRows(other, err));
    EXPECT_EQ(t->GetRowCount(), 4);
    EXPECT_EQ(t->GetItem(3, 0).toString(), "x"); // by position
    // Copying moves the cursor of the source, which is left on its last row, here row 0.
    EXPECT_EQ(other->GetCurRowIndex(), 0);
    ASSERT_TRUE(t->AddRows(t, err)); // into itself: doubles once and ends
    EXPECT_EQ(t->GetRowCount(), 8);

    IDataSetPtr missing = CreateDataSet(0, 0, "");
    missing->AddColumn("zz", ctText, true, "");
    EXPECT_FALSE(t->AddRows(missing, err));
    EXPECT_EQ(err, "Column not exist:zz");
    IDataSetPtr narrow = CreateDataSet(0, 0, "");
    narrow->AddColumn("id", ctText, true, "");
    // The name id exists, so the name check passes, but a row of one cell does not fit two
    // columns. That failure is raised, not returned through err.
    EXPECT_THROW(t->AddRows(narrow, err), std::runtime_error);

    IDataSetPtr p = people();
    p->GotoIndex(1);
    // The text "2" matches the integer 2. The result is a new set with no name but with the
    // captions, and the cursor of the source stays on row 1.
    IDataSetPtr byId = p->FilterByFieldVariant("id", "2", 0);
    EXPECT_EQ(byId->GetRowCount(), 1);
    EXPECT_EQ(byId->GetName(), "");
    EXPECT_EQ(byId->GetHeader()->GetItemByIndex(0)->GetCaption(), QString::fromUtf8("Номер"));
    EXPECT_EQ(p->GetCurRowIndex(), 1);
    IDataSetPtr byText = p->FilterByFieldAnsiString("name", "ИВАН ПЕТРОВ", 1);
    EXPECT_EQ(byText->GetRowCount(), 0); // Cyrillic case is exact
    EXPECT_EQ(p->FilterByFieldAnsiString("name", "A,B \"Q\"", 1)->GetRowCount(), 1);
    EXPECT_THROW(p->FilterByFieldVariant("zz", 1, 1), EDataSet);
    // With no rows the unknown column is never looked up, so the same call that raised above
    // returns an empty set with the columns copied.
    IDataSetPtr none = CreateDataSet(0, 0, "");
    none->AddColumn("a", ctText, true, "");
    IDataSetPtr f = none->FilterByFieldVariant("zz", 1, 1);
    EXPECT_EQ(f->GetColCount(), 1);
    EXPECT_EQ(f->GetRowCount(), 0);
}

TEST(DataSetOps, XmlForm)
{
    IDataSetPtr t = CreateDataSet(0, 0, "list");
    t->AddColumn("id", "Номер", ctInteger, true, "");
    t->AddColumn("sum", ctNumeric, true, "");
    t->AddRow({1, 1.5});
    t->AddRow({2, QVariant()});
    // Cells are not checked against the column type, so a text in a numeric column is accepted and
    // comes out escaped.
    t->AddRow({3, "a<b&c"});
    pugi::xml_document doc;
    pugi::xml_node n = t->ToXmlNode(doc, "Table");
    EXPECT_STREQ(n.attribute("col").value(), "2");
    EXPECT_STREQ(n.attribute("row").value(), "3");
    int rows = 0;
    for (pugi::xml_node r = n.child("colvalues"); r; r = r.next_sibling("colvalues"))
        ++rows;
    EXPECT_EQ(rows, 3);
    EXPECT_STREQ(n.child("colnames").child("id").text().get(), "Номер");
    // XML writes 1.5 with a decimal comma, unlike the CSV form, which uses a point. An unassigned
    // cell and a missing caption both become empty elements.
    EXPECT_EQ(t->ToString().toStdString(),
              "<Table name=\"list\" col=\"2\" row=\"3\"><colnames><id>Номер</id><sum></sum></colnames>"
              "<colvalues><id>1</id><sum>1,5</sum></colvalues><colvalues><id>2</id><sum></sum></colvalues>"
              "<colvalues><id>3</id><sum>a&lt;b&amp;c</sum></colvalues></Table>");
}

TEST(DataSetOps, ByteArrays)
{
    const QVariant v = StringToVariantArray(QString::fromUtf8("Жa"));
    // The literal is split because "a" is a hex digit and would be read as part of the escape. In
    // 1251 the letter Ж is the byte C6.
    EXPECT_EQ(v.toByteArray(), QByteArray("\xc6" "a"));
    EXPECT_EQ(VariantArrayToString(v), QString::fromUtf8("Жa"));
    EXPECT_EQ(VariantArrayToString(QVariant(5)), "");
    // Every byte comes back as it went, the one 1251 leaves undefined (0x98) among them.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(StringToVariantArray(VariantArrayToString(QVariant(all))).toByteArray(), all);
}

// A stream column kept as text is 1251 bytes: a cell with a character 1251 lacks stops the reading with a message
// that names it, instead of a "?" stored in its place.
TEST(DataSetText, StreamCellWithACharacterWithout1251ByteIsRefused)
{
    IDataSetPtr t = CreateDataSet(0, 0, "");
    QString err;
    EXPECT_FALSE(t->LoadFromCSVBuffer(CommaTextJoin({"s:Stream", QString::fromUtf8("Łukasz")}), err));
    EXPECT_TRUE(err.contains(QString::fromUtf8("\"Ł\" (U+0141)"))) << err.toStdString();
    // The three escaped bytes are U+FFFD in UTF-8, the character that stands for byte 0x98, so it
    // is accepted where Ł is refused.
    ASSERT_TRUE(t->LoadFromCSVBuffer(CommaTextJoin({"s:Stream", QString::fromUtf8("Жa\xef\xbf\xbd")}), err))
        << err.toStdString();
    EXPECT_EQ(t->GetItem(0, 0).toByteArray(), QByteArray("\xc6" "a\x98"));
}

} // namespace

} // namespace DataSetOperations_test
