// The print preview of a list over any model: the chosen rows and columns on landscape paper with 1 mm
// margins, titles printed as written, a list wider than the paper narrowed to fit.

#include "platform/report/Report.h"
#include "shell/export/GridPrintPreview.h"
#include "tests/platform/XlsxReader.h"

#include <QJsonObject>
#include <QMap>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_GridPrintPreview {

namespace {

// Builds reports from small item models with BuildGridReport and judges them by the laid-out
// pages, or by a workbook read back from disk, not by the template's source. This helper walks the
// pages in order and gathers the texts of one band, so a line repeated on every page appears once
// per page and the list follows printing order. Item rectangles are compared in millimetres of the
// paper.
QStringList Texts(const TReport& report, TReportBandType band)
{
    QStringList out;
    for (int p = 0; p < report.PageCount(); ++p)
        for (const TReportPageItem& item : report.Page(p).items)
            if (item.kind == TReportItemKind::Text && item.band == band)
                out << item.text;
    return out;
}

} // namespace

class TestGridPrintPreview : public QObject
{
    Q_OBJECT
private slots:
    void rowsAndColumnsAsChosen()
    {
        QStandardItemModel model(3, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Скрыт"), QStringLiteral("Имя")});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        // Square brackets mark field references in a report template, so this text and the title
        // below check that list data is printed literally and not evaluated.
        model.setItem(2, 2, new QStandardItem(QStringLiteral("[не ссылка]")));
        // The third column first, under a title that looks like a reference.
        TGridPrintColumn name{2, QStringLiteral("[Page] имя"), 200, false};
        // With no title of its own, the column takes the model's header, which is why "Код" is
        // expected among the captions.
        TGridPrintColumn code{0, QString(), 100, true};
        TReport report;
        QString error;
        // Both orders are the caller's: rows {2, 0} with columns 2 and 0 print r2c2, r2c0, r0c2,
        // r0c0, where r2c2 is the bracketed text.
        QVERIFY2(BuildGridReport(model, {name, code}, {2, 0}, QStringLiteral("Список"), report, error),
                 qPrintable(error));
        QCOMPARE(Texts(report, TReportBandType::PageHeader), (QStringList{"[Page] имя", "Код"}));
        QCOMPARE(Texts(report, TReportBandType::MasterData), (QStringList{"[не ссылка]", "r2c0", "r0c2", "r0c0"}));

        const TReportTemplate& t = report.Template();
        QCOMPARE(t.layout.orientation(), QPageLayout::Landscape);
        QCOMPARE(t.MarginsMm(), QMarginsF(1, 1, 1, 1));
        // The flag set on the code column asks for right alignment; the check above has already
        // shown that "r2c0" is printed.
        for (const TReportPageItem& item : report.Page(0).items)
            if (item.text == QLatin1String("r2c0"))
                QVERIFY(item.align & Qt::AlignRight);
    }

    // The print's workbook, read back by openpyxl: the amounts and dates the list shows are numbers and dates there
    // with the shown formats, so that a spreadsheet sums and sorts them; codes and accounts stay texts.
    void itsWorkbookKeepsFiguresAndDates()
    {
        QStandardItemModel model(1, 4);
        // Each text probes one decision: leading zeros mark a code, a no-break space groups the
        // thousands of an amount, a plain date is a date, and an amount inside a sentence leaves
        // it a text.
        const QStringList row = {QStringLiteral("00400200300"), QStringLiteral("1\u00A0500,00"),
                                 QStringLiteral("15.01.2024"), QStringLiteral("Оплата 2 500,00")};
        for (int c = 0; c < row.size(); ++c)
            model.setItem(0, c, new QStandardItem(row[c]));
        QList<TGridPrintColumn> columns;
        for (int c = 0; c < row.size(); ++c)
            columns.append({c, QStringLiteral("К%1").arg(c), 100, false});
        TReport report;
        QString error;
        QVERIFY2(BuildGridReport(model, columns, {0}, QStringLiteral("Список"), report, error), qPrintable(error));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.xlsx"));
        QVERIFY2(report.ExportToXlsx(path, error), qPrintable(error));
        QJsonObject book;
        QVERIFY2(xlsxreader::read(path, book, error), qPrintable(error));
        // Indexed by value so that the checks don't depend on which cell the layout chose; this
        // works because the four values differ.
        QMap<QString, QJsonObject> byValue;
        const QJsonObject cells = book[QStringLiteral("cells")].toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it)
            byValue.insert(it.value()[QStringLiteral("v")].toVariant().toString(), it.value().toObject());
        QCOMPARE(byValue.value(QStringLiteral("00400200300"))[QStringLiteral("type")].toString(), QStringLiteral("str"));
        // The shown "1 500,00" is stored as the number 1500, and the grouping and two decimals
        // survive only in the cell's format.
        QVERIFY(byValue.value(QStringLiteral("1500"))[QStringLiteral("v")].isDouble());
        QCOMPARE(byValue.value(QStringLiteral("1500"))[QStringLiteral("format")].toString(), QStringLiteral("#,##0.00"));
        // A date without a time is read back as midnight of that day.
        const QJsonObject date = byValue.value(QStringLiteral("2024-01-15T00:00:00"));
        QCOMPARE(date[QStringLiteral("type")].toString(), QStringLiteral("datetime"));
        QCOMPARE(date[QStringLiteral("format")].toString(), QStringLiteral("dd.mm.yyyy"));
        // The whole sentence must still be there, its 2 500,00 not picked out as a figure.
        QVERIFY(byValue.contains(row[3]));
    }

