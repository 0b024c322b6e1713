// The cash book on the demo set: the request, the entries at the table part with their purposes, the income
// and expense totals in fixed point, the dashed cells in their thin frame as xlrd reads the saved file, the
// page set-up of the preview, and the builds that must leave the last report as it was.
#include "tests/settlement/cashdesk/CashTesting.h"

#include "core/local/ConfigKRV.h"
#include "core/text/TextUtils.h"
#include "platform/workbook/SheetPrint.h"
#include "platform/workbook/SheetView.h"
#include "settlement/SettlementOpeners.h"
#include "settlement/cashdesk/AdmCashBook.h"
#include "shell/dialogs/DateField.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/shell/DialogScript.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmCashBook {

using namespace cashtest;

namespace {

const QString kCmd = QStringLiteral("adm_getlist_cashflow");
// The shipped template's table part starts at row 8 (index 7).
constexpr int kFirstRow = 7;

const QStringList kColumns{"type",  "date_flow", "date_write", "sum",       "curr_text", "sum_start",
                           "sum_end", "user",    "purpose",    "purpose_2", "purpose_3", "comment"};

// An answer made here: `rows` of type and sum, the other columns filled alike.
uCMD_::TResultCMD Answer(const QList<std::pair<QString, QString>>& rows)
{
    uCMD_::TResultCMD a;
    a.status = 2;
    a.result = 0;
    a.Answer = {{QStringLiteral("sum_start"), QStringLiteral("10.00")}, {QStringLiteral("sum_end"), QStringLiteral("20.50")}};
    a.Table = std::make_unique<uCMD_::TResultFields>();
    a.Table->ColName = kColumns;
    a.Table->ColCount = int(kColumns.size());
    for (const auto& [type, sum] : rows)
        a.Table->Data.append({type, "2024-01-15 10:00:00", "2024-01-15 10:01:00", sum, "RUB", "0.00", "0.00",
                              "Кассир", "other", "", "", ""});
    a.Table->RowCount = int(rows.size());
    return a;
}

} // namespace

