// The older ATM order list against the stand-in: the request as the filters build it, the status colours and
// the out-of-turn marking, the totals that follow the clicks, the kept editors, the prints, and the list on the
// demo through its menu-bar entry.
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "network/NetworkOpeners.h"
#include "network/incass/IncassOrderEdit.h"
#include "network/incass/IncassOrderList.h"
#include "network/incass/IncassRests.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/AnswerWriter.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/FormLoad.h"
#include "tests/support/DemoSession.h"
#include "tests/support/PdfText.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OlderIncassList {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Installs the general network handlers, then a canned answer for each of the four commands. The
// fixture path is built from the command's own name, so a command added to the list needs an xml
// file of the same name in standin/network.
void Serve(standin::Server& server)
{
    standin::installNetworkHandlers(server);
    for (const char* cmd : {"getlist_incass_bankomat_orders", "getlist_incass_status", "getparams_incass_bankomat_order",
                            "setparams_incass_bankomat_order"})
        server.onCommandFixture(QLatin1String(cmd),
                                QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

// Searches the answer the form last received, not the widget. The helpers below use the result as
// a tree index, so they rely on the tree showing the rows in the order of the answer.
int RowOf(const TfmIncassOrderList& s, const QString& code)
{
    const uCMD_::TResultFields* t = s.Answer()->Table.get();
    for (int row = 0; row < t->RowCount; ++row)
        if (t->GetFieldValue(QStringLiteral("code"), row) == code)
            return row;
    // For -1 topLevelItem returns null, and the colour and font lambdas further down dereference
    // the item unchecked, so tests must pass codes the current answer holds.
    return -1;
}

// Makes the row current through the widget, with no mouse event. It is enough to enable the
// buttons and pick the order to edit or print; the totals need ClickRow.
void Select(TfmIncassOrderList& s, const QString& code)
{
    s.lvList->setCurrentItem(s.lvList->topLevelItem(RowOf(s, code)));
}

void ClickRow(TfmIncassOrderList& s, const QString& code, Qt::KeyboardModifiers mods = {})
{
    // visualItemRect gives viewport coordinates, and an item view takes its mouse events on the
    // viewport, hence the target of the click below. The form has to be on screen first, or the
    // row has no usable geometry.
    QTreeWidgetItem* item = s.lvList->topLevelItem(RowOf(s, code));
    QTest::mouseClick(s.lvList->viewport(), Qt::LeftButton, mods, s.lvList->visualItemRect(item).center());
    QCoreApplication::processEvents();
}

// Expected amounts go through the formatter from the incass code, so the label checks compare
// values and do not spell out separators or decimals by hand.
QString Money(double value)
{
    return incass::FormatMoneyTotal(Currency::fromDouble(value));
}

// A table of the list's answer with the columns the totals read.
uCMD_::TResultFields Orders(const QList<QStringList>& rows)
{
    // Each row passed in must hold four cells in this column order, because ColCount is fixed at 4
    // while only RowCount follows the data.
    uCMD_::TResultFields t;
    t.ColName = QStringList{"status", "full_amount", "comment", "special_loading"};
    t.ColRName = t.ColName;
    t.ColCount = 4;
    t.Data = rows;
    t.RowCount = int(rows.size());
    return t;
}

} // namespace

// Qt Test calls init and cleanup round every test function, and round every data row of
// totalsOfTheRows, so each run starts with an empty message recorder. The tests that open the form
// build their own fixture as a local, which is why their request counts start afresh.
class TestOlderIncassList : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The recorder has to be in place before a form is loaded, so that message boxes raised
        // during loading are captured too and do not wait for a user.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Qt Test runs this after a failed test as well, so a recorder from one test is not left
    // installed for the next.
    void cleanup() { ui::setMessageService(nullptr); }

    // Compares two requests: the one sent on loading with the default filters, and the one sent by
    // the refresh button after every filter has been changed.
    void requestFollowsTheFilters()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        // Declared after the fixture, so the form is destroyed first, while the fixture still
        // exists.
        TfmIncassOrderList s(nullptr);
        testsupport::Loaded(s);
        auto sent = RequestsOf(*f.server, QStringLiteral("getlist_incass_bankomat_orders"));
        // Loading the form asks for the list once by itself; the later count of 2 is this request
        // plus the button's.
        QCOMPARE(sent.size(), 1);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QStringList names = sent.first().names();
        names.removeAll(QStringLiteral("cmd"));
        // Whatever precedes "status" is cut off, so only the list's own parameters are compared.
        // Their order is pinned, and a further parameter after num_point would fail the check.
        QCOMPARE(names.mid(names.indexOf(QStringLiteral("status"))),
                 (QStringList{"status", "date_start", "date_end", "no_archive", "no_canceled", "num_point"}));
        // The first entry of the status box, the one for all statuses, travels as -1; the filter
        // is sent even when it restricts nothing.
        QCOMPARE(sent.first().param(QStringLiteral("status")), QStringLiteral("-1"));
        QCOMPARE(sent.first().param(QStringLiteral("date_start")), today);
        QCOMPARE(sent.first().param(QStringLiteral("date_end")), today);
        QCOMPARE(sent.first().param(QStringLiteral("no_archive")), QStringLiteral("60"));
        QCOMPARE(sent.first().param(QStringLiteral("no_canceled")), QStringLiteral("1"));
        QCOMPARE(sent.first().param(QStringLiteral("num_point")), QStringLiteral("-1"));
        QCOMPARE(s.cbStatus->itemText(0), QStringLiteral("==ВСЕ СТАТУСЫ=="));
        QCOMPARE(s.cbStatus->count(), 11);
        QCOMPARE(s.cbNumPoint->itemText(s.cbNumPoint->count() - 1), QStringLiteral("== Обновить список =="));

        // The shown columns are the answer's "only_fields", after the row numbers.
        QCOMPARE(s.lvList->topLevelItemCount(), 10);
        QCOMPARE(s.lvList->headerItem()->text(0), QStringLiteral("п/п"));
        // Column 0 holds the row number, so the answer's fields start at column 1. That is why the
        // colour and font checks in coloursMarkingAndTotals read column 1.
        QCOMPARE(s.lvList->columnCount(), 8);
        QCOMPARE(s.lvList->headerItem()->text(2), QStringLiteral("Статус"));

        // The period behaves unlike the other filters: when it is off, both dates are left out of
        // the request, while an unchecked archive or cancelled box still sends its parameter as
        // -1.
        s.chkPeriod->setChecked(false);
        QVERIFY(!s.dtpBegin->isEnabled());
        s.chkNoArchive->setChecked(false);
        s.chkNoCanceled->setChecked(false);
        // The entry is found by the code stored as item data, not by its text. An unknown code
        // would give index -1 and leave the box with nothing chosen.
        s.cbStatus->setCurrentIndex(s.cbStatus->findData(QStringLiteral("30")));
        s.cbNumPoint->setCurrentIndex(s.cbNumPoint->findData(QStringLiteral("2002")));
        s.btnRefresh->click();
        sent = RequestsOf(*f.server, QStringLiteral("getlist_incass_bankomat_orders"));
        // Exactly one request was added although five filters changed, so changing a filter sends
        // nothing until the button is clicked.
        QCOMPARE(sent.size(), 2);
        QVERIFY(!sent.last().has(QStringLiteral("date_start")));
        QVERIFY(!sent.last().has(QStringLiteral("date_end")));
        QCOMPARE(sent.last().param(QStringLiteral("status")), QStringLiteral("30"));
        QCOMPARE(sent.last().param(QStringLiteral("no_archive")), QStringLiteral("-1"));
        QCOMPARE(sent.last().param(QStringLiteral("no_canceled")), QStringLiteral("-1"));
        QCOMPARE(sent.last().param(QStringLiteral("num_point")), QStringLiteral("2002"));
        QCOMPARE(Boxes(*m_messages), QStringList());
    }

    // The column names must match the names fetched in totalsOfTheRows, where QFETCH looks them up
    // by the variable's name.
    void totalsOfTheRows_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("figures");   // wait, marked, out of turn, all: amount and count each
        QTest::newRow("comment digits among letters")
            << QList<QStringList>{{"10", "100.25", "a5b-0/0 c3", "0"}} << QList<int>{}
            << QStringList{"100.25", "5003", "0", "0", "0", "0", "100.25", "5003"};
        QTest::newRow("40 waits no longer, 39 does")
            << QList<QStringList>{{"40", "1000", "1", "0"}, {"39", "7", "2", "0"}, {"x", "5", "", "0"}}
            << QList<int>{} << QStringList{"12", "2", "0", "0", "0", "0", "1012", "3"};
        QTest::newRow("out of turn exactly 1, selected rows")
            << QList<QStringList>{{"50", "300", "", "1"}, {"50", "200", "9", " 1"}, {"60", "oops", "x", "1"}}
            << QList<int>{1, 2} << QStringList{"0", "0", "200", "9", "300", "0", "500", "9"};
    }
    // Calls the summing function directly on a built table, so neither a form nor the server is
    // involved.
    void totalsOfTheRows()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, figures);
        const uCMD_::TResultFields table = Orders(rows);
        const TOlderOrderTotals t = OlderOrderTotals(&table, selected);
        const QStringList got{t.WaitAmount.toString(2),   t.WaitCount.toString(0),  t.MarkedAmount.toString(2),
                              t.MarkedCount.toString(0),  t.OutAmount.toString(2),  t.OutCount.toString(0),
                              t.AllAmount.toString(2),    t.AllCount.toString(0)};
        QStringList want;
        // Even positions are amounts with two decimals, odd ones are counts with none. Passing the
        // expected text through Currency lets the data say "12" where the result prints as
        // "12.00".
        for (int i = 0; i < figures.size(); ++i)
            want << Currency::parse(figures.at(i))->toString(i % 2 ? 0 : 2);
        QCOMPARE(got, want);
        QCOMPARE(t.Rows, int(rows.size()));
        // Rows are counted whatever their cells hold: in the last data set the selected row with
        // the unreadable amount still makes Marked 2.
        QCOMPARE(t.Marked, int(selected.size()));
    }

    // One form is carried through all the steps, and later checks depend on what earlier ones left
    // behind: the marking stays on from the key press to the final click, and the figures outlive
    // the refresh.
    void coloursMarkingAndTotals()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncassOrderList s(nullptr);
        testsupport::Loaded(s);
        // The clicks below aim at real item rectangles, so the window gets a size with room for
        // the rows and must be exposed before they are used.
        s.resize(1300, 600);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));

        const auto text = [&s](const char* code) { return s.lvList->topLevelItem(RowOf(s, QLatin1String(code)))->foreground(1).color(); };
        const auto back = [&s](const char* code) { return s.lvList->topLevelItem(RowOf(s, QLatin1String(code)))->background(1).color(); };
        QCOMPARE(text("902"), QColor(0xFF, 0, 0));
        QCOMPARE(text("905"), QColor(0x80, 0x80, 0x80));
        QCOMPARE(text("906"), QColor(0x80, 0x80, 0x80));
        // The two grey orders differ only in background, which follows the parity of the row.
        // Moving an order within the fixture therefore changes the shade expected here.
        QCOMPARE(back("906"), QColor(0xDC, 0xDC, 0xDC));   // row 5: odd
        QCOMPARE(back("905"), QColor(0xEC, 0xEC, 0xEC));   // row 4: even
        QCOMPARE(text("901"), QColor(0x80, 0x80, 0));
        QCOMPARE(text("910"), QColor(0x80, 0x80, 0));
        QCOMPARE(text("903"), QColor(0, 0x80, 0));
        QCOMPARE(text("904"), QColor(0, 0x80, 0));

        // Ctrl+F12 shows out-of-turn rows bold, and hides it again.
        const auto bold = [&s](const char* code) { return s.lvList->topLevelItem(RowOf(s, QLatin1String(code)))->font(1).bold(); };
        // Checked before the key press, since otherwise bold text afterwards would not show that
        // the key caused it.
        QVERIFY(!bold("902"));
        // Qt matches window shortcuts only in the active window, so activation is requested and
        // awaited before the key is sent.
        s.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s));
        QTest::keyClick(s.lvList, Qt::Key_F12, Qt::ControlModifier);
        QVERIFY(s.ShowOutOfTurn());
        QVERIFY(bold("902") && bold("904") && bold("909"));
        QVERIFY(!bold("901"));

        // Nothing is summed before the first click; a click sums every group.
        for (QLabel* l : {s.lblAllAmount, s.lblWaitCount, s.lblListRows})
            QCOMPARE(l->text(), QStringLiteral("0"));
        ClickRow(s, QStringLiteral("901"));
        QCOMPARE(s.lblAllAmount->text(), Money(3601000.50));
        QCOMPARE(s.lblAllCount->text(), Money(5024));
        // The groups are not a partition: 2 980 000.50 waiting plus 840 000 out of turn exceeds
        // the 3 601 000.50 of all rows, so some orders are summed in both.
        QCOMPARE(s.lblWaitAmount->text(), Money(2980000.50));
        QCOMPARE(s.lblWaitCount->text(), Money(5022));
        QCOMPARE(s.lblOutAmount->text(), Money(840000));
        // An amount with a count of 0 is possible because the count comes from the digits in the
        // comments, not from the number of orders.
        QCOMPARE(s.lblOutCount->text(), Money(0));
        QCOMPARE(s.lblMarkedAmount->text(), Money(2150000));
        QCOMPARE(s.lblMarkedCount->text(), Money(5003));
        QCOMPARE(s.lblListRows->text(), QStringLiteral("10"));
        QCOMPARE(s.lblListMarked->text(), QStringLiteral("1"));
        // Ctrl extends the selection instead of replacing it: order 903 brings 100 000.50 on top
        // of the 2 150 000 of order 901.
        ClickRow(s, QStringLiteral("903"), Qt::ControlModifier);
        QCOMPARE(s.lblMarkedAmount->text(), Money(2250000.50));
        QCOMPARE(s.lblListMarked->text(), QStringLiteral("2"));
        // The results of mkpath and save are not checked, so the screenshot has no effect on
        // whether the test passes.
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        s.grab().save(QStringLiteral("/tmp/shots/old_order_list.png"));

        // A refresh with fewer orders leaves the figures until the next click.
        standin::AnswerTable orders;
        orders.name = QStringLiteral("orders");
        // The code column is there for RowOf, the other four for the totals.
        for (const char* c : {"code", "status", "full_amount", "comment", "special_loading"})
            orders.columns.append({QLatin1String(c), QLatin1String(c)});
        orders.rows = {{"920", "10", "1000.00", "", "0"}};
        standin::Answer small = standin::Answer::success();
        small.tables.append(orders);
        f.server->script(QStringLiteral("getlist_incass_bankomat_orders"), {standin::Step::raw(standin::writeAnswer(small))});
        s.Refresh();
        QCOMPARE(s.lvList->topLevelItemCount(), 1);
        QCOMPARE(s.lblAllAmount->text(), Money(3601000.50));
        // RowOf reads the new answer by now, so 920 resolves to row 0.
        ClickRow(s, QStringLiteral("920"));
        QCOMPARE(s.lblAllAmount->text(), Money(1000));
        QCOMPARE(s.lblListRows->text(), QStringLiteral("1"));

        // A click on the screen's own background switches the marking too.
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(2, s.height() - 2));
        // The marking has been on since Ctrl+F12, so the click just inside the bottom left corner,
        // clear of the list, must leave it off.
        QVERIFY(!s.ShowOutOfTurn());
        QCOMPARE(Boxes(*m_messages), QStringList());
    }

    // Follows the three dialogs the list can open, checking which order each receives, whether the
    // dialog object is reused and when the list is asked for again.
    void editorsOpenedFromTheList()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncassOrderList s(nullptr);
        testsupport::Loaded(s);
        // A tree keeps its selection and its current item separately, so both are cleared to reach
        // the state with no order chosen.
        s.lvList->clearSelection();
        s.lvList->setCurrentItem(nullptr);
        QVERIFY(!s.btnRests->isEnabled() && !s.miEdit->isEnabled() && !s.btnPrintOrder->isEnabled());
        Select(s, QStringLiteral("903"));
        QVERIFY(s.btnRests->isEnabled() && s.miEdit->isEnabled() && s.miPrintAct->isEnabled());
        // Later checks are relative to this number, so they do not depend on how many requests
        // loading has made.
        const int lists = RequestsOf(*f.server, QStringLiteral("getlist_incass_bankomat_orders")).size();

        // Editing: the kept editor, loaded with the row's order; saved, the list comes again.
        WhenModal<TfrmIncassOrder>([](TfrmIncassOrder* e) {
            // This runs while EditClick below is still inside the modal dialog, which is why the
            // handler is registered before the call. The dialog has to be closed here for
            // EditClick to return.
            QVERIFY(e->cbStatus->isEnabled());
            e->btnSave->click();
        });
        s.EditClick();
        // Opening the editor reads the order with getparams and saving writes it with setparams;
        // both must carry the code of the selected row.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_incass_bankomat_order")).last().param(QStringLiteral("order")),
                 QStringLiteral("903"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setparams_incass_bankomat_order")).last().param(QStringLiteral("order")),
                 QStringLiteral("903"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_incass_bankomat_orders")).size(), lists + 1);
        TfrmIncassOrder* kept = s.KeptEditor();
        QVERIFY(kept);
        Select(s, QStringLiteral("901"));
        WhenModal<TfrmIncassOrder>([](TfrmIncassOrder* e) { e->btnCancel->click(); });
        s.EditClick();
        // The same pointer for a different order shows that the editor is reused and reloaded, not
        // created again.
        QCOMPARE(s.KeptEditor(), kept);
        // Still one more than the starting number: that request came from the save, and cancelling
        // adds none.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_incass_bankomat_orders")).size(), lists + 1);

        // A new order gets a fresh editor, cleared, with the status list locked.
        TfrmIncassOrder* fresh = nullptr;
        WhenModal<TfrmIncassOrder>([&fresh](TfrmIncassOrder* e) {
            fresh = e;
            QVERIFY(e->OrderNum().isEmpty());
            QVERIFY(!e->cbStatus->isEnabled());
            e->btnCancel->click();
        });
        s.AddClick();
        // Only the address of the new editor is used once AddClick has returned. The kept editor
        // is still alive, so the two addresses cannot coincide by reuse of memory.
        QVERIFY(fresh && fresh != kept);

        // The rests editor gets the row's code, date and ATM.
        Select(s, QStringLiteral("903"));
        WhenModal<TfrmIncassRest>([](TfrmIncassRest* r) {
            // Checked while the dialog is open, so the three values must have been handed over
            // before it is shown.
            QCOMPARE(r->OrderNumber, QStringLiteral("903"));
            QCOMPARE(r->DateOrderStr, QStringLiteral("2024-01-15 11:00:00"));
            QCOMPARE(r->NumPoint, QStringLiteral("2003"));
            r->btnCancel->click();
        });
        s.RestsClick();
        // The rests dialog also outlives its closing, even when it was cancelled.
        QVERIFY(s.KeptRests());
        // The whole test yields a single message, from the one save; the cancelled dialogs add
        // nothing.
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Заявка изменена."});
    }

    // Checks the data handed to the reports first, then a print whose template is absent, then
    // both real templates by the text of the resulting PDF files.
    void prints()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncassOrderList s(nullptr);
        testsupport::Loaded(s);
        Select(s, QStringLiteral("901"));
        const QList<TReportDataSourcePtr> sources = s.PrintSources();
        QCOMPARE(sources.size(), 2);
        const TReportDataSourcePtr& set = sources.at(0);
        QCOMPARE(set->Name(), QStringLiteral("frxUserDataSet"));
        QCOMPARE(set->RowCount(), 3);
        // Slot numbers start at 1 while the rows of the source are addressed from 0.
        QCOMPARE(set->Value(0, QStringLiteral("mSlotNumber")).toInt(), 1);
        QCOMPARE(set->Value(0, QStringLiteral("mCasseteID")).toString(), QStringLiteral("2001.01"));
        QCOMPARE(set->Value(0, QStringLiteral("mNominalSum")).toString(), QStringLiteral("1 500 000="));
        // This is the whole amount of order 901, the same 2 150 000 the totals show when it is the
        // only row marked. Unlike mNominalSum it has no trailing "=".
        QCOMPARE(set->Value(0, QStringLiteral("mSumma")).toString(), QStringLiteral("2 150 000"));
        QCOMPARE(set->Value(0, QStringLiteral("mCurDate")).toString(), QStringLiteral("15.01.2024"));
        QCOMPARE(set->Value(0, QStringLiteral("mPost")).toString(), QStringLiteral("Начальник отдела инкассации"));
        QCOMPARE(set->Value(0, QStringLiteral("mHuman")).toString(), QStringLiteral("Сидоров С. С."));
        QCOMPARE(sources.at(1)->RowCount(), 2);
        QCOMPARE(sources.at(1)->Value(1, QStringLiteral("mCardNumber")).toString(), QStringLiteral("2200123400000022"));

        QTemporaryDir out;
        int shown = 0;
        // Replaces the display of a report with an export. The counter is raised before the name
        // is built, so the first report becomes 1.pdf and the second 2.pdf.
        f.api->Print->ShowReport = [&shown, &out](TReport& report, QString& err) {
            ++shown;
            return report.ExportToPdf(out.filePath(QString::number(shown) + QStringLiteral(".pdf")), err);
        };
        // The name is appended with no separator, so PathReport has to end with one.
        const QString act = f.api->PathReport + QStringLiteral("IncassActOrder.fr3");
        // Makes sure the template is absent; the result is ignored because a file that was never
        // there serves as well.
        QFile::remove(act);
        s.PrintClick(true);
        // The missing template is reported before the display callback is reached. The path in the
        // message also shows that the argument true selects the act and not the order.
        QCOMPARE(shown, 0);
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:Файл шаблона не найден: ") + act});

        QDir().mkpath(f.api->PathReport);
        for (const char* name : {"IncassActOrder.fr3", "IncassLoadOrder.fr3"}) {
            // QFile::copy refuses to overwrite, so a template left in place would make the copy
            // fail.
            QFile::remove(f.api->PathReport + QLatin1String(name));
            QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/") + QLatin1String(name),
                                f.api->PathReport + QLatin1String(name)));
        }
        // Drops the missing-template error, so that the check after the two prints sees only their
        // own messages.
        m_messages->shown.clear();
        // The click order fixes the file names: the order is read from 1.pdf and the act from
        // 2.pdf below.
        s.btnPrintOrder->click();
        s.btnPrintAct->click();
        QCOMPARE(Boxes(*m_messages), QStringList());
        QCOMPARE(shown, 2);
        const QString order = testsupport::PdfLayoutText(out.filePath(QStringLiteral("1.pdf")));
        // An empty text is caught first, so a failed extraction is reported as such and not as a
        // heading missing from the report.
        QVERIFY2(!order.isEmpty(), "pdftotext is missing or failed");
        QVERIFY(order.contains(QStringLiteral("ИНКАССАЦИОННАЯ ЗАЯВКА № 901")));
        QVERIFY(order.contains(QStringLiteral("Заявка на загрузку банкомата № 2001")));
        QVERIFY(order.contains(QStringLiteral("2200123400000021")));
        QVERIFY(order.contains(QStringLiteral("1 500 000=")));
        const QString actText = testsupport::PdfLayoutText(out.filePath(QStringLiteral("2.pdf")));
        QVERIFY(actText.contains(QStringLiteral("Акт загрузки выносного банкомата № 2001")));
        QVERIFY(actText.contains(QStringLiteral("Кассеты опломбированы пломбой")));
        // The callback refers to the locals shown and out, which are destroyed before the fixture,
        // so it is taken off while they still exist.
        f.api->Print->ShowReport = nullptr;
    }

    // Takes the user's way to the screen, through the main window, instead of constructing the
    // form directly.
    void demoOpensItFromTheMenuBar()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        // Done before the main window is built and its menu entry triggered.
        RegisterNetworkOpeners();
        TfmMain window;
        demo.SignIn(window);
        // Forgets anything shown while signing in, so the last check covers only the opening of
        // the screen.
        demo.messages->shown.clear();
        // The path consists of the visible menu captions joined by slashes, so renaming one of
        // those menus means changing it here too.
        QVERIFY(window.Trigger(QStringLiteral("Операции/Инкассация/Инкассация банкомата (старая)")));
        auto* screen = qobject_cast<TfmIncassOrderList*>(window.Screen(QStringLiteral("TfmIncassOrderList")));
        // The cast gives null both when no screen of that name is open and when it is of another
        // class, so this one check covers both.
        QVERIFY(screen);
        QCOMPARE(screen->lvList->topLevelItemCount(), 10);
        QVERIFY(demo.messages->shown.isEmpty());
    }

private:
    // Replaced by init for every test; the demo test reads the recorder of its own session
    // instead.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestOlderIncassList)

} // namespace tst_OlderIncassList

#include "tst_OlderIncassList.moc"
