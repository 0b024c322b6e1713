// The sheet written row after row: its cells read back with their types and formats by a reader we did not write;
// a cell out of order or outside the sheet refused with the reason; a file not closed left nowhere.
#include "platform/workbook/SheetStream.h"

#include "platform/workbook/Workbook.h"
#include "tests/platform/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SheetStream_test {

TEST(SheetStream, CellsReadBackWithTheirTypesAndFormats)
{
    if (!xlsxreader::available())
        GTEST_FAIL() << "/usr/bin/python3 has no openpyxl: python3-openpyxl is missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stream.xlsx"));
    TSheetStream sheet;
    QString error;
    ASSERT_TRUE(sheet.Open(path, QStringLiteral("Реестр"), error)) << error.toStdString();
    EXPECT_TRUE(sheet.Text(0, 0, u"Счёт", error));
    EXPECT_TRUE(sheet.Text(0, 2, u"Сумма", error));   // a column left empty
    EXPECT_TRUE(sheet.KeptText(1, 0, u"40817810000000000001", error));
    EXPECT_TRUE(sheet.Number(1, 1, 42, error));
    EXPECT_TRUE(sheet.Amount(1, 2, 12.5, error));
    sheet.SetColumn(0, 22, true);
    // Back to a written row, the same cell again, or beyond the sheet: refused, nothing written.
    EXPECT_FALSE(sheet.Text(0, 3, u"late", error));
    EXPECT_TRUE(error.contains(QStringLiteral("по порядку"))) << error.toStdString();
    EXPECT_FALSE(sheet.Number(1, 2, 1, error));
    EXPECT_FALSE(sheet.Text(TWorkbook::MaxRows, 0, u"cut", error));
    EXPECT_TRUE(error.contains(QString::number(TWorkbook::MaxRows))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(sheet.Close(error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stream.xlsx"});

    QJsonObject book;
    ASSERT_TRUE(xlsxreader::read(path, book, error)) << error.toStdString();
    EXPECT_EQ(book["sheets"].toArray().at(0).toString(), QStringLiteral("Реестр"));
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["A1"]["v"].toString(), QStringLiteral("Счёт"));
    EXPECT_EQ(cells["A2"]["v"].toString(), QStringLiteral("40817810000000000001"));
    EXPECT_EQ(cells["A2"]["format"].toString(), "@");
    EXPECT_EQ(cells["B2"]["v"].toInt(), 42);
    EXPECT_EQ(cells["B2"]["format"].toString(), "General");
    EXPECT_DOUBLE_EQ(cells["C2"]["v"].toDouble(), 12.5);
    EXPECT_EQ(cells["C2"]["format"].toString(), "0.00");
    EXPECT_FALSE(cells.contains("B1"));
    EXPECT_GE(book["widths"].toObject()["A"].toDouble(), 22.0);
    EXPECT_EQ(book["maxRow"].toInt(), 2);
}

TEST(SheetStream, AFileNotClosedLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("left.xlsx"));
    QString error;
    {
        TSheetStream sheet;
        ASSERT_TRUE(sheet.Open(path, QString(), error));
        EXPECT_TRUE(sheet.Text(0, 0, u"x", error));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    TSheetStream unopened;
    EXPECT_FALSE(unopened.Text(0, 0, u"x", error));
    EXPECT_FALSE(unopened.Close(error));
    EXPECT_FALSE(TSheetStream().Open(QStringLiteral("/nonexistent-folder/x.xlsx"), QString(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent-folder/x.xlsx"))) << error.toStdString();
}

} // namespace SheetStream_test
