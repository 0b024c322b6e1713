// The funds-credited and turnover reports over the subdealer tree: "subdealer" by the box or the chosen node,
// the rows and their frame, the overdraft split of the total, the empty table, the turnover's 25 amounts with
// column D left alone and the empty rows left out, and a refusal that builds nothing.
#include "tests/settlement/bankflows/BankFlowsTesting.h"

#include "core/text/TextUtils.h"
#include "settlement/bankflows/SubReportDealer.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DealerReports {

using namespace bankflowtest;

namespace {

const QString kIncome = QStringLiteral("get_income_report");
const QString kTurnover = QStringLiteral("sub_get_report_processing");
// Both sample templates open their table at row 8 (index 7).
constexpr int R = 7;

// Returns an answer with column names and no rows. RowCount is not set here, so a test that adds
// Data must also bring ColName, ColCount and RowCount into step, as longCodesStayDigitForDigit
// does.
uCMD_::TResultCMD EmptyIncome()
{
    uCMD_::TResultCMD a;
    a.status = 2;
    a.result = 0;
    a.Table = std::make_unique<uCMD_::TResultFields>();
    a.Table->ColName = QStringList{"shop_id", "sum", "type"};
    a.Table->ColCount = 3;
    return a;
}

} // namespace

// Works by two routes. The tests that need requests open a Session, put the report's template in
// place, build the screen, pass it through Loaded and click btnShow, then read the request sent or
// the sheet in Book(). The two that only need a filled sheet skip the screen and call FillReport
// on a workbook built by cashkit.
class TestDealerReports : public QObject
{
    Q_OBJECT
private slots:
    // Walks one screen through both sources of "subdealer" and counts the requests at the end, so
    // the steps depend on each other and on their order.
    void subdealerByTheBoxOrTheNode()
    {
        Session s;
        Session::Template(TfmSubReportDealerIn::TemplateName);
        TfmSubReportDealerIn screen(nullptr);
        testsupport::Loaded(screen);
        // The ticked box is the starting state and it locks the tree; clearing it further down is
        // what unlocks the choice of a node.
        QVERIFY(screen.chkAllSub->isChecked() && !screen.tvSubdealers->isEnabled());
        QCOMPARE(ComboGetValue(screen.cbType), QStringLiteral("-2"));
        // The tree under the logged-in user's ID, a node as the tree writes it.
        QCOMPARE(screen.tvSubdealers->topLevelItemCount(), 1);
        QCOMPARE(screen.tvSubdealers->topLevelItem(0)->text(0), dmApi->UserKey->GetID());
        // Added by hand under the root, so the test does not depend on which children the demo
        // tree holds. Of this caption only the leading digits, 710000000000002, are expected in
        // the request; the name and the bracketed number must be cut off.
        auto* node = new QTreeWidgetItem(screen.tvSubdealers->topLevelItem(0),
                                         QStringList{QStringLiteral("710000000000002 ООО Ромашка (1)")});
        screen.tvSubdealers->setCurrentItem(node);
        // The node is already current here while the box is still ticked: the box has to win, so
        // the request says "all" and not the node's ID.
        screen.btnShow->click();
        QCOMPARE(Param(s.Sent(kIncome).last(), "subdealer"), QStringLiteral("all"));
        screen.chkAllSub->setChecked(false);
        QVERIFY(screen.tvSubdealers->isEnabled());
        ComboSetValue(screen.cbType, QStringLiteral("4"));
        screen.dtpBegin->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(0, 0, 0)));
        screen.dtpEnd->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59)));
        screen.btnShow->click();
        // Compares the whole list, so the order of the parameters is checked along with their
        // values.
        QCOMPARE(OwnParams(s.Sent(kIncome).last()),
                 (QStringList{"date_start=2024-01-15 00:00:00", "date_end=2024-01-15 23:59:59",
                              "subdealer=710000000000002", "type=4"}));
        // Loading the screen and showing two reports cost one tree request in total; a fetch
        // repeated on each click would raise this count.
        QCOMPARE(s.Sent(QStringLiteral("sub_get_tree")).size(), 1);
        QCOMPARE(s.Boxes(), QStringList());
    }

    // Three rows come back, so the table fills indexes 7 to 9 and the total row, index 8 in the
    // template, is found at index 10, which is R + 3.
    void fundsCreditedWithTheOverdraftSplit()
    {
        Session s;
        Session::Template(TfmSubReportDealerIn::TemplateName);
        TfmSubReportDealerIn screen(nullptr);
        testsupport::Loaded(screen);
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        const TBiffSheet& sheet = screen.Book().Sheet(0);
        // One template cell holds four keywords, <name>, <id>, <zenk> and <term>; all of them have
        // to be replaced within the same text.
        QCOMPARE(sheet.Text(3, 0), QStringLiteral("Агент: ООО Дилер-Центр, ID 710000000000001, счет R100000000001, терминал T-0042"));
        QCOMPARE(sheet.Value(R, 0).toDouble(), 1.0);
        // A 15-digit ID lies below 2^53, about 9.007e15, so a double holds it exactly and the
        // comparison needs no tolerance.
        QCOMPARE(sheet.Value(R, 1).toDouble(), 710000000000002.0);
        QCOMPARE(sheet.Text(R + 1, 2), QStringLiteral("ИП Лютиков"));
        QCOMPARE(sheet.Value(R + 1, 6).toDouble(), 3000.5);
        QCOMPARE(sheet.Text(R + 2, 12), QStringLiteral("до 20.01"));
        const TBiffStyle cell = sheet.Style(R + 1, 6);
        QCOMPARE(cell.fontSize, 8.0);
        QCOMPARE(cell.top, TCellBorder::Thin);
        // Columns 0 and 12 are the first and last of the thirteen, so they carry the medium outer
        // edge while the cells between them have thin lines.
        QCOMPARE(sheet.Style(R + 1, 0).left, TCellBorder::Medium);
        QCOMPARE(sheet.Style(R + 1, 12).right, TCellBorder::Medium);
        // T = 33000.50 of which 5000 overdraft.
        QCOMPARE(sheet.Value(R + 3, 4).toDouble(), 33000.5);
        // The part without overdraft is 33000.5 - 5000 = 28000.5. It is written inside a text, so
        // it uses the local decimal separator and has no trailing zero, unlike the numeric cell
        // beside it.
        QCOMPARE(sheet.Text(R + 3, 5), LangMessage("message439") + "28000" + DecimalSeparator() + "5" +
                                           LangMessage("message440") + "5000");
        // The expected text above is itself built with LangMessage, so a bare key coming back in
        // place of the message could match unnoticed. This line rules that out for message440.
        QVERIFY(LangMessage("message440") != QStringLiteral("message440"));
    }

    // Codes longer than a sheet number's 15 digits reach the saved file digit for digit, as text.
    void longCodesStayDigitForDigit()
    {
        // Starts from the empty answer and adds a "transact" column, so that two code columns, B
        // and D of the report, are tested together.
        uCMD_::TResultCMD answer = EmptyIncome();
        answer.Table->ColName = QStringList{"shop_id", "transact", "sum", "type"};
        answer.Table->ColCount = 4;
        // The first row has 17-digit codes, the second has short ones. Near 7.1e16 neighbouring
        // doubles are 8 apart, so 71000000000000219 stored as a number would turn into
        // 71000000000000216.
        answer.Table->Data = {{"71000000000000219", "10000000000000123", "10.00", "1"},
                              {"710000000000002", "8501", "1.00", "1"}};
        answer.Table->RowCount = 2;
        TBiffWorkbook book;
        cashkit::BuildDealerInTemplate(book);
        const QDateTime now = QDateTime::currentDateTime();
        // The same moment serves for all three dates because no cell checked below depends on
        // them.
        QVERIFY(TfmSubReportDealerIn::FillReport(book.Sheet(0), answer, now, now, now));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dealer.xls"));
        QString err;
        QVERIFY2(book.SaveAs(path, err), qPrintable(err));
        // Reads the saved file with a separate reader, so the check covers what was really written
        // and not only what the workbook holds in memory.
        const QJsonObject read = reportkit::ReadWithXlrd(path, err);
        QVERIFY2(!read.isEmpty(), qPrintable(err));
        auto cell = [&read](int r, int c) { return reportkit::XlrdCell(read, 0, r, c); };
        // xlrd: cell type 1 is text, 2 a number.
        QCOMPARE(cell(R, 1).value("t").toInt(), 1);
        QCOMPARE(cell(R, 1).value("v").toString(), QStringLiteral("71000000000000219"));
        QCOMPARE(cell(R, 3).value("v").toString(), QStringLiteral("10000000000000123"));
        // The 15-digit ID in the same column stays a number: text is chosen for each cell by the
        // length of its code, not for the whole column.
        QCOMPARE(cell(R + 1, 1).value("t").toInt(), 2);
        QCOMPARE(cell(R + 1, 1).value("v").toDouble(), 710000000000002.0);
        QCOMPARE(cell(R + 1, 3).value("v").toDouble(), 8501.0);
    }

    // The totals go to row R plus the number of rows. With three rows that is R + 3, the "Итого:"
    // row; with none it is R, the marker's own row, while the label stays one row below.
    void emptyTableLeavesTheMarkerWithZeroTotals()
    {
        TBiffWorkbook book;
        cashkit::BuildDealerInTemplate(book);
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(TfmSubReportDealerIn::FillReport(book.Sheet(0), EmptyIncome(), now, now, now));
        const TBiffSheet& sheet = book.Sheet(0);
        QCOMPARE(sheet.Text(R, 0), QStringLiteral("<TablePart>"));
        QCOMPARE(sheet.Text(R + 1, 0), QStringLiteral("Итого:"));
        QCOMPARE(sheet.Value(R, 4).toDouble(), 0.0);
        // An empty cell's value would convert to 0.0 as well, so the kind is what proves that a
        // zero was written.
        QCOMPARE(sheet.Kind(R, 4), TBiffCellKind::Number);
        QCOMPARE(sheet.Text(R, 5), LangMessage("message439") + "0" + LangMessage("message440") + "0");
    }

    void turnoverAmountsWithColumnDLeftAlone()
    {
        Session s;
        Session::Template(TfmSubReportDealerProc::TemplateName);
        TfmSubReportDealerProc screen(nullptr);
        testsupport::Loaded(screen);
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        // Leaves the first two parameters out of the comparison; the rest show the screen's
        // starting state, with the boxes ticked and the limit at 1 and 100.
        QCOMPARE(OwnParams(s.Sent(kTurnover).last()).mid(2),
                 (QStringList{"subdealer=all", "with_sub=1", "is_limit=1", "limit_from=1", "limit_count=100"}));
        const TBiffSheet& sheet = screen.Book().Sheet(0);
        // "Только не пустые": the all-zero row of ИП Лютиков is left out.
        QCOMPARE(sheet.Text(R, 2), QStringLiteral("ООО Ромашка"));
        QCOMPARE(sheet.Text(R + 1, 2), QStringLiteral("ИП Васильков"));
        QCOMPARE(sheet.Text(R + 2, 0), QStringLiteral("Итого:"));
        QCOMPARE(sheet.Value(R, 4).toDouble(), 100.0);   // E: income_sys_transfer_bank
        QCOMPARE(sheet.Value(R, 28).toDouble(), 2500.0); // AC: difference_balance
        QCOMPARE(sheet.Value(R + 1, 15).toDouble(), 150.0);
        for (int r : {R, R + 1}) {
            QCOMPARE(sheet.Kind(r, 3), TBiffCellKind::Empty);
            QCOMPARE(sheet.Style(r, 3).top, TCellBorder::None);
        }
        // "Итого:" sums each figure column over the rows shown.
        for (int c = 4; c <= 28; ++c)
            QCOMPARE(sheet.Value(R + 2, c).toDouble(), sheet.Value(R, c).toDouble() + sheet.Value(R + 1, c).toDouble());
        // The loop above compares the sheet only with itself. Here the first row's share is the
        // fixed 100, which ties the sum to a known amount.
        QCOMPARE(sheet.Value(R + 2, 4).toDouble(), 100.0 + sheet.Value(R + 1, 4).toDouble());
        QCOMPARE(sheet.Style(R + 2, 15).numberFormat, QStringLiteral("#,##0.00"));

        // Clearing this box brings the all-zero row back in its place between the other two, so
        // three rows are shown and "Итого:" moves from R + 2 to R + 3.
        screen.chkNotEmpty->setChecked(false);
        screen.chkWithSub->setChecked(false);
        screen.chkLimit->setChecked(false);
        screen.btnShow->click();
        QCOMPARE(Param(s.Sent(kTurnover).last(), "with_sub"), QStringLiteral("0"));
        QCOMPARE(Param(s.Sent(kTurnover).last(), "is_limit"), QStringLiteral("0"));
        QCOMPARE(screen.Book().Sheet(0).Text(R + 1, 2), QStringLiteral("ИП Лютиков"));
        QCOMPARE(screen.Book().Sheet(0).Text(R + 3, 0), QStringLiteral("Итого:"));

        screen.resize(1400, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Shot(screen, QStringLiteral("dealer-turnover.png"));
    }

    // The limit's two counts are whole numbers read by the amount rule: the count meant goes out, anything else
    // is refused naming the field and nothing is asked of the server.
    void turnoverLimitIsWholeNumbers()
    {
        Session s;
        Session::Template(TfmSubReportDealerProc::TemplateName);
        TfmSubReportDealerProc screen(nullptr);
        testsupport::Loaded(screen);
        // Both fields run through the same cases, each with the parameter it feeds and the caption
        // a refusal must quote.
        const struct
        {
            TAmountField* field;
            const char* param;
            const char* caption;
        } fields[] = {{screen.seLimitCount, "limit_count", "Ограничение"}, {screen.seLimitFrom, "limit_from", "Начиная с"}};
        // A space between thousands is accepted, so "1 500" goes out as 1500. A fraction, a second
        // comma, words and an empty field are refused.
        const struct
        {
            const char* typed;
            const char* sent;   // nullptr: refused
        } cases[] = {{"1 500", "1500"}, {"2,5", nullptr}, {"1 500,50", nullptr}, {"1500.5", nullptr},
                     {"1 234,560,00", nullptr}, {"сто", nullptr}, {"", nullptr}};
        for (const auto& f : fields)
            for (const auto& c : cases) {
                // Every case runs through the same few lines, so the caption and the typed text
                // are needed to tell which one failed.
                const QString row = QString::fromUtf8(f.caption) + QStringLiteral(", typed ") + QString::fromUtf8(c.typed);
                f.field->setText(QString::fromUtf8(c.typed));
                // Accepted cases add requests to the same session, so each pass compares with the
                // count just before its click and not with a fixed number.
                const qsizetype before = s.Sent(kTurnover).size();
                s.ClearBoxes();
                screen.btnShow->click();
                if (c.sent) {
                    QVERIFY2(s.Sent(kTurnover).size() == before + 1, qPrintable(row));
                    QCOMPARE(Param(s.Sent(kTurnover).last(), f.param), QString::fromUtf8(c.sent));
                } else {
                    QVERIFY2(s.Sent(kTurnover).size() == before, qPrintable(row));
                    QVERIFY2(s.Boxes().size() == 1 && s.Boxes()[0].startsWith(QLatin1String("E:"))
                                 && s.Boxes()[0].contains(u'"' + QString::fromUtf8(f.caption) + u'"'),
                             qPrintable(row + s.Boxes().join(u'|')));
                    // The refused text stays in the field as typed, neither rounded nor cleared.
                    QCOMPARE(f.field->text(), QString::fromUtf8(c.typed));
                }
                // The last case leaves the field empty. Without this reset the passes over
                // "limit_from" would be refused because of "limit_count", and the quoted caption
                // would be the wrong one.
                f.field->setText(QStringLiteral("1"));
            }
    }

    // Covers two ways to end without a report: the server refuses the request, or the screen stops
    // before sending one.
    void refusalBuildsNothing()
    {
        Session s;
        Session::Template(TfmSubReportDealerIn::TemplateName);
        s.Answer(kIncome, QStringLiteral("get_income_report_refused"));
        TfmSubReportDealerIn screen(nullptr);
        testsupport::Loaded(screen);
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList{"I:Отчет доступен только дилеру"});
        // No sheet at all, not even an unfilled template, is left in the book after a refusal.
        QCOMPARE(screen.Book().SheetCount(), 0);
        // No node chosen with the box off: nothing is sent.
        screen.chkAllSub->setChecked(false);
        screen.tvSubdealers->setCurrentItem(nullptr);
        s.ClearBoxes();
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList{"I:" + LangMessage("message426")});
        // The one request counted is the refused one from the first click; the second click added
        // none.
        QCOMPARE(s.Sent(kIncome).size(), 1);
    }
};

BREVANTO_QTEST(TestDealerReports)

} // namespace tst_DealerReports

#include "tst_DealerReports.moc"
