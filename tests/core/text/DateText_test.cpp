#include "core/text/DateText.h"

#include "tests/support/LocaleTest.h"

#include <gtest/gtest.h>

namespace DateText_test {

namespace {

using DatesShownUnderLocale = LocaleTest;

// One form of a shown date for the whole program, whatever locale the process or the language file sets.
TEST_P(DatesShownUnderLocale, FollowTheProgramsFormNotTheLocale)
{
    const QDate day(2026, 12, 17);
    EXPECT_EQ(FormatDate(day), QStringLiteral("17.12.2026"));
    EXPECT_EQ(FormatDate(QDate(2024, 1, 5)), QStringLiteral("05.01.2024"));
    EXPECT_EQ(FormatDate(QDate()), QString());
    EXPECT_EQ(FormatDateTime(QDateTime(day, QTime(9, 5, 7))), QStringLiteral("17.12.2026 09:05:07"));
    EXPECT_EQ(FormatDateTime(QDateTime()), QString());
    for (const char* language : {"ru", "en", "de"}) {
        QLocale::setDefault(QLocale(QLatin1String(language)));
        EXPECT_EQ(FormatDate(day), QStringLiteral("17.12.2026")) << language;
    }
}

// The server's dates as a label or a cell shows them: its time only when it wrote one, anything else as it came.
TEST_P(DatesShownUnderLocale, ServerDatesShowInTheSameForm)
{
    const struct
    {
        const char* wire;
        const char* shown;
    } cases[] = {
        {"2024-06-15 10:30:00", "15.06.2024 10:30:00"},
        {"2024-06-15", "15.06.2024"},
        {"2024-06-15 00:00:00", "15.06.2024 00:00:00"},
        {"2024-06-15 10:30", "15.06.2024 10:30:00"},
        {"None", "None"},
        {"", ""},
        {"2024-13-40", "2024-13-40"},
        {"15.06.2024", "15.06.2024"},
        {" 2024-1-5  9:5:7 ", "05.01.2024 09:05:07"},
        {"2024-02-29", "29.02.2024"},
        {"2023-02-29", "2023-02-29"},
        {"2024-06-15 24:00", "2024-06-15 24:00"},
        {"2024-06-15 10:30:", "2024-06-15 10:30:"},
        {"2024-06-15T10:30:00", "2024-06-15T10:30:00"},
        {"2024-06-15 10:30:00 MSK", "2024-06-15 10:30:00 MSK"},
        {"12024-06-15", "12024-06-15"},
        {"2024-006-15", "2024-006-15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateText(QString::fromUtf8(c.wire)), QString::fromUtf8(c.shown)) << c.wire;
}

INSTANTIATE_TEST_SUITE_P(Locales, DatesShownUnderLocale,
                         ::testing::Values("C", "en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"));

}   // namespace

} // namespace DateText_test
