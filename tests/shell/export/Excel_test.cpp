/*
 * Builds workbooks through TExcel from string lists, a table, a tree, a grid and single cells,
 * then reads the saved files back and compares values, formats and layout. Small in-memory sources
 * feed the exports. The fixture installs a desktop service that records which path it was asked to
 * open, and that path is what the tests read. It also collects the paths for removal at the end. A
 * last group of checks replaces the desktop service with one that refuses, to follow the path
 * through saving elsewhere and error reporting.
 */
#include "shell/export/Excel.h"

#include "platform/Variant.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/platform/XlsxReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace Excel_test {

namespace {

// The first record sets the field count, so the records must be of equal length. With no records
// there are no fields either.
class Table final : public ITableExportSource
{
public:
    QList<QStringList> records;
    int fieldCount() const override { return records.isEmpty() ? 0 : int(records[0].size()); }
    int recordCount() const override { return int(records.size()); }
    QString fieldText(int record, int field) const override { return records[record][field]; }
};

// The nodes are listed in display order as pairs of level and text. Level 0 is a root, and a
// node's parent is implied by the nearest earlier node of a lower level.
class Tree final : public ITreeExportSource
{
public:
    QList<std::pair<int, QString>> nodes;
    int nodeCount() const override { return int(nodes.size()); }
    int nodeLevel(int node) const override { return nodes[node].first; }
    QString nodeText(int node) const override { return nodes[node].second; }
};

// Column, value and bracket-call source for the grid export. Footers and field lookup are stubbed
// out, so an export from it consists of captions and records.
class Grid final : public IGridExportSource
{
public:
    QList<TExportColumn> columns;
    QList<QVariantList> values;
    // The export calls arrive through a const interface, so the counters must be mutable to be
    // raised there.
    mutable int begun = 0, ended = 0;
    int columnCount() const override { return int(columns.size()); }
    TExportColumn column(int c) const override { return columns[c]; }
    bool showsTitles() const override { return true; }
    int recordCount() const override { return int(values.size()); }
    TExportCell cell(int r, int c) const override
    {
        TExportCell cell;
        cell.value = values[r][c];
        // The prefix makes the shown text differ from the value. If the export took the text,
        // "00017" would reach the sheet as "shown:00017" and the comparison would fail.
        cell.text = cell.displayText = QStringLiteral("shown:") + values[r][c].toString();
        return cell;
    }
    bool fieldValue(int, const QString&, QVariant&) const override { return false; }
    int footerRowCount() const override { return 0; }
    TExportFooter footer(int, int) const override { return {}; }
    TGridSelection selection() const override { return {}; }
    void beginExport() const override { ++begun; }
    void endExport() const override { ++ended; }
};

class ExcelExport : public ::testing::Test
{
protected:
    // The services are installed through free functions and not passed to TExcel, so they must be
    // in place before a test creates one.
    void SetUp() override
    {
        desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    // Removes the collected files, then withdraws both recorders so that later tests do not report
    // into this fixture's objects.
    void TearDown() override
    {
        for (const QString& f : written)
            QFile::remove(f);
        ui::setDesktopService(nullptr);
        ui::setMessageService(nullptr);
    }
    // The file the desktop was asked to open, read back by a reader we did not write.
    QJsonObject opened(const TExcel& excel)
    {
        // Compares the whole list, so a second request to open a file fails as much as a missing
        // one.
        EXPECT_EQ(desktop->opened, QStringList{excel.FileName()});
        // Noted before reading, so the file is removed even when the reader fails.
        written << excel.FileName();
        QJsonObject book;
        // A missing reader counts as a failure, not a skip. The fatal googletest macros need a
        // void function, so this one records the failure and returns an empty book, which the
        // callers test for before going on.
        if (!xlsxreader::available()) {
            ADD_FAILURE() << "/usr/bin/python3 has no openpyxl: python3-openpyxl is missing (scripts/install-deps "
                             "installs it)";
            return book;
        }
        QString error;
        EXPECT_TRUE(xlsxreader::read(excel.FileName(), book, error)) << error.toStdString();
        return book;
    }
    // A column without a width entry yields 0, which fails the lower bounds used in the tests.
    static double width(const QJsonObject& book, const char* col) { return book["widths"][col].toDouble(); }

    std::shared_ptr<ui::RecordingDesktopService> desktop;
    std::shared_ptr<ui::RecordingMessageService> messages;
    QStringList written;
};

} // namespace

TEST(Excel, RefToCell)
{
    // The row comes first, then the column, both counted from 1. Letters work in base 26 without a
    // zero: 27 is 1*26+1, "AA"; 52 is 1*26+26, "AZ"; 53 is 2*26+1, "BA". Column 52 is the case
    // that plain division by 26 gets wrong.
    EXPECT_EQ(TExcel::RefToCell(5, 27), "AA5");
    EXPECT_EQ(TExcel::RefToCell(1, 52), "AZ1");
    EXPECT_EQ(TExcel::RefToCell(1, 53), "BA1");
    EXPECT_EQ(TExcel::RefToCell(3, 1), "A3");
}

TEST_F(ExcelExport, StringGridKeepsTextAndWidths)
{
    TExcel excel(QStringLiteral("Список"), true);
    QString error;
    // The first list is the caption row and lands in sheet row 1, so the text at list row 1,
    // column 2 is checked as C2. Widths are given for two of the five columns.
    ASSERT_TRUE(excel.SaveAsExcelStringGrid({{"Код", "Имя", "Цена", "Дата", "Создан"},
                                             {"00123", "Иванов", "1\u00A0500,00", "15.01.2024", "15.01.2024 09:10:00"},
                                             {"'x", "", "0,7525", "100.00", "40903810000000000022"}},
                                            {150, 64}, error))
        << error.toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(excel.FileName()));
    EXPECT_TRUE(excel.FileName().startsWith(QDir::tempPath()));
    const QJsonObject book = opened(excel);
    // Stops the test here, since an empty book would make the comparisons below fail one after
    // another for the same reason.
    if (book.isEmpty())
        GTEST_FAIL() << "the workbook could not be read back with openpyxl";
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(book["sheets"].toArray().at(0).toString(), QStringLiteral("Список"));
    // Leading zeros mark a code, so "00123" must stay text and not become 123.
    EXPECT_EQ(cells["A2"]["v"].toString(), "00123");
    EXPECT_EQ(cells["A2"]["type"].toString(), "str");
    EXPECT_EQ(cells["B2"]["v"].toString(), QStringLiteral("Иванов"));
    EXPECT_EQ(cells["A3"]["v"].toString(), "'x");  // only the marker apostrophe goes
    // What the grid shows as a figure or a date is one in the sheet, shown the same; the rest stays text.
    EXPECT_TRUE(cells["C2"]["v"].isDouble());   // openpyxl reads a whole figure as an int
    EXPECT_EQ(cells["C2"]["v"].toDouble(), 1500.0);
    EXPECT_EQ(cells["C2"]["format"].toString(), "#,##0.00");
    EXPECT_EQ(cells["C3"]["v"].toDouble(), 0.7525);
    EXPECT_EQ(cells["C3"]["format"].toString(), "#,##0.0000");
    EXPECT_EQ(cells["D2"]["type"].toString(), "datetime");
    EXPECT_EQ(cells["D2"]["v"].toString(), "2024-01-15T00:00:00");
    EXPECT_EQ(cells["D2"]["format"].toString(), "dd.mm.yyyy");
    EXPECT_EQ(cells["E2"]["v"].toString(), "2024-01-15T09:10:00");
    EXPECT_EQ(cells["E2"]["format"].toString(), "dd.mm.yyyy hh:mm:ss");
    // "100.00" has a point where shown figures have a comma, so it remains text.
    EXPECT_EQ(cells["D3"]["type"].toString(), "str");
    // A double holds about 15 to 17 significant digits. This 20-digit account number would lose
    // its end as a number, so it has to be a string.
    EXPECT_EQ(cells["E3"]["v"].toString(), "40903810000000000022");
    EXPECT_EQ(cells["A1"]["type"].toString(), "str");
    EXPECT_TRUE(cells["A1"]["bold"].toBool());
    EXPECT_FALSE(cells["A2"]["bold"].toBool());
    // At 7 pixels a character, 150 pixels are about 21.4 characters and 64 pixels about 9.1. The
    // bounds leave room for rounding within one character.
    EXPECT_GE(width(book, "A"), 21.0);  // 150 px
    EXPECT_LT(width(book, "A"), 22.0);
    EXPECT_GE(width(book, "B"), 9.0);   // 64 px
    EXPECT_LT(width(book, "B"), 10.0);
}

