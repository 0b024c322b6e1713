/*
 * Pins down the behaviour of the data set in memory, its column heads and its collection. A cursor
 * starts before the first row at -1; reads and writes by field name act on the row it points to,
 * while GetItem takes a row and a column directly. Names are found without regard to Latin case,
 * and the last duplicate wins, both for columns and for tables in a collection. Some misses return
 * false or -1 and others raise, so the tests compare the message texts as well.
 */
#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "platform/Variant.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace DataSet_test {

namespace {

// E is named by the caller and F is deduced. An exception of an unrelated type is not caught here
// and fails the test, and when nothing is raised the marker text makes the comparison fail
// readably.
template <typename E, typename F>
std::string thrownText(F f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<nothing raised>";
}

// Two rows share the name "b", so that searches can show they take the first match. The cursor has
// not been moved yet.
IDataSetPtr sample()
{
    IDataSetPtr t = CreateDataSet(0, 0, "t");
    t->AddColumn("id", "Номер", ctInteger, true, "int");
    t->AddColumn("name", ctText, true, "str");
    t->AddRow({1, "a"});
    t->AddRow({2, "b"});
    t->AddRow({3, "b"});
    return t;
}

TEST(DataSet, CursorWalk)
{
    IDataSetPtr empty = CreateDataSet(0, 0, "e");
    EXPECT_FALSE(empty->Next());
    EXPECT_TRUE(empty->IsEmpty());

    IDataSetPtr t = sample();
    EXPECT_EQ(t->GetCurRowIndex(), -1);
    QList<int> seen;
    t->ResetRowCur();
    // Next moves before the row is read, so the walk has to start from -1 for row 0 to be seen.
    while (t->Next())
        seen.append(t->GetFieldByName("ID").toInt());
    EXPECT_EQ(seen, QList<int>({1, 2, 3}));
    EXPECT_EQ(t->GetCurRowIndex(), 2); // stays on the last row
    // An index past the end is refused and the cursor stays, but -1 also returns false and yet
    // does move it before the first row.
    EXPECT_FALSE(t->GotoIndex(5));
    EXPECT_EQ(t->GetCurRowIndex(), 2);
    EXPECT_FALSE(t->GotoIndex(-1));
    EXPECT_EQ(t->GetCurRowIndex(), -1);
    EXPECT_TRUE(t->Last());
    // The write goes to the current row, which Last has just made row 2.
    t->SetFieldByName("name", "z");
    EXPECT_EQ(t->GetItem(2, 1).toString(), "z");
    EXPECT_EQ(t->GetCurRow(), TArrayOfVariant({3, "z"}));
    EXPECT_THROW(empty->GetFieldByIndex(0), std::out_of_range);
}

TEST(DataSet, ColumnLookupIgnoresLatinCaseAndTakesTheLast)
{
    IDataSetPtr t = CreateDataSet(1, 1, "t");
    t->AddColumn("id", ctNone, true, "");
    t->AddColumn("ID", ctNone, true, "");
    t->AddRow({"first", "second"});
    t->First();
    EXPECT_EQ(t->GetFieldByName("id").toString(), "second");
    EXPECT_FALSE(t->FindField("missing"));
    t->AddColumn("missing", ctNone, true, "");
    EXPECT_TRUE(t->FindField("missing")); // the lookup cache follows the columns
    EXPECT_TRUE(Variant::isUnassigned(t->GetFieldByName("missing")));
    // The data set and its header word the same miss differently, and GetFieldValue reports it by
    // false without raising.
    EXPECT_EQ(thrownText<EDataSet>([&] { t->GetFieldByName("nope"); }), "Name not exist:nope");
    EXPECT_EQ(thrownText<std::runtime_error>([&] { t->GetHeader()->GetItemByName("nope"); }), "Column not exist:nope");
    QVariant v;
    EXPECT_FALSE(t->GetFieldValue("nope", v));

    IDataSetPtr cyr = CreateDataSet(1, 1, "c");
    cyr->AddColumn(QString::fromUtf8("имя"), ctNone, true, "");
    // Case is folded for Latin letters only, so a Cyrillic name has to match exactly.
    EXPECT_FALSE(cyr->FindField(QString::fromUtf8("ИМЯ")));
}

TEST(DataSet, AddRowChecksCountAndKinds)
{
    IDataSetPtr t = sample();
    EXPECT_EQ(thrownText<std::runtime_error>([&] { t->AddRow({1}); }), "Wrong column count");
    EXPECT_EQ(t->GetRowCount(), 3);
    // A point is not a kind of value a cell can hold. The count is still 3 afterwards, so a
    // refused row leaves nothing behind.
    EXPECT_EQ(thrownText<std::runtime_error>([&] { t->AddRow({1, QVariant(QPoint(1, 2))}); }), "unknow var type");
    EXPECT_EQ(t->GetRowCount(), 3);
    // Values are normalised on the way in: a character becomes a string and a float becomes a
    // double. The id column is an integer one, yet it takes the text.
    t->AddRow({QChar('x'), QVariant(1.5f)});
    EXPECT_EQ(t->GetItem(3, 0).metaType().id(), QMetaType::QString);
    EXPECT_EQ(t->GetItem(3, 1).metaType().id(), QMetaType::Double);
    EXPECT_EQ(thrownText<std::runtime_error>([&] { t->AddRow(TArrayOfVariant{1, 2, 3}); }), "Wrong column count");
}

TEST(DataSet, FindLeavesTheCursorAlone)
{
    IDataSetPtr t = sample();
    QVariant v;
    // The arguments are the column to search, the column to return, the value sought and the
    // result. Rows 1 and 2 both match, and the first gives 2.
    EXPECT_TRUE(t->Find("name", "id", "b", v));
    EXPECT_EQ(v.toInt(), 2);
    EXPECT_EQ(t->GetCurRowIndex(), -1);
    t->GotoIndex(2);
    EXPECT_EQ(t->FindValueAsVariant("id", "name", "1").toString(), "a"); // text against number
    EXPECT_EQ(t->GetCurRowIndex(), 2);
    EXPECT_FALSE(t->Find("name", "id", "B", v)); // texts compare with case
    // A miss clears the result, so the 2 from the earlier search does not linger in it.
    EXPECT_TRUE(Variant::isUnassigned(v));
    EXPECT_EQ(t->IndexOf("name", "b"), 1);
    EXPECT_EQ(t->IndexOf("name", "q"), -1);
    EXPECT_THROW(t->Find("zz", "id", 1, v), EDataSet);
    EXPECT_FALSE(CreateDataSet(0, 0, "")->Find("zz", "id", 1, v)); // no rows, no error
}

TEST(DataSet, ColumnsAddedLaterGiveUnassignedCells)
{
    IDataSetPtr t = sample();
    // The existing rows still hold two cells. Reading pads them to the width of the header, and
    // writing the third cell extends the row.
    t->AddColumn("extra", ctText, true, "");
    ASSERT_TRUE(t->First());
    EXPECT_EQ(t->GetCurRow().size(), 3);
    EXPECT_TRUE(Variant::isUnassigned(t->GetFieldByName("extra")));
    t->SetFieldByName("extra", "e");
    EXPECT_EQ(t->GetItem(0, 2).toString(), "e");
    // With true the columns go along with the rows, and the cursor returns to -1.
    t->Clear(true);
    EXPECT_EQ(t->GetColCount(), 0);
    EXPECT_EQ(t->GetRowCount(), 0);
    EXPECT_EQ(t->GetCurRowIndex(), -1);
}

TEST(DataSetCollection, LookupByName)
{
    IDataSetCollectionPtr c = CreateDataSetCollection(0);
    c->Add(CreateDataSet(0, 0, "a"));
    c->Add(CreateDataSet(0, 0, "A"));
    // Both names match, and the later table at index 1 is the one found.
    EXPECT_EQ(c->IndexOf("a"), 1);
    EXPECT_EQ(c->IndexOf("b"), -1);
    EXPECT_EQ(thrownText<std::runtime_error>([&] { c->GetItemByName("b"); }), "Table not exist:b");
    IDataSetCollectionPtr d = CreateDataSetCollection(2);
    // Adding a collection adds its tables one by one, and the loop counts only pointers that are
    // not null.
    d->Add(c);
    int n = 0;
    for (const IDataSetPtr& t : *d)
        n += t ? 1 : 0;
    EXPECT_EQ(n, 2);
}

TEST(ColumnType, Names)
{
    EXPECT_EQ(ColumnTypeToStr(ctStream), "Stream");
    // The value 9 is outside the enumeration and gives a name instead of an error. The other way
    // round, an unknown name becomes ctNone.
    EXPECT_EQ(ColumnTypeToStr(TColumnItemType(9)), "Unknown");
    EXPECT_EQ(StrToColumnType("numeric"), ctNumeric);
    EXPECT_EQ(StrToColumnType("whatever"), ctNone);
}

TEST(ColumnHeadCollection, IsEqualIsContainment)
{
    IColumnHeadCollectionPtr a = CreateColumnHeadCollection(1);
    IColumnHeadCollectionPtr b = CreateColumnHeadCollection(1);
    for (const char* n : {"x", "y", "z"})
        a->Add(CreateColumnHeadItem(n, "", ctNone, true, "", true, 0));
    b->Add(CreateColumnHeadItem("Y", "", ctNone, true, "", true, 0));
    QString err;
    // The argument may have fewer columns than the set it is compared with: one Y against x, y, z
    // is enough, without regard to case.
    EXPECT_TRUE(a->IsEqual(b, err));
    b->Add(CreateColumnHeadItem("w", "", ctNone, true, "", true, 0));
    b->Add(CreateColumnHeadItem("v", "", ctNone, true, "", true, 0));
    EXPECT_FALSE(a->IsEqual(b, err));
    // Both w and v are missing, and the message names the one added last.
    EXPECT_EQ(err, "Column not exist:v");
}

} // namespace

} // namespace DataSet_test
