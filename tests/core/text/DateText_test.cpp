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

// Dates inside a server's sentence: each one shown by the rule, the words and other numbers kept.
TEST_P(DatesShownUnderLocale, DatesInsideAServersTextShowInTheSameForm)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Действует до 2024-12-31", "Действует до 31.12.2024"},
        {"ФЛ от 2023-05-10, ЮЛ от 2024-01-15 10:00", "ФЛ от 10.05.2023, ЮЛ от 15.01.2024 10:00:00"},
        {"Нет лицензии", "Нет лицензии"},
        {"счет 40817810-2024-01", "счет 40817810-2024-01"},
        {"до 2023-02-29", "до 2023-02-29"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDatesInText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

// What a user types into a date, read the same under every locale: whole dates with or without dots, and refusals
// that tell a half-typed date from one the calendar has not.
TEST_P(DatesShownUnderLocale, TypedDatesReadByTheProgramsRule)
{
    struct TCase
    {
        TTypedDateKind kind;
        const char* typed;
        TTypedDateFault fault;
        const char* wire;   // the value as yyyy-MM-dd hh:mm:ss when it reads
    };
    using K = TTypedDateKind;
    using F = TTypedDateFault;
    const TCase cases[] = {
        {K::Date, "15.06.2026", F::None, "2026-06-15 00:00:00"},
        {K::Date, " 15.6.2026 ", F::None, "2026-06-15 00:00:00"},
        {K::Date, "5.6.2026", F::None, "2026-06-05 00:00:00"},
        {K::Date, "15062026", F::None, "2026-06-15 00:00:00"},
        {K::Date, "2026-06-15", F::None, "2026-06-15 00:00:00"},
        {K::Date, "29.02.2024", F::None, "2024-02-29 00:00:00"},
        {K::Date, "31.02.2026", F::Impossible, ""},
        {K::Date, "29.02.2023", F::Impossible, ""},
        {K::Date, "00.06.2026", F::Impossible, ""},
        {K::Date, "15.13.2026", F::Impossible, ""},
        {K::Date, "12.03.", F::Malformed, ""},
        {K::Date, "12.03.26", F::Malformed, ""},
        {K::Date, "1562026", F::Malformed, ""},
        {K::Date, "15/06/2026", F::Malformed, ""},
        {K::Date, "15.06.2026 10:00", F::Malformed, ""},
        {K::Date, "", F::Empty, ""},
        {K::Date, "   ", F::Empty, ""},
        {K::DateTime, "15.06.2026 10:30:05", F::None, "2026-06-15 10:30:05"},
        {K::DateTime, "15.06.2026 9:30", F::None, "2026-06-15 09:30:00"},
        {K::DateTime, "15.06.2026", F::None, "2026-06-15 00:00:00"},
        {K::DateTime, "2026-06-15 10:30:00", F::None, "2026-06-15 10:30:00"},
        {K::DateTime, "15.06.2026 24:00", F::Impossible, ""},
        {K::DateTime, "15.06.2026 10:61", F::Impossible, ""},
        {K::DateTime, "15.06.2026 10:", F::Malformed, ""},
        {K::Time, "10:30", F::None, "2000-01-01 10:30:00"},
        {K::Time, "103005", F::None, "2000-01-01 10:30:05"},
        {K::Time, "25:00", F::Impossible, ""},
        {K::Time, "10.30", F::Malformed, ""},
        {K::MonthYear, "06.2026", F::None, "2026-06-01 00:00:00"},
        {K::MonthYear, "6.2026", F::None, "2026-06-01 00:00:00"},
        {K::MonthYear, "062026", F::None, "2026-06-01 00:00:00"},
        {K::MonthYear, "13.2026", F::Impossible, ""},
        {K::MonthYear, "15.06.2026", F::Malformed, ""},
    };
    for (const TCase& c : cases) {
        QDateTime value;
        EXPECT_EQ(ReadTypedDate(QString::fromUtf8(c.typed), c.kind, value), c.fault) << c.typed;
        EXPECT_EQ(WireDate(value, TWireDateForm::DateTime), QString::fromUtf8(c.wire)) << c.typed;
    }
}

// A date goes to the server in the form its command fixes; no date goes as an empty text.
TEST_P(DatesShownUnderLocale, WireFormsOfADate)
{
    const QDateTime when(QDate(2026, 6, 5), QTime(9, 7, 3));
    EXPECT_EQ(WireDate(when, TWireDateForm::Date), QStringLiteral("2026-06-05"));
    EXPECT_EQ(WireDate(when, TWireDateForm::DateTime), QStringLiteral("2026-06-05 09:07:03"));
    EXPECT_EQ(WireDate(when, TWireDateForm::DayStart), QStringLiteral("2026-06-05 00:00:00"));
    EXPECT_EQ(WireDate(when, TWireDateForm::DayEnd), QStringLiteral("2026-06-05 23:59:59"));
    EXPECT_EQ(WireDate(when, TWireDateForm::DayFirst), QStringLiteral("05.06.2026"));
    EXPECT_EQ(WireDate(when.date()), QStringLiteral("2026-06-05"));
    EXPECT_EQ(WireDate(QDate()), QString());
    EXPECT_EQ(WireDate(QDateTime(), TWireDateForm::DayEnd), QString());
}

INSTANTIATE_TEST_SUITE_P(Locales, DatesShownUnderLocale,
                         ::testing::Values("C", "en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"));

}   // namespace

} // namespace DateText_test
