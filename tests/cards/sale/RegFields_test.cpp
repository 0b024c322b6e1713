// The field definitions read from a "getparams_register" table: by column name in any order, a missing column or
// a short row read as empty, and a row whose number or group is no number left out.
#include "cards/sale/RegFields.h"

#include <gtest/gtest.h>

namespace RegFields_test {

using namespace regfields;

TEST(RegFields, DefinitionsAreReadByColumnNameWhateverTheOrder)
{
    uCMD_::TResultFields t;
    // No "optional" column: every field is then required.
    t.ColName = {"param", "control", "r_param", "group", "num_param", "value"};
    t.ColCount = int(t.ColName.size());
    t.Data = {{"surname", "1", "Фамилия", "11", "3001", ""},
              {"born", "x", "Дата рождения", " 12 ", "3002", "01.02.1990"},
              {"bad", "1", "Без номера", "11", "n/a", ""},
              {"short", "9"}};
    t.RowCount = int(t.Data.size());
    const QList<TFieldDef> defs = ReadDefs(&t);
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[0].Num, 3001);
    EXPECT_EQ(defs[0].Group, 11);
    EXPECT_EQ(defs[0].Kind, kEdit);
    EXPECT_EQ(defs[0].Label, QStringLiteral("Фамилия"));
    EXPECT_EQ(defs[0].Param, QStringLiteral("surname"));
    EXPECT_FALSE(defs[0].Optional);
    // A kind that is no number is an edit; numbers are read trimmed, values as sent.
    EXPECT_EQ(defs[1].Group, 12);
    EXPECT_EQ(defs[1].Kind, kEdit);
    EXPECT_EQ(defs[1].Value, QStringLiteral("01.02.1990"));
    EXPECT_TRUE(ReadDefs(nullptr).isEmpty());
}

} // namespace RegFields_test
