/*
 * Checks a decimal number type, an in-memory table and the Qt item model that shows it. Decimals
 * are parsed into a count of hundred-millionths and formatted back. The table tests share one set
 * of six field definitions, open the table and change it through Append or Edit, then Post or
 * Cancel, before reading cells by row and field number. The model tests put a TMemTableModel over
 * such a table and compare the shown data, the signals and the persistent indexes with what the
 * table holds.
 */
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace MemTable_test {

TEST(Decimal, ParsesDotCommaExponentAndRoundsToEightDecimals)
{
    // `raw` is the value times 100,000,000, so "1234.5" gives 123450000000. A ninth decimal rounds
    // half away from zero: -0.123456785 is -12345678.5 units and becomes -12345679, while
    // 0.000000004 is 0.4 of a unit and becomes 0.
    struct Case { const char* text; int64_t raw; };
    const Case cases[] = {
        {"1234.5", 123450000000}, {"1234,5", 123450000000}, {"0.123456789", 12345679},
        {"-0.123456785", -12345679}, {"0.000000004", 0}, {" 7 ", 700000000}, {"+3", 300000000},
        {"1e-05", 1000}, {"2.5E3", 250000000000}, {".5", 50000000}, {"5.", 500000000},
        {"92233720368.54775807", INT64_MAX}, {"0000000000000000000001.5", 150000000},
    };
    for (const Case& c : cases) {
        const auto d = Decimal::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(d->raw(), c.raw) << c.text;
    }
    // No text is read in part: two kinds of separator, inner spaces, a trailing letter or an
    // exponent without digits refuse the whole of it. The long number is one unit above INT64_MAX,
    // the largest value accepted above, so overflow is refused and not clamped.
    for (const char* text : {"", " ", "-", "1.234,56", "1 234", "12a", "1e", "1e+", "--1", "92233720368.54775808",
                             "None", "1.2.3"})
        EXPECT_FALSE(Decimal::parse(QString::fromUtf8(text)).has_value()) << text;
}

TEST(Decimal, FormatsWithSeparatorsAndDecimalRange)
{
    // The first two numbers given to toString are the least and the most decimals. With 2 and 8,
    // 1234567.5 is padded to ",50" and -0.12345678 keeps all eight; with 0 and 2, 0.125 rounds to
    // 0.13, and -0.001 rounds to a zero that loses its sign.
    const Decimal d = *Decimal::parse(u"1234567.5");
    EXPECT_EQ(d.toString(2, 8, u',', u' '), "1 234 567,50");
    EXPECT_EQ(Decimal::parse(u"-0.12345678")->toString(2, 8), "-0,12345678");
    EXPECT_EQ(Decimal::parse(u"0.125")->toString(0, 2, u'.'), "0.13");
    EXPECT_EQ(Decimal::parse(u"-0.001")->toString(0, 2, u'.'), "0");
    EXPECT_EQ(Decimal::parse(u"100")->toPlainString(), "100");
    // A footer sum beyond 64 bits keeps every digit.
    const __int128 big = __int128(INT64_MAX) * 4;
    // 4 * INT64_MAX is 36893488147419103228 units; the last eight digits are the decimals. The
    // null QChar as group separator leaves the digits ungrouped.
    EXPECT_EQ(Decimal::format(big, 2, 8, u',', QChar()), "368934881474,19103228");
}

namespace {

// The tests address fields by their place in this list: 0 id, 1 amount, 2 made, 3 ok, 4 name, 5
// any. Moving an entry breaks those numbers. Only "id" has a caption, which lets the header test
// see both a caption and the field name used in its place.
std::vector<TFieldDef> fields()
{
    return {{"id", TFieldType::Largeint, 0, "ID", true},       {"amount", TFieldType::Decimal, 0, "", true},
            {"made", TFieldType::DateTime, 0, "", true},       {"ok", TFieldType::Boolean, 0, "", true},
            {"name", TFieldType::String, 65536, "", true},     {"any", TFieldType::Variant, 255, "", true}};
}

// Adds one posted row, giving the values to the fields from number 0 up. A `{}` in the list is an
// invalid QVariant and leaves a null cell.
void addRow(TMemTable& t, std::initializer_list<QVariant> values)
{
    t.Append();
    int f = 0;
    for (const QVariant& v : values)
        t.SetValue(f++, v);
    t.Post();
}

} // namespace

TEST(MemTable, ConvertsValuesPerFieldTypeAndKeepsNulls)
{
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    addRow(t, {"12", "0.5", "2023-09-13 10:20:30", "True", "Пётр", 7});
    // An empty text means null for the number, date, and Boolean fields, since none of them can
    // hold it. The String field keeps it as a value, and a nullptr variant is null even in the
    // Variant field.
    addRow(t, {"", "", "", QVariant(), "", QVariant::fromValue(nullptr)});
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.Cell(0, 0).toLongLong(), 12);
    EXPECT_EQ(t.Cell(0, 1).value<Decimal>().raw(), 50000000);
    EXPECT_EQ(t.Cell(0, 2).toDateTime(), QDateTime(QDate(2023, 9, 13), QTime(10, 20, 30)));
    EXPECT_TRUE(t.Cell(0, 3).toBool());
    EXPECT_EQ(t.Cell(0, 4).toString(), QString::fromUtf8("Пётр"));
    EXPECT_EQ(t.Cell(0, 5).toInt(), 7);
    for (int f : {0, 1, 2, 3, 5})
        EXPECT_TRUE(t.IsNull(1, f)) << f;
    EXPECT_FALSE(t.IsNull(1, 4)); // an empty text is a text
    // Field names are found ignoring case; an unknown name throws and gives no index such as -1.
    EXPECT_EQ(t.FieldByName("AMOUNT"), 1);
    EXPECT_THROW(t.FieldByName("missing"), EMemTable);
}

