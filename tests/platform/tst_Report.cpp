/*
 * Runs reports from an XML template through to page items, PDF, HTML, spreadsheet, printer and
 * on-screen preview, and checks what comes out. The usual path is to load a template, add data
 * sources and variables, then either call Prepare and read the pages or call an output directly,
 * which prepares the report itself. Two templates and a few helpers supply the data, so expected
 * page counts, cell addresses and sums follow from the band heights and the row number. The
 * message service and the report progress are set globally, so the tests put recorders in their
 * place and take them out again afterwards.
 */
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"

#include "platform/Variant.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/PdfText.h"
#include "tests/platform/XlsxReader.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>

#include <optional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Report {

namespace {

// A list over several pages: the page header must repeat, the title and summary not.
const char* kListTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Список пользователей" paper="A5" margins="10 10 10 10" font-size="10">
  <band type="title" height="12">
    <text x="0" y="0" w="128" h="10" font-size="14" bold="1" align="center">Список пользователей дилера [dealer]</text>
  </band>
  <band type="pageheader" height="8">
    <text x="0" y="0" w="20" h="7" bold="1" border="ltrb">№</text>
    <text x="20" y="0" w="70" h="7" bold="1" border="ltrb">Фамилия Имя</text>
    <text x="90" y="0" w="38" h="7" bold="1" border="ltrb" align="right">Остаток</text>
  </band>
  <band type="masterdata" source="users" height="7">
    <text x="0" y="0" w="20" h="7" border="ltrb">[Line]</text>
    <text x="20" y="0" w="70" h="7" border="ltrb">[users.fio]</text>
    <text x="90" y="0" w="38" h="7" border="ltrb" align="right" format="money:2">[users.rest]</text>
  </band>
  <band type="footer" height="8">
    <line x1="0" y1="1" x2="128" y2="1" width="0.4"/>
    <text x="0" y="2" w="128" h="6">Всего записей: [count]</text>
  </band>
  <band type="summary" height="8">
    <text x="0" y="0" w="128" h="7">Отчёт сформирован [printed]</text>
  </band>
  <band type="pagefooter" height="8">
    <text x="0" y="1" w="128" h="6" align="right">Страница [Page] из [TotalPages]</text>
  </band>
</report>
)";

// A one-row form with checks, formats and a text that grows.
const char* kFormTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Анкета" paper="A4" margins="15 10 10 10">
  <band type="title" height="30">
    <text x="0" y="0" w="185" h="8" bold="1">Анкета клиента: [anketa.mFIO]</text>
    <text x="0" y="8" w="60" h="6">Дата рождения: [anketa.mBirthDay]</text>
    <text x="60" y="8" w="60" h="6" format="date:dd.MM.yyyy">[anketa.issued]</text>
    <text x="120" y="8" w="60" h="6" format="number:2">[anketa.amount]</text>
    <check x="0" y="16" w="4" h="4" field="anketa.male"/>
    <text x="5" y="15" w="20" h="6">мужской</text>
    <check x="30" y="16" w="4" h="4" field="anketa.female"/>
    <text x="35" y="15" w="20" h="6">женский</text>
    <text x="0" y="22" w="40" h="6" grow="1" border="b">[anketa.mFactAddress]</text>
    <text x="60" y="22" w="60" h="6">[anketa.missing]&lt;&amp;&gt;</text>
  </band>
</report>
)";

// Whether pdftotext can be run at all: waitForFinished is false when the program does not start or
// takes over 30 seconds, and a crash is ruled out by the exit status. The exit code is not looked
// at.
bool havePdfToText()
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit;
}

TReportDataSourcePtr users(int count)
{
    // The column is named "FIO" while the template asks for [users.fio], so the tests using this
    // source also rely on field names matching without regard to letter case.
    auto source = std::make_shared<TReportDataSource>(QStringLiteral("users"),
                                                      QStringList{QStringLiteral("FIO"), QStringLiteral("rest")});
    // Row i holds i x 1234.5678, given as a raw count of ten-thousandths: row 40 is 493827120, or
    // 49382.7120. The factor is widened to 64 bits before the multiplication because the 200 and
    // 3000 row lists need it: from row 174 on the product, 2148147972, no longer fits 32 bits.
    for (int i = 1; i <= count; ++i)
        source->AppendRow({QStringLiteral("Пользователь Ёлкин-%1").arg(i),
                           Variant::fromCurrency(Currency::fromRaw(int64_t(i) * 12345678))});
    return source;
}

