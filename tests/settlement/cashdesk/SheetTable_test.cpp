// The table part of a report template: where the marker is found, what the rows below it become when rows
// are inserted, the cells' look, the frame and the totals.
#include "settlement/cashdesk/SheetTable.h"

#include <gtest/gtest.h>

namespace SheetTable_test {

namespace {

// The tests fill sheets in memory and read the cells back; no file is written. FindTablePart
// locates the marker, FillForm puts rows and totals there, and SetTCText writes single cells. The
// FillForm tests share this two-column layout, whole numbers in A and money in B, and take their
// cell texts from Row. Rows and columns are counted from zero.
TTableLayout TwoColumns()
{
    TTableLayout setup;
    setup.columns = {{0, TCellFormat::Integer, TCellHAlign::Center, false},
                    {1, TCellFormat::Money, TCellHAlign::Right, false}};
    setup.look.edge = TCellBorder::Dashed;
    setup.frame = TTableFrame{TCellBorder::Thin, 0, 1, true, {0}};
    return setup;
}

// Column 0 counts from 1; column 1 is i * 100 with .25 appended, so i = 3 gives "300.25". A
// quarter is exact in binary, which lets the tests compare doubles for equality.
QString Row(int i, int column)
{
    return column == 0 ? QString::number(i + 1) : QStringLiteral("%1.25").arg(i * 100);
}

} // namespace

TEST(SheetTable, FindsTheMarkerInColumnAOrBOfTheFirst90Rows)
{
    struct Case
    {
        int row;
        int col;
        const char* text;
        bool found;
    };
    // Index 89 is the 90th row and the last one searched. Spaces around the marker are ignored,
    // but letter case counts.
    const Case cases[] = {{4, 0, "<TablePart>", true},      {4, 1, "  <TablePart> ", true},
                          {89, 1, "<TablePart>", true},     {90, 0, "<TablePart>", false},
                          {4, 2, "<TablePart>", false},     {4, 0, "<tablepart>", false}};
    for (const Case& c : cases) {
        TBiffWorkbook book;
        TBiffSheet& s = book.AddSheet();
        s.SetText(c.row, c.col, QString::fromLatin1(c.text));
        const TTablePart part = FindTablePart(s, QStringLiteral("<TablePart>"));
        EXPECT_EQ(part.Found(), c.found) << c.row << "," << c.col << " " << c.text;
        if (c.found) {
            EXPECT_EQ(part.row, c.row);
            EXPECT_EQ(part.col, c.col);
        }
    }
    // The first row that holds it, column A before B.
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    s.SetText(7, 1, QStringLiteral("<TablePart>"));
    s.SetText(7, 0, QStringLiteral("<TablePart>"));
    // Row 3 is set last and in column B, yet it wins over both markers of row 7, because the
    // search goes row by row.
    s.SetText(3, 1, QStringLiteral("<TablePart>"));
    EXPECT_EQ(FindTablePart(s, QStringLiteral("<TablePart>")).row, 3);
    EXPECT_EQ(FindTablePart(s, QStringLiteral("<TablePart>")).col, 1);
}

// A single row replaces the marker row and nothing is inserted, so the rows below keep their
// places: the total lands on row 6, beside its label.
TEST(SheetTable, OneRowTakesTheMarkerRowAndTotalsLandBelow)
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    s.SetText(5, 1, QStringLiteral("<TablePart>"));
    s.SetText(6, 0, QStringLiteral("Итого:"));
    s.SetText(8, 0, QStringLiteral("подпись"));
    // A total is given as its row offset after the last data row, its column and its amount. The
    // raw value 12345 is 1.2345, and the cell keeps all four decimals although its format shows
    // two.
    ASSERT_TRUE(FillForm(s, 5, 1, TwoColumns(), Row, {{0, 1, Currency::fromRaw(12345)}}));
    // The data go from column A even though the marker stood in column B.
    EXPECT_EQ(s.Value(5, 0).toDouble(), 1.0);
    EXPECT_EQ(s.Value(5, 1).toDouble(), 0.25);
    EXPECT_EQ(s.Text(6, 0), QStringLiteral("Итого:"));
    EXPECT_EQ(s.Kind(6, 1), TBiffCellKind::Number);
    EXPECT_EQ(s.Value(6, 1).toDouble(), 1.2345);
    EXPECT_EQ(s.Style(6, 1).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(s.Style(6, 1).hAlign, TCellHAlign::Right);
    EXPECT_EQ(s.Text(8, 0), QStringLiteral("подпись"));
}

// Four rows need three inserted ones, since the first takes the marker's row. Row 3 therefore
// moves to 6 and row 5 to 8, while the totals go to rows 6 and 7.
TEST(SheetTable, RowsBelowMoveWithTheirMergesAndHeights)
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    s.SetText(2, 0, QStringLiteral("<TablePart>"));
    s.SetText(3, 0, QStringLiteral("Итого:"));
    s.SetText(5, 0, QStringLiteral("Подпись"));
    s.Merge(TCellRange{5, 0, 5, 1});
    s.SetRowHeight(5, 30);
    TBiffStyle boxed;
    boxed.top = TCellBorder::Medium;
    // This medium edge moves with its row to row 6, where the frame's thin closing edge has to
    // replace it.
    s.SetStyle(3, 0, boxed);
    const int n = 4;
    ASSERT_TRUE(FillForm(s, 2, n, TwoColumns(), Row, {{0, 1, Currency::fromInt(3)}, {1, 1, Currency::fromInt(4)}}));
    EXPECT_EQ(s.Text(3 + n - 1, 0), QStringLiteral("Итого:"));
    EXPECT_EQ(s.Text(5 + n - 1, 0), QStringLiteral("Подпись"));
    EXPECT_EQ(s.RowHeight(5 + n - 1), 30);
    ASSERT_EQ(s.Merges().size(), 1);
    const TCellRange m = s.Merges().first();
    EXPECT_EQ(m.firstRow, 5 + n - 1);
    EXPECT_EQ(m.lastRow, 5 + n - 1);
    EXPECT_EQ(m.lastCol, 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(s.Value(2 + i, 0).toDouble(), i + 1);
        EXPECT_EQ(s.Kind(2 + i, 1), TBiffCellKind::Number);
        EXPECT_EQ(s.Value(2 + i, 1).toDouble(), i * 100 + 0.25);
        EXPECT_EQ(s.Style(2 + i, 1).numberFormat, QStringLiteral("#,##0.00"));
        EXPECT_EQ(s.Style(2 + i, 0).numberFormat, QStringLiteral("0"));
        EXPECT_EQ(s.Style(2 + i, 0).vAlign, TCellVAlign::Top);
        // Dashed cells inside, the thin frame outside.
        EXPECT_EQ(s.Style(2 + i, 0).left, TCellBorder::Thin);
        EXPECT_EQ(s.Style(2 + i, 0).right, TCellBorder::Dashed);
        EXPECT_EQ(s.Style(2 + i, 1).right, TCellBorder::Thin);
        // This holds for the last data row too: the frame is closed by the top edge of the next
        // row, not by this bottom edge.
        EXPECT_EQ(s.Style(2 + i, 1).bottom, TCellBorder::Dashed);
        EXPECT_EQ(s.Style(2 + i, 1).top, i == 0 ? TCellBorder::Thin : TCellBorder::Dashed);
    }
    // The frame's top edge on the row after the last one, where the first total stands.
    EXPECT_EQ(s.Style(2 + n, 0).top, TCellBorder::Thin);
    EXPECT_EQ(s.Style(2 + n, 1).top, TCellBorder::Thin);
    EXPECT_EQ(s.Value(2 + n, 1).toDouble(), 3.0);
    EXPECT_EQ(s.Value(2 + n + 1, 1).toDouble(), 4.0);
}

