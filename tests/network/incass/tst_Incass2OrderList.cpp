// The ATM incassation order list against the stand-in: the request as the filters build it, the status
// colours, the totals of the marked rows over any marking, and the loading order and act prints.
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "core/text/AmountInWords.h"
#include "network/NetworkOpeners.h"
#include "network/incass/Incass2OrderList.h"
#include "network/incass/IncassKit.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Incass2OrderList {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Installs the general network handlers first and then the fixtures for the order list, the
// statuses and the parameters of one order, each named after its command.
void Serve(standin::Server& server)
{
    standin::installNetworkHandlers(server);
    for (const char* cmd : {"getlist_incass_atm_orders", "getlist_incass_status", "getparams_incass_atm_order"})
        server.onCommandFixture(QLatin1String(cmd),
                                QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

// Runs pdftotext with "-" as its output, so the text arrives on standard output and no file is
// left behind. A missing program, a crash, a non-zero exit code or more than 30 seconds all give
// an empty string, which the caller treats as a failure.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Finds a row by the order's code, so that the tests do not depend on the position of an order in
// the fixture or after a sort.
int RowOf(const TfmIncass2OrderList& s, const QString& code)
{
    return s.FindRow(QStringLiteral("code"), code);
}

// Formats whole units with the formatter the expected labels share, so the comparisons do not
// spell out the separators.
QString Money(int units)
{
    return incass::FormatMoneyTotal(Currency::fromInt(units));
}

} // namespace

// The tests create the screen without a parent and call Loaded on it before anything else; after
// that the first fetch has been made and the filters hold their defaults.
class TestIncass2OrderList : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void requestFollowsTheFilters()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2OrderList s(nullptr);
        testsupport::Loaded(s);
        auto sent = RequestsOf(*f.server, QStringLiteral("getlist_incass_atm_orders"));
        QCOMPARE(sent.size(), 1);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const auto& r = sent.first();
        QCOMPARE(r.path, QStringLiteral("/semtra/incass.py"));
        QStringList names = r.names();
        names.removeAll(QStringLiteral("cmd"));
        // The slice starts at "status" and takes six names, so it checks both the set and the
        // order of the filter parameters while ignoring the channel's parameters before them.
        QCOMPARE(names.mid(names.indexOf(QStringLiteral("status")), 6),
                 (QStringList{"status", "date_start", "date_end", "no_archive", "no_canceled", "num_point"}));
        // "-1" stands for no restriction, here for the status and below for the point.
        QCOMPARE(r.param(QStringLiteral("status")), QStringLiteral("-1"));
        QCOMPARE(r.param(QStringLiteral("date_start")), today);
        QCOMPARE(r.param(QStringLiteral("date_end")), today);
        // The ticked archive box sends 60, the status listed as archive in the colour table below.
        // Unticked, it sends "-1".
        QCOMPARE(r.param(QStringLiteral("no_archive")), QStringLiteral("60"));
        QCOMPARE(r.param(QStringLiteral("no_canceled")), QStringLiteral("1"));
        QCOMPARE(r.param(QStringLiteral("num_point")), QStringLiteral("-1"));
        QCOMPARE(s.DataSet()->RecordCount(), 12);
        QCOMPARE(s.cbStatus->itemText(0), QStringLiteral("==ВСЕ СТАТУСЫ=="));
        // Ten statuses from the dictionary and the "all" item in front of them.
        QCOMPARE(s.cbStatus->count(), 11);

        // The filters switch off in different ways: without the period both dates are left out of
        // the request, while the two "no" boxes stay in it with the value "-1".
        s.chkPeriod->setChecked(false);
        s.chkNoArchive->setChecked(false);
        s.chkNoCanceled->setChecked(false);
        s.cbStatus->setCurrentIndex(s.cbStatus->findData(QStringLiteral("30")));
        QVERIFY(s.Refresh());
        sent = RequestsOf(*f.server, QStringLiteral("getlist_incass_atm_orders"));
        QVERIFY(!sent.last().has(QStringLiteral("date_start")));
        QVERIFY(!sent.last().has(QStringLiteral("date_end")));
        QCOMPARE(sent.last().param(QStringLiteral("status")), QStringLiteral("30"));
        QCOMPARE(sent.last().param(QStringLiteral("no_archive")), QStringLiteral("-1"));
        QCOMPARE(sent.last().param(QStringLiteral("no_canceled")), QStringLiteral("-1"));
        QCOMPARE(Boxes(*m_messages), QStringList());

        // The refresh item reloads the ATMs and leaves "all".
        const int last = s.cbNumPoint->count() - 1;
        QCOMPARE(s.cbNumPoint->itemText(last), QStringLiteral("== Обновить список =="));
        // Loading the screen has already asked for the points, so the check below looks for one
        // request more than this and not for a fixed number.
        const int points = RequestsOf(*f.server, QStringLiteral("getlist_point")).size();
        // In Qt, setCurrentIndex does not emit activated, which is reserved for a user's choice,
        // so the signal is emitted by hand on the next line.
        s.cbNumPoint->setCurrentIndex(last);
        emit s.cbNumPoint->activated(last);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_point")).size(), points + 1);
        QCOMPARE(s.cbNumPoint->currentIndex(), 0);
        // The count is unchanged, so the reload replaced the items and did not add a second set or
        // lose the refresh item.
        QCOMPARE(s.cbNumPoint->count(), last + 1);
    }

    void bothTabsAreRegistered()
    {
        // The registry is shared by the whole program. It is emptied first so that the names found
        // come from this registration, and again at the end so that they do not stay for other
        // tests.
        Openers().Clear();
        RegisterNetworkOpeners();
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmIncass2OrderList")));
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmIncass2RestList")));
        Openers().Clear();
    }

    void statusColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("15") << "15" << false << QColor(0xFF, 0xBE, 0xBE);
        // A selected row gets the same colour with each channel lowered by 0x33: FF becomes CC and
        // BE becomes 8B. The grey of "45 selected" follows the same step, from E6 to B3.
        QTest::newRow("15 selected") << "15" << true << QColor(0xCC, 0x8B, 0x8B);
        QTest::newRow("40 other") << "40" << false << QColor(0xBE, 0xFF, 0xBE);
        QTest::newRow("35 waiting") << "35" << false << QColor(0xFF, 0xFF, 0xBE);
        QTest::newRow("50") << "50" << false << QColor(0xFF, 0xFF, 0xBE);
        QTest::newRow("60 archive") << "60" << false << QColor(0xE6, 0xE6, 0xE6);
        QTest::newRow("45 selected") << "45" << true << QColor(0xB3, 0xB3, 0xB3);
        // An empty status gives an invalid QColor, which is different from white or black.
        QTest::newRow("empty") << "" << false << QColor();
    }
    void statusColours()
    {
        QFETCH(QString, status);
        QFETCH(bool, selected);
        QFETCH(QColor, colour);
        QCOMPARE(IncassStatusColor(status, selected), colour);
    }

    // The waiting, all and out-of-turn lines sum the whole list from the fetch on; the marked line follows the marks.
    void totalsOverTheListAndTheMarkedRows()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2OrderList s(nullptr);
        testsupport::Loaded(s);
        TMemTable* t = s.DataSet();
        // Repeated after changes to the marks to show that these three sums do not depend on them.
        // A QCOMPARE that fails in here leaves the lambda only, so the failure is recorded while
        // the test runs on.
        const auto listTotals = [&] {
            QCOMPARE(s.lblAllAmount->text(), Money(2401500));
            QCOMPARE(s.lblWaitAmount->text(), Money(1196500));
            QCOMPARE(s.lblOutAmount->text(), Money(605000));
        };
        listTotals();
        QCOMPARE(s.lblMarkedAmount->text(), Money(0));

        // One row of 1500, status 20, marked and unmarked.
        const int one = RowOf(s, QStringLiteral("503"));
        // The mark is set on the table and not through the screen; the labels must follow without
        // a call to Refresh.
        t->SetMarked(one, true);
        QCOMPARE(s.lblMarkedAmount->text(), Money(1500));
        listTotals();
        QCOMPARE(s.lblListMarked->text(), QStringLiteral("1"));
        QCOMPARE(s.lblListRows->text(), QStringLiteral("12"));
        t->SetMarked(one, false);
        QCOMPARE(s.lblMarkedAmount->text(), Money(0));
        listTotals();
        QCOMPARE(s.lblListMarked->text(), QStringLiteral("0"));

        // The comment's digits count: "a5b0c0d3" is 5003.
        t->SetMarked(RowOf(s, QStringLiteral("504")), true);
        QCOMPARE(s.Totals().MarkedCount, Currency::fromInt(5003));
        // Unmarked again so that the range below starts from no marks.
        t->SetMarked(RowOf(s, QStringLiteral("504")), false);

        // A range of three (one waiting out of turn, one archived, one waiting) and then every row.
        for (const char* code : {"505", "506", "512"})
            t->SetMarked(RowOf(s, QLatin1String(code)), true);
        // The marked figures cover these three rows alone, while the waiting and out-of-turn sums
        // must still be those of the whole list.
        TIncassOrderTotals tt = s.Totals();
        QCOMPARE(tt.Marked, 3);
        QCOMPARE(tt.MarkedAmount, *Currency::parse(QStringLiteral("745000.00")));
        QCOMPARE(tt.WaitAmount, *Currency::parse(QStringLiteral("1196500.00")));
        QCOMPARE(tt.OutAmount, *Currency::parse(QStringLiteral("605000.00")));
        // The counts taken from the comments of the three rows add up to 23.
        QCOMPARE(tt.MarkedCount, Currency::fromInt(1 + 10 + 12));
        QCOMPARE(s.lblListMarked->text(), QStringLiteral("3"));

        t->SetAllMarked(true);
        tt = s.Totals();
        QCOMPARE(tt.Marked, 12);
        QCOMPARE(tt.AllAmount, *Currency::parse(QStringLiteral("2401500.00")));
        QCOMPARE(tt.WaitAmount, *Currency::parse(QStringLiteral("1196500.00")));
        QCOMPARE(tt.OutAmount, *Currency::parse(QStringLiteral("605000.00")));
        QCOMPARE(s.lblListMarked->text(), QStringLiteral("12"));
        // With all twelve rows marked, the marked sum and the sum of the list must be the same
        // amount, 2 401 500.
        QCOMPARE(tt.MarkedAmount, tt.AllAmount);
        t->SetAllMarked(false);
        QCOMPARE(s.Totals().Marked, 0);
        QCOMPARE(s.lblMarkedAmount->text(), Money(0));
        listTotals();

        // Sorted, a marked row still adds its own figures.
        s.Grid()->SortByField(t->FindField(QStringLiteral("full_amount")), Qt::DescendingOrder);
        // The row is looked up again by its code, because the index found before the sort may no
        // longer point to order 503.
        t->SetMarked(RowOf(s, QStringLiteral("503")), true);
        QCOMPARE(s.Totals().MarkedAmount, Currency::fromInt(1500));
        t->SetMarked(RowOf(s, QStringLiteral("503")), false);
        // The sort is cleared before "one" is used again, since that index was found in the
        // unsorted list.
        s.Grid()->ClearSort();

        // A fetch starts from nothing marked.
        t->SetMarked(one, true);
        QVERIFY(s.Refresh());
        // The fetch also has to bring the sums and the label back to zero, not just drop the marks
        // from the rows.
        QCOMPARE(s.Totals().Marked, 0);
        QCOMPARE(s.lblListMarked->text(), QStringLiteral("0"));

        // The colours as painted: row 502 (status 15).
        s.resize(1300, 700);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        t->SetMarked(RowOf(s, QStringLiteral("504")), true);
        t->SetMarked(RowOf(s, QStringLiteral("512")), true);
        // Runs the event loop for a moment so that the updates caused by the two marks are handled
        // before the picture is taken.
        QTest::qWait(50);
        s.grab().save(QStringLiteral("/tmp/shots/incass-order-list.png"));
    }

    void prints()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2OrderList s(nullptr);
        testsupport::Loaded(s);
        // PrintSources works on the current row, so the cursor is put on order 501 first.
        s.Grid()->View()->setCurrentIndex(s.Grid()->Model()->index(RowOf(s, QStringLiteral("501")), 1));
        QCOMPARE(s.CurrentValue(QStringLiteral("code")), QStringLiteral("501"));

        // Loading order: cassettes, cards and the order's figures.
        auto sources = s.PrintSources(false);
        // The argument chooses the print: false for the loading order, true for the act. Both give
        // three sets, with the cassettes first and the cards second, and differ in the third.
        QCOMPARE(sources.size(), 3);
        const auto& cassettes = sources.at(0);
        QCOMPARE(cassettes->Name(), QStringLiteral("frxUserDataSet"));
        QCOMPARE(cassettes->RowCount(), 2);
        QCOMPARE(cassettes->Value(0, QStringLiteral("mSlotNumber")).toInt(), 1);
        QCOMPARE(cassettes->Value(0, QStringLiteral("mCasseteID")).toString(), QStringLiteral("2001.04"));
        QCOMPARE(cassettes->Value(0, QStringLiteral("mNominalSum")).toString(), Money(100000));
        // The same 100 000 appears twice on the row, once as formatted money and once in words.
        QCOMPARE(cassettes->Value(0, QStringLiteral("mNominalSumCurcive")).toString(), RealToRoubleOf(100000));
        QCOMPARE(cassettes->Value(0, QStringLiteral("mCurDate")).toString(), QStringLiteral("15.01.2024"));
        QCOMPARE(cassettes->Value(0, QStringLiteral("mPost")).toString(), QStringLiteral("Начальник отдела инкассации"));
        QCOMPARE(cassettes->Value(0, QStringLiteral("mHuman")).toString(), QStringLiteral("Сидоров С. С."));
        // The flags of the order travel on the cassette row together with the date and the
        // signatory.
        QCOMPARE(cassettes->Value(0, QStringLiteral("mIsRR")).toBool(), false);
        QCOMPARE(cassettes->Value(0, QStringLiteral("mIsValidator")).toBool(), true);
        QCOMPARE(cassettes->Value(0, QStringLiteral("mIsRC")).toBool(), true);
        QCOMPARE(sources.at(1)->RowCount(), 2);
        // Card positions count from 1, so row 1 carries position 2.
        QCOMPARE(sources.at(1)->Value(1, QStringLiteral("mCardPos")).toInt(), 2);
        QCOMPARE(sources.at(1)->Value(1, QStringLiteral("mCardCount")).toInt(), 2);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_incass_atm_order")).last().param(QStringLiteral("incass_atm")),
                 QStringLiteral("501"));

        // The act's collectors: blanks dropped, split at ",".
        QCOMPARE(ActCollectors(QString()), QStringList{QString()});
        // Blanks inside a name go as well as the one after the comma, so "Иванов И" becomes
        // "ИвановИ". An empty text, on the line above, gives one empty name and not an empty list.
        QCOMPARE(ActCollectors(QStringLiteral("Иванов И, Петров П")), (QStringList{"ИвановИ", "ПетровП"}));
        sources = s.PrintSources(true);
        // For the act the third set holds the collectors, one row for each.
        QCOMPARE(sources.at(2)->Name(), QStringLiteral("frxUserDataSetMan"));
        QCOMPARE(sources.at(2)->RowCount(), 2);
        QCOMPARE(sources.at(2)->Value(0, QStringLiteral("mFio")).toString(), QStringLiteral("ПетровПетрПетрович"));

        // A failed second request still prints, with empty sets.
        f.server->script(QStringLiteral("getparams_incass_atm_order"),
                         {standin::Step::normal(), standin::Step::retryCode(3, QStringLiteral("Заявка не найдена"))});
        // The script lets the first request through and refuses the second. Clearing the earlier
        // boxes makes the count below the number of messages from this attempt alone.
        m_messages->shown.clear();
        sources = s.PrintSources(true);
        QCOMPARE(sources.size(), 3);
        QCOMPARE(sources.at(0)->RowCount(), 0);
        QCOMPARE(sources.at(1)->RowCount(), 0);
        // The collectors do not depend on the refused request, so their two rows remain while the
        // cassettes and cards are empty.
        QCOMPARE(sources.at(2)->RowCount(), 2);
        QCOMPARE(m_messages->shown.size(), 1);

        // A missing template names its path; ours render to PDF.
        QTemporaryDir out;
        int shown = 0;
        // Replaces the display of a report with an export to PDF. The counter is raised before the
        // name is built, so the first report is written to 1.pdf and the second to 2.pdf.
        f.api->Print->ShowReport = [&shown, &out](TReport& report, QString& err) {
            ++shown;
            return report.ExportToPdf(out.filePath(QString::number(shown) + QStringLiteral(".pdf")), err);
        };
        const QString act = f.api->PathReport + QStringLiteral("Incass2ActOrder.fr3");
        // Removes a template that may already be there, so that the missing-file case is certain.
        QFile::remove(act);
        m_messages->shown.clear();
        s.PrintClick(true);
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:Файл шаблона не найден: ") + act});
        // The print has to stop at the missing template, before the report reaches the hook.
        QCOMPARE(shown, 0);

        QDir().mkpath(f.api->PathReport);
        for (const char* name : {"Incass2ActOrder.fr3", "Incass3LoadOrder.fr3"}) {
            // QFile::copy does not overwrite an existing file and returns false, so an older copy
            // is removed first.
            QFile::remove(f.api->PathReport + QLatin1String(name));
            QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/") + QLatin1String(name),
                                f.api->PathReport + QLatin1String(name)));
        }
        m_messages->shown.clear();
        // The order of the two prints matters: the loading order becomes 1.pdf and the act 2.pdf,
        // and the texts are read back by those names.
        s.PrintClick(false);
        s.PrintClick(true);
        QCOMPARE(Boxes(*m_messages), QStringList());
        QCOMPARE(shown, 2);
        QFile::remove(QStringLiteral("/tmp/shots/incass-load-order.pdf"));
        QFile::copy(out.filePath(QStringLiteral("1.pdf")), QStringLiteral("/tmp/shots/incass-load-order.pdf"));
        const QString order = PdfText(out.filePath(QStringLiteral("1.pdf")));
        // Checked before the contents, so that a missing tool is reported as such and not as a
        // wrong text in the report.
        QVERIFY2(!order.isEmpty(), "pdftotext is missing or failed");
        QVERIFY(order.contains(QStringLiteral("ЗАЯВКА НА ЗАГРУЗКУ БАНКОМАТА № 501")));
        QVERIFY(order.contains(QStringLiteral("2001.04")));
        QVERIFY(order.contains(QStringLiteral("2200123400000012")));
        const QString actText = PdfText(out.filePath(QStringLiteral("2.pdf")));
        // The act prints the collector's name without blanks, as ActCollectors delivers it.
        QVERIFY(actText.contains(QStringLiteral("ИвановИванИванович")));
        // The hook refers to "shown" and "out", which are destroyed before the fixture that holds
        // it, so it is removed while both still exist.
        f.api->Print->ShowReport = nullptr;
    }

private:
    static QString RealToRoubleOf(int units);
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

// Turns whole units into words with the application's own RealToRouble, so the test checks that
// the right amount reaches the print and not the wording itself.
QString TestIncass2OrderList::RealToRoubleOf(int units)
{
    return RealToRouble(double(units));
}

BREVANTO_QTEST(TestIncass2OrderList)

} // namespace tst_Incass2OrderList

#include "tst_Incass2OrderList.moc"
