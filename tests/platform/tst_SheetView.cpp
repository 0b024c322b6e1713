// The workbook's sheet view: tabs, the table over the cells, borders, number formats and printing in pages.
#include "platform/workbook/BiffWorkbook.h"
#include "platform/workbook/SheetPrint.h"
#include "platform/workbook/SheetView.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SheetView {

namespace {

// Two sheets: a titled, framed table of amounts and a plain second sheet.
TBiffWorkbook styledBook()
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet(QStringLiteral("Отчёт агента"));
    s.SetText(0, 0, QStringLiteral("Отчёт агента за апрель 2026 г."));
    // A range is first row, first column, last row, last column, all inclusive, so {0, 0, 0, 3}
    // joins four cells of row 0 and the layout test expects a column span of 4.
    s.Merge({0, 0, 0, 3});
    s.SetBold({0, 0, 0, 0});
    s.SetFontSize({0, 0, 0, 0}, 14);
    s.SetHAlign({0, 0, 0, 0}, TCellHAlign::Center);
    s.SetRowHeight(0, 24);
    const QStringList heads{QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Назначение платежа"),
                            QStringLiteral("Сумма, руб.")};
    for (int c = 0; c < heads.size(); ++c)
        s.SetText(2, c, heads[c]);
    s.SetBold({2, 0, 2, 3});
    s.SetHAlign({2, 0, 2, 3}, TCellHAlign::Center);
    s.SetWrap({2, 0, 2, 3});
    s.SetRowHeight(2, 28);
    const double amounts[] = {1500, 23750.5, 310.25, 99999.99};
    for (int r = 0; r < 4; ++r) {
        s.SetNumber(3 + r, 0, r + 1);
        // Dates are stored as day numbers: 46113 shows as 01.04.2026 under the format set below,
        // and the four rows run on to 04.04.2026.
        s.SetNumber(3 + r, 1, 46113 + r);
        s.SetText(3 + r, 2, QStringLiteral("Оплата услуг связи, договор %1").arg(1000 + r));
        s.SetNumber(3 + r, 3, amounts[r]);
    }
    s.SetNumberFormat({3, 1, 6, 1}, QStringLiteral("dd.mm.yyyy"));
    // Reaches one row further than the date format, so that the total in row 7 is shown with two
    // decimals as well.
    s.SetNumberFormat({3, 3, 7, 3}, QStringLiteral("#,##0.00"));
    // Thin lines go on the whole range first and the medium outline over its rim after that; the
    // layout test expects medium on the outer edges and thin inside. Row 7 is left out of both
    // calls, and the same test relies on it having no borders.
    s.SetBorder({2, 0, 6, 3}, TCellBorder::Thin);
    s.SetOutline({2, 0, 6, 3}, TCellBorder::Medium);
    s.SetText(7, 2, QStringLiteral("Итого:"));
    s.SetHAlign({7, 2, 7, 2}, TCellHAlign::Right);
    s.SetBold({7, 2, 7, 3});
    // The total is a constant, not a formula: 1500 + 23750.5 + 310.25 + 99999.99 = 125560.74.
    // Change it together with the amounts.
    s.SetNumber(7, 3, 125560.74);
    s.SetColumnWidth(0, 5);
    s.SetColumnWidth(1, 12);
    // At 96 dpi 36 characters come to 36 * 7 + 5 = 257 pixels, the width the layout test works out
    // for this column.
    s.SetColumnWidth(2, 36);
    s.SetColumnWidth(3, 14);
    // The first sheet is finished before this one is added, so the reference s is not used after
    // the workbook has grown.
    TBiffSheet& t = book.AddSheet(QStringLiteral("Исходные данные"));
    t.SetText(0, 0, QStringLiteral("второй лист"));
    t.SetNumber(1, 0, 42);
    return book;
}