TEST_F(ExcelExport, MemTableHasNoHeaderRow)
{
    Table table;
    table.records = {{"1", "Петров", "10,50"}, {"2", "Сидоров", "0"}};
    TExcel excel(QStringLiteral("Таблица"));
    QString error;
    ASSERT_TRUE(excel.SaveAsExcelStringGrid(table, error)) << error.toStdString();
    const QJsonObject book = opened(excel);
    if (book.isEmpty())
        GTEST_FAIL() << "the workbook could not be read back with openpyxl";
    const QJsonObject cells = book["cells"].toObject();
    // Two records give two rows, so no caption row was added.
    EXPECT_EQ(book["maxRow"].toInt(), 2);
    EXPECT_EQ(cells["B1"]["v"].toString(), QStringLiteral("Петров"));
    // The first row is bold although it holds a record and not captions.
    EXPECT_TRUE(cells["B1"]["bold"].toBool());
    EXPECT_EQ(cells["A1"]["v"].toString(), "1");   // a count or a code stays as it came
    EXPECT_EQ(cells["C1"]["v"].toDouble(), 10.5);
    EXPECT_EQ(cells["C1"]["format"].toString(), "#,##0.00");
    EXPECT_FALSE(cells["C2"]["bold"].toBool());
    // No widths are passed for a table, so the export has to choose a readable minimum by itself.
    for (const char* col : {"A", "B", "C"})
        EXPECT_GE(width(book, col), 10.0) << col;
}