TEST(SheetTable, TextThatIsNoNumberStaysText)
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    TReportLook look;
    // SetTCText takes the column before the row, while the sheet's own readers take the row first,
    // so these four calls fill row 0 from A to D.
    SetTCText(s, 0, 0, QStringLiteral("н/д"), TCellFormat::Money, TCellHAlign::Right, false, look);
    // An empty text in a money column must not turn into a number cell, which would show a zero
    // nobody sent.
    SetTCText(s, 1, 0, QString(), TCellFormat::Money, TCellHAlign::Right, false, look);
    SetTCText(s, 2, 0, QStringLiteral("-1500.5"), TCellFormat::Money, TCellHAlign::Right, false, look);
    SetTCText(s, 3, 0, QStringLiteral("12.5"), TCellFormat::General, TCellHAlign::Left, true, look);
    EXPECT_EQ(s.Text(0, 0), QStringLiteral("н/д"));
    EXPECT_NE(s.Kind(0, 1), TBiffCellKind::Number);
    EXPECT_EQ(s.Value(0, 2).toDouble(), -1500.5);
    EXPECT_EQ(s.Text(0, 3), QStringLiteral("12.5"));
    EXPECT_TRUE(s.Style(0, 3).wrap);
}

// FillForm has to find out that the rows don't fit before it changes anything; a caller that gets
// false still has its marker and its last row.
TEST(SheetTable, NoRoomLeavesTheSheetAsItWas)
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    s.SetText(2, 0, QStringLiteral("<TablePart>"));
    // Three data rows need two inserted ones, which would push this occupied last row off the
    // sheet.
    s.SetText(TBiffSheet::MaxRows - 1, 0, QStringLiteral("последняя"));
    EXPECT_FALSE(FillForm(s, 2, 3, TwoColumns(), Row, {}));
    EXPECT_EQ(s.Text(2, 0), QStringLiteral("<TablePart>"));
    EXPECT_EQ(s.Text(TBiffSheet::MaxRows - 1, 0), QStringLiteral("последняя"));
}

TEST(SheetTable, WholeNumbersLongerThanASheetNumberStayText)
{
    // A sheet number holds 15 significant digits; longer codes would lose their last ones.
    struct Case
    {
        const char* text;
        bool number;
    };
    // The digits decide, not the size, and the minus sign isn't counted. 7100000000000021 has 16
    // digits and stays text, though a double could still hold it exactly.
    const Case cases[] = {{"710000000000002", true},     {"-710000000000002", true},
                          {"7100000000000021", false},   {"10000000000000123", false},
                          {"-10000000000000123", false}, {"8501", true}};
    for (const Case& c : cases) {
        TBiffWorkbook book;
        TBiffSheet& s = book.AddSheet();
        SetTCText(s, 0, 0, QString::fromLatin1(c.text), TCellFormat::Integer, TCellHAlign::Center, false, {});
        EXPECT_EQ(s.Kind(0, 0), c.number ? TBiffCellKind::Number : TBiffCellKind::Text) << c.text;
        if (!c.number) {
            EXPECT_EQ(s.Text(0, 0), QString::fromLatin1(c.text));
        }
    }
}

} // namespace SheetTable_test
