// A handler's view of a fixture file: its named values and any of its tables, read as the stand-in reads answers.
#include "tests/standin/FixtureTables.h"

#include <gtest/gtest.h>

namespace {

// One answer file serves the positive cases, since it holds named values as well as more than one
// table.
const QString kTwoTables = QStringLiteral("standin/network/getparams_incass_atm_order.xml");

TEST(FixtureTables, ValuesInFileOrder)
{
    const auto values = standin::fixtureValues(kTwoTables);
    // ASSERT and not EXPECT: at(0) and at(2) below need those elements to exist, so a shorter list
    // must end the test here.
    ASSERT_GE(values.size(), 3);
    EXPECT_EQ(values.at(0), qMakePair(QStringLiteral("incass_atm"), QStringLiteral("501")));
    EXPECT_EQ(values.at(2), qMakePair(QStringLiteral("date_bankomat"), QStringLiteral("None")));
}

TEST(FixtureTables, FirstOrNamedTable)
{
    const standin::AnswerTable first = standin::fixtureTable(kTwoTables);
    EXPECT_EQ(first.name, QStringLiteral("cassette"));
    ASSERT_EQ(first.columns.size(), 4);
    EXPECT_EQ(first.columns.at(0).caption, QStringLiteral("Номинал"));
    EXPECT_EQ(first.columns.at(0).display, QStringLiteral("show"));
    EXPECT_EQ(first.rows.size(), 2);
    // Positions count from zero, so the last of the four columns is 3.
    EXPECT_EQ(standin::columnIndex(first, QStringLiteral("cassette_id")), 3);

    const standin::AnswerTable cards = standin::fixtureTable(kTwoTables, QStringLiteral("cards"));
    EXPECT_EQ(cards.name, QStringLiteral("cards"));
    EXPECT_EQ(cards.columns.size(), 1);
    EXPECT_EQ(cards.rows.size(), 2);
}

TEST(FixtureTables, MissingFileOrTableGivesNothing)
{
    EXPECT_TRUE(standin::fixtureTable(QStringLiteral("standin/no_such_file.xml")).columns.isEmpty());
    EXPECT_TRUE(standin::fixtureValues(QStringLiteral("standin/no_such_file.xml")).isEmpty());
    // Here the file is readable and only the table name is unknown; the first table must not be
    // given in its place.
    EXPECT_TRUE(standin::fixtureTable(kTwoTables, QStringLiteral("no_such_table")).columns.isEmpty());
}

} // namespace