// Gives kListTemplate everything it refers to by name; with "count" left out Prepare refuses the
// report. [Line], [Page] and [TotalPages] are not set here because the report supplies them.
// Preparing is left to the caller.
void fillList(TReport& report, int rows)
{
    report.AddDataSource(users(rows));
    report.SetVariable(QStringLiteral("dealer"), QStringLiteral("Ульвенор"));
    report.SetVariable(QStringLiteral("count"), rows);
    report.SetVariable(QStringLiteral("printed"), QStringLiteral("15.12.2026"));
}

// One row for kFormTemplate, with values deliberately of different kinds: a date as text for the
// date format, a double for the number format, and one check as a bool, the other as the text "0".
// There is no "missing" value although the template names one, which tests the empty print.
TReportDataSourcePtr anketa(const QString& address)
{
    return TReportDataSource::FromValues(
        QStringLiteral("anketa"),
        {{QStringLiteral("mFIO"), QStringLiteral("Щукин Эдуард Юрьевич")},
         {QStringLiteral("mBirthDay"), QStringLiteral("01.02.1980")},
         {QStringLiteral("issued"), QStringLiteral("2021-06-30 00:00:00")},
         {QStringLiteral("amount"), 1234.5},
         {QStringLiteral("male"), true},
         {QStringLiteral("female"), QStringLiteral("0")},
         {QStringLiteral("mFactAddress"), address}});
}

// What a job told its progress, stopping it before the page `stopAt` (never at 0).
struct RecordingProgress : IReportProgress
{
    // Pages are counted from 1, so 0 matches none of them and lets the job run to its end.
    int stopAt = 0;
    QStringList begun;
    QList<int> pages;
    // Starts at -1, which no page count equals, so a Page call that comes before Begin is answered
    // with a stop.
    int total = -1;
    // Counted rather than flagged, so that a second End for the same job shows up as well.
    int ended = 0;
    void Begin(const QString& what, int count, TReportSteps) override
    {
        begun << what;
        total = count;
    }
    // Answers whether the job may go on. A count that differs from the one given to Begin stops
    // the job without recording the page. The page number is noted before the answer, so the page
    // a job was stopped at is the last one in the list.
    bool Page(int page, int count) override
    {
        if (count != total)
            return false;
        pages << page;
        return page != stopAt;
    }
    void End() override { ++ended; }
};

} // namespace

