/*
 * Tests a list of texts: splitting and joining, access by index, lookup, counting of equal texts
 * and use from two threads. Lookup and case-insensitive counting fold Latin letters and leave
 * Cyrillic case alone, and a lookup that matches twice gives the later index. The tests fill a
 * collection through its interface and compare whole lists or single items, so order is checked
 * along with content.
 */
#include "core/answers/StringCollection.h"

#include "core/answers/HybridArray.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace StringCollection_test {

namespace {

QStringList items(const IStringCollectionPtr& c)
{
    QStringList out;
    for (int i = 0; i < c->GetCount(); ++i)
        out << c->GetItem(i);
    return out;
}

TEST(StringCollection, SplitsAtOneCharacterSeparator)
{
    struct Case { const char* text; const char* sep; QStringList expected; };
    // Blanks are cut from both ends of the whole text but not from the pieces: "  a, b  " gives
    // "a" and " b". A leading or doubled separator makes an empty item, a trailing one does not.
    // An empty separator or one of two characters gives no items.
    const Case cases[] = {
        {"num,name,how", ",", {"num", "name", "how"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a"}},
        {",a", ",", {"", "a"}},
        {"  a, b  ", ",", {"a", " b"}},
        {"\t\r\n", ",", {}},
        {"", ",", {}},
        {"a,,b", ",,", {}},
        {"a,b", "", {}},
    };
    auto c = CreateStringCollection();
    for (const Case& k : cases) {
        // The leftover item shows that FromString replaces the content, also when the new list is
        // empty.
        c->Add("stale");
        c->FromString(QString::fromUtf8(k.text), QString::fromUtf8(k.sep));
        EXPECT_EQ(items(c), k.expected) << k.text << " / " << k.sep;
    }
}

TEST(StringCollection, JoinsSkippingOnlyLeadingEmptyTexts)
{
    EXPECT_EQ(CreateStringCollection(QStringList{"a", "", "c"})->ToString(","), "a,,c");
    EXPECT_EQ(CreateStringCollection(QStringList{"", "b"})->ToString(","), "b");
    // Separators start after the first text that is not empty: the two leading ones vanish, while
    // the empty text between b and c still gets its own, giving "b, , c".
    EXPECT_EQ(CreateStringCollection(QStringList{"", "", "b", "", "c"})->ToString(", "), "b, , c");
    EXPECT_EQ(CreateStringCollection()->ToString(","), "");
}

TEST(StringCollection, ListOperations)
{
    auto c = CreateStringCollection(0);
    EXPECT_EQ(c->GetLastItem(), "");
    // Harmless on an empty collection, unlike GetItem and SetItem, which throw for a bad index
    // below.
    c->RemoveLast();
    EXPECT_EQ(c->GetCount(), 0);

    for (const QString& t : {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("Имя"),
                             QStringLiteral("Name")})
        c->Add(t);
    EXPECT_EQ(c->IndexOf("NAME"), 3); // the later of two
    EXPECT_EQ(c->IndexOf("ID"), 0);
    EXPECT_EQ(c->IndexOf(QStringLiteral("ИМЯ")), -1); // Cyrillic case counts
    EXPECT_EQ(c->IndexOf(QStringLiteral("Имя")), 2);
    EXPECT_EQ(c->IndexOf("missing"), -1);

    c->SetItem(0, "key");
    EXPECT_EQ(c->GetItem(0), "key");
    EXPECT_EQ(c->GetLastItem(), "Name");
    c->RemoveLast();
    EXPECT_EQ(c->GetLastItem(), QStringLiteral("Имя"));
    // Three items are left after RemoveLast, so 3 is the first index past the end.
    EXPECT_THROW(c->GetItem(3), std::out_of_range);
    EXPECT_THROW(c->SetItem(-1, "x"), std::out_of_range);
    c->Clear();
    EXPECT_EQ(c->GetCount(), 0);
}

TEST(StringCollection, CurtailCountsTexts)
{
    auto c = CreateStringCollection(QStringList{"x", "X", "y", QStringLiteral("ж"), QStringLiteral("Ж")});
    const IHybridArrayPtr folded = c->Curtail(false);
    // Folded names come out in Latin upper case, in order of first appearance: x and X merge into
    // X with a count of 2.
    EXPECT_EQ(folded->GetNames(), QStringList({"X", "Y", QStringLiteral("ж"), QStringLiteral("Ж")}));
    EXPECT_EQ(folded->GetItems("X").toInt(), 2);
    EXPECT_EQ(folded->GetItems("Y").toInt(), 1);

    const IHybridArrayPtr exact = c->Curtail(true);
    EXPECT_EQ(exact->GetNames(), QStringList({"x", "X", "y", QStringLiteral("ж"), QStringLiteral("Ж")}));
    for (const QString& n : exact->GetNames())
        EXPECT_EQ(exact->GetItems(n).toInt(), 1);
    EXPECT_EQ(CreateStringCollection()->Curtail(true)->GetCount(), 0);
}

TEST(StringCollection, FilledByOneThreadReadByAnother)
{
    // The 4 is not a number of items: item 0 must be the writer's first text.
    auto c = CreateStringCollection(4);
    constexpr int kItems = 20000;
    std::thread writer([&] {
        for (int i = 0; i < kItems; ++i)
            c->Add(QString::number(i));
    });
    // Reads while the writer grows the store must never see a torn state.
    for (int seen = 0; seen < kItems;) {
        // GetCount and GetItem are separate calls. The pair still holds together because the
        // writer just appends: an index below a count once seen stays valid, and its text does not
        // change.
        seen = c->GetCount();
        if (seen > 0) {
            EXPECT_EQ(c->GetItem(seen - 1), QString::number(seen - 1));
        }
    }
    // Needed even after the full count was seen: destroying a std::thread that is still joinable
    // ends the program.
    writer.join();
    EXPECT_EQ(c->GetLastItem(), QString::number(kItems - 1));
}

} // namespace

} // namespace StringCollection_test
