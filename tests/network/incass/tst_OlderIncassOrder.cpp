// The older ATM order editor against the stand-in: cassettes sorted and renumbered, cards typed and by range,
// new and loaded orders on the wire, the collapsed cards group and a refused save; the add-card dialog and the
// typed entry the card orders use.
#include "core/service/dmApi.h"
#include "network/NetworkOpeners.h"
#include "network/incass/IncassAddCard.h"
#include "network/incass/IncassOrderEdit.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OlderIncassOrder {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// The general network handlers go in first, then one fixture for each of the four order commands.
// The path is built from the command's own name, so a command added to this list needs an XML file
// of the same name under standin/network.
void Serve(standin::Server& server)
{
    standin::installNetworkHandlers(server);
    for (const char* cmd : {"getlist_incass_status", "getparams_incass_bankomat_order", "add_incass_bankomat_order",
                            "setparams_incass_bankomat_order"})
        server.onCommandFixture(QLatin1String(cmd),
                                QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

// Returns the displayed text of the top-level rows from top to bottom, so a comparison checks the
// row order along with the content. A placeholder row such as "Нет данных" counts as a row.
QStringList Column(const QTreeWidget* list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// "name=value" of every parameter from the first of `from` on, the command left out.
QStringList Wire(const standin::RecordedRequest& r, const QString& from)
{
    QStringList out;
    // The flag latches at the first match: parameters ahead of `from` are dropped, later ones stay
    // in the order they were sent. If `from` does not occur the result is empty, so the comparison
    // fails and does not pass on part of a request.
    bool on = false;
    for (const auto& [name, value] : r.params) {
        on = on || name == from;
        if (on && name != QLatin1String("cmd"))
            out << name + QLatin1Char('=') + value;
    }
    return out;
}

// Adds a cassette the way a user does, through the modal dialog. The handler has to be set before
// CassetteAddClick, because that call runs the dialog and the handler is what closes it. A nominal
// the box does not list makes findText return -1, which clears the selection.
void AddCassette(TfrmIncassOrder& d, const QString& nominal, const QString& count)
{
    WhenModal<TfrmIncassAddCassete>([nominal, count](TfrmIncassAddCassete* c) {
        c->cbNominal->setCurrentIndex(c->cbNominal->findText(nominal));
        c->edtCount->setText(count);
        c->btnApply->click();
    });
    d.CassetteAddClick();
}

// An empty `last` stands for a single card: the range box is unticked and the last number left
// blank. With a `last` given the box is ticked and the editor adds the numbers from `first` to
// `last`.
void AddCards(TfrmIncassOrder& d, const QString& first, const QString& last = QString())
{
    WhenModal<TfrmIncassAddCard>([first, last](TfrmIncassAddCard* c) {
        c->edtNumber->setText(first);
        c->chkDiapason->setChecked(!last.isEmpty());
        c->edtLastNumber->setText(last);
        c->btnApply->click();
    });
    d.CardAddClick();
}

// Reads the numbers from the editor's own data and not from its list widget. The tests check the
// widget separately through Column on lvCards, so the two can be told apart when one of them lags
// behind.
QStringList CardNumbers(const TfrmIncassOrder& d)
{
    QStringList out;
    for (const incass::RCardData& c : d.Cards())
        out << c.Number;
    return out;
}

} // namespace

class TestOlderIncassOrder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a case starts with an
    // empty message record and no registered openers. typedEntryForTheCardOrders depends on the
    // cleared openers.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        Openers().Clear();
    }
    void cleanup()
    {
        Openers().Clear();
        ui::setMessageService(nullptr);
    }

    void newOrderSortsRenumbersAndSaves()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfrmIncassOrder d;
        // Both entries exist straight after construction, before SetEmpty or a load: the first
        // carries "-1" and not an ATM number, the last is the entry for refreshing the list. Code
        // that walks this box must not take either for an ATM.
        QCOMPARE(d.cbNumPoint->itemData(0).toString(), QStringLiteral("-1"));
        QCOMPARE(d.cbNumPoint->itemText(d.cbNumPoint->count() - 1), QStringLiteral("== Обновить список =="));
        // SetEmpty puts the editor into the state of a new order: status 10 in a locked box, a
        // placeholder row where the cassettes go, and a total of 0.
        d.SetEmpty();
        QCOMPARE(d.cbStatus->currentData().toString(), QStringLiteral("10"));
        QVERIFY(!d.cbStatus->isEnabled());
        QCOMPARE(Column(d.lvCassettes, 1), QStringList{"Нет данных"});
        QCOMPARE(d.edtTotal->text(), QStringLiteral("0"));

        // The ATM is chosen before the cassettes are added because their IDs are made from its
        // number: ATM 2001 gives 2001.01, 2001.02 and so on.
        d.cbNumPoint->setCurrentIndex(d.cbNumPoint->findData(QStringLiteral("2001")));
        // Entered as 1000, 100, 500 and expected as 100, 500, 1000. Position and ID follow the
        // sorted order, so the 1000 cassette, entered first, ends as number 3 with the ID 2001.03.
        AddCassette(d, QStringLiteral("1000"), QStringLiteral("10"));
        AddCassette(d, QStringLiteral("100"), QStringLiteral("20"));
        AddCassette(d, QStringLiteral("500"), QStringLiteral("30"));
        QCOMPARE(Column(d.lvCassettes, 0), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(d.lvCassettes, 1), (QStringList{"100", "500", "1000"}));
        QCOMPARE(Column(d.lvCassettes, 4), (QStringList{"2001.01", "2001.02", "2001.03"}));
        // 100 × 20 + 500 × 30 + 1000 × 10 = 2 000 + 15 000 + 10 000 = 27 000, with a no-break
        // space between the thousands.
        QCOMPARE(d.edtTotal->text(), QStringLiteral("27") + QChar(0x00A0) + QStringLiteral("000"));   // whatever the system locale

        d.mComment->setPlainText(QStringLiteral("к обеду"));
        QVERIFY(d.SaveClick());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Заявка 911 добавлена."});
        const auto sent = RequestsOf(*f.server, QStringLiteral("add_incass_bankomat_order"));
        QCOMPARE(sent.size(), 1);
        // The comparison runs from num_point to the end of the request, so an extra parameter
        // after it, such as an order number or a status, would fail here. The cassettes are
        // numbered from 1 in sorted order, not in the order of entry.
        QCOMPARE(Wire(sent.first(), QStringLiteral("num_point")),
                 (QStringList{"num_point=2001", "card_count=0", "comment=к обеду", "special_loading=0",
                              "cassete1_id=2001.01", "cassete1_nominal=100", "cassete1_count=20",
                              "cassete2_id=2001.02", "cassete2_nominal=500", "cassete2_count=30",
                              "cassete3_id=2001.03", "cassete3_nominal=1000", "cassete3_count=10"}));

        // Another ATM renumbers every ID at the next change of any cassette.
        d.cbNumPoint->setCurrentIndex(d.cbNumPoint->findData(QStringLiteral("2003")));
        QCOMPARE(Column(d.lvCassettes, 4), (QStringList{"2001.01", "2001.02", "2001.03"}));
        // Row 2 is the 1000 cassette with a count of 10. The dialog therefore opens with the ID
        // given under the first ATM and a sum of 1000 × 10 = 10 000.
        d.lvCassettes->setCurrentItem(d.lvCassettes->topLevelItem(2));
        WhenModal<TfrmIncassAddCassete>([](TfrmIncassAddCassete* c) {
            QCOMPARE(c->CasseteID(), QStringLiteral("2001.03"));
            QCOMPARE(c->Nominal(), 1000);
            QCOMPARE(c->edtSum->text(), QStringLiteral("10") + QChar(0x00A0) + QStringLiteral("000"));
            c->edtCount->setText(QStringLiteral("11"));
            c->btnApply->click();
        });
        d.CassetteEditClick();
        QCOMPARE(Column(d.lvCassettes, 4), (QStringList{"2003.01", "2003.02", "2003.03"}));
        // The nominal was not changed, so the edited cassette keeps its third place and the new
        // count is found at index 2.
        QCOMPARE(d.Moneys().at(2).Count, 11);
    }

    // Whether the editor holds an order number decides the command: a loaded order is saved with
    // setparams_incass_bankomat_order, a new one with add_incass_bankomat_order. The values
    // expected after the load come from the fixture of getparams_incass_bankomat_order, which the
    // rests editor's tests read too, so a change to that XML touches both.
    void loadedOrderSendsOrderAndStatus()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfrmIncassOrder d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("901")));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_incass_bankomat_order")).last().param(QStringLiteral("order")),
                 QStringLiteral("901"));
        QCOMPARE(d.edtOrder->text(), QStringLiteral("901"));
        QCOMPARE(d.edtDate->text(), QStringLiteral("15.01.2024 00:00:00"));
        QCOMPARE(d.edtDateBankomat->text(), QStringLiteral("16.01.2024 10:15:00"));
        QCOMPARE(d.cbNumPoint->currentData().toString(), QStringLiteral("2001"));
        QVERIFY(d.chkOutOfTurn->isChecked());
        QCOMPARE(d.cbStatus->currentData().toString(), QStringLiteral("30"));
        QCOMPARE(Column(d.lvCassettes, 1), (QStringList{"100", "1000", "5000"}));
        QCOMPARE(Column(d.lvCassettes, 4), (QStringList{"2001.01", "2001.02", "2001.03"}));
        QCOMPARE(Column(d.lvCards, 1), (QStringList{"2200123400000021", "2200123400000022"}));
        QCOMPARE(d.edtCardsAdded->text(), QStringLiteral("2"));
        // The order arrives with two cards, so the cards group is open without a click.
        QVERIFY(!d.CardsCollapsed());

        QVERIFY(d.SaveClick());
        const auto sent = RequestsOf(*f.server, QStringLiteral("setparams_incass_bankomat_order"));
        QCOMPARE(sent.size(), 1);
        const QStringList wire = Wire(sent.first(), QStringLiteral("num_point"));
        // Compares just the last four parameters: the cards, numbered from 1, and behind them the
        // order number and status that a new order leaves out.
        QCOMPARE(wire.mid(wire.size() - 4),
                 (QStringList{"card1=2200123400000021", "card2=2200123400000022", "order=901", "status=30"}));
        QVERIFY(RequestsOf(*f.server, QStringLiteral("add_incass_bankomat_order")).isEmpty());

        // A new order in the same editor drops the loaded number again.
        d.SetEmpty();
        QVERIFY(d.OrderNum().isEmpty());
        // The fields are examined directly, with no second save. An order number left over from
        // the load would show up here as an order parameter and make the new order look like a
        // change to 901.
        const uCMD_::TFormFields fresh = d.SaveFields();
        for (const auto& [name, value] : fresh.Items())
            QVERIFY2(name != QLatin1String("order") && name != QLatin1String("status"), qPrintable(name));
    }

    // One editor goes through the whole sequence, so each step builds on the cards left by the one
    // before: 3 after the range, 5 after two single cards, 4 after the deletion, 6 after the list.
    // A step moved or removed shifts the indexes used further down.
    void cards()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfrmIncassOrder d;
        d.SetEmpty();
        // Both ends belong to the range, and 99 carries over to 100, so the three numbers come out
        // in order with their sixteen digits intact.
        AddCards(d, QStringLiteral("2200123400000099"), QStringLiteral("2200123400000101"));
        QCOMPARE(CardNumbers(d), (QStringList{"2200123400000099", "2200123400000100", "2200123400000101"}));
        // Here the first number is above the last. The count stays at 3 and no message appears,
        // unlike the oversized range below, which is answered with an error.
        AddCards(d, QStringLiteral("2200123400000101"), QStringLiteral("2200123400000100"));
        QCOMPARE(d.Cards().size(), 3);
        QCOMPARE(Boxes(*m_messages), QStringList());

        // A range above the bound is refused and adds nothing.
        AddCards(d, QStringLiteral("2200123400000000"), QStringLiteral("2200999999999999"));
        // From first to last that would be 876 600 000 000 cards. The range is refused as a whole
        // and not cut to a permitted size, so the earlier three cards stay as they were.
        QCOMPARE(d.Cards().size(), 3);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);

        // One number as typed (leading zeros kept), cut to 16.
        AddCards(d, QStringLiteral("0000123456789012"));
        // Twenty characters are typed: 22001234000000219999 loses its last four and is stored as
        // 2200123400000021.
        AddCards(d, QStringLiteral("22001234000000219999"));
        QCOMPARE(CardNumbers(d).mid(3), (QStringList{"0000123456789012", "2200123400000021"}));
        QCOMPARE(Column(d.lvCards, 0).last(), QStringLiteral("5"));
        QCOMPARE(d.edtCardsAdded->text(), QStringLiteral("5"));

        // Changing one card: the range box is disabled, the typed number replaces it.
        d.lvCards->setCurrentItem(d.lvCards->topLevelItem(1));
        // Row 1 is the second card of the first range, 2200123400000100, and the dialog opens with
        // it. The replacement keeps the same place in the list, which the check at index 1 shows.
        WhenModal<TfrmIncassAddCard>([](TfrmIncassAddCard* c) {
            QCOMPARE(c->GetNumber(), QStringLiteral("2200123400000100"));
            QVERIFY(!c->chkDiapason->isEnabled());
            c->edtNumber->setText(QStringLiteral("2200123400000555"));
            c->btnApply->click();
        });
        d.CardEditClick();
        QCOMPARE(CardNumbers(d).at(1), QStringLiteral("2200123400000555"));
        d.CardDeleteClick();
        QCOMPARE(d.Cards().size(), 4);

        // The cards-for-sale list, once the card subsystem gives it.
        Openers().SetVarnelCardList([](const QString&, QString& result, QWidget*) {
            // Split at the semicolons this text gives two numbers and two empty parts. The empty
            // parts make no cards, so the list grows by two and not by four.
            result = QStringLiteral("2200777700000001;;2200777700000002;");
            return true;
        });
        d.CardListClick();
        QCOMPARE(CardNumbers(d).mid(4), (QStringList{"2200777700000001", "2200777700000002"}));
    }

    // A range its caller refuses keeps the dialog open with the numbers typed; corrected, it closes with them.
    void refusedCardEntryStaysAsTyped()
    {
        TIncassCardEntry entry;
        // Check returns the text of the error, and an empty string lets the entry through. The
        // numbers are compared as text, which sorts them as numbers here because both have sixteen
        // digits.
        entry.Check = [](const TIncassCardEntry& typed) {
            return typed.LastNumber < typed.Number ? QStringLiteral("Первый номер диапазона больше последнего.")
                                                   : QString();
        };
        bool stayed = false;
        // RunIncassAddCard does not return until the dialog closes, so the refused and the
        // corrected attempt both happen inside this one handler. `stayed` records the state
        // between them, after the first click and before the correction.
        WhenModal<TfrmIncassAddCard>([&stayed](TfrmIncassAddCard* c) {
            c->edtNumber->setText(QStringLiteral("2200123400000101"));
            c->chkDiapason->setChecked(true);
            c->edtLastNumber->setText(QStringLiteral("2200123400000100"));
            c->btnApply->click();
            stayed = c->isVisible() && c->result() != QDialog::Accepted
                     && c->GetNumber() == QLatin1String("2200123400000101")
                     && c->GetLastNumber() == QLatin1String("2200123400000100");
            c->edtLastNumber->setText(QStringLiteral("2200123400000102"));
            c->btnApply->click();
        });
        QVERIFY(RunIncassAddCard(entry, nullptr));
        QVERIFY(stayed);
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:Первый номер диапазона больше последнего.")});
        // The caller's entry ends with the corrected number ending in 102, not the refused one
        // ending in 100.
        QCOMPARE(entry.LastNumber, QStringLiteral("2200123400000102"));
    }

    // Two things open the group: a typed card count above zero, or a card in the list. With a
    // count of 0 and no cards it is collapsed.
    void cardsGroupCollapses()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfrmIncassOrder d;
        d.SetEmpty();
        QVERIFY(d.CardsCollapsed());
        // Group and window grow by different amounts, 51 to 273 (222) and 458 to 683 (225), so a
        // change to the layout means working out both pairs again.
        QCOMPARE(d.gbCards->height(), 51);
        QCOMPARE(d.height(), 458);
        d.edtCardCount->setText(QStringLiteral("2"));
        QVERIFY(!d.CardsCollapsed());
        QCOMPARE(d.gbCards->height(), 273);
        QCOMPARE(d.height(), 683);
        d.edtCardCount->setText(QStringLiteral("0"));
        QVERIFY(d.CardsCollapsed());
        // The typed count is still 0 from the step before, so it is the added card that opens the
        // group.
        AddCards(d, QStringLiteral("2200123400000001"));
        QVERIFY(!d.CardsCollapsed());
    }

    void refusalKeepsTheEditor()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        // Scripted after Serve, so the save meets this refusal where the success fixture would
        // have answered.
        f.server->script(QStringLiteral("setparams_incass_bankomat_order"),
                         {standin::Step::retryCode(5, QStringLiteral("Заявка уже исполнена"))});
        TfrmIncassOrder d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("901")));
        d.mComment->setPlainText(QStringLiteral("исправлено"));
        bool stayed = false;
        // Execute blocks while the editor is open. The handler saves, notes that the editor is
        // still visible, and then has to cancel, or Execute would not return.
        WhenModal<TfrmIncassOrder>([&stayed](TfrmIncassOrder* e) {
            e->btnSave->click();
            stayed = e->isVisible();
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            e->grab().save(QStringLiteral("/tmp/shots/old_order_editor.png"));
            e->btnCancel->click();
        });
        QVERIFY(!d.Execute(false));
        QVERIFY(stayed);
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Заявка уже исполнена"});
        // After the refusal and the cancel the typed comment and the three loaded cassettes are
        // still in the editor.
        QCOMPARE(d.mComment->toPlainText(), QStringLiteral("исправлено"));
        QCOMPARE(d.Moneys().size(), 3);
        // A single request shows that the editor does not repeat a refused save by itself.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setparams_incass_bankomat_order")).size(), 1);
    }

    // ---- The add-card dialog

    void addCardChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("last");
        // `box` is the expected message with its kind letter in front, "E:" for an error. An empty
        // value means that no message appears and the dialog is accepted.
        QTest::addColumn<QString>("box");
        QTest::newRow("letters") << "22001234abc" << false << "" << "E:Номер карты должен быть целым числом.";
        QTest::newRow("empty") << "" << false << "" << "E:Номер карты должен быть целым числом.";
        QTest::newRow("last not whole") << "2200123400000001" << true << "22001234-1"
                                        << "E:Последний номер диапазона должен быть целым числом.";
        QTest::newRow("last ignored unticked") << "2200123400000001" << false << "xyz" << "";
        QTest::newRow("range") << "2200123400000001" << true << "2200123400000009" << "";
    }
    void addCardChecks()
    {
        QFETCH(QString, number);
        QFETCH(bool, range);
        QFETCH(QString, last);
        QFETCH(QString, box);
        TfrmIncassAddCard d;
        // A new dialog starts with the range box unticked, so the last number and its label are
        // disabled until it is ticked.
        QVERIFY(!d.edtLastNumber->isEnabled());
        QVERIFY(!d.lblLastNumber->isEnabled());
        d.SetNumber(number);
        d.chkDiapason->setChecked(range);
        QCOMPARE(d.edtLastNumber->isEnabled(), range);
        // setText works on a disabled field as well, which is how the unticked row gets "xyz" into
        // it.
        d.edtLastNumber->setText(last);
        d.btnApply->click();
        QCOMPARE(Boxes(*m_messages), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(d.result() == QDialog::Accepted, box.isEmpty());
        // Both texts are read back exactly as typed, after a refusal as well as after an
        // acceptance.
        QCOMPARE(d.GetNumber(), number);
        QCOMPARE(d.GetLastNumber(), last);
    }

    // GetIncassCard reaches the dialog through the registered openers. With none registered it
    // returns false and shows the "not yet available" hint; after RegisterNetworkOpeners it opens
    // the dialog filled from the entry and writes the result back into it.
    void typedEntryForTheCardOrders()
    {
        TIncassCardEntry entry;
        entry.Number = QStringLiteral("2200123400000001");
        QVERIFY(!GetIncassCard(entry));
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("I:") + NotYetAvailableHint()});

        RegisterNetworkOpeners();
        // Drops the hint recorded above, so that the check at the end covers just the two dialog
        // runs.
        m_messages->shown.clear();
        WhenModal<TfrmIncassAddCard>([](TfrmIncassAddCard* c) {
            QCOMPARE(c->GetNumber(), QStringLiteral("2200123400000001"));
            c->chkDiapason->setChecked(true);
            c->edtLastNumber->setText(QStringLiteral("2200123400000004"));
            c->btnApply->click();
        });
        QVERIFY(GetIncassCard(entry));
        QVERIFY(entry.Diapason);
        QCOMPARE(entry.Number, QStringLiteral("2200123400000001"));
        QCOMPARE(entry.LastNumber, QStringLiteral("2200123400000004"));

        // A range box the caller disabled stays disabled, ticking it included.
        TIncassCardEntry one;
        one.RangeEnabled = false;
        WhenModal<TfrmIncassAddCard>([](TfrmIncassAddCard* c) {
            QVERIFY(!c->chkDiapason->isEnabled());
            // A mouse click is sent because setChecked would tick even a disabled box and so say
            // nothing about what a user can do.
            QTest::mouseClick(c->chkDiapason, Qt::LeftButton);
            QVERIFY(!c->chkDiapason->isChecked());
            QVERIFY(!c->edtLastNumber->isEnabled());
            c->edtNumber->setText(QStringLiteral("2200123400000777"));
            c->btnApply->click();
        });
        QVERIFY(GetIncassCard(one));
        QVERIFY(!one.Diapason);
        QCOMPARE(one.Number, QStringLiteral("2200123400000777"));
        QCOMPARE(Boxes(*m_messages), QStringList());
    }

private:
    // The same object is handed to ui::setMessageService in init, so messages raised inside the
    // dialogs can be read here.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestOlderIncassOrder)

} // namespace tst_OlderIncassOrder

#include "tst_OlderIncassOrder.moc"
