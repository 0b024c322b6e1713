/*
 * Checks the workbook writer in two ways. Cell references, sheet names and refusals are tested on
 * the class alone; values and formatting are saved to a real .xlsx and read back as JSON by a
 * separate Python reader. The fixture supplies the folder and the save-and-read step, so those
 * tests compare what a spreadsheet program would find in the file and not the writer's own state.
 */
#include "platform/workbook/Workbook.h"

#include "platform/Decimal.h"
#include "platform/Variant.h"
#include "tests/platform/XlsxReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Workbook_test {

namespace {

// Uses EXPECT since ASSERT cannot be used in a function that returns a value; a bad reference is
// reported with its text and the test goes on with a default range.
TCellRange range(const char* text)
{
    TCellRange r;
    EXPECT_TRUE(TWorkbook::ParseRange(QString::fromLatin1(text), r)) << text;
    return r;
}

// GoogleTest builds a new fixture for each test, so each has its own folder and the fixed file
// name cannot clash.
class WorkbookFile : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running. A missing reader therefore fails the
    // test and is not passed over as a skip.
    void SetUp() override
    {
        if (!xlsxreader::available())
            GTEST_FAIL() << "/usr/bin/python3 has no openpyxl: python3-openpyxl is missing (scripts/install-deps "
                            "installs it)";
        ASSERT_TRUE(dir.isValid());
    }
    // If saving or reading fails, the failure is recorded and an empty object may come back, which
    // makes the caller's comparisons fail as well.
    QJsonObject saveAndRead(const TWorkbook& wb)
    {
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        QString error;
        EXPECT_TRUE(wb.SaveAs(path, error)) << error.toStdString();
        QJsonObject result;
        EXPECT_TRUE(xlsxreader::read(path, result, error)) << error.toStdString();
        return result;
    }
    QTemporaryDir dir;
};

} // namespace

TEST(Workbook, ReferencesAndRanges)
{
    // Rows and columns count from 0, row first: row 4, column 26 is AA5. Column letters have no
    // zero digit, so ZZ (701) is followed by AAA (702).
    EXPECT_EQ(TWorkbook::CellName(4, 26), "AA5");
    EXPECT_EQ(TWorkbook::CellName(0, 51), "AZ1");
    EXPECT_EQ(TWorkbook::CellName(0, 52), "BA1");
    EXPECT_EQ(TWorkbook::ColumnName(701), "ZZ");
    EXPECT_EQ(TWorkbook::ColumnName(702), "AAA");

    // Corners may come in either order and in lower case: g3:a1 is rows 0 to 2 and columns 0 to 6.
    TCellRange r = range("g3:a1");
    EXPECT_EQ(r.firstRow, 0);
    EXPECT_EQ(r.firstCol, 0);
    EXPECT_EQ(r.lastRow, 2);
    EXPECT_EQ(r.lastCol, 6);
    r = range(" $B$2 ");
    EXPECT_EQ(r.firstRow, 1);
    EXPECT_EQ(r.lastCol, 1);

    // XFE and row 1048577 lie one past the sheet's last column, XFD, and last row, 1048576. A
    // refused reference leaves the caller's range as it was.
    for (const char* bad : {"", "A0", "1A", "A1:", "A1:B", "XFE1", "A1048577", "A1;B2"}) {
        TCellRange unchanged{7, 7, 7, 7};
        EXPECT_FALSE(TWorkbook::ParseRange(QString::fromLatin1(bad), unchanged)) << bad;
        EXPECT_EQ(unchanged.firstRow, 7) << bad;
    }
}

TEST(Workbook, SheetNamesAreMadeAcceptable)
{
    // Each forbidden character becomes one underscore, so "]:" turns into two. Longer names are
    // cut to 31 characters, and an apostrophe at either end is replaced too.
    EXPECT_EQ(TWorkbook::ValidSheetName(QStringLiteral("Отчёт [1/2]: итог?")), QStringLiteral("Отчёт _1_2__ итог_"));
    EXPECT_EQ(TWorkbook::ValidSheetName(QString()), "Sheet1");
    EXPECT_EQ(TWorkbook::ValidSheetName(QString(40, QLatin1Char('x'))).size(), 31);
    EXPECT_EQ(TWorkbook::ValidSheetName(QStringLiteral("'a'")), "_a_");
}

