/*
 * Checks the way back from a text on the screen to a typed value for a sheet. ReadShownValue
 * decides whether the text is a number, a date, a date with time or plain text, and the result
 * then supplies the cell's format and value. Several inputs are made by the program's own
 * formatters, so a change in how they write amounts or dates shows up here as well.
 */
#include "core/text/ShownValue.h"

#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"

#include <gtest/gtest.h>

namespace ShownValue_test {

namespace {

using K = TShownValue::TKind;

// What the rule shows reads back as the value it was, with the sheet format that shows it the same way; codes,
// accounts, counts and texts around a figure stay texts.
TEST(ShownValue, ReadsBackWhatTheRuleShows)
{
    // A decimal comma is what makes a figure a number: "1500" and "1500.00" stay texts. Groups
    // must be of three digits, so "15 00,00" is refused, and a date must exist in the calendar.
    const struct
    {
        QString shown;
        K kind;
        // Compared for Number rows only; the zeros elsewhere are fillers.
        double number;
        // The zeros after the point match the decimals shown: "18,5" gives one, "0,7525" gives
        // four. A text has no format.
        const char* format;
    } cases[] = {
        {FormatAmountText(QStringLiteral("1500")), K::Number, 1500, "#,##0.00"},
        {FormatAmountText(QStringLiteral("-1234567.5")), K::Number, -1234567.5, "#,##0.00"},
        {FormatAmountText(QStringLiteral("0.7525"), 2, 8), K::Number, 0.7525, "#,##0.0000"},
        {QStringLiteral("1 500,00"), K::Number, 1500, "#,##0.00"},   // a fill's plain blank between groups
        {QStringLiteral("18,5"), K::Number, 18.5, "#,##0.0"},
        {FormatDate(QDate(2024, 1, 15)), K::Date, 0, "dd.mm.yyyy"},
        {FormatDateText(QStringLiteral("2024-01-15 09:10:00")), K::DateTime, 0, "dd.mm.yyyy hh:mm:ss"},
        {QStringLiteral("00123"), K::Text, 0, ""},
        {QStringLiteral("40903810000000000022"), K::Text, 0, ""},
        {QStringLiteral("1500"), K::Text, 0, ""},
        {QStringLiteral("1500.00"), K::Text, 0, ""},
        {QStringLiteral("1 500,00 RUB"), K::Text, 0, ""},
        {QStringLiteral("15 00,00"), K::Text, 0, ""},
        {QStringLiteral("1,5,0"), K::Text, 0, ""},
        {QStringLiteral("12345678901234567,00"), K::Text, 0, ""},   // more digits than a sheet keeps
        {QStringLiteral("31.02.2024"), K::Text, 0, ""},
        {QStringLiteral("2024-01-15"), K::Text, 0, ""},
        {QStringLiteral("2,4"), K::Number, 2.4, "#,##0.0"},
        {QString(), K::Text, 0, ""},
    };
    for (const auto& c : cases) {
        const TShownValue v = ReadShownValue(c.shown);
        EXPECT_EQ(v.Kind, c.kind) << c.shown.toStdString();
        EXPECT_EQ(v.SheetFormat(), QString::fromLatin1(c.format)) << c.shown.toStdString();
        if (c.kind == K::Number)
            EXPECT_DOUBLE_EQ(v.CellValue(c.shown).toDouble(), c.number) << c.shown.toStdString();
        // A text goes into the cell unchanged; as a number "00123" would lose its zeros and a
        // 20-digit account its last digits.
        if (c.kind == K::Text)
            EXPECT_EQ(v.CellValue(c.shown), QVariant(c.shown)) << c.shown.toStdString();
    }
    // The empty argument shows that a date comes from the value already read, not from the text
    // passed in. A date alone gives a QDate, one with time a QDateTime.
    EXPECT_EQ(ReadShownValue(QStringLiteral("15.01.2024")).CellValue({}), QVariant(QDate(2024, 1, 15)));
    EXPECT_EQ(ReadShownValue(QStringLiteral("15.01.2024 09:10:00")).CellValue({}),
              QVariant(QDateTime(QDate(2024, 1, 15), QTime(9, 10))));
}

} // namespace

} // namespace ShownValue_test
