// The incassation rests editor against the stand-in: counters loaded into the dialog, group flags, totals and
// their colours, the found cards' texts, the save of the hand figures and the print.
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "network/incass/Incass2CardRest.h"
#include "network/incass/Incass2RestCassete.h"
#include "network/incass/IncassRest.h"
#include "network/incass/ZeroPictureDelegate.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSource.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/AmountField.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_IncassRest {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Gives the three rest commands their fixtures, apart from the one named in `scripted`, which the
// test answers with its own handler. With the default null string all three are served.
void Serve(standin::Server& server, const QString& scripted = QString())
{
    standin::installNetworkHandlers(server);
    for (const char* cmd : {"getcounters_incass_atm_rest", "getparams_incass_atm_rest", "add_incass_atm_rest"})
        if (scripted != QLatin1String(cmd))
            server.onCommandFixture(QLatin1String(cmd),
                                    QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

// A counters answer of one cassette of 1000 with the given remainders and device sums.
standin::Answer Counters(const QString& server, const QString& atm, const QString& fact, const QString& rr = QStringLiteral("1"))
{
    // Only the Reject sums are given, both zero, so by default the totals come from the cassette
    // alone. `rr` switches the Reject and Retract group on or off; the other three group flags
    // stay on.
    standin::Answer a = standin::Answer::success();
    a.value(QStringLiteral("incass_rr"), rr)
        .value(QStringLiteral("incass_validator"), QStringLiteral("1"))
        .value(QStringLiteral("incass_card_reject"), QStringLiteral("1"))
        .value(QStringLiteral("incass_card"), QStringLiteral("1"))
        .value(QStringLiteral("num_point"), QStringLiteral("2002"))
        .value(QStringLiteral("reject_server_sum"), QStringLiteral("0"))
        .value(QStringLiteral("reject_bankomat_sum"), QStringLiteral("0"));
    // With a single cassette of 1000 a remainder of n notes adds n × 1000 to its total, which
    // keeps the expected sums easy to follow.
    a.tables.append({QStringLiteral("cassette"),
                     {{"cassette_id", "ID"}, {"nominal", "Номинал"}, {"load_count", "Загружено"}, {"server_count", "Сервер"},
                      {"bankomat_count", "Банкомат"}, {"fact_count", "Факт"}, {"comment", "Комментарий"}},
                     {{"2002.01", "1000", "5", server, atm, fact, ""}}});
    a.tables.append({QStringLiteral("cards_in_reject"), {{"card_number", "N"}, {"code", "C"}, {"type", "T"}}, {}});
    a.tables.append({QStringLiteral("cards_in_tube"), {{"card_number", "N"}, {"code", "C"}, {"type", "T"}}, {}});
    return a;
}

// Base is the palette role a line edit paints behind its text, so this reads the colour the user
// sees.
QColor Background(const QLineEdit* box) { return box->palette().color(QPalette::Base); }

// The totals use green for figures that agree and red for those that do not; the cases in
// totalsAndColours_data show which is which.
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

} // namespace

// Drives the rests editor from loading the counters to printing. Tests that talk to the server set
// up a logged-in fixture and Serve before creating the dialog, then act through its methods and
// widgets. Boxes, recorded requests and public fields such as rejectStr show the outcome.
class TestIncassRest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new recorder for each test and data row, so the checks on an empty list of boxes are
        // not disturbed by earlier cases.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void noAtmSendsEmptyPointAndShowsTheRefusal()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, QStringLiteral("getcounters_incass_atm_rest"));
        f.server->onCommand(QStringLiteral("getcounters_incass_atm_rest"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(4, QStringLiteral("Банкомат не указан"));
        });
        TfmIncass2Rest d;
        d.SetEmpty();
        // No ATM has been chosen. The dialog does not stop the request itself but leaves the
        // refusal to the server.
        d.GetInfoClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("getcounters_incass_atm_rest"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/incass.py"));
        // The parameter must be there but empty. The comparison with an empty string alone might
        // not tell that from a parameter that was not sent.
        QVERIFY(sent.first().has(QStringLiteral("num_point")));
        QCOMPARE(sent.first().param(QStringLiteral("num_point")), QString());
        QCOMPARE(sent.first().param(QStringLiteral("group_status")), QStringLiteral("50"));
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Банкомат не указан"});
    }

    void refusalFillsNothing()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Rest d;
        d.SetEmpty();
        QVERIFY(d.LoadOrderParams(QStringLiteral("2001")));
        QCOMPARE(d.edtRejectSum->text(), QStringLiteral("6\u00A0000,00"));
        // A figure typed by hand after the first load; it has to survive the failed second one.
        d.edtFactRejectSum->setText(QStringLiteral("5000"));
        // The scripted refusal is for the next request only; the load above was answered by the
        // fixture.
        f.server->script(QStringLiteral("getcounters_incass_atm_rest"),
                         {standin::Step::retryCode(3, QStringLiteral("Нет данных по банкомату"))});
        // A different ATM is asked for, so anything taken over too early would show up in the
        // checks below.
        QVERIFY(!d.LoadOrderParams(QStringLiteral("2002")));
        QCOMPARE(m_messages->shown.last().text, QStringLiteral("Нет данных по банкомату"));
        // The server's figures, the typed ones, the cassettes and the cards stay.
        QCOMPARE(d.edtRejectSum->text(), QStringLiteral("6\u00A0000,00"));
        QCOMPARE(d.edtFactRejectSum->text(), QStringLiteral("5000"));
        QCOMPARE(d.mComment->toPlainText(), QStringLiteral("Выгрузка по заявке 501"));
        QCOMPARE(d.DataSet().RecordCount(), 3);
        QCOMPARE(d.rejectCard.size(), 2);
        // Even the ATM choice is still 2001, so it may change only after an answer has been
        // accepted.
        QCOMPARE(d.cbNumPoint->currentData().toString(), QStringLiteral("2001"));
    }

    void countersLoaded()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Rest d;
        d.SetEmpty();
        // The group is off until counters have been loaded, so no hand figures can be entered for
        // an unknown ATM.
        QVERIFY(!d.gbDispenser->isEnabled());
        QVERIFY(d.LoadOrderParams(QStringLiteral("2001")));
        QCOMPARE(Boxes(*m_messages), QStringList());
        QVERIFY(d.gbDispenser->isEnabled());
        QCOMPARE(d.Moneys().size(), 3);
        // Index 1 is cassette 2001.02, the same row that cassetteEditAndCardTexts opens for
        // editing.
        QCOMPARE(d.Moneys().at(1).CountDevice, 148);
        QCOMPARE(d.Moneys().at(1).IncassMans, QStringLiteral("Петров Петр Петрович"));
        QCOMPARE(d.edtRetractCount->text(), QStringLiteral("1"));
        QCOMPARE(d.edtDeviceCashSum->text(), QStringLiteral("52\u00A0500,00"));
        // The figure from the server is formatted with decimals, but the hand-counted box beside
        // it is still a plain 0, because loading counters does not fill it in.
        QCOMPARE(d.edtFactCashSum->text(), QStringLiteral("0"));
        // Totals line: 1000×1500 + 100×2000 + 5000×400 loaded.
        QCOMPARE(d.Label25->text(), QStringLiteral("Заряжено: 3\u00A0700\u00A0000,00 руб., Сервер: 520\u00A0000,00 руб., Банкомат: 519\u00A0800,00 руб., "
                                                "Факт: 0,00 руб."));
        // Reject and tube texts: the tube's carries a final ";".
        QCOMPARE(d.rejectStr, QStringLiteral("4276000011112222,1;5469000033334444,2"));
        QCOMPARE(d.tubeStr, QStringLiteral("4276000011112222,1;5469000033334444,2;"));
        // Information lines: complete for the validator, empty for the card Reject cassette.
        QCOMPARE(d.lblValidatorInfo->text(), QStringLiteral("Инк. 501, выгрузка 15.01.2024 09:05:00, инкас.: Иванов Иван Иванович"));
        QVERIFY(d.lblCRInfo->text().isEmpty());
        QVERIFY(d.lblCRInfo->toolTip().isEmpty());
        QVERIFY(d.lblIncassCards->toolTip().startsWith(QStringLiteral("Инкассация 501 (9003)\r")));

        // From here on figures are entered only to give the screenshot a filled dialog; nothing
        // after this is checked. CalcResulting brings the totals up to date before the picture is
        // taken.
        d.edtFactRejectCount->setText(QStringLiteral("12"));
        d.edtFactRejectSum->setText(QStringLiteral("6000"));
        d.edtFactCashCount->setText(QStringLiteral("40"));
        d.edtFactCashSum->setText(QStringLiteral("52500"));
        d.CalcResulting();
        d.resize(1280, 900);
        d.grab().save(QStringLiteral("/tmp/shots/incass-rests.png"));
    }

    void cassetteEditAndCardTexts()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Rest d;
        d.SetEmpty();
        QVERIFY(d.LoadOrderParams(QStringLiteral("2001")));

        // The cassette counts dialog: the hand count of 2001.02 goes into the row and the totals.
        WhenModal<TfmIncass2RestCassete>([](TfmIncass2RestCassete* c) {
            QCOMPARE(c->GetCasseteID(), QStringLiteral("2001.02"));
            QCOMPARE(c->GetCountDevice(), 148);
            // The hint about typing is on the one box typed into, not on the figures shown.
            QCOMPARE(c->edtCountFact->toolTip(), QStringLiteral("Допустимо использование % и ?"));
            for (QLineEdit* shown : {c->edtCasseteID, c->edtCount, c->edtAmount, c->edtLastCount, c->edtLastAmount,
                                     c->edtCountDevice, c->edtAmountDevice, c->edtAmountFact})
                QVERIFY2(shown->isReadOnly() && shown->toolTip().isEmpty(), qPrintable(shown->objectName()));
            c->edtCountFact->setText(QStringLiteral("148"));
            c->btnApply->click();
        });
        // Opens the dialog for row 1 and returns when it is closed, so the callback above must
        // already be registered.
        d.EditCassette(1);
        QCOMPARE(d.DataSet().Cell(1, d.DataSet().FindField(QStringLiteral("fact_count"))).toString(), QStringLiteral("148"));
        // 148 notes of 100 make 14 800. The other two cassettes have no hand count yet and add
        // nothing to the sum.
        QCOMPARE(d.SummFact(), Currency::fromInt(14800));
        QVERIFY(d.Label25->text().endsWith(QStringLiteral("Факт: 14\u00A0800,00 руб.")));

        // Saved with no card marked, both card texts go out empty.
        WhenModal<TfmIncass2CardRest>([](TfmIncass2CardRest* c) {
            // Marking the whole Reject group and unmarking it again ends with no card marked,
            // whatever state the dialog opened with.
            c->MarkAll(TfmIncass2CardRest::TGroup::Reject, true);
            c->MarkAll(TfmIncass2CardRest::TGroup::Reject, false);
            c->btnSave->click();
        });
        d.CardsClick();
        // Both texts listed two cards straight after the load, as countersLoaded shows. Empty
        // strings here mean that saving the dialog rewrites them even when the selection is empty.
        QVERIFY(d.rejectStr.isEmpty());
        QVERIFY(d.tubeStr.isEmpty());
        // The loaded cards stay for the next opening.
        QCOMPARE(d.tubeCard.size(), 2);

        // A click on a complete information line shows its hint; an empty one shows nothing.
        QTest::mouseClick(d.lblCRInfo, Qt::LeftButton);
        QCOMPARE(m_messages->shown.size(), 0);
        // This line has a complete hint, which is repeated in an information box. The expected
        // text is read from the tooltip itself, so the test does not depend on the fixture's
        // wording.
        QTest::mouseClick(d.lblRRInfo, Qt::LeftButton);
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("I:") + d.lblRRInfo->toolTip()});
    }

    void zeroColumnPictures()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Rest d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("2001")));
        // This is the field's index in the table, not its column in the view; the two differ by
        // the columns the model adds.
        const int zero = d.DataSet().FindField(QStringLiteral("zero"));
        QVERIFY(zero >= 0);
        // The grid's model puts its own columns before the fields: the picture belongs to the field's view column.
        const int column = TMemTableModel::ColumnOfField(zero);
        QVERIFY(qobject_cast<TZeroPictureDelegate*>(d.grdCassettes->View()->itemDelegateForColumn(column)));
        // The neighbour on the left and the very first column must keep their normal painting. A
        // delegate installed by the bare field index would land too far to the left and be caught
        // here.
        QVERIFY(!qobject_cast<TZeroPictureDelegate*>(d.grdCassettes->View()->itemDelegateForColumn(column - 1)));
        QVERIFY(!qobject_cast<TZeroPictureDelegate*>(d.grdCassettes->View()->itemDelegateForColumn(0)));
        QStringList pictures;
        for (int row = 0; row < d.DataSet().RecordCount(); ++row)
            pictures << QString::number(incass::ZeroPictureIndex(d.DataSet().Cell(row, zero).toString()));
        QCOMPARE(pictures, (QStringList{"1", "0", "0"}));   // "59", "60", "0"
        // -1 stands for no picture, which is how an empty cell differs from one holding "0".
        QCOMPARE(incass::ZeroPictureIndex(QString()), -1);
    }

    void rejectRetractGroupOff()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, QStringLiteral("getcounters_incass_atm_rest"));
        // The last argument sets incass_rr to 0 and leaves the other groups on, so only the Reject
        // and Retract box may be disabled.
        f.server->onCommand(QStringLiteral("getcounters_incass_atm_rest"), [](const standin::RecordedRequest&) {
            return Counters(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"));
        });
        TfmIncass2Rest d;
        d.SetEmpty();
        QVERIFY(d.LoadOrderParams(QStringLiteral("2002")));
        QVERIFY(!d.gbRR->isEnabled());
        QVERIFY(d.gbValidator->isEnabled());
        d.SaveClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("add_incass_atm_rest"));
        QCOMPARE(sent.size(), 1);
        // Figures of a disabled group are still sent, as zeros: the four parameters must not be
        // empty.
        for (const char* name : {"reject_fact_count", "reject_fact_sum", "retract_fact_count", "retract_fact_sum"})
            QCOMPARE(sent.first().param(QLatin1String(name)), QStringLiteral("0"));
    }

    void totalsAndColours_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("atm");
        QTest::addColumn<QString>("fact");
        QTest::addColumn<QList<bool>>("green");
        // With S and A at 10 000 and F at 9 000, the two that agree stay green and only the odd
        // one turns red.
        QTest::newRow("fact differs") << "1" << "1" << "0.9" << QList<bool>{true, true, false};
        // S is 10 000, A 8 000 and F 9 000. No two are equal, so none of them may be green.
        QTest::newRow("all differ") << "1" << "0.8" << "0.9" << QList<bool>{false, false, false};
        QTest::newRow("all equal") << "1" << "1" << "1" << QList<bool>{true, true, true};
    }
    void totalsAndColours()
    {
        // Remainders in thousands of a 1000 note are put in through the counts: 1000 × n.
        QFETCH(QString, server);
        QFETCH(QString, atm);
        QFETCH(QString, fact);
        QFETCH(QList<bool>, green);
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, QStringLiteral("getcounters_incass_atm_rest"));
        // Ten times the figure turns tenths into whole notes: 1 becomes 10 notes and 0.9 becomes
        // 9. qRound keeps a binary fraction just under a whole number from losing a note.
        const auto count = [](const QString& thousands) { return QString::number(qRound(thousands.toDouble() * 10)); };
        f.server->onCommand(QStringLiteral("getcounters_incass_atm_rest"), [=](const standin::RecordedRequest&) {
            return Counters(count(server), count(atm), count(fact));
        });
        TfmIncass2Rest d;
        d.SetEmpty();
        QVERIFY(d.LoadOrderParams(QStringLiteral("2002")));
        // 10 notes of 1000 make 10 000: S and A are counted with the device sums (0 here) on top.
        const QList<QLineEdit*> boxes = {d.edtServerCount, d.edtAtmCount, d.edtFactCount};
        // The boxes are listed in the same order as the flags of a data row: server, ATM, fact.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Background(boxes[i]), green[i] ? kGreen : kRed);
        QCOMPARE(d.edtServerCount->text(), incass::FormatMoneyTotal(Currency::fromInt(count(server).toLongLong() * 1000)));
    }

    void totalsWithDeviceSums()
    {
        // S = A = 1000.00 and F = 900.00 through the Reject, validator and Retract sums.
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, QStringLiteral("getcounters_incass_atm_rest"));
        f.server->onCommand(QStringLiteral("getcounters_incass_atm_rest"), [](const standin::RecordedRequest&) {
            // No notes in the cassette at all, so the totals can come only from the device sums.
            standin::Answer a = Counters(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
            // Reject 500, validator 400 and Retract 100 make up S = 1000. Counters already set
            // both Reject sums to 0, and the values given here take their place. A gets its 1000
            // from the Reject sum alone.
            a.value(QStringLiteral("reject_server_sum"), QStringLiteral("500.00"))
                .value(QStringLiteral("validator_server_sum"), QStringLiteral("400.00"))
                .value(QStringLiteral("retract_server_sum"), QStringLiteral("100.00"))
                .value(QStringLiteral("reject_bankomat_sum"), QStringLiteral("1000.00"));
            return a;
        });
        TfmIncass2Rest d;
        d.SetEmpty();
        QVERIFY(d.LoadOrderParams(QStringLiteral("2002")));
        // The hand figures mix a plain number with one that has a decimal comma: 500 + 400,00
        // gives F = 900.
        d.edtFactRejectSum->setText(QStringLiteral("500"));
        d.edtFactCashSum->setText(QStringLiteral("400,00"));
        // A count of notes has no part in the sums, so the fact total remains 900.
        d.edtFactCashCount->setText(QStringLiteral("4"));
        // Typing updates the fact total alone.
        QCOMPARE(d.edtFactCount->text(), incass::FormatMoneyTotal(Currency::fromInt(900)));
        // Needed before the colours are read: typing refreshed only the fact total, while this
        // call works out all three and compares them.
        d.CalcResulting();
        QCOMPARE(d.edtServerCount->text(), incass::FormatMoneyTotal(Currency::fromInt(1000)));
        QCOMPARE(d.edtAtmCount->text(), incass::FormatMoneyTotal(Currency::fromInt(1000)));
        QCOMPARE(Background(d.edtServerCount), kGreen);
        QCOMPARE(Background(d.edtAtmCount), kGreen);
        QCOMPARE(Background(d.edtFactCount), kRed);
    }

    void saveSendsAmountsAndReportsToTheOpener()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Rest d;
        d.SetEmpty();
        QVERIFY(d.LoadOrderParams(QStringLiteral("2001")));
        // Three ways of typing a number are tried: a decimal comma, a space between groups, and
        // both a space and a decimal point.
        d.edtFactCashSum->setText(QStringLiteral("12,50"));
        d.edtFactCashCount->setText(QStringLiteral("1 000"));
        d.edtFactRetractSum->setText(QStringLiteral("1 500.00"));
        // Set directly in place of going through the card dialog. tubeStr is left as loaded, so
        // the save has to send one changed and one unchanged text.
        d.rejectStr = QStringLiteral("4276000011112222,1");
        d.SaveClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("add_incass_atm_rest"));
        QCOMPARE(sent.size(), 1);
        const standin::RecordedRequest& r = sent.first();
        // Whatever was typed, sums go out with a decimal point, two decimals and no group
        // separators: "12,50" becomes "12.50" and "1 500.00" becomes "1500.00".
        QCOMPARE(r.param(QStringLiteral("validator_fact_sum")), QStringLiteral("12.50"));
        QCOMPARE(r.param(QStringLiteral("retract_fact_sum")), QStringLiteral("1500.00"));
        QCOMPARE(r.param(QStringLiteral("validator_fact_count")), QStringLiteral("1000"));   // a count by the amount rule
        QCOMPARE(r.param(QStringLiteral("num_point")), QStringLiteral("2001"));
        QCOMPARE(r.param(QStringLiteral("cards_reject")), QStringLiteral("4276000011112222,1"));
        QCOMPARE(r.param(QStringLiteral("cards_tube_clear")), QStringLiteral("4276000011112222,1;5469000033334444,2;"));
        // Cassettes are numbered here by row from 0, unlike in the order editor, where the slot
        // gives the number. 2001.04 is therefore cassette_2, the third row.
        QCOMPARE(r.param(QStringLiteral("cassette_0_num")), QStringLiteral("0"));
        QCOMPARE(r.param(QStringLiteral("cassette_2_id")), QStringLiteral("2001.04"));
        QCOMPARE(r.param(QStringLiteral("cassette_1_nominal")), QStringLiteral("100"));
        // Three cassettes use the indexes 0 to 2, so nothing may follow.
        QVERIFY(!r.has(QStringLiteral("cassette_3_id")));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Остатки инкассации сохранены"});
        QCOMPARE(d.OrderNumber, QStringLiteral("9101"));
        // Printing becomes possible only now. The save button goes off at the same time, which
        // keeps the same rests from being saved twice with it.
        QVERIFY(d.btnPrint->isEnabled());
        QVERIFY(!d.btnSave->isEnabled());
        QVERIFY(d.Saved());
    }

    void executeReportsASave()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Rest d;
        d.SetEmpty();
        QVERIFY(d.LoadOrderParams(QStringLiteral("2001")));
        // Closed without saving, the dialog must report false, which tells the opener that nothing
        // has changed.
        WhenModal<TfmIncass2Rest>([](TfmIncass2Rest* r) { r->btnClose->click(); });
        QVERIFY(!d.Execute(false));
        // The same dialog is run a second time. Saving leaves it open, so Close has to be clicked
        // as well to end the modal loop; the true result comes from the save, not from the way it
        // was closed.
        WhenModal<TfmIncass2Rest>([](TfmIncass2Rest* r) {
            r->btnSave->click();
            r->btnClose->click();
        });
        QVERIFY(d.Execute(false));
        // One request over both runs, so closing alone sent nothing.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("add_incass_atm_rest")).size(), 1);
    }

    void saveRefusalChangesNothing()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, QStringLiteral("add_incass_atm_rest"));
        f.server->onCommand(QStringLiteral("add_incass_atm_rest"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(6, QStringLiteral("Остатки уже сохранены"));
        });
        TfmIncass2Rest d;
        d.SetEmpty();
        QVERIFY(d.LoadOrderParams(QStringLiteral("2001")));
        d.SaveClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Остатки уже сохранены"});
        // Exactly the state from before the click: the user can save again, and printing stays off
        // because there is no saved record.
        QVERIFY(d.btnSave->isEnabled());
        QVERIFY(!d.btnPrint->isEnabled());
        QVERIFY(!d.Saved());
    }

    void recordLoadAndItsDate()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Rest d;
        // Set before loading, and on the second dialog below too, so that both are compared under
        // the same status.
        d.Status = QStringLiteral("40");
        QVERIFY(d.LoadRecord(QStringLiteral("9100")));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_incass_atm_rest")).first().param(QStringLiteral("code_rest")),
                 QStringLiteral("9100"));
        // A stored record brings its hand-counted figures with it, formatted, while freshly loaded
        // counters leave this box at 0.
        QCOMPARE(d.edtFactCashSum->text(), QStringLiteral("52\u00A0500,00"));
        QCOMPARE(d.edtDeviceRetractCount->text(), QStringLiteral("1"));
        QCOMPARE(d.edtFactCRCount->text(), QStringLiteral("3"));
        QCOMPARE(d.DataSet().RecordCount(), 2);
        const auto vars = d.PrintVariables();
        // The variables are name and value pairs read here by position, so adding one near the
        // front of the list would shift these checks.
        QCOMPARE(vars.at(1).first, QStringLiteral("mCurDate"));
        // The date belongs to the stored rests, not to the day of printing, and is printed without
        // its time.
        QCOMPARE(vars.at(1).second.toString(), QStringLiteral("15.01.2024"));
        QCOMPARE(vars.at(2).second.toString(), QStringLiteral("9100"));

        // Without a date of the rests the print shows none, never day zero.
        TfmIncass2Rest empty;
        empty.Status = QStringLiteral("40");
        QVERIFY(empty.PrintVariables().at(1).second.toString().isEmpty());

        // A failed record load keeps the dialog from being shown.
        f.server->script(QStringLiteral("getparams_incass_atm_rest"), {standin::Step::retryCode(3, QStringLiteral("Нет записи"))});
        // No WhenModal callback is registered, so a dialog opened here would have nobody to close
        // it. The call must return false on its own once the load has failed.
        QVERIFY(!EditParamIncassATMRest(QStringLiteral("2001"), QStringLiteral("1")));
        QCOMPARE(m_messages->shown.last().text, QStringLiteral("Нет записи"));
    }

    void printVariablesAndMissingTemplate()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Rest d;
        d.SetEmpty();
        // Assigned before the counters are loaded and expected to survive the load: mCurDate
        // further down is this value, turned to day.month.year and without the time.
        d.DateOrderStr = QStringLiteral("2024-01-15 09:45:00");
        QVERIFY(d.LoadOrderParams(QStringLiteral("2001")));
        const auto sources = d.PrintSources();
        // Three sources are handed to the report, but only the first has rows: one for each
        // cassette.
        QCOMPARE(sources.size(), 3);
        const auto& rows = sources.first();
        QCOMPARE(rows->Name(), QStringLiteral("frxUserDataSet"));
        QCOMPARE(rows->RowCount(), 3);
        QCOMPARE(rows->Value(0, QStringLiteral("mCasseteID")).toString(), QStringLiteral("2001.01"));
        // 1500 notes of 1000 make 1 500 000,00. The print drops the last three characters, ",00",
        // and puts "=" in their place.
        QCOMPARE(rows->Value(0, QStringLiteral("mNominalSum")).toString(),
                 incass::FormatMoneyTotal(Currency::fromInt(1500000)).chopped(3) + QLatin1Char('='));
        QCOMPARE(rows->Value(2, QStringLiteral("mCountBankomat")).toString(), QStringLiteral("37"));
        // Figures that belong to the whole ATM are fields of the cassette rows as well, so the
        // template can read them from any source row. Reject is count and sum with a slash
        // between; Retract is the count only.
        QCOMPARE(rows->Value(0, QStringLiteral("mReject")).toString(), QStringLiteral("12/6\u00A0000,00"));
        QCOMPARE(rows->Value(0, QStringLiteral("mRetract")).toString(), QStringLiteral("1"));
        QCOMPARE(rows->Value(0, QStringLiteral("mCurDate")).toString(), QStringLiteral("15.01.2024"));
        QCOMPARE(rows->Value(0, QStringLiteral("mSumLoad")).toString(), QStringLiteral("3\u00A0700\u00A0000,00"));
        QCOMPARE(rows->Value(0, QStringLiteral("mNumPoint")).toString(), QStringLiteral("2001"));
        QCOMPARE(sources.at(1)->RowCount(), 0);
        QCOMPARE(sources.at(2)->RowCount(), 0);

        // Without the template the path is named and nothing is shown.
        int shown = 0;
        QTemporaryDir out;
        // Takes the place of the preview window: it counts the calls and exports the report to a
        // temporary PDF, so the test runs without anyone to close a window.
        f.api->Print->ShowReport = [&shown, &out](TReport& report, QString& err) {
            ++shown;
            return report.ExportToPdf(out.filePath(QStringLiteral("rests.pdf")), err);
        };
        const QString path = f.api->PathReport + QStringLiteral("Incass2Counter.fr3");
        // A template left by an earlier run would make the first print succeed. QFile::copy does
        // not overwrite either, so the copy below depends on this removal too.
        QFile::remove(path);
        d.PrintClick();
        QCOMPARE(m_messages->shown.last().text, QStringLiteral("Файл не найден: ") + path);
        QCOMPARE(shown, 0);

        // With ours it previews.
        QDir().mkpath(f.api->PathReport);
        QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/Incass2Counter.fr3"), path));
        m_messages->shown.clear();
        d.PrintClick();
        QCOMPARE(Boxes(*m_messages), QStringList());
        // One preview in all: the attempt without the template added nothing to the counter.
        QCOMPARE(shown, 1);
        // The function refers to the local counter and folder, so it is taken out before they go
        // out of scope.
        f.api->Print->ShowReport = nullptr;
    }

private:
    // The tests read `shown` through this pointer, which refers to the recorder that init also
    // gave to the global service.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestIncassRest)

} // namespace tst_IncassRest

#include "tst_IncassRest.moc"