TEST_F(WorkbookFile, ValuesKeepTheirTypes)
{
    TWorkbook wb(QStringLiteral("Пользователи"));
    wb.SetValue(0, 0, QStringLiteral("Иванов Пётр"));
    // Digits given as a text stay a text, or the leading zeros would be lost.
    wb.SetValue(0, 1, QStringLiteral("00123"));
    wb.SetValue(0, 2, 42);
    wb.SetValue(0, 3, Variant::fromCurrency(Currency::fromRaw(-12345678)));  // -1234.5678
    wb.SetValue(0, 4, QDate(2024, 2, 29));
    wb.SetValue(0, 5, QDateTime(QDate(2024, 3, 1), QTime(13, 45, 10)));
    wb.SetValue(0, 6, true);
    wb.SetValue(0, 7, Variant::null());
    // Ten characters over the limit: the text is cut to MaxCellText and the save still succeeds.
    wb.SetValue(1, 0, QString(TWorkbook::MaxCellText + 10, QLatin1Char('z')));
    wb.SetValue(1, 1, QVariant::fromValue(*Decimal::parse(QStringLiteral("120450.12345678"))));
    wb.SetValue(1, 2, 0.125);
    wb.SetNumberFormat(range("C2"), QStringLiteral("0.000"));

    const QJsonObject book = saveAndRead(wb);
    EXPECT_EQ(book["sheets"].toArray().at(0).toString(), QStringLiteral("Пользователи"));
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["A1"]["v"].toString(), QStringLiteral("Иванов Пётр"));
    EXPECT_EQ(cells["B1"]["v"].toString(), "00123");
    EXPECT_EQ(cells["C1"]["v"].toInt(), 42);
    EXPECT_DOUBLE_EQ(cells["D1"]["v"].toDouble(), -1234.5678);
    // Amounts are numbers an accountant can add up, shown with two decimals and grouped thousands.
    EXPECT_EQ(cells["D1"]["type"].toString(), "float");
    EXPECT_EQ(cells["D1"]["format"].toString(), "#,##0.00");
    EXPECT_DOUBLE_EQ(cells["B2"]["v"].toDouble(), 120450.12345678);
    EXPECT_EQ(cells["B2"]["format"].toString(), "#,##0.00");
    EXPECT_EQ(cells["C2"]["format"].toString(), "0.000");
    EXPECT_EQ(cells["C1"]["format"].toString(), "General");
    // Excel stores a date as a day number, so the reader returns it with a midnight time; only the
    // format tells it from a date with a time.
    EXPECT_EQ(cells["E1"]["v"].toString(), "2024-02-29T00:00:00");
    EXPECT_EQ(cells["E1"]["format"].toString(), "dd.mm.yyyy");
    EXPECT_EQ(cells["F1"]["v"].toString(), "2024-03-01T13:45:10");
    EXPECT_EQ(cells["G1"]["type"].toString(), "bool");
    EXPECT_FALSE(cells.contains("H1"));
    EXPECT_EQ(cells["A2"]["v"].toString().size(), TWorkbook::MaxCellText);
}

TEST_F(WorkbookFile, FormattingOfRanges)
{
    TWorkbook wb(QStringLiteral("Отчёт"));
    wb.SetValue(0, 0, QStringLiteral("Заголовок"));
    wb.Merge(range("a1:g1"));
    // Reaches past the merge to AA, so the bold on the empty cell Z1 shows that a range formats
    // cells without a value.
    wb.SetBold(range("A1:AA1"));
    wb.SetFontSize(range("A1"), 14);
    wb.SetHAlign(range("A1:G1"), TCellHAlign::Center);
    wb.SetValue(2, 1, 5);
    wb.SetBorder(range("B3:C4"), TCellBorder::Thin);
    wb.SetColumnWidth(1, 21);
    wb.SetRowHeight(0, 30.5);
    // A later merge over part of an earlier one replaces it.
    wb.Merge(range("B6:C6"));
    wb.Merge(range("C6:D7"));
    // A range of one cell merges nothing, so E9 is missing from the merges read back.
    wb.Merge(range("E9"));

    const QJsonObject book = saveAndRead(wb);
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_TRUE(cells["A1"]["bold"].toBool());
    EXPECT_TRUE(cells["Z1"]["bold"].toBool());
    EXPECT_DOUBLE_EQ(cells["A1"]["size"].toDouble(), 14);
    EXPECT_EQ(cells["A1"]["align"].toString(), "center");
    EXPECT_EQ(cells["B3"]["border"].toString(), "thin");
    EXPECT_EQ(cells["C4"]["border"].toString(), "thin");
    EXPECT_EQ(cells["B3"]["v"].toInt(), 5);
    const double width = book["widths"]["B"].toDouble();
    // The width read back may be slightly larger than the 21 that was set, so less than one unit
    // of excess is accepted.
    EXPECT_GE(width, 21.0);
    EXPECT_LT(width, 22.0);
    EXPECT_DOUBLE_EQ(book["heights"].toObject()["1"].toDouble(), 30.5);
    EXPECT_EQ(book["merges"].toArray(), QJsonArray({"A1:G1", "C6:D7"}));
}

TEST(Workbook, UnwritablePathIsReported)
{
    TWorkbook wb;
    wb.SetValue(0, 0, 1);
    QString error;
    EXPECT_FALSE(wb.SaveAs(QStringLiteral("/nonexistent-folder/x.xlsx"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent-folder/x.xlsx"))) << error.toStdString();
}

// A value past the sheet's last row or column is not dropped in silence: the call says so, and the workbook is not
// written cut.
TEST(Workbook, AValueOutsideTheSheetIsRefusedAndTheWorkbookNotWrittenCut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.xlsx"));
    struct Case
    {
        int row, col;
    } cases[] = {{TWorkbook::MaxRows, 0}, {0, TWorkbook::MaxColumns}, {-1, 0}};
    for (const Case& c : cases) {
        TWorkbook wb;
        // The last row itself is valid, which pins the limit exactly: MaxRows - 1 is taken and
        // MaxRows refused.
        EXPECT_TRUE(wb.SetValue(TWorkbook::MaxRows - 1, 0, 1));
        EXPECT_FALSE(wb.SetValue(c.row, c.col, 2)) << c.row << ' ' << c.col;
        QString error;
        // The workbook remembers the refused value and SaveAs fails because of it, even though the
        // valid cell alone could be written.
        EXPECT_FALSE(wb.SaveAs(path, error));
        EXPECT_TRUE(error.contains(QString::number(TWorkbook::MaxRows))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
        // Hidden files are listed too, so a temporary file left beside the target would be
        // noticed.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

} // namespace Workbook_test