// Rows made empty where they stay, as a merge fills them in place, are null cells after the held ones; the cursor
// goes to the last as after AppendStoredRows, and a filled cell reads as any other.
TEST(MemTable, EmptyRowsAreAppendedAsNullCells)
{
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    addRow(t, {"12", "0.5", "2023-09-13 10:20:30", "True", "Пётр", 7});
    t.AppendEmptyRows(2);
    // One held row plus two empty ones: the new rows are 1 and 2, and the cursor stands on row 2.
    ASSERT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.Cell(0, 0).toLongLong(), 12);
    for (int row : {1, 2})
        for (int f = 0; f < t.FieldCount(); ++f)
            EXPECT_TRUE(t.IsNull(row, f)) << row << " " << f;
    // Written with no Edit or Post around it, unlike SetValue, which needs an open edit.
    t.SetStoredCell(2, 4, QStringLiteral("Иван"));
    EXPECT_EQ(t.Cell(2, 4).toString(), QStringLiteral("Иван"));
    // A count of zero is allowed and adds nothing.
    t.AppendEmptyRows(0);
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST(MemTable, RefusesTextsItsFieldCannotTake)
{
    // `message` is the exact text the user gets, with the refused value quoted in it, so a change
    // of wording has to be made here too.
    struct Case { int field; const char* text; const char* message; };
    const Case cases[] = {
        {0, "12.5", "'12.5' не является целым числом"},
        {1, "1.234,56", "'1.234,56' не является числом"},
        {2, "None", "'None' не является датой и временем"},
        {2, "2023-02-30", "'2023-02-30' не является датой и временем"},
        {3, "maybe", "'maybe' не является логическим значением"},
    };
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    // One appended row serves all the cases: a refused value leaves the row in edit, and the next
    // SetValue can follow at once.
    t.Append();
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(t.SetValue(c.field, QString::fromUtf8(c.text), error)) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.message));
    }
    // Cancel after Append drops the new row altogether, so the count returns to 0. It also ends
    // the edit, which is why the SetValue below throws.
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_THROW(t.SetValue(0, 1), EMemTable); // not editing
}

TEST(MemTable, EditPostCancelAndCursor)
{
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    addRow(t, {1, "1", {}, {}, "a", {}});
    addRow(t, {2, "2", {}, {}, "b", {}});
    // Posting an appended row leaves the cursor on it, here the second row, number 1.
    EXPECT_EQ(t.RecNo(), 1);
    ASSERT_TRUE(t.First());
    t.Edit();
    t.SetValue("name", "changed");
    // During an edit, Value reads the pending value; Cancel brings back the posted one.
    EXPECT_EQ(t.Value("name").toString(), "changed");
    t.Cancel();
    EXPECT_EQ(t.Value("name").toString(), "a");
    t.Edit();
    t.SetValue("name", "changed");
    t.Post();
    EXPECT_EQ(t.Cell(0, 4).toString(), "changed");
    int seen = 0;
    // The usual walk over a table: First and Next return false when there is no row to stand on,
    // so an empty table would skip the body. The walk ends past the last row with Eof set.
    for (bool more = t.First(); more; more = t.Next())
        ++seen;
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(t.Eof());
    // The walk above left the cursor at the end, so a current row is chosen before Delete. The row
    // with id 2 then moves up to row 0.
    t.SetRecNo(0);
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.Cell(0, 0).toLongLong(), 2);
}

