#include "platform/RowPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

// Every row is passed once, in slices that follow one another in order, whatever the split.
TEST(RowPass, EveryRowOnceInOrderedSlices)
{
    for (const auto& [rows, workers] : std::vector<std::pair<int, int>>{{0, 1}, {0, 4}, {1, 4}, {3, 4}, {10, 1},
                                                                        {1001, 4}, {100000, 3}, {7, 0}}) {
        std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
        std::vector<std::pair<int, int>> slices(size_t(std::max(workers, 1)), {-1, -1});
        RunRowPass(rows, workers, [&](int slice, int begin, int end) {
            slices[size_t(slice)] = {begin, end};
            for (int r = begin; r < end; ++r)
                ++seen[size_t(r)];
        });
        for (int r = 0; r < rows; ++r)
            ASSERT_EQ(seen[size_t(r)].load(), 1) << rows << " rows, " << workers << " workers, row " << r;
        int next = 0;
        for (const auto& [begin, end] : slices) {
            EXPECT_EQ(begin, std::min(next, rows)) << rows << " rows, " << workers << " workers";
            next = std::max(next, end);
        }
        EXPECT_EQ(next, rows);
    }
}

// A slice that raises, on another thread or the calling one, neither ends the program nor leaves a slice running:
// the caller gets the exception of the first such slice in order once all have ended.
TEST(RowPass, ASliceRaisingReachesTheCallerAfterEverySlice)
{
    for (const std::vector<int>& raising : std::vector<std::vector<int>>{{2}, {0}, {3, 1}, {0, 1, 2, 3}}) {
        std::atomic<int> ended{0};
        try {
            RunRowPass(4000, 4, [&](int slice, int, int) {
                for (int s : raising)
                    if (s == slice) {
                        ++ended;
                        throw std::runtime_error("slice " + std::to_string(slice));
                    }
                ++ended;
            });
            ADD_FAILURE() << "nothing raised";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "slice " + std::to_string(*std::min_element(raising.begin(), raising.end())));
        }
        EXPECT_EQ(ended.load(), 4);
    }
}
