/*
 * Checks how CopyTo turns an answer's table of texts into the typed fields and rows of a
 * TMemTable. Small tables built by hand pin down the conversion of single cells, the choice of
 * columns and the state left after a failure. Big ones make the copy work in slices, whose joined
 * result must equal a row-by-row copy. The later tests compare a table that still reads the
 * answer's cells with one that took its own copy, through sorting, edits, refills and writes from
 * several threads. CopyTo returns false and fills the error text when a cell or the column choice
 * is refused.
 */
#include "core/answers/GridTableCopy.h"

#include "core/answers/AnswerParser.h"
#include "platform/MemTableModel.h"

#include <QDateTime>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

namespace GridTableCopy_test {

namespace {

// One column of the given type text and one row per cell text.
IDataSetPtr column(const QString& type, const QStringList& cells)
{
    // The two numbers do not limit the table: bigTable passes the same 1 and 16 and then adds 20
    // columns and thousands of rows.
    IDataSetPtr t = CreateDataSet(1, 16, "list");
    t->AddColumn("c", "Колонка", ctNone, true, type);
    for (const QString& c : cells)
        t->AddRow({c});
    return t;
}

} // namespace

// One table of a single column and a single row is copied for each case, so a failure points at
// one type text and one cell.
TEST(GridTableCopy, ConvertsEachTypeTextsCells)
{
    // An invalid QVariant in expected means that the cell must come out null; field is the field
    // type that the column's type text must give.
    struct Case { const char* type; const char* cell; QVariant expected; TFieldType field; };
    const QDateTime moment(QDate(2023, 9, 13), QTime(10, 20, 30));
    // A Decimal's raw value counts units of 0.00000001: 1234.5 is 123450000000, and 0.123456789
    // rounds at the eighth place to 12345679. Point and comma both separate decimals. An empty
    // cell is null except under "internal_str", which keeps an empty string. "None" is null for
    // numbers and dates, yet stays a plain text under "str" and "internal_str".
    const Case cases[] = {
        {"decimal", "1234.5", QVariant::fromValue(Decimal::fromRaw(123450000000)), TFieldType::Decimal},
        {"decimal", "1234,5", QVariant::fromValue(Decimal::fromRaw(123450000000)), TFieldType::Decimal},
        {"decimal", "0.123456789", QVariant::fromValue(Decimal::fromRaw(12345679)), TFieldType::Decimal},
        {"decimal", "", QVariant(), TFieldType::Decimal},
        {"decimal", "None", QVariant(), TFieldType::Decimal},
        {"datetime", "2023-09-13 10:20:30", moment, TFieldType::DateTime},
        {"datetime", "", QVariant(), TFieldType::DateTime},
        {"datetime", "None", QVariant(), TFieldType::DateTime},
        {"DateTime", "2023-09-13", QDateTime(QDate(2023, 9, 13), QTime(0, 0)), TFieldType::DateTime},
        {"int", "12", qlonglong(12), TFieldType::Largeint},
        {"int", "", QVariant(), TFieldType::Largeint},
        {"int", "None", QVariant(), TFieldType::Largeint},
        {"str", "None", QString("None"), TFieldType::Variant},
        {"str", "Оплата «услуг»", QString::fromUtf8("Оплата «услуг»"), TFieldType::Variant},
        {"str", "", QVariant(), TFieldType::Variant},
        {"date", "2023-09-13", QString("2023-09-13"), TFieldType::Variant},
        {"date", "None", QVariant(), TFieldType::Variant},
        {"internal_str", "None", QString("None"), TFieldType::String},
        {"internal_str", "", QString(""), TFieldType::String},
        {"", "7", QString("7"), TFieldType::Variant},
        {"money", "7", QString("7"), TFieldType::Variant}, // unknown type text: nothing lost
    };
    for (const Case& c : cases) {
        // Without the trace a failed check would give only the line, which is the same for all the
        // cases.
        SCOPED_TRACE(std::string(c.type) + " [" + c.cell + "]");
        TMemTable mem;
        QString error;
        ASSERT_TRUE(CopyTo(column(c.type, {QString::fromUtf8(c.cell)}), mem, nullptr, error)) << error.toStdString();
        ASSERT_EQ(mem.RecordCount(), 1);
        EXPECT_EQ(mem.Field(0).DataType, c.field);
        EXPECT_EQ(mem.Field(0).DisplayLabel, QString::fromUtf8("Колонка"));
        const QVariant& v = mem.Cell(0, 0);
        // Validity is compared first, so a null that became an empty string or a zero is reported
        // as such.
        EXPECT_EQ(v.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            // QVariant's equality converts between numeric types, so an int 12 would equal a
            // qlonglong 12; the stored type needs its own check.
            EXPECT_EQ(v.metaType(), c.expected.metaType());
            EXPECT_EQ(v, c.expected);
        }
    }
}

// Each column holds a good, a bad and a good cell. Exactly one record afterwards shows that the
// row before the bad one was kept and that the copy did not go on to the third.
TEST(GridTableCopy, StopsAtTheFirstCellItsFieldCannotTakeAndKeepsTheRowsBefore)
{
    for (const auto& [type, bad, message] :
         {std::tuple{"decimal", "1.234,56", "'1.234,56' не является числом"},
          std::tuple{"int", "12a", "'12a' не является целым числом"},
          std::tuple{"datetime", "13.09.2023", "'13.09.2023' не является датой и временем"}}) {
        TMemTable mem;
        QString error;
        // The good cell has to suit the column: "1" is fine for a decimal or an int but is no
        // date, and the copy would then stop at row 0.
        const QString good = QString(type) == "datetime" ? "2023-09-13" : "1";
        EXPECT_FALSE(CopyTo(column(type, {good, bad, good}), mem, nullptr, error)) << type;
        EXPECT_EQ(error, QString::fromUtf8(message));
        EXPECT_EQ(mem.RecordCount(), 1);
        // A failed copy must still leave the table usable: no row half entered, and the controls
        // enabled again.
        EXPECT_EQ(mem.State(), TMemTable::TState::Browse);
        EXPECT_FALSE(mem.ControlsDisabled());
    }
}

TEST(GridTableCopy, ChoosesColumnsInTheTablesOrder)
{
    // The columns differ in visibility and type, and "flag" has an empty type text, so its Boolean
    // field can only come from ctBoolean.
    IDataSetPtr t = CreateDataSet(4, 4, "list");
    t->AddColumn("a", ctNone, true, "int");
    t->AddColumn("b", ctNone, false, "str");
    t->AddColumn("c", ctNone, true, "str");
    t->AddColumn("flag", ctBoolean, true, "");
    t->AddRow({"1", "x", "y", QVariant()});
    TMemTable mem;
    QString error;
    // Names are matched without regard to case and a name the table lacks is passed over. The
    // request says "B" before "a", but the fields come out as a, b, because the table's own order
    // decides.
    ASSERT_TRUE(CopyTo(t, mem, CreateStringCollection(QStringList{"B", "a", "missing"}), error));
    ASSERT_EQ(mem.FieldCount(), 2);
    EXPECT_EQ(mem.Field(0).Name, "a");
    EXPECT_EQ(mem.Field(1).Name, "b");
    // A hidden column is copied when asked for, and its field stays hidden.
    EXPECT_FALSE(mem.Field(1).Visible);
    EXPECT_EQ(mem.RecNo(), 0);

    // An empty collection means all columns, not none. The same TMemTable is filled again, so its
    // two earlier fields must give way to the four new ones.
    ASSERT_TRUE(CopyTo(t, mem, CreateStringCollection(), error));
    ASSERT_EQ(mem.FieldCount(), 4);
    EXPECT_EQ(mem.Field(3).DataType, TFieldType::Boolean);
    EXPECT_TRUE(mem.IsNull(0, 3)); // a screen's Boolean column stays null until set

    // When names are given but none matches, the copy is refused, and the four fields of the
    // previous fill are gone too.
    EXPECT_FALSE(CopyTo(t, mem, CreateStringCollection(QStringList{"nothing"}), error));
    EXPECT_EQ(error, "Empty column names");
    EXPECT_EQ(mem.FieldCount(), 0);
}

TEST(GridTableCopy, AllAsTextMakesTextFieldsAndMarksTheAnswerColumns)
{
    IDataSetPtr t = CreateDataSet(2, 2, "list");
    t->AddColumn("n", ctNone, true, "int");
    t->AddColumn("d", ctNone, true, "decimal");
    t->AddRow({"007", "1.50"});
    TMemTable mem;
    QString error;
    // The extra true selects the overload that makes every field a text one, so "007" keeps its
    // zeros and "1.50" its last digit, which a number would lose.
    ASSERT_TRUE(CopyTo(t, mem, nullptr, true, error));
    EXPECT_EQ(mem.Field(0).DataType, TFieldType::String);
    EXPECT_EQ(mem.Cell(0, 0).toString(), "007");
    EXPECT_EQ(mem.Cell(0, 1).toString(), "1.50");
    // The copy writes to the answer as well: the header of the source table now says
    // "internal_str" where it said "decimal". Whoever uses the same answer later sees the changed
    // type.
    EXPECT_EQ(t->GetHeader()->GetItemByName("d")->GetProcType(), "internal_str");
}

TEST(GridTableCopy, TableWithoutRowsGivesEveryFieldAndNoRows)
{
    TMemTable mem;
    QString error;
    // An answer without rows is a success, and the table is open with its fields in place, so a
    // grid can still show its headings.
    ASSERT_TRUE(CopyTo(column("decimal", {}), mem, nullptr, error));
    EXPECT_EQ(mem.FieldCount(), 1);
    EXPECT_TRUE(mem.Active());
    EXPECT_TRUE(mem.IsEmpty());
}

namespace {

// A table big enough to be converted in slices: an int, a decimal and a date-time column among texts.
IDataSetPtr bigTable(int rows, std::initializer_list<int> badRows)
{
    IDataSetPtr t = CreateDataSet(1, 16, "list");
    t->AddColumn("n", "N", ctNone, true, "int");
    t->AddColumn("sum", "Сумма", ctNone, true, "decimal");
    t->AddColumn("at", "Дата", ctNone, true, "datetime");
    // Three typed columns and these 17 make 20, so index 19 used by the tests is the last text
    // column.
    for (int c = 0; c < 17; ++c)
        t->AddColumn(QStringLiteral("s%1").arg(c), "S", ctNone, true, "str");
    for (int r = 0; r < rows; ++r) {
        TArrayOfVariant row;
        const bool bad = std::find(badRows.begin(), badRows.end(), r) != badRows.end();
        // A bad row gets a text such as "x2500" in the decimal column. It carries its own row
        // number, so the error message tells which bad row stopped the copy.
        row << QString::number(r) << (bad ? QStringLiteral("x%1").arg(r) : QStringLiteral("%1.25").arg(r))
            << QStringLiteral("2023-09-13 10:20:30");
        for (int c = 0; c < 17; ++c)
            row << QStringLiteral("т%1").arg(r);
        // Every cell but the date depends on the row number, so a slice put in the wrong place
        // shows up in the values.
        t->AddRow(row);
    }
    return t;
}

} // namespace

TEST(GridTableCopy, BigTableKeepsRowsInOrderAndTypes)
{
    TMemTable mem;
    QString err;
    // Converted in slices on several threads: rows on both sides of the slices' ends.
    ASSERT_TRUE(CopyTo(bigTable(25000, {}), mem, nullptr, err)) << err.toStdString();
    ASSERT_EQ(mem.RecordCount(), 25000);
    EXPECT_EQ(mem.RecNo(), 0);
    for (int r : {0, 1499, 1500, 2499, 2500, 3001, 9999, 10000, 20000, 24999}) {
        EXPECT_EQ(mem.Cell(r, 0), QVariant(qlonglong(r)));
        // The expected raw value is the row number in units of 0.00000001 plus 0.25: row 1499
        // gives 149900000000 + 25000000, that is 1499.25. The cast to qint64 comes before the
        // multiplication because the product does not fit an int.
        EXPECT_EQ(mem.Cell(r, 1).value<Decimal>().toString(), Decimal::fromRaw(qint64(r) * 100000000 + 25000000).toString());
        EXPECT_EQ(mem.Cell(r, 2).toDateTime(), QDateTime(QDate(2023, 9, 13), QTime(10, 20, 30)));
        EXPECT_EQ(mem.Cell(r, 19).toString(), QStringLiteral("т%1").arg(r));
    }
}

TEST(GridTableCopy, BigTableStopsAtItsFirstBadRow)
{
    TMemTable mem;
    QString err;
    // The bad rows are listed out of order on purpose. The lowest row must win, here 2500 and not
    // 5000, whichever slice meets its bad cell first.
    EXPECT_FALSE(CopyTo(bigTable(6000, {5000, 2500}), mem, nullptr, err));
    EXPECT_TRUE(err.contains(QStringLiteral("x2500"))) << err.toStdString();
    EXPECT_EQ(mem.RecordCount(), 2500) << "the rows before the bad one stay, as a row-by-row copy leaves them";
    // A bad row in a middle slice, with more in the slices after it.
    EXPECT_FALSE(CopyTo(bigTable(25000, {22000, 17000, 12345}), mem, nullptr, err));
    EXPECT_TRUE(err.contains(QStringLiteral("x12345"))) << err.toStdString();
    // Rows 0 to 12344 remain, so the count equals the number of the bad row. The table was filled
    // by the failed copy above, and none of those rows may be left in it.
    EXPECT_EQ(mem.RecordCount(), 12345);
    EXPECT_EQ(mem.Cell(12344, 0), QVariant(qlonglong(12344)));
}

namespace {

// Every kind of column, with empty, "None", blank and number-like cells among the values, and equal values to see the
// sort keep the rows' order among them.
IDataSetPtr mixedTable(int rows)
{
    IDataSetPtr t = CreateDataSet(8, 16, "list");
    t->AddColumn("s", "Текст", ctNone, true, "str");
    t->AddColumn("n", "Целое", ctNone, true, "int");
    t->AddColumn("d", "Сумма", ctNone, true, "decimal");
    t->AddColumn("at", "Время", ctNone, true, "datetime");
    t->AddColumn("day", "День", ctNone, true, "date");
    t->AddColumn("txt", "Текст", ctNone, true, "internal_str");
    t->AddColumn("pct", "Процент", ctNone, true, "str");
    // The same words in different case, a number-like text, blanks and "None" give the sort and
    // the null check something to disagree about.
    const char* const texts[] = {"Оплата", "", "None", "  ", "оплата", "12.5", "Б", "а"};
    for (int r = 0; r < rows; ++r) {
        // Since 7 and 11 share no factor, k takes each value from 0 to 10 once in every 11 rows,
        // starting 0, 7, 3, 10. Values therefore come unsorted, and equal ones recur. Each special
        // cell below hangs on one value of k, so the columns are not all null in the same row.
        const int k = (r * 7) % 11;
        t->AddRow({QString::fromUtf8(texts[r % 8]), k == 3 ? QString() : k == 4 ? "None" : QString::number(k * 13 % 17 - 8),
                   k == 5 ? " " : QStringLiteral("%1.%2").arg(k - 5).arg(r % 3), k == 6 ? "None" : QStringLiteral("2023-0%1-1%2 10:2%3:00").arg(1 + k % 9).arg(r % 10).arg(k % 10),
                   k == 7 ? "None" : QStringLiteral("2023-09-%1").arg(10 + k), QString::fromUtf8(texts[(r + 3) % 8]),
                   k == 8 ? "—" : QString::number(k % 4) + ".00"});
    }
    return t;
}

// The table as the server sends it, read back by the answer parser: its rows keep their texts in one block each.
IDataSetPtr parsedAgain(const IDataSetPtr& table)
{
    const auto escaped = [](QString text) {
        // The ampersand has to be replaced first; done last, it would turn the "&lt;" just written
        // into "&amp;lt;".
        return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0</result>"
                                 "<result_text>Операция успешно завершена.</result_text><date>20261215101530</date>"
                                 "<transact>1</transact><ext_transact>2</ext_transact><status_text>Команда выполнена</status_text>"
                                 "<table name=\"list\" col=\"%1\" row=\"%2\"><colnames>")
                      .arg(table->GetColCount())
                      .arg(table->GetRowCount());
    const IColumnHeadCollectionPtr header = table->GetHeader();
    for (int c = 0; c < header->GetCount(); ++c) {
        const IColumnHeadItemPtr h = header->GetItemByIndex(c);
        // All the texts go into one arg call, which fills the places in a single pass, so a
        // percent sign inside a caption is not taken for another place.
        xml += QStringLiteral("<%1 type=\"%2\">%3</%1>").arg(h->GetName(), h->GetProcType(), escaped(h->GetCaption()));
    }
    xml += "</colnames>";
    for (int r = 0; r < table->GetRowCount(); ++r) {
        xml += "<colvalues>";
        for (int c = 0; c < header->GetCount(); ++c)
            xml += QStringLiteral("<%1>%2</%1>").arg(header->GetItemByIndex(c)->GetName(), escaped(table->GetItem(r, c).toString()));
        xml += "</colvalues>";
    }
    xml += "</table></response>";
    IResultCMDPtr res;
    QString error;
    // A failed parse gives a null table, which the caller must check before using it.
    if (!ParseXML("getlist", nullptr, "semtra/krv.py", xml.toUtf8(), res, error) || !res)
        return nullptr;
    return res->GetDefaultTable();
}

// The table's rows in the shown order as the model shows them, with their storage rows and nulls.
QStringList shown(const TMemTable& mem)
{
    TMemTableModel model(const_cast<TMemTable*>(&mem));
    QStringList out;
    for (int r = 0; r < mem.RecordCount(); ++r) {
        // The storage row leads each line, so two tables with equal values in a different order of
        // rows do not compare equal.
        QString line = QString::number(mem.StorageRow(r));
        for (int f = 0; f < mem.FieldCount(); ++f) {
            QDate date;
            QTime time;
            // One line joins what the model displays, the null mark, the cell's value, its
            // wall-clock date and the type name of the stored cell. A difference in any of these
            // between two tables makes their lists differ.
            line += QLatin1Char('|') + model.DisplayText(r, f) + (mem.IsNull(r, f) ? "∅" : "") +
                    mem.Cell(r, f).toString() + (mem.CellWallClock(r, f, date, time) ? date.toString() : QString()) +
                    QLatin1String(mem.StoredCell(r, f).typeName());
        }
        out << line;
    }
    return out;
}

} // namespace

// The grid table reads the answer's cells in place until a row changes, then from its own copy: both read and sort
// alike, on every kind of field, either way.
TEST(GridTableCopy, ReadInPlaceAndOwnCellsShowAndSortAlike)
{
    const IDataSetPtr parsed = parsedAgain(mixedTable(60));
    ASSERT_TRUE(parsed);
    // The same data comes in two forms: rows added one by one, and rows made by the parser.
    // Reading in place has to work on both.
    for (const IDataSetPtr& answer : {mixedTable(60), parsed}) {
        TMemTable inPlace, own;
        QString error;
        ASSERT_TRUE(CopyTo(answer, inPlace, nullptr, error)) << error.toStdString();
        ASSERT_TRUE(CopyTo(answer, own, nullptr, error)) << error.toStdString();
        own.SetStoredCell(0, 0, own.StoredCell(0, 0)); // a change to a row: the table takes its own copy of the cells
        // The column holds texts such as "3.00" and one "—". The setting is made on both tables,
        // as it has to be for their lists to be comparable.
        inPlace.SetNumberTexts(inPlace.FindField("pct"), true);
        own.SetNumberTexts(own.FindField("pct"), true);
        ASSERT_EQ(shown(inPlace), shown(own));
        for (int f = 0; f < inPlace.FieldCount(); ++f)
            for (const bool ascending : {true, false}) {
                SCOPED_TRACE(inPlace.Field(f).Name.toStdString() + (ascending ? " ASC" : " DESC"));
                // This table is sorted just once from the order of the answer, while the other two
                // carry the order of every earlier sort. All three must agree, so the order among
                // equal values may not depend on how the rows stood before.
                TMemTable fresh;
                ASSERT_TRUE(CopyTo(answer, fresh, nullptr, error));
                fresh.SetNumberTexts(fresh.FindField("pct"), true);
                fresh.SortByField(f, ascending);
                inPlace.SortByField(f, ascending);
                own.SortByField(f, ascending);
                EXPECT_EQ(shown(inPlace), shown(own));
                EXPECT_EQ(shown(fresh), shown(own)) << "sorted before any cell was kept whole";
            }
        const QStringList rows = shown(own);
        // Comparing tables alone would also pass if sorting did nothing. The last sort is by "pct"
        // descending, and row 0 holds "0.00" there, so it cannot remain first.
        EXPECT_NE(rows.first().section('|', 0, 0), "0") << "the last sort moved the rows";
    }
}

// The rows a grid table took stay as they were whatever becomes of the answer, and a cell a screen kept stays as it
// was when the grid is filled again.
TEST(GridTableCopy, RowsStayWhenTheAnswerChangesOrGoesAndKeptCellsWhenTheGridIsRefilled)
{
    IDataSetPtr answer = mixedTable(30);
    TMemTable mem;
    QString error;
    ASSERT_TRUE(CopyTo(answer, mem, nullptr, error));
    const QStringList before = shown(mem);
    // These two variants outlive the rows they were read from: the answer is cleared first, and
    // then the table itself is refilled.
    const QVariant keptText = mem.Cell(0, 0);
    const QVariant keptSum = mem.Cell(2, 2);
    answer->SetItem(0, 0, QStringLiteral("изменено"));
    answer->SetItem(2, 2, QStringLiteral("999.99"));
    EXPECT_EQ(shown(mem), before) << "a change to the answer after the copy is not the grid's";
    // Clearing the rows and then dropping the test's pointer are two separate ways for the answer
    // to go; the grid must survive both.
    answer->Clear(true);
    answer.reset();
    EXPECT_EQ(shown(mem), before) << "the grid owns its share of the answer's rows";

    ASSERT_TRUE(CopyTo(column("str", {"другой список"}), mem, nullptr, error));
    EXPECT_EQ(mem.Cell(0, 0).toString(), QString::fromUtf8("другой список"));
    EXPECT_EQ(keptText.toString(), QString::fromUtf8("Оплата"));
    // In row 2 of mixedTable k is 14 % 11 = 3, so the sum is 3 - 5 = -2 with r % 3 = 2 after the
    // point: "-2.2", or -220000000 raw.
    EXPECT_EQ(keptSum.value<Decimal>().raw(), -220000000);
}

// Edits, appended and deleted rows on a table read in place: the row changed, the others and the marks as they were.
TEST(GridTableCopy, EditsOfATableReadInPlaceKeepEveryOtherCellAndTheMarks)
{
    const IDataSetPtr answer = mixedTable(12);
    // The second table gets the same copy and the same sort but no edits, so it serves as the
    // reference for every cell that must not change.
    TMemTable mem, untouched;
    QString error;
    ASSERT_TRUE(CopyTo(answer, mem, nullptr, error));
    ASSERT_TRUE(CopyTo(answer, untouched, nullptr, error));
    mem.SortByField(mem.FindField("d"), false);
    untouched.SortByField(untouched.FindField("d"), false);
    mem.SetMarked(3, true);
    // The storage row is taken before the edit, to show afterwards that the edited row is still
    // the same one in the same place.
    const int storage = mem.StorageRow(5);

    mem.SetRecNo(5);
    mem.Edit();
    // The value is given as a text and must arrive as a Decimal: 100.5 is 10050000000 raw.
    mem.SetValue(mem.FindField("d"), QStringLiteral("100.5"));
    mem.Post();
    EXPECT_EQ(mem.Cell(5, mem.FindField("d")).value<Decimal>().raw(), 10050000000);
    // The table is sorted by the very field that was edited, yet posting the row does not move it.
    EXPECT_EQ(mem.StorageRow(5), storage);
    EXPECT_TRUE(mem.IsMarked(3));
    for (int r = 0; r < mem.RecordCount(); ++r)
        for (int f = 0; f < mem.FieldCount(); ++f)
            if (r != 5 || f != mem.FindField("d"))
                EXPECT_EQ(mem.Cell(r, f), untouched.Cell(r, f)) << r << " " << f;

    mem.Append();
    mem.SetValue(mem.FindField("s"), QStringLiteral("новая"));
    mem.Post();
    // The appended row goes to the end, at index 12, whatever the sort would say.
    EXPECT_EQ(mem.RecordCount(), 13);
    EXPECT_EQ(mem.Cell(12, 0).toString(), QString::fromUtf8("новая"));
    // Removing the first shown row moves the others up by one: row 0 now equals the reference's
    // row 1, and the mark set on row 3 is found on row 2.
    mem.SetRecNo(0);
    mem.Delete();
    EXPECT_EQ(mem.RecordCount(), 12);
    EXPECT_EQ(mem.Cell(0, 1), untouched.Cell(1, 1));
    EXPECT_TRUE(mem.IsMarked(2));
    EXPECT_EQ(mem.MarkedCount(), 1);
}

// A merge writes the rows of one table on several threads while it reads another's cells by reference: the first
// writer gives the table its own cells once, and the cells read are those of the answer.
TEST(GridTableCopy, WritersOnSeveralThreadsTakeTheCellsOverOnce)
{
    const IDataSetPtr answer = bigTable(20000, {});
    TMemTable held, fresh;
    QString error;
    ASSERT_TRUE(CopyTo(answer, held, nullptr, error));
    ASSERT_TRUE(CopyTo(answer, fresh, nullptr, error));
    // The controls stay disabled for as long as the threads write, and are enabled only after the
    // last join.
    held.DisableControls();
    // Each thread gets its own copy of w, because the loop goes on changing it while the threads
    // start.
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w)
        threads.emplace_back([&, w] {
            // The ranges do not overlap, so no row has two writers. Thread 0 fills rows 0 to 4999
            // from rows 19999 down to 15000 of the other table, which is only read.
            for (int r = w * 5000; r < (w + 1) * 5000; ++r)
                held.SetStoredCell(r, 0, fresh.StoredCell(19999 - r, 0));
        });
    for (std::thread& t : threads)
        t.join();
    held.EnableControls();
    for (int r : {0, 4999, 5000, 12345, 19999}) {
        EXPECT_EQ(held.Cell(r, 0), QVariant(qlonglong(19999 - r)));
        // Column 19 was not written, so it must still show its own row: row 0 has 19999 in the
        // first column but "т0" here.
        EXPECT_EQ(held.Cell(r, 19).toString(), QStringLiteral("т%1").arg(r));
    }
}

} // namespace GridTableCopy_test
