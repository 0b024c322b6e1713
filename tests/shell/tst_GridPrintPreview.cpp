// The print preview of a list over any model: the chosen rows and columns on landscape paper with 1 mm
// margins, titles printed as written, a list wider than the paper narrowed to fit.

#include "platform/report/Report.h"
#include "shell/GridPrintPreview.h"

#include <QStandardItemModel>
#include <QtTest>

namespace {

// Builds reports from small in-memory models and inspects the laid-out page items, so no printer
// or image comparison is needed. BuildGridReport takes the model, the columns, the row numbers and
// a title, and fills the report or returns false with an error. Texts then collects one band's
// text items page by page in stored order, which lets a test compare both content and sequence.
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
        // Each cell names its own row and column, so a misplaced value shows where it came from;
        // column 1 is never chosen and must not appear.
        QStandardItemModel model(3, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Скрыт"), QStringLiteral("Имя")});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        // Data in brackets must come out literally too, not just titles.
        model.setItem(2, 2, new QStandardItem(QStringLiteral("[не ссылка]")));
        // The third column first, under a title that looks like a reference.
        TGridPrintColumn name{2, QStringLiteral("[Page] имя"), 200, false};
        // An empty title falls back to the model's header, here "Код".
        TGridPrintColumn code{0, QString(), 100, true};
        TReport report;
        QString error;
        QVERIFY2(BuildGridReport(model, {name, code}, {2, 0}, QStringLiteral("Список"), report, error),
                 qPrintable(error));
        QCOMPARE(Texts(report, TReportBandType::PageHeader), (QStringList{"[Page] имя", "Код"}));
        // Rows follow the list {2, 0} and columns follow {name, code}: row 2 gives "[не ссылка]"
        // and "r2c0", then row 0 gives "r0c2" and "r0c0"; row 1 is left out.
        QCOMPARE(Texts(report, TReportBandType::MasterData), (QStringList{"[не ссылка]", "r2c0", "r0c2", "r0c0"}));

        const TReportTemplate& t = report.Template();
        QCOMPARE(t.layout.orientation(), QPageLayout::Landscape);
        QCOMPARE(t.MarginsMm(), QMarginsF(1, 1, 1, 1));
        for (const TReportPageItem& item : report.Page(0).items)
            if (item.text == QLatin1String("r2c0"))
                QVERIFY(item.align & Qt::AlignRight);
    }

    void wideListNarrowedToThePaper()
    {
        // Shared evenly, the 295 mm between the margins leaves about 7.4 mm for each of the 40
        // columns.
        QStandardItemModel model(1, 40);
        QList<TGridPrintColumn> columns;
        for (int c = 0; c < 40; ++c) {
            model.setItem(0, c, new QStandardItem(QString::number(c)));
            columns << TGridPrintColumn{c, QStringLiteral("c%1").arg(c), 150, false};
        }
        TReport report;
        QString error;
        QVERIFY2(BuildGridReport(model, columns, {0}, QString(), report, error), qPrintable(error));
        // The furthest right edge must stay within 297 - 1 = 296 mm, plus 0.01 for rounding; the
        // lower bound of 290 catches a list narrowed more than needed.
        double right = 0;
        for (const TReportPageItem& item : report.Page(0).items)
            right = std::max(right, item.rect.right());
        // 297 mm across, 1 mm each side.
        QVERIFY2(right <= 296.01 && right > 290, qPrintable(QString::number(right)));
        // A single page shows that the columns were narrowed rather than carried over to another
        // sheet.
        QCOMPARE(report.PageCount(), 1);

        // An empty column list is refused with a message, while the empty title passed in both
        // calls is accepted.
        QVERIFY(!BuildGridReport(model, {}, {0}, QString(), report, error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestGridPrintPreview)
#include "tst_GridPrintPreview.moc"