TEST_F(ExcelExport, TreeIsIndentedByColumns)
{
    Tree tree;
    // A node's position in the list gives its row and its level gives its column: "Точка 2" is at
    // index 3 with level 2, hence C4.
    tree.nodes = {{0, "Дилер"}, {1, "Субдилер"}, {2, "Точка 1"}, {2, "Точка 2"}, {0, "Другой"}};
    TExcel excel(QStringLiteral("Дерево"));
    QString error;
    ASSERT_TRUE(excel.SaveAsExcelTree(tree, error)) << error.toStdString();
    const QJsonObject book = opened(excel);
    if (book.isEmpty())
        GTEST_FAIL() << "the workbook could not be read back with openpyxl";
    const QJsonObject cells = book["cells"].toObject();
    // The deepest level is 2, so no filled cell may lie to the right of C. Cells that hold no
    // value are passed over.
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (!it.value().toObject().value(QStringLiteral("v")).isNull()) {
            EXPECT_LE(it.key().front(), QLatin1Char('C')) << it.key().toStdString();
        }
    }
    EXPECT_EQ(cells["A1"]["v"].toString(), QStringLiteral("Дилер"));
    EXPECT_EQ(cells["B2"]["v"].toString(), QStringLiteral("Субдилер"));
    EXPECT_EQ(cells["C4"]["v"].toString(), QStringLiteral("Точка 2"));
    EXPECT_EQ(cells["A5"]["v"].toString(), QStringLiteral("Другой"));
    // Columns A and B serve as indents and are about 4 characters wide, while the deepest column
    // gets no width of its own.
    EXPECT_GE(width(book, "A"), 4.0);
    EXPECT_LT(width(book, "A"), 5.0);
    EXPECT_GE(width(book, "B"), 4.0);
    EXPECT_LT(width(book, "B"), 5.0);
    EXPECT_FALSE(book["widths"].toObject().contains("C"));
}

