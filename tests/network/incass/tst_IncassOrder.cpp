// The incassation order editor against the stand-in: cassettes and their slots, cards typed, by range and from
// the cards-for-sale list, loading an order and saving it.
#include "core/service/dmApi.h"
#include "network/incass/Incass2CollectorsList.h"
#include "network/incass/IncassKit.h"
#include "network/incass/IncassOrder.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"
#include "tests/support/TypedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_IncassOrder {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// The demo answers; a fixture outranks a scripted handler, so a command the test scripts itself is skipped.
void Serve(standin::Server& server, const QString& scripted = QString())
{
    // `scripted` names the one command a test will answer with its own handler. With the default
    // null string no name matches, and all five commands below get their fixtures.
    standin::installNetworkHandlers(server);
    for (const char* cmd : {"getlist_incass_status", "getparams_incass_atm_order", "add_incass_atm_order",
                            "setparams_incass_atm_order", "getlist_collectors"})
        if (scripted != QLatin1String(cmd))
            server.onCommandFixture(QLatin1String(cmd),
                                QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

// Returns a field's values as text in row order, which lets one comparison check both the content
// and the sorting of a table. Rows are read by index, so the current record, on which
// CassetteEditClick depends, need not be moved.
QStringList Column(const TMemTable& table, const QString& field)
{
    QStringList out;
    const int f = table.FindField(field);
    for (int row = 0; row < table.RecordCount(); ++row)
        out << table.Cell(row, f).toString();
    return out;
}

// The wire names of the parameters that begin with `prefix`, in wire order.
QStringList NamesFrom(const standin::RecordedRequest& r, const QString& prefix)
{
    QStringList out;
    for (const auto& [name, value] : r.params)
        if (name.startsWith(prefix))
            out << name;
    return out;
}

// Adds a cassette the way a user would. The WhenModal callback has to be registered before
// CassetteAddClick, because the click opens a modal dialog and does not return until that dialog
// is closed.
void AddCassette(TfmIncass2Order& d, const QString& slot, const QString& nominal, const QString& count)
{
    WhenModal<TfmIncass2AddCasset>([slot, nominal, count](TfmIncass2AddCasset* c) {
        // findText gives -1 for a text the combo lacks, which leaves nothing chosen; a mistyped
        // slot or nominal in a test then appears as a "not chosen" refusal.
        c->cbSlot->setCurrentIndex(c->cbSlot->findText(slot));
        c->cbNominal->setCurrentIndex(c->cbNominal->findText(nominal));
        c->edtCount->setText(count);
        c->btnApply->click();
        // Apply keeps the dialog open when it refuses the input. Cancelling here ends the modal
        // loop; otherwise the click below would never return after a refusal.
        if (c->isVisible())
            c->btnCancel->click();
    });
    d.CassetteAddClick();
}

// Without `last` a single card is added; with it the range box is ticked and both ends are used.
// As in AddCassette, the callback must be registered before the click that opens the dialog.
void AddCards(TfmIncass2Order& d, const QString& first, const QString& last = QString())
{
    WhenModal<TfmIncass2AddCard>([first, last](TfmIncass2AddCard* c) {
        c->edtNumber->setText(first);
        c->chkDiapason->setChecked(!last.isEmpty());
        c->edtLastNumber->setText(last);
        c->btnApply->click();
    });
    d.CardAddClick();
}

} // namespace

// The editor tests log a ServiceFixture in and call Serve before they create the editor, so that
// its requests find an answer. They then call the click methods directly and judge the outcome by
// the recorded boxes, the requests the server received and the dialog's own widgets.
class TestIncassOrder : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        // The openers are a global registry. cardsForSaleList starts by expecting that no card
        // list is registered, so anything left there from elsewhere would break it.
        Openers().Clear();
    }
    void cleanup()
    {
        // The opener set in cardsForSaleList captures a local variable by reference, so it must
        // not stay registered once that test has returned.
        Openers().Clear();
        ui::setMessageService(nullptr);
    }

    // ---- Cassettes

    void cassetteDialogChecks()
    {
        // The dialog looks for taken slots by cassette_id, so a table with that one field is
        // enough. No server or modal loop is needed, as Prepare and Check are called directly.
        TMemTable table;
        table.SetFieldDefs({{QStringLiteral("cassette_id"), TFieldType::String, 0, QString()}});
        table.Open();
        for (const char* id : {"2001.01", "2001.03"}) {
            table.Append();
            table.SetValue(QStringLiteral("cassette_id"), QString::fromLatin1(id));
            table.Post();
        }
        TfmIncass2AddCasset c;
        // Adding: a slot another cassette holds is refused.
        c.Prepare(&table, -1, QStringLiteral("2001"), QString(), QString(), QString());
        // The label shows the fixed first part of the ID and the slot completes it: "2001." with
        // slot 02 makes the "2001.02" that GetId returns below.
        QCOMPARE(c.lblAtm->text(), QStringLiteral("2001."));
        // Nothing is filled in yet, but only the slot is complained about: Check stops at the
        // first fault. Each step below repairs one fault and uncovers the next, in the order slot,
        // duplicate, nominal, count.
        QVERIFY(!c.Check());
        c.cbSlot->setCurrentIndex(c.cbSlot->findText(QStringLiteral("03")));
        QVERIFY(!c.Check());
        c.cbSlot->setCurrentIndex(c.cbSlot->findText(QStringLiteral("02")));
        QVERIFY(!c.Check());
        c.cbNominal->setCurrentIndex(c.cbNominal->findText(QStringLiteral("500")));
        QVERIFY(!c.Check());
        c.edtCount->setText(QStringLiteral("10"));
        // A successful Check raises no box, so the list compared below holds just the four
        // refusals.
        QVERIFY(c.Check());
        QCOMPARE(c.GetId(), QStringLiteral("2001.02"));
        QCOMPARE(Boxes(*m_messages), (QStringList{"E:Не выбран ID Кассеты", "E:Такой ID Кассеты уже существует",
                                                  "E:Не выбран номинал", "E:Не указано количество купюр"}));

        // Editing row 1 (2001.03): its own slot is fine, the slot of row 0 is refused.
        m_messages->shown.clear();
        // The row index passed to Prepare is left out of the search for duplicates. With -1, as
        // above, no row is left out, and 03 was refused there while it is accepted here.
        c.Prepare(&table, 1, QStringLiteral("2001.03"), QStringLiteral("1000"), QStringLiteral("5"), QStringLiteral("x"));
        QCOMPARE(c.cbSlot->currentText(), QStringLiteral("03"));
        QVERIFY(c.Check());
        c.cbSlot->setCurrentIndex(c.cbSlot->findText(QStringLiteral("01")));
        QVERIFY(!c.Check());
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Такой ID Кассеты уже существует"});
    }

    void cassetteSum_data()
    {
        QTest::addColumn<QString>("nominal");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("sum");   // "|" for the group separator
        // 25 notes of 1000 make 25 000, shown without decimals and with a no-break space between
        // the groups.
        QTest::newRow("1000 x 25") << "1000" << "25" << "25|000";
        // A zero, unreadable or absent factor gives a dash, so the box never shows a sum of 0 for
        // input that is not complete.
        QTest::newRow("zero count") << "1000" << "0" << "-";
        QTest::newRow("no number") << "1000" << "abc" << "-";
        QTest::newRow("no nominal") << "" << "25" << "-";
    }
    void cassetteSum()
    {
        QFETCH(QString, nominal);
        QFETCH(QString, count);
        QFETCH(QString, sum);
        TfmIncass2AddCasset c;
        // The sum is there straight after Prepare, without typing: values handed in for editing
        // are multiplied at once. A null table is accepted and simply offers no other cassettes to
        // compare with.
        c.Prepare(nullptr, -1, QStringLiteral("2001"), nominal, count, QString());
        QCOMPARE(c.edtSum->text(), sum.replace(QLatin1Char('|'), QChar(0x00A0)));
    }

    void cassettesSortedAndSentBySlot()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Order d;
        // SetEmpty starts a new order, and SaveClick then sends add_incass_atm_order. An editor
        // filled by LoadOrderParams sends setparams_incass_atm_order instead.
        d.SetEmpty();
        // No ATM: refused before the dialog.
        d.CassetteAddClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"I:ОШИБКА: Банкомат должен быть выбран !"});
        // The comparisons take the whole list of boxes, so those already checked have to be
        // removed first.
        m_messages->shown.clear();

        d.SelectAtm(QStringLiteral("2001"));
        // Slot 05 goes in before 01 on purpose: the table is expected to come out as 01, 05, which
        // insertion order would not give. The third call uses slot 01 again and is refused.
        AddCassette(d, QStringLiteral("05"), QStringLiteral("5000"), QStringLiteral("100"));
        AddCassette(d, QStringLiteral("01"), QStringLiteral("100"), QStringLiteral("2000"));
        AddCassette(d, QStringLiteral("01"), QStringLiteral("200"), QStringLiteral("10"));
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Такой ID Кассеты уже существует"});
        QCOMPARE(Column(d.Cassettes(), QStringLiteral("cassette_id")), (QStringList{"2001.01", "2001.05"}));

        // Editing the first into the second's slot is refused and changes nothing.
        m_messages->shown.clear();
        // CassetteEditClick works on the current record. After sorting, record 0 is 2001.01, not
        // the cassette that was added first.
        d.Cassettes().SetRecNo(0);
        WhenModal<TfmIncass2AddCasset>([](TfmIncass2AddCasset* c) {
            c->cbSlot->setCurrentIndex(c->cbSlot->findText(QStringLiteral("05")));
            c->btnApply->click();
            QVERIFY(c->isVisible());
            c->btnCancel->click();
        });
        d.CassetteEditClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Такой ID Кассеты уже существует"});
        QCOMPARE(Column(d.Cassettes(), QStringLiteral("cassette_id")), (QStringList{"2001.01", "2001.05"}));

        m_messages->shown.clear();
        d.SaveClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("add_incass_atm_order"));
        QCOMPARE(sent.size(), 1);
        const standin::RecordedRequest& r = sent.first();
        QCOMPARE(r.path, QStringLiteral("/semtra/incass.py"));
        // The number in a parameter name is the slot, not the row: 2001.05 is the second row but
        // is sent as cassette5. A change to numbering by row would give cassette2 here.
        QCOMPARE(NamesFrom(r, QStringLiteral("cassette")),
                 (QStringList{"cassette1_id", "cassette1_nominal", "cassette1_count", "cassette1_comment", "cassette5_id",
                              "cassette5_nominal", "cassette5_count", "cassette5_comment"}));
        QCOMPARE(r.param(QStringLiteral("cassette1_id")), QStringLiteral("2001.01"));
        QCOMPARE(r.param(QStringLiteral("cassette1_count")), QStringLiteral("2000"));
        QCOMPARE(r.param(QStringLiteral("cassette5_nominal")), QStringLiteral("5000"));
        QCOMPARE(r.param(QStringLiteral("num_point")), QStringLiteral("2001"));
        // A new order has no number yet, so the parameter must be absent rather than empty.
        // loadTakesTheOrder checks that it is sent for an existing order.
        QVERIFY(!r.has(QStringLiteral("incass_atm")));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Заявка на инкассацию добавлена"});
        // The dialog was never run modally; SaveClick itself accepts it once the server has
        // agreed.
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Counts of notes and of cards are whole numbers: "1 500" is taken, a fraction, a word or a broken number is
    // refused with the field named, the dialog staying open with the text kept and nothing sent.
    void countsAreWholeNumbers()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        // The first pair spells out its type so that the plain braces after it can be converted to
        // the same one. An empty `meant` marks an input that must be refused.
        for (const auto& [typed, meant] : {std::pair<QString, QString>{"1 500", "1500"}, {"1,5", ""}, {"сто", ""},
                                           {"1 234,560,00", ""}, {"1500.5", ""}}) {
            m_messages->shown.clear();
            TfmIncass2AddCasset c;
            c.Prepare(nullptr, -1, QStringLiteral("2001"), QStringLiteral("500"), QString(), QString());
            c.cbSlot->setCurrentIndex(c.cbSlot->findText(QStringLiteral("01")));
            testsupport::TypeText(c.edtCount, typed);
            c.btnApply->click();
            if (!meant.isEmpty()) {
                QCOMPARE(c.result(), int(QDialog::Accepted));
                QCOMPARE(c.GetCount(), meant);
                // The sum box understands the grouped count as well: 500 × 1500 gives 750 000.
                QCOMPARE(c.edtSum->text(), incass::WholeAmountText(500, 1500));
                continue;
            }
            QVERIFY2(c.result() != QDialog::Accepted, qPrintable(typed));
            QCOMPARE(Boxes(*m_messages),
                     QStringList{"E:В поле \"Количество\" должно быть целое число, а не \"" + typed + "\"."});
            QCOMPARE(c.edtCount->text(), typed);

            m_messages->shown.clear();
            // The same text is now tried in the order editor's card count. An ATM is chosen first
            // so that the count is the only thing left to object to.
            TfmIncass2Order d;
            d.SetEmpty();
            d.SelectAtm(QStringLiteral("2002"));
            // Emptied so that the box holds the typed text alone, whatever SetEmpty put there.
            d.edtCardCount->clear();
            testsupport::TypeText(d.edtCardCount, typed);
            d.SaveClick();
            // The server lives through the whole loop, so zero here also covers the inputs tried
            // in earlier rounds.
            QCOMPARE(RequestsOf(*f.server, QStringLiteral("add_incass_atm_order")).size(), 0);
            QCOMPARE(Boxes(*m_messages), QStringList{"E:В поле \"Количество карт по заявке\" должно быть целое число, а не \""
                                                     + typed + "\"."});
            QCOMPARE(d.edtCardCount->text(), typed);
        }
    }

    // ---- Cards

    void declaredCountMustMatchTheList()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Order d;
        d.SetEmpty();
        d.SelectAtm(QStringLiteral("2002"));
        // The editor is never shown in this test, and isVisible would be false for all its
        // children. isVisibleTo asks whether the grid would appear if the editor did.
        QVERIFY(!d.grdCards->isVisibleTo(&d));
        QVERIFY(d.chkCardReject->isEnabled());
        // A declared count above zero takes effect as soon as the text changes. The card grid and
        // its button appear, and both clearing boxes are ticked and locked, so an order with cards
        // cannot be sent without them.
        d.edtCardCount->setText(QStringLiteral("3"));
        QVERIFY(d.grdCards->isVisibleTo(&d));
        QVERIFY(d.btnCardList->isVisibleTo(&d));
        QVERIFY(d.chkCardReject->isChecked() && !d.chkCardReject->isEnabled());
        QVERIFY(d.chkTubeClear->isChecked() && !d.chkTubeClear->isEnabled());

        // Two cards against a declared three: the save must stop before anything is sent.
        AddCards(d, QStringLiteral("2200000000000001"));
        AddCards(d, QStringLiteral("2200000000000002"));
        d.SaveClick();
        QCOMPARE(Boxes(*m_messages),
                 QStringList{"E:Заявленное количество карт не соответствует\rфактическому количеству карт в таблице"});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("add_incass_atm_order")).size(), 0);

        AddCards(d, QStringLiteral("2200000000000003"));
        // The refused editor is still usable. With the third card the list matches the declared
        // count, and the same object saves.
        d.SaveClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("add_incass_atm_order"));
        QCOMPARE(sent.size(), 1);
        // The declared 3 is not what goes out as card_count: an order with cards sends 0, and one
        // without sends -1, as noCardsWithBoxesClear shows. The cards themselves travel as card1,
        // card2 and card3.
        QCOMPARE(sent.first().param(QStringLiteral("card_count")), QStringLiteral("0"));
        QCOMPARE(sent.first().param(QStringLiteral("tube_clear")), QStringLiteral("1"));
        QCOMPARE(sent.first().param(QStringLiteral("card_reject_is")), QStringLiteral("1"));
        // card_count and card_reject_is share the prefix "card", so the pattern keeps only names
        // that end in digits right after it.
        QCOMPARE(NamesFrom(sent.first(), QStringLiteral("card")).filter(QRegularExpression(QStringLiteral("^card\\d+$"))),
                 (QStringList{"card1", "card2", "card3"}));
        QCOMPARE(sent.first().param(QStringLiteral("card3")), QStringLiteral("2200000000000003"));
    }

    void noCardsWithBoxesClear()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Order d;
        d.SetEmpty();
        d.SelectAtm(QStringLiteral("2002"));
        // The tube box follows the Reject box.
        QVERIFY(!d.chkTubeClear->isEnabled());
        d.chkCardReject->setChecked(true);
        QVERIFY(d.chkTubeClear->isEnabled());
        d.chkTubeClear->setChecked(true);
        // The tube box was ticked a moment ago. Clearing Reject must untick it as well as disable
        // it, or the save below would send tube_clear as 1 from a box the user can no longer
        // reach.
        d.chkCardReject->setChecked(false);
        QVERIFY(!d.chkTubeClear->isChecked() && !d.chkTubeClear->isEnabled());
        d.edtCardCount->setText(QStringLiteral("x"));   // no whole number: nothing changes, nothing is sent
        d.SaveClick();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("add_incass_atm_order")).size(), 0);
        // Zero is a valid whole number and matches the empty card list, so the same editor now
        // saves.
        d.edtCardCount->setText(QStringLiteral("0"));
        d.SaveClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("add_incass_atm_order"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("tube_clear")), QStringLiteral("0"));
        QCOMPARE(sent.first().param(QStringLiteral("card_count")), QStringLiteral("-1"));
        QCOMPARE(sent.first().param(QStringLiteral("card_reject_is")), QStringLiteral("0"));
    }

    void cardRanges_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("error");
        QTest::newRow("101-103") << "101" << "103" << QStringList{"101", "102", "103"} << false;
        // A reversed range is empty rather than wrong: no cards and no box.
        QTest::newRow("10-5 adds none") << "10" << "5" << QStringList{} << false;
        // The ends are read as numbers, so 007 to 009 yields "7", "8", "9" and the original width
        // is lost.
        QTest::newRow("leading zeros dropped") << "007" << "009" << QStringList{"7", "8", "9"} << false;
        // A first number of 0 cancels the whole range; 1, 2 and 3 are not added either.
        QTest::newRow("zero adds none") << "0" << "3" << QStringList{} << false;
        QTest::newRow("no number") << "12a" << "20" << QStringList{} << true;
        // 1 to 20001 would be 20001 cards. The range is refused as a whole, not cut off at the
        // bound, so the table stays empty.
        QTest::newRow("over the bound") << "1" << "20001" << QStringList{} << true;
    }
    void cardRanges()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, rows);
        QFETCH(bool, error);
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Order d;
        d.SetEmpty();
        d.SelectAtm(QStringLiteral("2001"));
        AddCards(d, first, last);
        QCOMPARE(Column(d.Cards(), QStringLiteral("card_number")), rows);
        // The two silent cases that add nothing are told apart from the refused ones only by this
        // count.
        QCOMPARE(m_messages->shown.size(), error ? 1 : 0);
        if (error)
            QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
    }

    void cardsForSaleList()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Order d;
        d.SetEmpty();
        d.SelectAtm(QStringLiteral("2001"));
        // No opener is registered yet, so the click gives the "not yet available" hint and leaves
        // the card table alone.
        d.CardListClick();
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("I:") + NotYetAvailableHint()});
        QCOMPARE(d.Cards().RecordCount(), 0);

        // Once the card subsystem is there, its numbers come in the order given.
        QString status;
        // Stands in for the card list: it notes the status it is asked for, returns two numbers
        // joined by a semicolon and reports success. `status` is captured by reference and has to
        // outlive the click below.
        Openers().SetVarnelCardList([&status](const QString& s, QString& result, QWidget*) {
            status = s;
            result = QStringLiteral("2200000000000009;2200000000000001");
            return true;
        });
        d.CardListClick();
        QCOMPARE(status, QStringLiteral("5"));
        // The higher number stays first. Cards keep the order they arrive in, whereas cassettes
        // are sorted by slot.
        QCOMPARE(Column(d.Cards(), QStringLiteral("card_number")),
                 (QStringList{"2200000000000009", "2200000000000001"}));
    }

    // ---- Load and save

    void loadTakesTheOrder()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Order d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("501")));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_incass_atm_order")).first().param(QStringLiteral("incass_atm")),
                 QStringLiteral("501"));
        QCOMPARE(d.edtOrder->text(), QStringLiteral("501"));
        QCOMPARE(d.edtDate->text(), QStringLiteral("15.01.2024 09:30:00"));
        QVERIFY(d.edtDateBankomat->text().isEmpty());
        // The combo's text may carry more than the number, so the choice is compared through the
        // item data, which holds the bare code.
        QCOMPARE(d.cbNumPoint->currentData().toString(), QStringLiteral("2001"));
        QCOMPARE(d.cbStatus->currentData().toString(), QStringLiteral("30"));
        QVERIFY(d.chkValidator->isChecked());
        QVERIFY(!d.chkRR->isChecked());
        QCOMPARE(d.mValidatorComment->toPlainText(), QStringLiteral("Кассета с номером V-17"));
        QCOMPARE(Column(d.Cassettes(), QStringLiteral("cassette_id")), (QStringList{"2001.01", "2001.04"}));
        QCOMPARE(d.grdCassettes->ColumnCaption(d.Cassettes().FindField(QStringLiteral("cassette_id"))),
                 QStringLiteral("ID кассеты (название)"));
        // The loaded count agrees with the two loaded cards, which is why the save further down
        // passes the check on the declared count without any edits.
        QCOMPARE(d.edtCardCount->text(), QStringLiteral("2"));
        QCOMPARE(d.edtCollectors->text(), QStringLiteral("Петров Петр Петрович,Иванов Иван Иванович"));
        QCOMPARE(d.CollectorIds(), QStringLiteral("7,12"));
        QCOMPARE(Boxes(*m_messages), QStringList());

        // Saving at once, with nothing changed, shows that what was loaded goes back intact and
        // under the command for existing orders.
        d.SaveClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("setparams_incass_atm_order"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("incass_atm")), QStringLiteral("501"));
        QCOMPARE(sent.first().param(QStringLiteral("collectors")), QStringLiteral("7,12"));
        QCOMPARE(sent.first().param(QStringLiteral("card2")), QStringLiteral("2200123400000012"));
        // The second cassette sits in slot 04 and is again numbered by slot.
        QCOMPARE(sent.first().param(QStringLiteral("cassette4_id")), QStringLiteral("2001.04"));
        QCOMPARE(sent.first().param(QStringLiteral("validator_is")), QStringLiteral("1"));
        // The order's number closes the parameter list; the wire order is part of what is checked
        // here.
        QCOMPARE(sent.first().names().last(), QStringLiteral("incass_atm"));
    }

    void collectorsPicked()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2Order d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("501")));
        QStringList checked;
        // Notes which rows are ticked before it applies the list unchanged. `checked` can be
        // captured by reference because CollectorsClick returns only after the dialog has closed.
        WhenModal<TfmIncass2CollectorsList>([&checked](TfmIncass2CollectorsList* c) {
            for (int row = 0; row < c->lvList->topLevelItemCount(); ++row)
                if (c->lvList->topLevelItem(row)->checkState(0) == Qt::Checked)
                    checked << QString::number(row);
            c->btnApply->click();
        });
        d.CollectorsClick();
        QCOMPARE(checked.size(), 2);   // the order's collectors 7 and 12
        // Opening and applying the list without a change must leave the ids and their order as
        // they were loaded.
        QCOMPARE(d.CollectorIds(), QStringLiteral("7,12"));
        QVERIFY(d.edtCollectors->text().contains(QStringLiteral("Иванов Иван Иванович")));
    }

    void executionDate_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // The word "none" in any letter case, with or without blanks around it, means that there
        // is no date yet, and so does a value made only of blanks. The box is then left empty
        // instead of showing the word.
        QTest::newRow("None") << "None" << "";
        QTest::newRow("NONE") << "NONE" << "";
        QTest::newRow("none with blanks") << " none " << "";
        QTest::newRow("blank") << "  " << "";
        // A real value is shown exactly as sent, without reformatting.
        QTest::newRow("a date") << "2024-01-16 11:00:00" << "2024-01-16 11:00:00";
    }
    void executionDate()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        ServiceFixture f;
        f.LogIn();
        // Naming the command keeps Serve from giving it a fixture, which would win over the
        // handler set on the next line.
        Serve(*f.server, QStringLiteral("getparams_incass_atm_order"));
        f.server->onCommand(QStringLiteral("getparams_incass_atm_order"), [value](const standin::RecordedRequest&) {
            standin::Answer a = standin::Answer::success();
            a.value(QStringLiteral("incass_atm"), QStringLiteral("7")).value(QStringLiteral("date_bankomat"), value);
            // Both tables are present although they have no rows: LoadOrderParams refuses an
            // answer that lacks either, as loadWithoutATableShowsNoEditor checks. Columns with an
            // empty row list are enough for it.
            a.tables.append({QStringLiteral("cassette"),
                             {{"cassette_nominal", "Н"}, {"cassette_count", "К"}, {"cassette_comment", "C"}, {"cassette_id", "I"}},
                             {}});
            a.tables.append({QStringLiteral("cards"), {{"card_number", "Номер"}}, {}});
            return a;
        });
        TfmIncass2Order d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("7")));
        QCOMPARE(d.edtDateBankomat->text(), shown);
    }

    void loadWithoutATableShowsNoEditor_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("cassette") << "cassette";
        QTest::newRow("cards") << "cards";
    }
    void loadWithoutATableShowsNoEditor()
    {
        QFETCH(QString, missing);
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, QStringLiteral("getparams_incass_atm_order"));
        f.server->onCommand(QStringLiteral("getparams_incass_atm_order"), [missing](const standin::RecordedRequest&) {
            standin::Answer a = standin::Answer::success();
            a.value(QStringLiteral("incass_atm"), QStringLiteral("501")).value(QStringLiteral("num_point"), QStringLiteral("2001"));
            // Only the table named by the data row is left out. The other carries one real row, so
            // that a partial load would be noticed at the end.
            if (missing != QLatin1String("cassette"))
                a.tables.append({QStringLiteral("cassette"),
                                 {{"cassette_nominal", "Н"}, {"cassette_count", "К"}, {"cassette_comment", "C"}, {"cassette_id", "I"}},
                                 {{"100", "5", "", "2001.01"}}});
            if (missing != QLatin1String("cards"))
                a.tables.append({QStringLiteral("cards"), {{"card_number", "Номер"}}, {{"2200000000000001"}}});
            return a;
        });
        TfmIncass2Order d;
        QVERIFY(!d.LoadOrderParams(QStringLiteral("501")));
        // A single error box, and its text names the absent table.
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
        QVERIFY(m_messages->shown.first().text.contains(missing));
        // Nothing of the answer was taken.
        QCOMPARE(d.Cassettes().RecordCount(), 0);
        // With "cards" absent the cassette table did arrive with a row, yet neither table is
        // filled. Both tables must therefore be checked for before either one is taken over.
        QCOMPARE(d.Cards().RecordCount(), 0);
    }

    void newOrderFromTheAllFilterHasNoAtm()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        // Starts at 0 so that the -1 expected below can only have come from the dialog; if the
        // callback did not run, the comparison would fail.
        int atmIndex = 0;
        QString atmText;
        WhenModal<TfmIncass2Order>([&](TfmIncass2Order* d) {
            atmIndex = d->cbNumPoint->currentIndex();
            // The last item is read to show that the refresh entry is there even when no ATM has
            // been preselected.
            atmText = d->cbNumPoint->itemText(d->cbNumPoint->count() - 1);
            d->btnCancel->click();
        });
        // The list filter's "all" value is -1 and must not be taken for an ATM number. Cancelling
        // the editor makes the call return false.
        QVERIFY(!AddCassetInBancomat(QStringLiteral("-1")));
        QCOMPARE(atmIndex, -1);
        QCOMPARE(atmText, QStringLiteral("== Обновить список =="));
    }

    void saveRefusalKeepsTheInput()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, QStringLiteral("setparams_incass_atm_order"));
        f.server->onCommand(QStringLiteral("setparams_incass_atm_order"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(5, QStringLiteral("Заявка уже исполнена"));
        });
        TfmIncass2Order d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("501")));
        // Shown without a modal loop, so that isVisible can tell after the refusal whether the
        // editor stayed open.
        d.show();
        d.mComment->setPlainText(QStringLiteral("Новый комментарий"));
        d.SaveClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Заявка уже исполнена"});
        QVERIFY(d.isVisible());
        // 0 is both the initial result and that of a rejected dialog, so this only rules out an
        // accept; the visibility check above rules out a close.
        QCOMPARE(d.result(), 0);
        QCOMPARE(d.mComment->toPlainText(), QStringLiteral("Новый комментарий"));
        QCOMPARE(d.Cassettes().RecordCount(), 2);
        QCOMPARE(d.Cards().RecordCount(), 2);
        // The picture is for viewing by eye. The result of save is not looked at, so a folder that
        // does not exist does not fail the test.
        d.grab().save(QStringLiteral("/tmp/shots/incass-order.png"));
    }

private:
    // Kept here as well as given to the global service, so the tests can read and clear `shown`.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestIncassOrder)

} // namespace tst_IncassOrder

#include "tst_IncassOrder.moc"