class tst_Report : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and before each row of a data-driven one, so
    // answers queued and boxes recorded by one test do not reach the next. The test keeps its own
    // pointer to the recorder to queue file names and read the boxes.
    void init()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    // Qt Test calls this after a failed check too, so the recorder does not stay installed past
    // its test.
    void cleanup() { ui::setMessageService(nullptr); }

    // By the template's heights an A5 page of 210 mm starts at 10 mm; title and page header take
    // it to 30, which leaves 162 mm above the page footer, or 23 rows of 7 mm. Later pages start
    // their rows at 18 mm and hold 24. Forty rows therefore need a second page.
    void pagesBreakWithRepeatedHeaders()
    {
        TReport report;
        QString error;
        QVERIFY2(report.LoadFromXml(kListTemplate, QString(), error), qPrintable(error));
        fillList(report, 40);
        QVERIFY2(report.Prepare(error), qPrintable(error));
        QVERIFY(report.PageCount() > 1);

        // Every row exactly once, in order, and no band runs into the page footer.
        const double limit = report.Template().PageSizeMm().height() - 10 - 8;
        // Runs on across the pages and is not reset for each, so a row lost or repeated at a page
        // break is noticed.
        int lastLine = 0;
        for (int p = 0; p < report.PageCount(); ++p) {
            int headers = 0, titles = 0, footers = 0;
            for (const TReportPageItem& item : report.Page(p).items) {
                // The page header has three cells; counting only the one with this caption makes
                // one header count as one.
                if (item.band == TReportBandType::PageHeader && item.text == QStringLiteral("Остаток"))
                    ++headers;
                if (item.band == TReportBandType::Title)
                    ++titles;
                if (item.band == TReportBandType::PageFooter) {
                    ++footers;
                    QCOMPARE(item.text, QStringLiteral("Страница %1 из %2").arg(p + 1).arg(report.PageCount()));
                    // The page footer lies below the limit by design, so it must be skipped before
                    // the bottom edge is checked.
                    continue;
                }
                // The limit is 210 - 10 - 8 = 192 mm: the page less its bottom margin and the page
                // footer. The small allowance is for rounding in the sums of millimetres.
                QVERIFY(item.rect.bottom() <= limit + 1e-6);
                // Picks the [Line] cell of a row: with the 10 mm margin it starts at 10 mm, while
                // the next column starts at 30.
                if (item.band == TReportBandType::MasterData && item.rect.left() < 11) {
                    QCOMPARE(item.text.toInt(), lastLine + 1);
                    lastLine = item.text.toInt();
                }
            }
            QCOMPARE(headers, 1);
            QCOMPARE(titles, p == 0 ? 1 : 0);
            QCOMPARE(footers, 1);
        }
        // The check inside the loop finds gaps and wrong order; this one finds rows missing at the
        // end.
        QCOMPARE(lastLine, 40);
    }

    // The pages are filled as they are drawn: a row that grows still moves on to the next page by its filled
    // height, a copy of the report draws its own pages, and a change after Prepare drops the old plan.
    void pagesAreFilledWhenDrawn()
    {
        // The replacement needs the cell's text exactly as it stands in kListTemplate. If the two
        // drift apart nothing is replaced and no row grows, which the check of `grew` then
        // reports.
        QByteArray growing(kListTemplate);
        growing.replace(R"(<text x="20" y="0" w="70" h="7" border="ltrb">[users.fio]</text>)",
                        R"(<text x="20" y="0" w="70" h="7" border="ltrb" grow="1">[users.fio]</text>)");
        auto source = std::make_shared<TReportDataSource>(QStringLiteral("users"),
                                                          QStringList{QStringLiteral("FIO"), QStringLiteral("rest")});
        // Every third row, ten of the thirty, gets a name too long for one line of the 70 mm
        // column; the others keep the 7 mm of the template.
        for (int i = 1; i <= 30; ++i)
            source->AppendRow({i % 3 ? QStringLiteral("Короткое %1").arg(i)
                                     : QStringLiteral("Очень длинное имя пользователя, которое займёт несколько строк "
                                                      "в своей графе, номер %1")
                                           .arg(i),
                               QVariant()});
        // Held in an optional so that the original can be destroyed in the middle of the test,
        // while its copy lives on.
        std::optional<TReport> original(std::in_place);
        QString error;
        QVERIFY2(original->LoadFromXml(growing, QString(), error), qPrintable(error));
        original->AddDataSource(source);
        original->SetVariable(QStringLiteral("dealer"), QStringLiteral("Ульвенор"));
        original->SetVariable(QStringLiteral("count"), 30);
        original->SetVariable(QStringLiteral("printed"), QStringLiteral("15.12.2026"));
        QVERIFY2(original->Prepare(error), qPrintable(error));
        const TReport copy = *original;
        // The copy's pages are asked for only after this, so they can be filled only if the copy
        // keeps the template, data and plan alive by itself.
        original.reset();

        const double limit = copy.Template().PageSizeMm().height() - 10 - 8;
        int lastLine = 0;
        bool grew = false;
        for (int p = 0; p < copy.PageCount(); ++p)
            for (const TReportPageItem& item : copy.Page(p).items) {
                if (item.band != TReportBandType::MasterData)
                    continue;
                QVERIFY(item.rect.bottom() <= limit + 1e-6);
                // The template gives the row 7 mm, so a taller item can only come from a cell that
                // grew.
                grew = grew || item.rect.height() > 7 + 1e-6;
                if (item.rect.left() < 11) {
                    QCOMPARE(item.text.toInt(), lastLine + 1);
                    lastLine = item.text.toInt();
                }
            }
        QVERIFY(grew);
        QCOMPARE(lastLine, 30);
        // The index is one past the last page; asking for it gives a page without items.
        QVERIFY(copy.Page(copy.PageCount()).items.isEmpty());

        // A further copy is changed because `copy` is const.
        TReport changed = copy;
        changed.AddDataSource(users(2));   // replaces the source the plan was made of
        // The page count is 0 until the next Prepare, so pages planned for the thirty old rows
        // cannot be asked for with the two new ones.
        QCOMPARE(changed.PageCount(), 0);
        QVERIFY2(changed.Prepare(error), qPrintable(error));
        QCOMPARE(changed.PageCount(), 1);
    }

    void pdfHoldsTheFilledValues()
    {
        // A missing tool fails the test instead of skipping it, so the PDF checks cannot drop out
        // unnoticed.
        if (!havePdfToText())
            QFAIL("pdftotext is missing: poppler-utils is not installed (scripts/install-deps installs it)");
        QTemporaryDir dir;
        TReport report;
        QString error;
        QVERIFY2(report.LoadFromXml(kListTemplate, QString(), error), qPrintable(error));
        fillList(report, 40);
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        // Prepare is not called before this: the export makes the page plan itself, and PageCount
        // below is read from that plan.
        QVERIFY2(report.ExportToPdf(pdf, error), qPrintable(error));

        const QString text = testsupport::PdfLayoutText(pdf);
        // pdftotext ends a page with a form feed, so the piece after the last one is empty and has
        // to be dropped for the count to match.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), report.PageCount());
        QVERIFY(pages[0].contains(QStringLiteral("Список пользователей дилера Ульвенор")));
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY2(pages[p].contains(QStringLiteral("Фамилия Имя")), qPrintable(QString::number(p)));
            QVERIFY(pages[p].contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages.size())));
        }
        // The word boundary keeps "Ёлкин-1" from also matching in "Ёлкин-10" to "Ёлкин-19";
        // without it the count for row 1 would be 11.
        for (int i = 1; i <= 40; ++i)
            QCOMPARE(text.count(QRegularExpression(QStringLiteral("Ёлкин-%1\\b").arg(i))), 1);
        QVERIFY(text.contains(QStringLiteral("49 382,71")));  // 40 x 1234.5678, grouped
        QVERIFY(pages.last().contains(QStringLiteral("Всего записей: 40")));
        QVERIFY(pages.last().contains(QStringLiteral("Отчёт сформирован 15.12.2026")));
        // REPORT_KEEP names a folder in which to keep the output for looking at. QFile::copy does
        // not overwrite, so a list.pdf already there stays as it is.
        if (qEnvironmentVariableIsSet("REPORT_KEEP"))
            QFile::copy(pdf, qEnvironmentVariable("REPORT_KEEP") + QStringLiteral("/list.pdf"));
    }

    void formFieldsChecksAndFormats()
    {
        TReport report;
        QString error;
        QVERIFY2(report.LoadFromXml(kFormTemplate, QString(), error), qPrintable(error));
        // Much too long for one line of the 40 mm cell it goes into, so the cell with grow="1" has
        // to become taller.
        const QString address = QStringLiteral("г. Москва, ул. Большая Садовая, д. 10, кв. 50, подъезд 4, этаж 7");
        report.AddDataSource(anketa(address));
        QVERIFY2(report.Prepare(error), qPrintable(error));
        QCOMPARE(report.PageCount(), 1);

        QStringList texts;
        QList<bool> checks;
        double addressHeight = 0, bandBottom = 0;
        for (const TReportPageItem& item : report.Page(0).items) {
            if (item.kind == TReportItemKind::Text)
                texts << item.text;
            if (item.kind == TReportItemKind::Check)
                checks << item.checked;
            if (item.text == address)
                addressHeight = item.rect.height();
            bandBottom = std::max(bandBottom, item.rect.bottom());
        }
        QVERIFY(texts.contains(QStringLiteral("Анкета клиента: Щукин Эдуард Юрьевич")));
        // The stored text "2021-06-30 00:00:00" after date:dd.MM.yyyy; the next check is the
        // number 1234.5 after number:2, which pads to two decimals with a comma and does not group
        // the thousands.
        QVERIFY(texts.contains(QStringLiteral("30.06.2021")));
        QVERIFY(texts.contains(QStringLiteral("1234,50")));
        // A column the source does not have prints empty; markup in the template is text.
        QVERIFY(texts.contains(QStringLiteral("<&>")));
        // In template order: "male" is the bool true, "female" is the text "0", which has to count
        // as not checked although it is not an empty text.
        QCOMPARE(checks, (QList<bool>{true, false}));
        // The cell is declared 6 mm high, so more than 12 means it grew to over twice its height.
        QVERIFY2(addressHeight > 12, qPrintable(QString::number(addressHeight)));

        if (qEnvironmentVariableIsSet("REPORT_KEEP"))
            report.ExportToPdf(qEnvironmentVariable("REPORT_KEEP") + QStringLiteral("/form.pdf"), error);
    }

    void htmlOutput()
    {
        QTemporaryDir dir;
        TReport report;
        QString error;
        QVERIFY2(report.LoadFromXml(kListTemplate, QString(), error), qPrintable(error));
        fillList(report, 40);
        // Replaces the value set by fillList with one containing markup, to show that data is
        // escaped on its way into the page.
        report.SetVariable(QStringLiteral("dealer"), QStringLiteral("<b>Ульвенор & Ко</b>"));
        const QString path = dir.filePath(QStringLiteral("list.html"));
        QVERIFY2(report.ExportToFile(path, error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QCOMPARE(html.count(QStringLiteral("class=\"page\"")), report.PageCount());
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Ульвенор &amp; Ко&lt;/b&gt;")));
        QVERIFY(!html.contains(QStringLiteral("<b>Ульвенор")));
        QVERIFY(html.contains(QStringLiteral("Пользователь Ёлкин-40")));
        // The angle brackets tie the match to a whole cell, so the number found is the number of
        // repeated page headers, one for each page.
        QCOMPARE(html.count(QStringLiteral(">Фамилия Имя<")), report.PageCount());
    }

    // The sheet is one continuous table: the title is in row 1, the page header in row 2, and list
    // row i in row i + 2. So row 1 of the list is found in A3 and row 40 in C42, with no page
    // breaks between.
    void spreadsheetOutput()
    {
        if (!xlsxreader::available())
            QFAIL("/usr/bin/python3 has no openpyxl: python3-openpyxl is missing (scripts/install-deps installs it)");
        QTemporaryDir dir;
        TReport report;
        QString error;
        QVERIFY2(report.LoadFromXml(kListTemplate, QString(), error), qPrintable(error));
        fillList(report, 40);
        const QString path = dir.filePath(QStringLiteral("list.xlsx"));
        QVERIFY2(report.ExportToXlsx(path, error), qPrintable(error));
        QJsonObject book;
        QVERIFY2(xlsxreader::read(path, book, error), qPrintable(error));
        const QJsonObject cells = book["cells"].toObject();
        // Title, the page header once, then the rows with their values as numbers.
        QCOMPARE(cells["A1"]["v"].toString(), QStringLiteral("Список пользователей дилера Ульвенор"));
        QVERIFY(cells["A1"]["bold"].toBool());
        QCOMPARE(cells["B2"]["v"].toString(), QStringLiteral("Фамилия Имя"));
        QCOMPARE(cells["A3"]["v"].toInt(), 1);
        QCOMPARE(cells["B3"]["v"].toString(), QStringLiteral("Пользователь Ёлкин-1"));
        // A money field keeps its value as a number, shown as the report shows it (49 382,71).
        QCOMPARE(cells["C42"]["v"].toDouble(), 49382.712);
        QCOMPARE(cells["C42"]["format"].toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(cells["B42"]["v"].toString(), QStringLiteral("Пользователь Ёлкин-40"));
        QVERIFY(!cells.contains(QStringLiteral("B43")) || cells["B43"]["v"].toString() != QStringLiteral("Фамилия Имя"));
        int headers = 0;
        // Looks through all cells, not just the expected place: the list takes more than one page,
        // so a header repeated for each page would be found more than once.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.value().toObject().value(QStringLiteral("v")).toString() == QStringLiteral("Фамилия Имя"))
                ++headers;
        QCOMPARE(headers, 1);
    }

    // Each row is a template that must be refused while loading, with a part of the message
    // expected. A part is enough, as the full text may hold more, such as a position.
    void refusedTemplatesAndReferences_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        QTest::newRow("not xml") << QByteArray("<report><band") << QStringLiteral("Шаблон отчёта не прочитан");
        QTest::newRow("no report") << QByteArray("<x/>") << QStringLiteral("нет элемента <report>");
        QTest::newRow("band type")
            << QByteArray("<report><band type='detail'/></report>") << QStringLiteral("неизвестный тип полосы");
        QTest::newRow("no source")
            << QByteArray("<report><band type='masterdata'/></report>") << QStringLiteral("не указан источник");
        QTest::newRow("open reference")
            << QByteArray("<report><band type='title'><text>[a.b</text></band></report>")
            << QStringLiteral("незакрытая");
        QTest::newRow("image outside")
            << QByteArray("<report><band type='title'><image src='../../etc/x.png'/></band></report>")
            << QStringLiteral("вне папки шаблона");
        // The two margins of 120 mm add up to 240, more than the 210 mm width of an A4 sheet, so
        // nothing would be left to print on.
        QTest::newRow("margins")
            << QByteArray("<report margins='120 0 120 0'/>") << QStringLiteral("поля страницы");
        QTest::newRow("unknown element")
            << QByteArray("<report><band type='title'><memo/></band></report>") << QStringLiteral("<memo>");
    }
    void refusedTemplatesAndReferences()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        TReport report;
        QString error;
        // The second argument is the template's folder. The picture path climbs out of it, so the
        // row "image outside" needs a real folder here.
        QVERIFY(!report.LoadFromXml(xml, QDir::tempPath(), error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void missingSourcesVariablesAndFiles()
    {
        TReport report;
        QString error;
        // No template has been loaded yet, and that alone must make Prepare fail.
        QVERIFY(!report.Prepare(error));
        QVERIFY(!report.LoadFromFile(QStringLiteral("/nonexistent/OrderCardOut.xml"), error));
        QCOMPARE(error, QStringLiteral("Файл шаблона не найден: /nonexistent/OrderCardOut.xml"));

        QVERIFY(report.LoadFromXml(kListTemplate, QString(), error));
        // Only one of the three variables is set and the source is still absent, so the refusals
        // can be met one at a time: first the source "users", then the variable "count".
        report.SetVariable(QStringLiteral("dealer"), QStringLiteral("x"));
        QVERIFY(!report.Prepare(error));  // no source "users"
        QVERIFY2(error.contains(QStringLiteral("users")), qPrintable(error));
        report.AddDataSource(users(1));
        QVERIFY(!report.Prepare(error));
        QVERIFY2(error.contains(QStringLiteral("count")), qPrintable(error));

        // A refused output leaves an existing file as it was.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("old.pdf"));
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The report still lacks "count", so the export has to fail, and it must do so before it
        // touches the file already at that path.
        QVERIFY(!report.ExportToPdf(pdf, error));
        QFile check(pdf);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("old"));
        QVERIFY(!report.ExportToFile(dir.filePath(QStringLiteral("x.doc")), error));
    }

    void imagesFromTheTemplateFolderAndFields()
    {
        QTemporaryDir dir;
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
        QFile file(dir.filePath(QStringLiteral("t.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first picture is named by a path relative to the template's folder, the second comes
        // from a data field holding the bytes of an image file.
        file.write("<report><band type='title' height='30'>"
                   "<image x='0' y='0' w='40' h='20' src='logo.png'/>"
                   "<image x='50' y='0' w='20' h='20' field='photo.data'/></band></report>");
        file.close();
        QImage photo(10, 10, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        // The photo is encoded to PNG in memory, as the field needs the bytes of a file and not a
        // QImage.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");

        TReport report;
        QString error;
        QVERIFY2(report.LoadFromFile(file.fileName(), error), qPrintable(error));
        report.AddDataSource(TReportDataSource::FromValues(QStringLiteral("photo"), {{QStringLiteral("data"), png}}));
        QVERIFY2(report.Prepare(error), qPrintable(error));
        const auto& items = report.Page(0).items;
        // Items come in template order, so index 0 is the logo and index 1 the photo.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].image.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(items[1].image.pixelColor(1, 1), QColor(Qt::blue));

        // Painted: the logo's red shows where the template puts it.
        QImage page(210, 297, QImage::Format_RGB32);
        page.setDotsPerMeterX(1000);  // one pixel per millimetre
        page.setDotsPerMeterY(1000);
        page.fill(Qt::white);
        {
            // The inner block ends the painter, so the painting is finished before pixels are read
            // from the image.
            QPainter painter(&page);
            report.PaintPage(painter, 0);
        }
        // Both points are picture centres: the logo covers 0 to 40 by 0 to 20 mm, the photo 50 to
        // 70 by 0 to 20, each moved by the margins. Points away from the edges do not depend on
        // scaling at the border.
        QCOMPARE(page.pixelColor(10 + 20, 10 + 10), QColor(Qt::red));  // default margins are 10 mm
        QCOMPARE(page.pixelColor(10 + 60, 10 + 10), QColor(Qt::blue));
    }

    void previewPaintsAndSaves()
    {
        QTemporaryDir dir;
        TReport report;
        QString error;
        QVERIFY2(report.LoadFromXml(kListTemplate, QString(), error), qPrintable(error));
        fillList(report, 40);
        QPrinter printer(QPrinter::HighResolution);
        std::unique_ptr<TReportPreview> preview(report.CreatePreview(printer, nullptr, error));
        QVERIFY2(preview, qPrintable(error));
        // The printer was not given a paper size here; creating the preview sets it from the
        // template.
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
        // Big enough for its toolbar and a page, not the bare size hint.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(preview->width() >= area.width() * 3 / 4 && preview->height() >= area.height() * 3 / 4);

        auto* save = preview->findChild<QAction*>(QStringLiteral("actSave"));
        QVERIFY(save);
        messages->files.enqueue(dir.filePath(QStringLiteral("saved")));  // no suffix, the type offered first: PDF
        save->trigger();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("saved.pdf"))));
        // To save as another type, the test has to queue both the file name and the filter line,
        // before triggering the action that takes them.
        messages->files.enqueue(dir.filePath(QStringLiteral("saved.xlsx")));
        messages->fileTypes.enqueue(QStringLiteral("Excel (*.xlsx)"));
        save->trigger();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("saved.xlsx"))));
        QVERIFY(messages->shown.isEmpty());
        // The folder does not exist, so saving fails and exactly one error box must be recorded;
        // the two saves before it recorded none.
        messages->files.enqueue(QStringLiteral("/nonexistent/x.pdf"));
        save->trigger();
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(messages->shown[0].title, QStringLiteral("Ошибка"));

        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
    }

    // Print and PDF count their pages to the progress and stop where it says, leaving no file behind; the
    // preview shows no box for a stop, and a job finished after a stop writes its file.
    void printAndPdfShowTheirPagesAndStop()
    {
        QTemporaryDir dir;
        TReport report;
        QString error;
        QVERIFY2(report.LoadFromXml(kListTemplate, QString(), error), qPrintable(error));
        // With 23 rows on the first page and 24 on the following ones, 200 rows make 9 pages,
        // enough for a stop at page 3 to fall well inside the job.
        fillList(report, 200);
        QVERIFY2(report.Prepare(error), qPrintable(error));
        const int count = report.PageCount();
        QVERIFY(count > 5);
        auto progress = std::make_shared<RecordingProgress>();
        SetReportProgress(progress);
        // A failed QVERIFY returns from the function at once, so the global progress is taken out
        // by a guard and not by a last line that might not be reached.
        const auto cleanup = qScopeGuard([] { SetReportProgress(nullptr); });

        struct Case
        {
            const char* name;
            int stopAt;
            bool pdf;     // saved to PDF, else printed to a PDF printer
        };
        const QByteArray before = "the file saved over";
        for (const Case c : {Case{"pdf stopped", 3, true}, Case{"pdf whole", 0, true},
                             Case{"print stopped", 1, false}, Case{"print whole", 0, false}}) {
            *progress = RecordingProgress();
            // The recorder is reset by assignment, not replaced, because the report code holds the
            // same object; the stop page must be set after that, since the reset puts it back to
            // 0.
            progress->stopAt = c.stopAt;
            const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
            bool done = false;
            if (c.pdf) {
                QFile old(path);
                // Something must already be at the target to tell a stopped save that spares the
                // old file from one that empties it.
                QVERIFY(old.open(QIODevice::WriteOnly) && old.write(before) == before.size());
                old.close();
                done = report.ExportToPdf(path, error);
            } else {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                done = report.Print(printer, error);
            }
            QCOMPARE(progress->begun, QStringList{c.pdf ? QStringLiteral("Сохранение в PDF") : QStringLiteral("Печать")});
            QCOMPARE(progress->total, count);
            // End must come once for a stopped job as well as for a whole one.
            QCOMPARE(progress->ended, 1);
            // The page that was refused is in the list too, since it was asked about: a stop at 3
            // gives 1, 2, 3, and no stop gives 1 up to the page count.
            QList<int> asked;
            for (int page = 1; page <= (c.stopAt ? c.stopAt : count); ++page)
                asked << page;
            QCOMPARE(progress->pages, asked);
            QCOMPARE(done, !c.stopAt);
            QCOMPARE(report.Stopped(), bool(c.stopAt));
            QFile file(path);
            if (c.stopAt) {
                // A stop returns false with an error text, just as a failure does; Stopped() is
                // what tells the two apart.
                QVERIFY(!error.isEmpty());
                if (c.pdf) {
                    QVERIFY(file.open(QIODevice::ReadOnly));
                    QCOMPARE(file.readAll(), before);
                } else {
                    QVERIFY(!file.exists());
                }
                // Hidden files are listed too, so a partial file left beside the target under a
                // similar name would be counted. The old file remains for the PDF case, and
                // nothing for the print case.
                QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QString::fromLatin1(c.name)).size(),
                         c.pdf ? 1 : 0);
            } else {
                QVERIFY(file.open(QIODevice::ReadOnly));
                // For the PDF case this also shows that the new file took the place of the old
                // text.
                QVERIFY(file.readAll().startsWith("%PDF"));
            }
        }

        // A page range asks for its own pages only.
        *progress = RecordingProgress();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("range.pdf")));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 4);
        QVERIFY2(report.Print(printer, error), qPrintable(error));
        // Pages 2 to 4 are three pages, and the progress numbers them 1 to 3 within the job, not
        // by their numbers in the report.
        QCOMPARE(progress->total, 3);
        QCOMPARE(progress->pages, (QList<int>{1, 2, 3}));

        // The preview's "Сохранить" stopped: no box, no file.
        *progress = RecordingProgress();
        progress->stopAt = 2;
        std::unique_ptr<TReportPreview> preview(report.CreatePreview(printer, nullptr, error));
        QVERIFY2(preview, qPrintable(error));
        messages->files.enqueue(dir.filePath(QStringLiteral("preview.pdf")));
        preview->findChild<QAction*>(QStringLiteral("actSave"))->trigger();
        // The stop was the user's own choice, so the preview must not report it as an error; any
        // box that does appear is printed with the failure.
        QVERIFY2(messages->shown.isEmpty(), qPrintable(messages->shown.value(0).text));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("preview.pdf"))));
    }

    // A long report's preview draws the pages in sight and no others, wherever it is moved to.
    void previewDrawsOnlyThePagesInSight()
    {
        TReport report;
        QString error;
        QVERIFY2(report.LoadFromXml(kListTemplate, QString(), error), qPrintable(error));
        // The first page takes 23 rows, the other 2977 go 24 to a page, which makes 126 pages in
        // all, far more than a window can show.
        fillList(report, 3000);
        QPrinter printer(QPrinter::HighResolution);
        std::unique_ptr<TReportPreview> preview(report.CreatePreview(printer, nullptr, error));
        QVERIFY2(preview, qPrintable(error));
        QVERIFY(report.PageCount() > 100);
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
        // Painting happens in the event loop, so pending events have to run before the number of
        // drawn pages means anything.
        QApplication::processEvents();
        auto* page = preview->findChild<QSpinBox*>(QStringLiteral("edPage"));
        QVERIFY(page);
        // The spin box counts pages from 1, CurrentPage() from 0; below, the value 50 therefore
        // leads to page 49.
        QCOMPARE(page->maximum(), report.PageCount());
        QCOMPARE(preview->CurrentPage(), 0);
        QVERIFY(preview->PagesDrawn() >= 1);

        // A failed QVERIFY2 in here returns from the lambda only: it marks the test as failed and
        // avoids the null action, but the steps after the call still run.
        const auto trigger = [&](const char* name) {
            auto* action = preview->findChild<QAction*>(QLatin1String(name));
            QVERIFY2(action, name);
            action->trigger();
            QApplication::processEvents();
        };
        trigger("actFitPage");
        trigger("actLast");
        QCOMPARE(preview->CurrentPage(), report.PageCount() - 1);
        QCOMPARE(page->value(), report.PageCount());
        trigger("actPrior");
        QCOMPARE(preview->CurrentPage(), report.PageCount() - 2);
        page->setValue(50);
        QApplication::processEvents();
        QCOMPARE(preview->CurrentPage(), 49);
        trigger("actNext");
        QCOMPARE(preview->CurrentPage(), 50);
        // Nothing has changed the zoom since actFitPage, so this is the fitted value that zooming
        // in must exceed, while the current page stays the same.
        const double fitted = preview->Zoom();
        trigger("actZoomIn");
        QVERIFY(preview->Zoom() > fitted);
        QCOMPARE(preview->CurrentPage(), 50);
        trigger("actFirst");
        QCOMPARE(preview->CurrentPage(), 0);
        // Each move drew the few pages it showed.
        QVERIFY2(preview->PagesDrawn() < 40, qPrintable(QString::number(preview->PagesDrawn())));
    }

private:
    // Made anew by init(); shared with the message service, so it can be filled and read here
    // while the code under test uses it.
    std::shared_ptr<ui::RecordingMessageService> messages;
};

BREVANTO_QTEST(tst_Report)

} // namespace tst_Report

#include "tst_Report.moc"