TEST_F(ExcelExport, GridViewWritesCaptionsAndTypedValues)
{
    Grid grid;
    grid.columns = {{"Дата", "d", TExportFieldType::Date}, {"Сумма", "s", TExportFieldType::Currency},
                    {"Номер", "n", TExportFieldType::String}};
    // A raw currency value counts ten-thousandths: 15055000 is 1505.5, the figure expected in B2.
    grid.values = {{QDate(2025, 1, 31), Variant::fromCurrency(Currency::fromRaw(15055000)), "00017"},
                   {Variant::null(), 7, QStringLiteral("Ё")}};
    TExcel excel(QStringLiteral("Платежи"));
    QString error;
    ASSERT_TRUE(excel.SaveAsExcelDev(grid, {70, 140, 35}, error)) << error.toStdString();
    // The export must bracket its reading of the grid with exactly one begin and one end.
    EXPECT_EQ(grid.begun, 1);
    EXPECT_EQ(grid.ended, 1);
    const QJsonObject book = opened(excel);
    if (book.isEmpty())
        GTEST_FAIL() << "the workbook could not be read back with openpyxl";
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["B1"]["v"].toString(), QStringLiteral("Сумма"));
    EXPECT_TRUE(cells["C1"]["bold"].toBool());
    EXPECT_EQ(cells["A2"]["v"].toString(), "2025-01-31T00:00:00");
    EXPECT_DOUBLE_EQ(cells["B2"]["v"].toDouble(), 1505.5);
    // The column is of string type, so "00017" keeps its zeros.
    EXPECT_EQ(cells["C2"]["v"].toString(), "00017");
    // A null value writes no cell at all, not an empty text.
    EXPECT_FALSE(cells.contains("A3"));
    // A plain integer in a currency column is still written as a number.
    EXPECT_EQ(cells["B3"]["v"].toInt(), 7);
    // 140 pixels at 7 pixels a character are 20 characters.
    EXPECT_GE(width(book, "B"), 20.0);
    EXPECT_LT(width(book, "B"), 21.0);
}

TEST_F(ExcelExport, ReportSheetBuiltCellByCell)
{
    QString fileName;
    {
        TExcel excel(QStringLiteral("Отчёт"));
        // References may be given in lower case. The merged range reads back as "A1:G1".
        excel.SetCell(QStringLiteral("a1"), QStringLiteral("Реестр платежей"));
        excel.MergeCells(QStringLiteral("a1:g1"));
        excel.SetBold(QStringLiteral("a1"));
        excel.SetFontSize(QStringLiteral("a1"), 16);
        excel.SetHAlign(QStringLiteral("a1:g1"), xlHAlign::Center);
        excel.SetCell(QStringLiteral("b3"), 12.5);
        excel.SetBorder(QStringLiteral("a3:c4"), xlBorderWeight::Medium, xlLineStyle::Continuous);
        excel.SetBorder(QStringLiteral("a5"), xlBorderWeight::Thin, xlLineStyle::Dash);
        excel.SetColWidth(2, 30.5);
        excel.SetRowHeight(1, 24);
        // A hyphen does not form a range, so the call throws. The workbook is still written
        // afterwards, so the exception leaves the object usable.
        EXPECT_THROW(excel.SetBold(QStringLiteral("a1-b2")), std::invalid_argument);
        // Destroying the object writes and opens the workbook.
    }
    // Must stop on failure, because the next line takes the first entry.
    ASSERT_EQ(desktop->opened.size(), 1);
    fileName = desktop->opened[0];
    written << fileName;
    EXPECT_TRUE(messages->shown.isEmpty());
    // The TExcel object is gone by now, so the fixture's helper, which asks it for the file name,
    // cannot be used and the reader check is repeated here.
    if (!xlsxreader::available())
        GTEST_FAIL() << "/usr/bin/python3 has no openpyxl: python3-openpyxl is missing (scripts/install-deps "
                        "installs it)";
    QJsonObject book;
    QString error;
    ASSERT_TRUE(xlsxreader::read(fileName, book, error)) << error.toStdString();
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(book["merges"].toArray(), QJsonArray({QJsonValue("A1:G1")}));
    EXPECT_EQ(cells["A1"]["align"].toString(), "center");
    EXPECT_DOUBLE_EQ(cells["A1"]["size"].toDouble(), 16);
    EXPECT_TRUE(cells["A1"]["bold"].toBool());
    // C4 is the far corner of "a3:c4", so the border reached the end of the range. A continuous
    // medium line reads back as "medium", a thin dashed one as "dashed".
    EXPECT_EQ(cells["C4"]["border"].toString(), "medium");
    EXPECT_EQ(cells["A5"]["border"].toString(), "dashed");
    EXPECT_DOUBLE_EQ(cells["B3"]["v"].toDouble(), 12.5);
    // The stored width may exceed the requested 30.5 by less than one character.
    EXPECT_GE(width(book, "B"), 30.5);
    EXPECT_LT(width(book, "B"), 31.5);
    EXPECT_DOUBLE_EQ(book["heights"].toObject()["1"].toDouble(), 24);
}

