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

INSTANTIATE_TEST_SUITE_P(Locales, DatesShownUnderLocale,
                         ::testing::Values("C", "en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"));

}   // namespace

} // namespace DateText_test
