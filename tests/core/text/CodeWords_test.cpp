// The words of the codes that statuses, types and flags carry.
#include "core/text/CodeWords.h"

#include <gtest/gtest.h>

namespace CodeWords_test {

TEST(CodeWords, NamesItsCodesAndLeavesTheOthersAsTheyCame)
{
    TCodeWords status{{"0", "В обработке"}, {"1", "Успешно"}, {"day", "День"}};
    status.Add("1", "Успешные"); // a later word replaces the earlier one in its place
    TCodeWords flag = TCodeWords::YesNo();
    const struct
    {
        const char* code;
        const char* statusWord;
        const char* flagWord;
    } cases[] = {
        {"0", "В обработке", "Нет"}, {"1", "Успешные", "Да"}, {"DAY", "День", "Нет"},
        {"7", "7", "Нет"},           {"", "", ""},             {"None", "None", "None"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status.Word(QString::fromUtf8(c.code)), QString::fromUtf8(c.statusWord)) << c.code;
        EXPECT_EQ(flag.Word(QString::fromUtf8(c.code)), QString::fromUtf8(c.flagWord)) << c.code;
    }
    ASSERT_EQ(status.Items().size(), 3);
    EXPECT_EQ(status.Items().at(1), TCodeWords::TItem("1", "Успешные"));
    EXPECT_TRUE(status.Has("Day"));
    EXPECT_EQ(status.Map().value("day"), "День");
}

} // namespace CodeWords_test
