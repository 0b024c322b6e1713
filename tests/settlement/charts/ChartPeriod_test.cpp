// The charts' default period: the whole month holding the day as many days back as today's month has.
#include "settlement/charts/StDiagram.h"

#include <gtest/gtest.h>

namespace ChartPeriod_test {

TEST(ChartPeriod, DefaultPeriodIsTheMonthOfTheDayAMonthLengthBack)
{
    struct Case
    {
        QDate today;
        QDate from;
        QDate to;
    };
    // Worked through: March has 31 days, so 3 March 2023 goes back to 31 January and gives
    // January, while 4 March goes back to 1 February and gives February. In the leap year 2024
    // that switch comes a day earlier, between 2 and 3 March.
    const Case cases[] = {
        {{2023, 3, 1}, {2023, 1, 1}, {2023, 1, 31}},  {{2023, 3, 3}, {2023, 1, 1}, {2023, 1, 31}},
        {{2023, 3, 4}, {2023, 2, 1}, {2023, 2, 28}},  {{2024, 3, 2}, {2024, 1, 1}, {2024, 1, 31}},
        {{2024, 3, 3}, {2024, 2, 1}, {2024, 2, 29}},  {{2024, 5, 1}, {2024, 3, 1}, {2024, 3, 31}},
        {{2024, 7, 1}, {2024, 5, 1}, {2024, 5, 31}},  {{2024, 10, 1}, {2024, 8, 1}, {2024, 8, 31}},
        {{2024, 12, 1}, {2024, 10, 1}, {2024, 10, 31}}, {{2024, 1, 15}, {2023, 12, 1}, {2023, 12, 31}},
        {{2024, 6, 30}, {2024, 5, 1}, {2024, 5, 31}},
    };
    for (const Case& c : cases) {
        const auto [from, to] = DefaultChartPeriod(c.today);
        // The date is added to the message because every case fails on the same line.
        EXPECT_EQ(from, c.from) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(to, c.to) << c.today.toString(Qt::ISODate).toStdString();
    }
}

} // namespace ChartPeriod_test