class TestAdmCashBook : public QObject
{
    Q_OBJECT
private slots:
    void buildsSavesAndPreviewsTheDemoCashBook()
    {
        Session s;
        Session::Template(TfmAdmCashBook::TemplateName);
        TfmAdmCashBook screen(nullptr);
        screen.dtpBegin->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(0, 0, 0)));
        screen.dtpEnd->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59)));
        ComboSetValue(screen.cbType, QStringLiteral("-1"));
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        const auto sent = s.Sent(kCmd);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent.first()), (QStringList{"date_start=2024-01-15 00:00:00", "date_end=2024-01-15 23:59:59",
                                                       "type=-1"}));

        const TBiffSheet& sheet = screen.Book().Sheet(0);
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("Кассовая книга: ") + LangMessage("message492"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("за период с 15.01.2024 00:00:00 по 15.01.2024 23:59:59"));
        QCOMPARE(sheet.Text(4, 0), QStringLiteral("Остаток в кассе на начало периода: ") + QStringLiteral("15\u00A0000,00"));
        // Six entries from the marker's row on; the purposes by their texts, an unknown one as received.
        const int n = 6;
        QCOMPARE(sheet.Value(kFirstRow, 0).toDouble(), 1.0);
        QCOMPARE(sheet.Text(kFirstRow, 1), LangMessage("income"));
        QCOMPARE(sheet.Text(kFirstRow + 1, 1), LangMessage("outcome"));
        QCOMPARE(sheet.Text(kFirstRow + 1, 9), LangMessage("message480"));
        QCOMPARE(sheet.Text(kFirstRow + 1, 10), QStringLiteral("Петров Сергей Иванович; december-2023"));
        QCOMPARE(sheet.Text(kFirstRow + 2, 10), QStringLiteral("Бумага, картриджи"));
        QCOMPARE(sheet.Text(kFirstRow + 3, 9), LangMessage("message489"));
        QVERIFY(LangMessage("message489") != QStringLiteral("message489"));
        QCOMPARE(sheet.Text(kFirstRow + 5, 9), QStringLiteral("charity"));
        QCOMPARE(sheet.Value(kFirstRow + 2, 4).toDouble(), 765.60);
        // The server's dates go in as dates, shown by the program's rule.
        QCOMPARE(SheetCellText(sheet, kFirstRow, 2), QStringLiteral("15.01.2024 09:10:00"));
        QCOMPARE(SheetCellText(sheet, kFirstRow, 3), QStringLiteral("15.01.2024 09:12:31"));
        // "in" counts as income whatever its purpose (the partner row), every other row as expense.
        QCOMPARE(sheet.Text(kFirstRow + n, 0), QStringLiteral("Итого приход:"));
        QCOMPARE(sheet.Value(kFirstRow + n, 4).toDouble(), 6000.0);
        QCOMPARE(sheet.Text(kFirstRow + n + 1, 0), QStringLiteral("Итого расход:"));
        QCOMPARE(sheet.Value(kFirstRow + n + 1, 4).toDouble(), 4265.60);
        QCOMPARE(sheet.Text(kFirstRow + n + 3, 0), QStringLiteral("Остаток в кассе на конец периода: ") + QStringLiteral("16\u00A0734,40"));

        QTemporaryDir dir;
        s.demo.messages->files.enqueue(dir.filePath(QStringLiteral("cash")));
        screen.btnExport->click();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"cash.xls"});
        QString err;
        const QJsonObject book = reportkit::ReadWithXlrd(dir.filePath(QStringLiteral("cash.xls")), err);
        QVERIFY2(!book.isEmpty(), qPrintable(err));
        auto cell = [&book](int r, int c) { return reportkit::XlrdCell(book, 0, r, c); };
        // xlrd: cell type 2 is a number; line styles 1 thin, 3 dashed; borders left, right, top, bottom.
        const QJsonObject amount = cell(kFirstRow + 1, 4);
        QCOMPARE(amount.value("t").toInt(), 2);
        QCOMPARE(amount.value("v").toDouble(), 2500.0);
        QCOMPARE(amount.value("format").toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(amount.value("halign").toInt(), 3);
        QCOMPARE(amount.value("borders").toArray(), (QJsonArray{3, 3, 3, 3}));
        QCOMPARE(cell(kFirstRow, 0).value("borders").toArray(), (QJsonArray{1, 3, 1, 3}));
        QCOMPARE(cell(kFirstRow, 0).value("format").toString(), QStringLiteral("0"));
        QCOMPARE(cell(kFirstRow + 3, 11).value("borders").toArray(), (QJsonArray{3, 1, 3, 3}));
        QVERIFY(cell(kFirstRow + 3, 10).value("wrap").toBool());
        QCOMPARE(cell(kFirstRow + n, 4).value("t").toInt(), 2);
        QCOMPARE(cell(kFirstRow + n, 4).value("format").toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(cell(kFirstRow + n, 4).value("borders").toArray().at(2).toInt(), 1);   // the frame's closing top
        QCOMPARE(cell(kFirstRow + n + 1, 4).value("v").toDouble(), 4265.60);
        // xlrd: cell type 3 is a date.
        QCOMPARE(cell(kFirstRow, 2).value("t").toInt(), 3);
        QCOMPARE(cell(kFirstRow, 2).value("format").toString(), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
        QCOMPARE(cell(kFirstRow, 8).value("t").toInt(), 1);   // the cashier's name stays text

        // The preview lays the sheet on A4 landscape with the cash book's margins.
        QPrinter printer(QPrinter::HighResolution);
        std::unique_ptr<QPrintPreviewDialog> preview(
            screen.ssReport->CreatePreview(printer, &screen, err, &screen.PageSetup()));
        QVERIFY2(preview, qPrintable(err));
        const QPageLayout layout = printer.pageLayout();
        QCOMPARE(layout.orientation(), QPageLayout::Landscape);
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
        const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
        QVERIFY(qAbs(margins.top() - 12.7) < 0.05 && qAbs(margins.left() - 12.7) < 0.05);
        QVERIFY(qAbs(margins.right() - 12.7) < 0.05 && qAbs(margins.bottom() - 6.35) < 0.05);

        screen.resize(1300, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Shot(screen, QStringLiteral("cash-book.png"));
        preview->resize(1100, 800);
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
        QTest::qWait(200);
        Shot(*preview, QStringLiteral("cash-book-preview.png"));
    }

    // The main window's two cash-desk entries carry their numbers and captions and open the tab and the
    // dialog once the settlement openers are there.
    void theMainWindowOpensTheCashDesk()
    {
        Session s;
        Session::Template(TfmAdmCashBook::TemplateName);
        const TMainEntry* book = FindMainEntry(QStringLiteral("Администрирование/Касса/Кассовая книга"));
        const TMainEntry* entry = FindMainEntry(QStringLiteral("Администрирование/Касса/Движение по кассе"));
        QVERIFY(book && entry);
        QCOMPARE(book->Command, 78801);
        QCOMPARE(entry->Command, 78804);
        QCOMPARE(entry->Caption, QStringLiteral("Приход/расход (кассовая проводка)"));
        QVERIFY(s.demo.user.accessCommands.split(u',').contains(QStringLiteral("78804")));
        TfmMain window;
        s.demo.SignIn(window, [] {});
        RegisterSettlementOpeners();
        QVERIFY(window.Trigger(book->Key));
        QWidget* sheet = window.Sheet(QStringLiteral("tsAdmCashBook"));
        QVERIFY(sheet);
        auto* screen = sheet->findChild<TfmAdmCashBook*>();
        QVERIFY(screen);
        screen->btnShow->click();
        QCOMPARE(screen->Book().Sheet(0).Value(kFirstRow + 6, 4).toDouble(), 6000.0);
        testsupport::DialogScript script;
        QString shown;
        script.then([&shown](QDialog& d) {
            shown = d.windowTitle();
            return int(QDialog::Rejected);
        });
        window.Trigger(entry->Key);
        QCOMPARE(shown, QStringLiteral("Движение средств по кассе"));
    }

    // Builds that fail leave the report shown as it was: a refused answer, a missing template, a template
    // without its marker.
    void failedBuildsKeepTheLastReport()
    {
        Session s;
        Session::Template(TfmAdmCashBook::TemplateName);
        TfmAdmCashBook screen(nullptr);
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        const int rows = screen.Book().Sheet(0).RowCount();
        const QString first = screen.Book().Sheet(0).Text(kFirstRow, 10);

        s.Answer(kCmd, QStringLiteral("adm_getlist_cashflow_refused"));
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList{"I:Недостаточно прав для просмотра кассовой книги."});
        QCOMPARE(screen.Book().Sheet(0).RowCount(), rows);
        QCOMPARE(screen.Book().Sheet(0).Text(kFirstRow, 10), first);

        s.demo.f.server->onCommandFixture(kCmd, QStringLiteral("standin/settlement/adm_getlist_cashflow.xml"));
        QFile::remove(ReportTemplatePath(TfmAdmCashBook::TemplateName));
        s.ClearBoxes();
        screen.btnShow->click();
        QCOMPARE(s.Boxes().size(), 1);
        QVERIFY(s.Boxes().first().startsWith("I:" + LangMessage("message441")));
        QCOMPARE(screen.Book().Sheet(0).RowCount(), rows);

        TBiffWorkbook noMarker;
        cashkit::BuildCashBookTemplate(noMarker);
        noMarker.Sheet(0).SetText(kFirstRow, 0, QString());
        noMarker.Sheet(0).SetText(95, 0, QStringLiteral("<TablePart>"));
        Session::Template(TfmAdmCashBook::TemplateName, &noMarker);
        s.ClearBoxes();
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList{"E:" + LangMessage("message425")});
        QCOMPARE(screen.Book().Sheet(0).RowCount(), rows);
        QCOMPARE(screen.Book().Sheet(0).Text(kFirstRow, 10), first);
    }

    // Under another interface language the report is built from that language's template, or from the
    // Russian one while that language has none.
    void anotherLanguageFallsBackToTheRussianTemplate()
    {
        Session s;
        Session::Template(TfmAdmCashBook::TemplateName);
        QVERIFY(dmApi->ConfigKRV->Main->SetLang(QStringLiteral("en")));
        const QString ru = ReportTemplatePath(TfmAdmCashBook::TemplateName);
        QVERIFY2(ru.endsWith(QStringLiteral("/report/CashBook_ru.xls")), qPrintable(ru));
        TfmAdmCashBook screen(nullptr);
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        QVERIFY(screen.Book().SheetCount() > 0);
        const QString en = QFileInfo(ru).path() + QStringLiteral("/CashBook_en.xls");
        QVERIFY(QFile::copy(ru, en));
        QCOMPARE(ReportTemplatePath(TfmAdmCashBook::TemplateName), en);
        QVERIFY(dmApi->ConfigKRV->Main->SetLang(QStringLiteral("ru")));
        QFile::remove(en);
    }

    void quietPeriodReplacesTheKeywordsOnly()
    {
        Session s;
        s.Answer(kCmd, QStringLiteral("adm_getlist_cashflow_empty"));
        Session::Template(TfmAdmCashBook::TemplateName);
        TfmAdmCashBook screen(nullptr);
        ComboSetValue(screen.cbType, QStringLiteral("out"));
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        QCOMPARE(Param(s.Sent(kCmd).last(), "type"), QStringLiteral("out"));
        const TBiffSheet& sheet = screen.Book().Sheet(0);
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("Кассовая книга: ") + LangMessage("message102"));
        QCOMPARE(sheet.Text(11, 0), QStringLiteral("Остаток в кассе на конец периода: ") + QStringLiteral("700,00"));
        // No row inserted, no total written.
        QCOMPARE(sheet.Text(kFirstRow, 0), QStringLiteral("<TablePart>"));
        QCOMPARE(sheet.Text(kFirstRow + 1, 0), QStringLiteral("Итого приход:"));
        QCOMPARE(sheet.Kind(kFirstRow + 1, 4), TBiffCellKind::Empty);
        QCOMPARE(sheet.Kind(kFirstRow + 2, 4), TBiffCellKind::Empty);
    }

    // The keyword pass over rows 1-21 and columns A-U: every occurrence, letter case kept apart, nothing
    // outside the area; the rows fill the template's active sheet.
    void keywordsInTheirAreaOnTheActiveSheet()
    {
        TBiffWorkbook book;
        book.AddSheet(QStringLiteral("Пояснения")).SetText(0, 0, QStringLiteral("<date_start>"));
        TBiffSheet& s = book.AddSheet(QStringLiteral("Книга"));
        book.SetActiveSheet(1);
        s.SetText(0, 0, QStringLiteral("<date_start> … <date_start>"));
        s.SetText(1, 0, QStringLiteral("<Date_start>"));
        s.SetText(2, 20, QStringLiteral("<sum_end>"));
        s.SetText(2, 21, QStringLiteral("<sum_end>"));
        s.SetText(21, 0, QStringLiteral("<sum_end>"));
        s.SetText(5, 1, QStringLiteral("<TablePart>"));
        const QDateTime begin(QDate(2024, 3, 1), QTime(8, 5, 0));
        QVERIFY(TfmAdmCashBook::FillReport(book.Sheet(book.ActiveSheet()), Answer({{"in", "1.00"}}), begin, begin,
                                           QStringLiteral("in"), begin));
        QCOMPARE(s.Text(0, 0), QStringLiteral("01.03.2024 08:05:00 … 01.03.2024 08:05:00"));
        QCOMPARE(s.Text(1, 0), QStringLiteral("<Date_start>"));
        QCOMPARE(s.Text(2, 20), QStringLiteral("20,50"));
        QCOMPARE(s.Text(2, 21), QStringLiteral("<sum_end>"));
        QCOMPARE(s.Text(21, 0), QStringLiteral("<sum_end>"));
        QCOMPARE(book.Sheet(0).Text(0, 0), QStringLiteral("<date_start>"));
        QCOMPARE(s.Value(5, 4).toDouble(), 1.0);
        QCOMPARE(s.Value(6, 4).toDouble(), 1.0);
    }

    // The dates, the cashier, the purposes and the accounts wrap in their columns as the template's styles say,
    // and their rows grow to show every line: on screen and on the printed page.
    void wrappedColumnsShowTheirWholeTexts()
    {
        Session s;
        Session::Template(TfmAdmCashBook::TemplateName);
        TfmAdmCashBook screen(nullptr);
        screen.dtpBegin->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(0, 0, 0)));
        screen.dtpEnd->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59)));
        ComboSetValue(screen.cbType, QStringLiteral("-1"));
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        screen.resize(1300, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const TBiffSheet& sheet = screen.Book().Sheet(0);
        const QTableView& table = *screen.ssReport->Table();
        QStringList cut;
        int wrapped = 0;
        for (int r = kFirstRow; r < kFirstRow + 6; ++r)
            for (int c : {2, 3, 8, 9, 10, 11}) {
                const QString text = SheetCellText(sheet, r, c);
                if (text.isEmpty())
                    continue;
                QVERIFY(sheet.Style(r, c).wrap);
                const QFont font = table.model()->index(r, c).data(Qt::FontRole).value<QFont>();
                const QFontMetrics screenMetrics(font);
                const int width = table.columnWidth(c) - 8;
                if (screenMetrics.horizontalAdvance(text) > width)
                    ++wrapped;
                const int onScreen = screenMetrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height();
                // The page in points: the font at its size in points, the column less its padding.
                QFont printed = font;
                printed.setPixelSize(int(font.pointSizeF() * 100));
                const QFontMetricsF pageMetrics(printed);
                const double onPage = pageMetrics
                                          .boundingRect(QRectF(0, 0, (SheetColumnPoints(sheet, c) - 4) * 100, 1e9),
                                                        Qt::TextWordWrap, text)
                                          .height() / 100;
                if (onScreen > table.rowHeight(r) || onPage > SheetRowPoints(sheet, r) + 0.01)
                    cut << QStringLiteral("%1%2 \"%3\" (%4 px in %5, %6 pt in %7)")
                               .arg(QChar(u'A' + c)).arg(r + 1).arg(text).arg(onScreen).arg(table.rowHeight(r))
                               .arg(onPage).arg(SheetRowPoints(sheet, r));
            }
        QVERIFY2(wrapped > 0, "the demo's entries have texts longer than their columns");
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // A thousand entries of 0.10 add up to exactly 100 in each total, as a sum of doubles would not.
    void totalsAreExact()
    {
        QList<std::pair<QString, QString>> rows;
        for (int i = 0; i < 1000; ++i)
            rows.append({i % 2 ? QStringLiteral("out") : QStringLiteral("in"), QStringLiteral("0.10")});
        rows.append({QStringLiteral("out"), QStringLiteral("-0.10")});
        TBiffWorkbook book;
        cashkit::BuildCashBookTemplate(book);
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(TfmAdmCashBook::FillReport(book.Sheet(0), Answer(rows), now, now, QStringLiteral("-1"), now));
        double naive = 0;
        for (int i = 0; i < 500; ++i)
            naive += 0.10;
        QVERIFY(naive != 50.0);
        const int n = int(rows.size());
        QCOMPARE(book.Sheet(0).Value(kFirstRow + n, 4).toDouble(), 50.0);
        QCOMPARE(book.Sheet(0).Value(kFirstRow + n + 1, 4).toDouble(), 49.9);
    }
};

BREVANTO_QTEST(TestAdmCashBook)

} // namespace tst_AdmCashBook

#include "tst_AdmCashBook.moc"