    void wideListNarrowedToThePaper()
    {
        QStandardItemModel model(1, 40);
        QList<TGridPrintColumn> columns;
        // Forty columns of 150 ask for 6000 units in all, far beyond what the sheet can take at
        // screen size.
        for (int c = 0; c < 40; ++c) {
            model.setItem(0, c, new QStandardItem(QString::number(c)));
            columns << TGridPrintColumn{c, QStringLiteral("c%1").arg(c), 150, false};
        }
        TReport report;
        QString error;
        QVERIFY2(BuildGridReport(model, columns, {0}, QString(), report, error), qPrintable(error));
        double right = 0;
        for (const TReportPageItem& item : report.Page(0).items)
            right = std::max(right, item.rect.right());
        // 297 mm across, 1 mm each side.
        QVERIFY2(right <= 296.01 && right > 290, qPrintable(QString::number(right)));
        // Columns are squeezed onto the one sheet and not carried over to further pages.
        QCOMPARE(report.PageCount(), 1);

        // A list without columns is refused with a reason, not printed as an empty page.
        QVERIFY(!BuildGridReport(model, {}, {0}, QString(), report, error));
        QVERIFY(!error.isEmpty());
    }

    // Header lines on every page above the captions, trailing lines once after the last row, and widths fitted
    // to what the columns hold, still within the paper.
    void headerAndTrailingLinesAndOptimalWidths()
    {
        // Enough rows to run past one page, without which the once-per-page and once-at-the-end
        // checks would prove nothing.
        QStandardItemModel model(400, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Н"), QStringLiteral("Назначение")});
        for (int r = 0; r < 400; ++r) {
            model.setItem(r, 0, new QStandardItem(QString::number(r)));
            model.setItem(r, 1, new QStandardItem(QStringLiteral("Оплата услуг связи по договору %1").arg(r)));
        }
        std::vector<int> rows(400);
        for (int r = 0; r < 400; ++r)
            rows[size_t(r)] = r;
        // Equal screen widths; the fitted print gives the long column far more room.
        const QList<TGridPrintColumn> columns{{0, QString(), 100, false}, {1, QString(), 100, false}};
        TGridPrintOptions options;
        options.HeaderLines = {QStringLiteral("Платежи за день"), QStringLiteral("за 15.01.2024")};
        // The padding blanks are part of the expected text: the summary band is compared with
        // these lines exactly.
        options.TrailerLines = {QStringLiteral("   Документ подписан     "), QStringLiteral("         ФИО             ")};
        options.OptimalWidths = true;
        TReport report;
        QString error;
        QVERIFY2(BuildGridReport(model, columns, rows, QStringLiteral("Реестр"), report, error, {}, options),
                 qPrintable(error));
        QVERIFY(report.PageCount() > 1);
        const QStringList header = Texts(report, TReportBandType::PageHeader);
        // One occurrence per page shows that the header line and the caption are both repeated.
        QCOMPARE(header.count(QStringLiteral("Платежи за день")), report.PageCount());
        QCOMPARE(header.count(QStringLiteral("Н")), report.PageCount());
        QCOMPARE(Texts(report, TReportBandType::Summary), options.TrailerLines);
        double narrow = 0, wide = 0, right = 0, headerBottom = 0, captionTop = 1e9;
        for (const TReportPageItem& item : report.Page(0).items) {
            right = std::max(right, item.rect.right());
            // The text "0" occurs only as row 0 of the first column, so its width stands for the
            // narrow column.
            if (item.text == QLatin1String("0"))
                narrow = item.rect.width();
            if (item.text.startsWith(QStringLiteral("Оплата")))
                wide = std::max(wide, item.rect.width());
            if (item.text == QLatin1String("за 15.01.2024")) {
                headerBottom = item.rect.bottom();
                QVERIFY(item.align & Qt::AlignHCenter);
            }
            if (item.text == QLatin1String("Н"))
                captionTop = item.rect.top();
        }
        // Both columns came in 100 wide, so a ratio above three can only come from fitting to the
        // contents.
        QVERIFY2(wide > 3 * narrow, qPrintable(QStringLiteral("%1 %2").arg(wide).arg(narrow)));
        QVERIFY(right <= 296.01);
        // The second header line has to end before the captions begin, with 0.01 mm left for
        // rounding.
        QVERIFY(headerBottom <= captionTop + 0.01);

        // Without options the same columns keep their screen proportions.
        TReport plain;
        // Leaving the options out must also leave out the trailing and header lines.
        QVERIFY(BuildGridReport(model, columns, rows, QStringLiteral("Реестр"), plain, error));
        QVERIFY(Texts(plain, TReportBandType::Summary).isEmpty());
        QVERIFY(!Texts(plain, TReportBandType::PageHeader).contains(QStringLiteral("Платежи за день")));
    }
};

BREVANTO_QTEST(TestGridPrintPreview)

} // namespace tst_GridPrintPreview

#include "tst_GridPrintPreview.moc"
