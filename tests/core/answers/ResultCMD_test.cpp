/*
 * Pins what a command result gives back: its fields after creation, the lookup of named values
 * with conversion to text, boolean, integer and date, and access to its tables by index, name or
 * default. The tests build results through the factory functions, without a server or a parser.
 * Getters that take an error text report failure by returning false and filling that text, while
 * GetDefaultTable and GetTableValue throw when the table they need is not there.
 */
#include "core/answers/ResultCMD.h"

#include "core/answers/AnswerText.h"
#include "tests/standin/StandinServer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ResultCMD_test {

namespace {

IResultCMDPtr withAnswers(std::initializer_list<std::pair<const char*, const char*>> values)
{
    // Items go in one by one in list order, so a test can place two equal names and know which is
    // the later.
    IResultCMDPtr r = CreateResultCMD("cmd", "script.py");
    for (const auto& [n, v] : values)
        r->GetAnswer()->Add(CreateResultAnswerItem(QString::fromUtf8(n), QString::fromUtf8(v)));
    return r;
}

TEST(ResultCMD, NewResult)
{
    // Taken before the creation, so the result's own time can be equal or later but not earlier.
    const QDateTime before = QDateTime::currentDateTime();
    IResultCMDPtr r = CreateResultCMD("getlist", "semtra/krv.py");
    EXPECT_EQ(r->GetCmd(), "getlist");
    EXPECT_EQ(r->GetScript(), "semtra/krv.py");
    EXPECT_EQ(r->GetStatus(), 0);
    EXPECT_EQ(r->GetTransact(), 0);
    EXPECT_FALSE(r->GetParams());
    EXPECT_GE(r->GetTime(), before);
    r->SetAll("<x/>");
    EXPECT_EQ(r->GetSourceXML(), "<x/>");
    // Bytes stand for their text until a text replaces them.
    SetAnswerBytes(*r, QStringLiteral("<x>Ёж</x>").toUtf8());
    EXPECT_EQ(r->GetSourceXML(), QStringLiteral("<x>Ёж</x>"));
    EXPECT_EQ(r->GetAll(), QStringLiteral("<x>Ёж</x>"));
    r->SetSourceXML("<y/>");
    EXPECT_EQ(r->GetAll(), "<y/>");
    const QByteArray text = QStringLiteral("<x>Ёж</x>").toUtf8();
    // 15 + 16 asks zlib for its largest window and a gzip wrapper. GetSourceXML must give the
    // readable text of the packed bytes, although "<y/>" had replaced the earlier text.
    SetAnswerPackedBytes(*r, standin::zlibCompress(text, 15 + 16), text);
    EXPECT_EQ(r->GetSourceXML(), QStringLiteral("<x>Ёж</x>"));
    // 70000 does not fit in 16 bits, so a narrower field for the code would show here.
    r->SetResult(70000);
    EXPECT_EQ(r->GetResult(), 70000);
}

TEST(ResultCMD, AnswerValues)
{
    // "id" and "ID" compete for one lookup, as they differ in Latin case alone. 2147483648 is one
    // more than the largest qint32.
    IResultCMDPtr r = withAnswers({{"id", "5"}, {"ID", "6"}, {"flag", "1"}, {"off", "0"}, {"bad", "true"},
                                   {"big", "2147483648"}, {"d1", "2023-09-13"}, {"d2", "2023-09-13 10:20:30"},
                                   {"d3", "13.09.2023"}, {"имя", "x"}});
    QString v, err;
    EXPECT_EQ(r->GetAnswerValue("Id"), "6"); // the later of two wins
    EXPECT_FALSE(r->GetAnswerValue("none", v));
    EXPECT_FALSE(r->GetAnswerValue("none", v, err));
    EXPECT_EQ(err, "Answer name not exist: none");
    EXPECT_FALSE(r->GetAnswerValue(QString::fromUtf8("ИМЯ"), v)); // only Latin case is ignored

    bool b = false;
    EXPECT_TRUE(r->GetAnswerValue("flag", b, err));
    EXPECT_TRUE(b);
    EXPECT_TRUE(r->GetAnswerValue("off", b, err));
    EXPECT_FALSE(b);
    // Set to true first, so the check after the failed call shows that the variable is left alone
    // and not cleared.
    b = true;
    EXPECT_FALSE(r->GetAnswerValue("bad", b, err));
    EXPECT_EQ(err, "Wrong boolean value:true");
    EXPECT_TRUE(b);

    qint32 i = 0;
    EXPECT_TRUE(r->GetAnswerValue("id", i, err));
    EXPECT_EQ(i, 6);
    EXPECT_FALSE(r->GetAnswerValue("big", i, err));
    EXPECT_EQ(err, "Wrong integer value:2147483648");

    QDateTime dt;
    EXPECT_TRUE(r->GetAnswerValue("d1", dt, err));
    EXPECT_EQ(dt, QDateTime(QDate(2023, 9, 13), QTime(0, 0)));
    EXPECT_TRUE(r->GetAnswerValue("d2", dt, err));
    EXPECT_EQ(dt, QDateTime(QDate(2023, 9, 13), QTime(10, 20, 30)));
    EXPECT_FALSE(r->GetAnswerValue("d3", dt, err));
    EXPECT_EQ(err, "Wrong datetime value:13.09.2023");
}

TEST(ResultCMD, TableAccess)
{
    IResultCMDPtr r = CreateResultCMD("c", "s");
    IDataSetPtr t;
    QString err;
    // The negative index is refused before the emptiness of the collection matters: with no
    // tables, -1 gives the index text and 0 the empty text.
    EXPECT_FALSE(r->GetTableByIndex(-1, t, err));
    EXPECT_EQ(err, "Wrong table index: -1");
    EXPECT_FALSE(r->GetTableByIndex(0, t, err));
    EXPECT_EQ(err, "Empty result table count");
    try {
        r->GetDefaultTable();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Empty result table count");
    }

    IDataSetPtr kv = CreateDataSet(0, 0, "dict");
    kv->AddColumn("key", ctNone, true, "");
    kv->AddColumn("value", ctNone, true, "");
    kv->AddRow({"a", "1"});
    kv->AddRow({"A", "2"});
    r->GetTables()->Add(kv);
    r->GetTables()->Add(CreateDataSet(0, 0, "other"));
    // Two tables exist now, so index 3 gets a third text, the one for an index past the end.
    EXPECT_FALSE(r->GetTableByIndex(3, t, err));
    EXPECT_EQ(err, "Index out of range:3");
    EXPECT_FALSE(r->GetTableByName("none", t, err));
    EXPECT_EQ(err, "Table not exist: none");
    EXPECT_EQ(r->GetDefaultTable(), kv);

    EXPECT_EQ(r->GetTableValue("a", "DICT"), "2"); // the later row wins
    EXPECT_EQ(r->GetTableValue("zz", 0), "");
    EXPECT_THROW(r->GetTableValue("a", "none"), std::runtime_error);
    EXPECT_EQ(r->GetTableValue("a", 1), ""); // no rows: the missing columns are never asked for
    r->GetTables()->GetItemByIndex(1)->AddColumn("k", ctNone, true, "");
    // One row is enough to make the lookup ask for its columns. The table has just "k", so the
    // call that gave an empty text above now throws.
    r->GetTables()->GetItemByIndex(1)->AddRows(1);
    EXPECT_THROW(r->GetTableValue("a", 1), EDataSet);
}

TEST(ResultAnswerCollection, AddByCountAndIndexOf)
{
    IResultAnswerCollectionPtr c = CreateResultAnswerCollection(1);
    c->Add(3);
    EXPECT_EQ(c->Count(), 3);
    c->GetItems(1)->SetName("x");
    // Replaces the item at index 2, so "x" at 1 and "X" at 2 answer to the same name and the later
    // index must win.
    c->SetItems(2, CreateResultAnswerItem("X", "v"));
    EXPECT_EQ(c->IndexOf("x"), 2);
    EXPECT_EQ(c->IndexOf("y"), -1);
    c->Clear();
    EXPECT_EQ(c->Count(), 0);
}

} // namespace

} // namespace ResultCMD_test