TEST(MemTable, SortsByTypedKeysWithNullsFirstAndKeepsTheCurrentRecord)
{
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    addRow(t, {3, "10", {}, {}, "б", "x"});
    addRow(t, {1, "9.99", {}, {}, "А", {}});
    addRow(t, {2, {}, {}, {}, "в", "y"});
    t.SetRecNo(0); // id 3
    t.SetSortOrder("[amount] ASC");
    EXPECT_EQ(t.SortOrder(), "[amount] ASC");
    EXPECT_EQ(t.Cell(0, 0).toLongLong(), 2); // null first
    EXPECT_EQ(t.Cell(1, 0).toLongLong(), 1); // 9.99 before 10: numbers, not texts
    EXPECT_EQ(t.Cell(2, 0).toLongLong(), 3);
    // The cursor follows the record and not the row number: id 3 was current at row 0 and is still
    // current at row 2.
    EXPECT_EQ(t.Value("id").toLongLong(), 3);
    t.SetSortOrder("[NAME] DESC"); // Cyrillic texts ignoring case
    EXPECT_EQ(t.Cell(0, 4).toString(), QString::fromUtf8("в"));
    EXPECT_EQ(t.Cell(2, 4).toString(), QString::fromUtf8("А"));
    // The edit goes to id 3, which stayed current through both sorts. It becomes the only row with
    // a date and so comes first in the descending order, with the nulls last.
    t.Edit();
    t.SetValue("made", QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)));
    t.Post();
    t.SetSortOrder("[made] DESC");
    EXPECT_EQ(t.Cell(0, 2).toDateTime(), QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(t.Cell(0, 2).toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(t.IsNull(2, 2));
    // An unknown field clears the sort and raises nothing: the order text becomes empty and the
    // rows return to 3, 1, 2.
    t.SetSortOrder("[nosuch] ASC");
    EXPECT_EQ(t.SortOrder(), "");
    EXPECT_EQ(t.Cell(0, 0).toLongLong(), 3); // the order rows were added in
}

// A field of number texts sorts its numbers by value, below the nulls and above the texts that are no number; a
// new set of fields sorts such texts as texts again.
TEST(MemTable, NumberTextsSortByValue)
{
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    const int any = t.FindField("any");
    for (const QVariant& v : {QVariant("9.50"), QVariant("abc"), QVariant("12.00"), QVariant(), QVariant("-0.75"),
                              QVariant("Abc"), QVariant("10")})
        addRow(t, {t.RecordCount(), {}, {}, {}, {}, v});
    // Lists the column in its present row order. Nulls are spelled out, since a null cell would
    // otherwise read as an empty text.
    auto shown = [&t, any] {
        QStringList out;
        for (int r = 0; r < t.RecordCount(); ++r)
            out << (t.IsNull(r, any) ? QStringLiteral("null") : t.Cell(r, any).toString());
        return out;
    };
    t.SortByField(any, true);
    EXPECT_EQ(shown(), (QStringList{"null", "-0.75", "10", "12.00", "9.50", "Abc", "abc"})); // as texts
    t.SetRecNo(1);
    t.SetNumberTexts(any, true); // sorts again at once, keeping the current record
    EXPECT_EQ(shown(), (QStringList{"null", "-0.75", "9.50", "10", "12.00", "Abc", "abc"}));
    EXPECT_EQ(t.Value("any").toString(), "-0.75");
    // Descending is the exact reverse, so the nulls go last and the texts that are no number come
    // first.
    t.SortByField(any, false);
    EXPECT_EQ(shown(), (QStringList{"abc", "Abc", "12.00", "10", "9.50", "-0.75", "null"}));
    EXPECT_EQ(t.Cell(2, any).toString(), "12.00"); // the text as it came
    // Setting the definitions again drops the flag even though the fields are the same ones.
    t.SetFieldDefs(fields());
    EXPECT_FALSE(t.NumberTexts(any));
}

TEST(MemTable, MarksFollowRowsThroughSortAndDelete)
{
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    for (int i = 0; i < 4; ++i)
        addRow(t, {i, {}, {}, {}, {}, {}});
    t.SetMarked(1, true);
    t.SetMarked(3, true);
    t.SortByField(0, false); // 3 2 1 0
    // Marks belong to records: ids 1 and 3 were marked, and after the sort they stand at rows 2
    // and 0. MarkedRows gives the present row numbers in ascending order.
    EXPECT_EQ(t.MarkedRows(), (std::vector<int>{0, 2}));
    t.SetRecNo(0);
    t.Delete();
    EXPECT_EQ(t.MarkedCount(), 1);
    // Deleting id 3 takes its mark along. The rows are now 2 1 0, so the mark left on id 1 is at
    // row 1.
    EXPECT_TRUE(t.IsMarked(1));
}

TEST(MemTableModel, ShowsFormatsWithoutCopyingAndResetsOncePerBulkFill)
{
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    TMemTableModel m(&t);
    int resets = 0, inserts = 0;
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    // Between DisableControls and EnableControls the model sends no insert signals; one reset at
    // the end makes views read everything once. The row added later, outside such a pair, is
    // announced as an insert.
    t.DisableControls();
    addRow(t, {1234567, "1234567.5", "2023-09-13", "1", "Текст", {}});
    addRow(t, {1, "-0.12345678", "2023-09-13 10:20:30", "0", "", {}});
    t.EnableControls();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(inserts, 0);
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 7); // check column + fields
    // Column 0 holds the check boxes, so field f is shown in column f + 1; ColumnOfField does that
    // step.
    auto text = [&](int row, int field) { return m.index(row, TMemTableModel::ColumnOfField(field)).data().toString(); };
    EXPECT_EQ(text(0, 0), "1234567");
    // Groups are parted by a no-break space and decimals by a comma, with at least two decimals
    // and at most eight.
    EXPECT_EQ(text(0, 1), QString::fromUtf8("1\u00A0234\u00A0567,50"));
    EXPECT_EQ(text(1, 1), "-0,12345678");
    // A date whose time is midnight is shown without the time.
    EXPECT_EQ(text(0, 2), "13.09.2023");
    EXPECT_EQ(text(1, 2), "13.09.2023 10:20:30");
    EXPECT_EQ(m.index(0, TMemTableModel::ColumnOfField(3)).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "ID");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "amount");
    EXPECT_EQ(Qt::Alignment(m.index(0, 2).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight, Qt::AlignRight);
    addRow(t, {2, {}, {}, {}, {}, {}});
    EXPECT_EQ(inserts, 1);
    // The check column writes the table's marks.
    EXPECT_TRUE(m.setData(m.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(t.IsMarked(2));
}

TEST(MemTableModel, ShowsTheWordsOfAColumnsCodesAndKeepsTheCodes)
{
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    TMemTableModel m(&t);
    // "name" holds texts, "id" numbers, "ok" Booleans; each is given words.
    const QHash<QString, QString> status{{"1", "Успешно"}, {"-2", "Отказ"}, {"restricted", "Ограничить"}};
    // Columns are named ignoring case. With no third argument, a code that has no word is shown as
    // it is.
    m.SetValueWords("NAME", status);
    m.SetValueWords("id", status, "Другой");
    m.SetValueWords("ok", status, "Другой");
    // The same codes go in as a number and as a text, to show that the number 1 finds the key "1"
    // just as the text does.
    const struct
    {
        QVariant id;
        const char* name;
        const char* idShown;
        const char* nameShown;
    } cases[] = {
        {1, "1", "Успешно", "Успешно"},
        {-2, " -2 ", "Отказ", "Отказ"},          // a text is read trimmed
        {7, "7", "Другой", "7"},                  // without a word: the other word where given, else the code
        {5, "Restricted", "Другой", "Ограничить"}, // keys match ignoring case
        {{}, "None", "", ""},                     // nothing set stays empty, never the other word
        {3, "", "Другой", ""},
    };
    for (const auto& c : cases)
        addRow(t, {c.id, {}, {}, true, QString::fromUtf8(c.name), {}});
    auto shown = [&](int row, int field) { return m.index(row, TMemTableModel::ColumnOfField(field)).data().toString(); };
    for (int row = 0; row < int(std::size(cases)); ++row) {
        EXPECT_EQ(shown(row, 0), QString::fromUtf8(cases[row].idShown)) << row;
        EXPECT_EQ(shown(row, 4), QString::fromUtf8(cases[row].nameShown)) << row;
        // The cell keeps its code for the rules and the requests.
        EXPECT_EQ(t.Cell(row, 4).toString(), QString::fromUtf8(cases[row].name)) << row;
        // A Boolean shows its check box, not a word.
        EXPECT_EQ(shown(row, 3), QString()) << row;
    }
    // Empty words show the codes again.
    m.SetValueWords("name", {});
    EXPECT_EQ(shown(0, 4), "1");
}

TEST(MemTableModel, SortKeepsPersistentIndexesOnTheirRecords)
{
    TMemTable t;
    t.SetFieldDefs(fields());
    t.Open();
    TMemTableModel m(&t);
    for (int i = 0; i < 5; ++i)
        addRow(t, {i, {}, {}, {}, {}, {}});
    // Column 1 is the "id" field. Views hold selection and the current cell as persistent indexes,
    // so a sort has to move them: id 1 goes from row 1 to row 3 in the order 4 3 2 1 0.
    QPersistentModelIndex p(m.index(1, 1));
    t.SortByField(0, false);
    EXPECT_EQ(p.row(), 3);
    EXPECT_EQ(p.data().toString(), "1");
}

} // namespace MemTable_test