// True if the tool starts and ends by itself within 30 seconds. The exit code is not looked at, so
// a tool that answers -v with a non-zero code still counts as present; one that cannot be started
// makes waitForFinished return false.
bool haveTool(const QString& tool)
{
    QProcess p;
    p.start(tool, {QStringLiteral("-v")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit;
}

// Gives the tool's standard output read as UTF-8. A failed start, more than 60 seconds or a
// non-zero exit code gives a null string, which then fails the caller's contains() checks.
QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Qt Test runs each private slot as a test, apart from the one ending in _data, which supplies the
// rows for the slot of the same name. Each test builds the books and views it needs, so they can
// run in any order. Q_OBJECT in a .cpp file needs the .moc include at the end.
class tst_SheetView : public QObject
{
    Q_OBJECT

private slots:
    // The view opens on the workbook's active sheet; a preview takes the report's page set-up, and the
    // pages of a sheet larger than a page come in the order it asks.
    void activeSheetAndPageSetup()
    {
        TBiffWorkbook book = styledBook();
        // Set before the book is handed to the view, because SetWorkbook is the call after which
        // the view is expected to stand on this sheet. The book is declared before the view and so
        // outlives it.
        book.SetActiveSheet(1);
        TBiffSheetView view;
        view.SetWorkbook(&book);
        QCOMPARE(view.CurrentSheet(), 1);
        // Compares addresses: the model must refer to the book's own sheet, not to a copy of it.
        QCOMPARE(view.Model()->Sheet(), &book.Sheet(1));

        // Margins are in millimetres. The page size is not set here, yet A4 is expected below.
        TSheetPageSetup setup;
        setup.orientation = QPageLayout::Landscape;
        setup.top = 7;
        setup.left = 12.7;
        setup.right = 6.35;
        setup.bottom = 12.7;
        QPrinter printer(QPrinter::HighResolution);
        QString err;
        // The set-up is applied to the caller's printer, which is why the layout is read back from
        // it below. The unique_ptr owns the dialog and, being declared after the view and the
        // printer, deletes it before they go.
        std::unique_ptr<QPrintPreviewDialog> preview(view.CreatePreview(printer, nullptr, err, &setup));
        QVERIFY2(preview, qPrintable(err));
        const QPageLayout layout = printer.pageLayout();
        QCOMPARE(layout.orientation(), QPageLayout::Landscape);
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
        const QMarginsF m = layout.margins(QPageLayout::Millimeter);
        // Compared with a tolerance because a margin may be rounded on its way through other
        // units: 7 mm is about 19.84 points.
        QVERIFY(qAbs(m.top() - 7) < 0.05 && qAbs(m.left() - 12.7) < 0.05 && qAbs(m.right() - 6.35) < 0.05
                && qAbs(m.bottom() - 12.7) < 0.05);

        TBiffWorkbook big;
        TBiffSheet& s = big.AddSheet();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                s.SetNumber(r, c, r * 10 + c);
        // A page of one cell: 3 x 3 pages.
        const QSizeF cell(SheetColumnPoints(s, 0), SheetRowPoints(s, 0));
        // All rows and columns keep their default size, so the measure of cell (0, 0) holds for
        // all nine cells. The page is exactly that size: a column or row that just fits must stay
        // on its page, and a second one must not get in.
        const QList<TSheetPage> down = SplitSheetIntoPages(s, cell, TSheetPageOrder::DownThenOver);
        const QList<TSheetPage> over = SplitSheetIntoPages(s, cell, TSheetPageOrder::OverThenDown);
        QCOMPARE(down.size(), 9);
        QCOMPARE(over.size(), 9);
        // Going down first, the second page is the next row of the same column.
        QCOMPARE((std::pair{down.at(1).firstRow, down.at(1).firstCol}), (std::pair{1, 0}));
        // Going over first, pages 0 to 2 cover row 0 from left to right, so page 3 is the first to
        // start at row 1.
        QCOMPARE((std::pair{over.at(1).firstRow, over.at(1).firstCol}), (std::pair{0, 1}));
        QCOMPARE((std::pair{over.at(3).firstRow, over.at(3).firstCol}), (std::pair{1, 0}));
    }

    void showsSheetsAsTabsWithTheirLayout()
    {
        const TBiffWorkbook book = styledBook();
        TBiffSheetView view;
        view.resize(900, 500);
        view.SetWorkbook(&book);
        QCOMPARE(view.Tabs()->count(), 2);
        QCOMPARE(view.Tabs()->tabText(0), QStringLiteral("Отчёт агента"));
        QCOMPARE(view.CurrentSheet(), 0);

        QTableView* table = view.Table();
        QAbstractItemModel* m = table->model();
        // Rows 0 to 7, from the title to the total; the empty row 1 is counted too.
        QCOMPARE(m->rowCount(), 8);
        QCOMPARE(m->columnCount(), 4);
        QCOMPARE(table->columnSpan(0, 0), 4);
        QCOMPARE(table->rowSpan(0, 0), 1);
        QCOMPARE(table->columnSpan(3, 0), 1);
        // Widths in characters and heights in points, as a spreadsheet shows them at 96 dpi.
        QCOMPARE(table->horizontalHeader()->sectionSize(2), int(36 * 7 + 5) * view.logicalDpiX() / 96);
        // Row 0 was set to 24 points, while row 3 keeps the default height, which must be smaller.
        QVERIFY(table->verticalHeader()->sectionSize(0) > table->verticalHeader()->sectionSize(3));
        // A point is 1/72 inch, so at 96 dpi 28 points are 37.33 pixels, rounded to 37.
        QCOMPARE(table->verticalHeader()->sectionSize(2), int(std::lround(28 * view.logicalDpiY() / 72.0)));

        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Отчёт агента за апрель 2026 г."));
        const QFont title = m->index(0, 0).data(Qt::FontRole).value<QFont>();
        QVERIFY(title.bold());
        QCOMPARE(title.pointSizeF(), 14.0);
        // The mask drops the vertical part of the alignment, which is not under test here.
        QCOMPARE(m->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        // Neither this cell nor the next one checked has an alignment of its own: text then goes
        // to the left and a number to the right.
        QCOMPARE(m->index(3, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
        QCOMPARE(m->index(3, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QVERIFY(m->index(2, 2).data(TBiffSheetModel::WrapRole).toBool());
        // Medium outline, thin inside: left, top, right, bottom.
        QCOMPARE(m->index(2, 0).data(TBiffSheetModel::BordersRole).value<QList<int>>(),
                 (QList<int>{int(TCellBorder::Medium), int(TCellBorder::Medium), int(TCellBorder::Thin),
                             int(TCellBorder::Thin)}));
        // An edge shared with the cell to the left or above is that cell's to draw.
        QCOMPARE(m->index(4, 3).data(TBiffSheetModel::BordersRole).value<QList<int>>(),
                 (QList<int>{int(TCellBorder::None), int(TCellBorder::None), int(TCellBorder::Medium),
                             int(TCellBorder::Thin)}));
        // The line above the total is the bottom edge of row 6 and belongs to that row, so this
        // cell has no border value at all rather than a list of four None.
        QVERIFY(!m->index(7, 2).data(TBiffSheetModel::BordersRole).isValid());

        // Switching the tab refills the same model object, so m stays valid. The first sheet's
        // title span must go as well, or cell (0, 0) would still cover four columns.
        view.Tabs()->setCurrentIndex(1);
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("42"));
        QCOMPARE(table->columnSpan(0, 0), 1);

        // Taking the workbook away empties the tabs and the model, but the model itself lives on
        // and can still be asked for its rows.
        view.SetWorkbook(nullptr);
        QCOMPARE(view.Tabs()->count(), 0);
        QCOMPARE(m->rowCount(), 0);
    }

    // A text wider than its cell runs on over the empty cells to its right, as far as it needs and no further
    // than the next filled or merged cell; a wrapped text and a number stay in their cells.
    void longTextsRunOnOverEmptyCells()
    {
        TBiffWorkbook book;
        TBiffSheet& s = book.AddSheet(QStringLiteral("Лист1"));
        const QString total = QStringLiteral("Итого без овердрафта: 28000,5; овердрафт: 5000");
        for (int c = 0; c < 6; ++c)
            s.SetColumnWidth(c, 8);
        s.SetText(0, 0, total);
        s.SetText(1, 0, total);
        // Leaves one empty cell, column 1, between the text and this one, so the span must stop at
        // 2 although the text needs more.
        s.SetText(1, 2, QStringLiteral("занято"));
        s.SetText(2, 0, total);
        s.SetWrap({2, 0, 2, 0});
        s.SetText(3, 0, total);
        // The merged cells are empty, but they begin right next to the text and so leave it no
        // room to run on.
        s.Merge({3, 1, 3, 2});
        s.SetText(4, 0, QStringLiteral("Итого:"));
        // A value in column 5 brings the used range out to six columns, giving the text in row 0
        // cells to run over.
        s.SetText(5, 5, QStringLiteral("край"));
        TBiffSheetView view;
        view.resize(900, 500);
        view.SetWorkbook(&book);
        const QTableView* table = view.Table();
        // Measured in the font the model gives for the cell, so the expected width follows the
        // machine's fonts instead of a fixed number.
        const int needed = QFontMetrics(table->model()->index(0, 0).data(Qt::FontRole).value<QFont>()).horizontalAdvance(total);
        int room = 0;
        for (int c = 0; c < table->columnSpan(0, 0); ++c)
            room += table->columnWidth(c);
        QVERIFY2(table->columnSpan(0, 0) > 1 && room > needed, qPrintable(QString::number(room)));
        // Without its last column the span would be too narrow for the text, so it is the shortest
        // one that fits.
        QVERIFY(room - table->columnWidth(table->columnSpan(0, 0) - 1) <= needed);
        QCOMPARE(table->columnSpan(1, 0), 2);
        QCOMPARE(table->columnSpan(2, 0), 1);
        QCOMPARE(table->columnSpan(3, 0), 1);
        QCOMPARE(table->columnSpan(4, 0), 1);
    }

    void drawsBordersAndShotOfTheView()
    {
        const TBiffWorkbook book = styledBook();
        TBiffSheetView view;
        view.resize(900, 360);
        view.SetWorkbook(&book);
        view.show();
        // The grab and the cell positions below are taken once the window is on screen and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grab().toImage();
        // The medium left edge of the table's heading: two black pixel columns inside the cell.
        QTableView* table = view.Table();
        const QRect cell = table->visualRect(table->model()->index(2, 0));
        // visualRect is in the viewport's coordinates and the shot in the view's, hence the
        // mapping. Half the cell's height keeps the point clear of the top and bottom borders.
        const QPoint at = table->viewport()->mapTo(&view, cell.topLeft() + QPoint(0, cell.height() / 2));
        QCOMPARE(QColor(shot.pixel(at)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(at + QPoint(1, 0))), QColor(Qt::black));
        // The picture is for looking at by eye; the result of the test does not depend on its
        // being written.
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            shot.save(QStringLiteral("/tmp/shots/workbook-view.png"));
        }
    }

    void formatsNumbersAsTheCellSays_data()
    {
        // Names and types of the columns must match the QFETCH calls in the test.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("general integer") << 1234567.0 << QString() << QStringLiteral("1234567");
        QTest::newRow("general fraction") << 0.1 << QString() << QStringLiteral("0.1");
        // 2.005 has no exact binary form; the stored double lies slightly below it, so it rounds
        // down to 2.00.
        QTest::newRow("two decimals") << 2.005 << QStringLiteral("0.00") << QStringLiteral("2.00");
        QTest::newRow("grouped") << -1234567.891 << QStringLiteral("#,##0.00") << QStringLiteral("-1,234,567.89");
        // The second section is for negative numbers and brings its own brackets, so the minus
        // sign is not shown.
        QTest::newRow("negative section") << -5.5 << QStringLiteral("#,##0.00;(#,##0.00)") << QStringLiteral("(5.50)");
        QTest::newRow("percent") << 0.125 << QStringLiteral("0.0%") << QStringLiteral("12.5%");
        QTest::newRow("literal suffix") << 3.0 << QStringLiteral("0\" шт.\"") << QStringLiteral("3 шт.");
        QTest::newRow("date") << 45429.0 << QStringLiteral("dd.mm.yyyy") << QStringLiteral("17.05.2024");
        // The fraction is the part of the day: 0.5625 * 24 = 13.5 hours, that is 13:30.
        QTest::newRow("date and time") << 45429.5625 << QStringLiteral("dd.mm.yyyy hh:mm")
                                       << QStringLiteral("17.05.2024 13:30");
        // Day 1 is 01.01.1900, so 31 + 28 = 59 is the last day of February. Spreadsheets count a
        // 29.02.1900 that never was as day 60, so dates from March on are one number higher than a
        // true count of days, and this row guards the other side of that step.
        QTest::newRow("before March 1900") << 59.0 << QStringLiteral("dd.mm.yyyy") << QStringLiteral("28.02.1900");
    }
    void formatsNumbersAsTheCellSays()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(FormatSheetNumber(value, format, QLocale::c()), shown);
    }

    // Without a locale the sheet shows numbers by the program's rule whatever the system locale is.
    void formatsByTheProgramsRule()
    {
        const QLocale before;
        // Under this locale 5000 would come out as 5,000.00, so a formatter that took the default
        // locale would fail the cases below. The previous default is put back at the end, as it is
        // shared by the whole program.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        struct Case
        {
            double value;
            const char* format;
            QString shown;
        };
        // Thousands are parted by a no-break space, which an ordinary space in the expected text
        // would not match.
        const QChar nbsp(0x00A0);
        // In the format code the comma and the point only mark grouping and decimals; the output
        // has a no-break space and a comma in their place. Format "0" asks for no grouping, so
        // 1234567 stays in one piece.
        const Case cases[] = {{5000, "#,##0.00", QStringLiteral("5") + nbsp + QStringLiteral("000,00")},
                              {-1234567.891, "#,##0.00",
                               QStringLiteral("-1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,89")},
                              {25000, "#,##0.00;(#,##0.00)", QStringLiteral("25") + nbsp + QStringLiteral("000,00")},
                              {2.5, "General", QStringLiteral("2,5")},
                              {1234567, "0", QStringLiteral("1234567")},
                              {0.125, "0.0%", QStringLiteral("12,5%")},
                              {45429.0, "dd.mm.yyyy", QStringLiteral("17.05.2024")}};
        for (const Case& c : cases)
            QCOMPARE(FormatSheetNumber(c.value, QString::fromLatin1(c.format)), c.shown);
        TBiffWorkbook book;
        TBiffSheet& sheet = book.AddSheet();
        sheet.SetNumber(0, 0, 5000);
        TBiffStyle money;
        money.numberFormat = QStringLiteral("#,##0.00");
        sheet.SetStyle(0, 0, money);
        // The same rule must hold when the format comes from the cell's style instead of an
        // argument.
        QCOMPARE(SheetCellText(sheet, 0, 0), QStringLiteral("5") + nbsp + QStringLiteral("000,00"));
        QLocale::setDefault(before);
    }

    void splitsTheUsedRangeIntoPages()
    {
        TBiffWorkbook book;
        TBiffSheet& s = book.AddSheet();
        for (int r = 0; r < 120; ++r)
            for (int c = 0; c < 12; ++c)
                s.SetNumber(r, c, r * 100 + c);
        s.SetColumnWidth(5, 60);
        // Rows 120 to 125 hold no values but belong to the used range through this merge, which
        // makes 126 rows to be paged.
        s.Merge({118, 10, 125, 11}); // reaches below the last value
        const QSizeF page(500, 700);
        const QList<TSheetPage> pages = SplitSheetIntoPages(s, page);
        QVERIFY(pages.size() > 2);
        // Every cell of the used range on exactly one page, no page over its size, down first.
        std::set<std::pair<int, int>> seen;
        for (const TSheetPage& p : pages) {
            double w = 0, h = 0;
            for (int c = p.firstCol; c <= p.lastCol; ++c)
                w += SheetColumnPoints(s, c);
            for (int r = p.firstRow; r <= p.lastRow; ++r)
                h += SheetRowPoints(s, r);
            // The width may be exceeded by a page of a single column, since a column is not cut in
            // two. Rows here keep their default height, so the height check needs no such
            // exception.
            QVERIFY(w <= page.width() || p.firstCol == p.lastCol);
            QVERIFY(h <= page.height());
            for (int r = p.firstRow; r <= p.lastRow; ++r)
                for (int c = p.firstCol; c <= p.lastCol; ++c)
                    QVERIFY(seen.insert({r, c}).second);
        }
        QCOMPARE(int(seen.size()), 126 * 12);
        // The second page starts at the same column but a lower row: down first is the order when
        // none is given.
        QCOMPARE(pages[1].firstCol, 0);
        QVERIFY(pages[1].firstRow > 0);
        // A column wider than the page gets a page of its own.
        s.SetColumnWidth(5, 200);
        bool alone = false;
        for (const TSheetPage& p : SplitSheetIntoPages(s, page))
            alone = alone || (p.firstCol == 5 && p.lastCol == 5);
        QVERIFY(alone);
        QVERIFY(SplitSheetIntoPages(book.AddSheet(), page).isEmpty());
    }

    void printsToPdfInPages()
    {
        // A missing tool fails the test rather than skipping it, so the PDF checks cannot drop out
        // unnoticed.
        if (!haveTool(QStringLiteral("pdftotext")) || !haveTool(QStringLiteral("pdfinfo")))
            QFAIL("pdftotext or pdfinfo is missing: poppler-utils is not installed (scripts/install-deps installs it)");
        TBiffWorkbook book = styledBook();
        TBiffSheet& s = book.Sheet(0);
        // Stretches the sheet to 150 rows so that it cannot fit on one A4 page.
        for (int r = 8; r < 150; ++r)
            s.SetText(r, 2, QStringLiteral("строка %1").arg(r));
        TBiffSheetView view;
        view.SetWorkbook(&book);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QString error;
        QVERIFY2(view.Print(printer, error), qPrintable(error));
        // The expected count comes from the printable area of the very printer used, in points,
        // the unit in which the splitter takes its page size.
        const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
        const int expected = int(SplitSheetIntoPages(s, area.size()).size());
        QVERIFY(expected >= 2);
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        // The word boundary keeps an expected count of 3 from matching 30.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(expected))), qPrintable(info));
        // The last argument sends the text to standard output, where run() picks it up.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Отчёт агента за апрель 2026 г.")), qPrintable(text));
        // Row 149 is the last one, so its text shows that printing went on to the end of the
        // sheet.
        QVERIFY(text.contains(QStringLiteral("строка 149")));

        std::unique_ptr<QPrintPreviewDialog> preview(view.CreatePreview(printer, nullptr, error));
        QVERIFY2(preview, qPrintable(error));

        // With no workbook set, printing must report failure with a message, and the preview must
        // come back null, which leaves nothing to delete.
        TBiffSheetView empty;
        QVERIFY(!empty.Print(printer, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!empty.CreatePreview(printer, nullptr, error));
    }
};

BREVANTO_QTEST(tst_SheetView)

} // namespace tst_SheetView

#include "tst_SheetView.moc"