TEST_F(ExcelExport, FailureToOpenIsReported)
{
    // Stands for a desktop on which nothing can open the workbook. It notes the attempted path and
    // then refuses.
    class Refusing final : public ui::IDesktopService
    {
    public:
        // Points into the fixture and owns nothing. Using the fixture's list lets TearDown remove
        // the file should the export leave it behind.
        QStringList* tried = nullptr;
        bool openFile(const QString& path) override { *tried << path; return false; }
        bool openFolder(const QString&) override { return false; }
        bool openUrl(const QUrl&) override { return false; }
        bool revealFile(const QString&) override { return false; }
    };
    auto refusing = std::make_shared<Refusing>();
    refusing->tried = &written;
    ui::setDesktopService(refusing);
    {
        TExcel excel(QStringLiteral("Лист"));
        excel.SetCell(QStringLiteral("A1"), 1);
        QString error;
        // The queue of chosen files is empty, so there is no place to save to either, and the
        // release fails with a message that names the file.
        EXPECT_FALSE(excel.Release(error));
        EXPECT_TRUE(error.contains(excel.FileName())) << error.toStdString();
        // A second release gives the same outcome and writes nothing new.
        QString again;
        EXPECT_FALSE(excel.Release(again));
        EXPECT_EQ(again, error);
        // Declined for saving too: nothing is left in the temporary folder.
        ASSERT_EQ(written.size(), 1);
        EXPECT_FALSE(QFile::exists(written.first()));
    }
    EXPECT_TRUE(messages->shown.isEmpty());  // released explicitly: the destructor stays quiet

    // Saved where the user chooses when nothing opens it, and still nothing left behind.
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    const QString target = chosen.filePath(QStringLiteral("Пин-коды.xlsx"));
    // Queued beforehand, because the choice is asked for inside Release.
    messages->files.enqueue(target);
    {
        TExcel excel(QStringLiteral("Лист"));
        excel.SetCell(QStringLiteral("A1"), 1);
        QString error;
        // Nothing opened the workbook this time either, yet saving it to the chosen place counts
        // as success, and FileName then gives the new path.
        EXPECT_TRUE(excel.Release(error)) << error.toStdString();
        EXPECT_EQ(excel.FileName(), target);
    }
    EXPECT_TRUE(QFile::exists(target));
    // The second entry is the temporary file that the desktop refused. It must be gone once the
    // copy stands at the chosen place.
    ASSERT_EQ(written.size(), 2);
    EXPECT_FALSE(QFile::exists(written.last()));
    EXPECT_TRUE(messages->shown.isEmpty());

    // A name chosen without its extension is saved as a workbook all the same.
    messages->files.enqueue(chosen.filePath(QStringLiteral("Отчет")));
    {
        TExcel excel(QStringLiteral("Лист"));
        excel.SetCell(QStringLiteral("A1"), 1);
        QString error;
        EXPECT_TRUE(excel.Release(error)) << error.toStdString();
        // The extension is added to the chosen name, and no file under the bare name may remain.
        EXPECT_EQ(excel.FileName(), chosen.filePath(QStringLiteral("Отчет.xlsx")));
    }
    EXPECT_TRUE(QFile::exists(chosen.filePath(QStringLiteral("Отчет.xlsx"))));
    EXPECT_FALSE(QFile::exists(chosen.filePath(QStringLiteral("Отчет"))));
    EXPECT_TRUE(messages->shown.isEmpty());

    {
        // Destroyed without a call to Release and with no file choice queued. The destructor has
        // no caller to return an error to, so the failure must appear as a single message.
        TExcel excel(QStringLiteral("Лист"));
    }
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].title, QStringLiteral("Ошибка"));
}

} // namespace Excel_test
