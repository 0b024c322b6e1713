// Comma lists as the antifraud and tariff screens read them.
#include "core/text/CommaList.h"

#include <gtest/gtest.h>

namespace CommaList_test {

TEST(CommaList, TrimsEntriesAndSkipsEmptyOnes)
{
    const struct
    {
        const char* text;
        QStringList entries;
    } cases[] = {
        {"", {}},
        {" , ,", {}},
        {"1,2,3", {"1", "2", "3"}},
        {" 7 ,, 12 ,", {"7", "12"}},
        {"Point one, Point  two", {"Point one", "Point  two"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommaList(QString::fromUtf8(c.text)), c.entries) << c.text;
}

} // namespace CommaList_test
