#include "settlement/registry/LineStarts.h"

#include <gtest/gtest.h>

#include <vector>

namespace LineStarts_test {

using regtext::TLineStarts;

// Every start reads back as appended: short lines in 16 bits, a block reaching past 64 KB from its first start
// (inside a block, at its last line, or the very last start) in 32 bits for all.
TEST(LineStarts, EveryStartReadsBackAsAppended)
{
    struct Case
    {
        const char* what;
        std::vector<quint32> gaps; // from one start to the next, the pattern repeated
        size_t count;
    };
    const Case cases[] = {
        {"one-letter lines", {2}, 10000},
        {"lines of mixed length", {3, 700, 1, 65535, 0, 12}, 3000},
        {"a long line inside a block", {2, 2, 2, 70000, 2}, 500},
        {"long lines only", {100000}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<quint32> expected;
        TLineStarts starts;
        starts.Reserve(c.count);
        quint32 at = 5;
        for (size_t i = 0; i < c.count; ++i) {
            expected.push_back(at);
            starts.Append(at);
            at += c.gaps[i % c.gaps.size()];
        }
        ASSERT_EQ(starts.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(starts[i], expected[i]) << i;
    }
    // The last start alone past the others: the end of a file whose last line is long.
    TLineStarts tail;
    for (quint32 i = 0; i < 10; ++i)
        tail.Append(i);
    tail.Append(1u << 20);
    EXPECT_EQ(tail[9], 9u);
    EXPECT_EQ(tail[10], 1u << 20);
    EXPECT_TRUE(TLineStarts().empty());
}

// Short lines hold two bytes a start and a little for each block: less than a file of one-letter lines.
TEST(LineStarts, ShortLinesHoldLessThanTheirText)
{
    TLineStarts starts;
    starts.Reserve(100000);
    for (quint32 i = 0; i < 100000; ++i)
        starts.Append(2 * i);
    EXPECT_LT(starts.HeldBytes(), 220000); // the 200,000 bytes of "a\n" lines, and a tenth more
}

} // namespace LineStarts_test
