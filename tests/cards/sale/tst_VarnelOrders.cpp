// The dealer's own card orders for resale and the order dialog against the stand-in.
#include "cards/sale/VarnelOrder.h"
#include "cards/sale/VarnelOrderList.h"
#include "core/dictionaries/LoadDB.h"
#include "shell/dialogs/DateField.h"
#include "tests/cards/sale/SaleTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_VarnelOrders {

using namespace saletest;

// Exercises the list of card orders and the order dialog by setting their widgets, clicking their
// buttons and reading back three things: the requests recorded by the session, the message boxes
// and the state of the widgets. Each test starts its own session and calls ServeSale before it
// creates a form, since forms send requests while loading. Where a test needs a refusal or an
// unusual table, it replaces the answer to one command by name. In the dialog the choice of
// delivery decides the variants, and the variant decides the price and whether an account and an
// address are needed.
class TestVarnelOrders : public QObject
{
    Q_OBJECT

private slots:
    void listFiltersAndShownColumns()
    {
        Session t;
        ServeSale(*t.f.server);
        TfmVarnelOrderList list(nullptr);
        testsupport::Loaded(list);
        QCOMPARE(list.cbStatus->itemText(0), QStringLiteral("==ВСЕ СТАТУСЫ=="));
        QCOMPARE(list.cbStatus->count(), 5);
        // The statuses come by the older command service, as the list itself does.
        QCOMPARE(t.sent(QStringLiteral("getlist_mcard_status")).first().path,
                 t.sent(QStringLiteral("getlist_varnelcard_order")).first().path);
        // "status" column is not among "only_fields".
        QCOMPARE(list.sgList->columnCount(), 8);
        QCOMPARE(list.sgList->rowCount(), 4);
        // Position 0 stands for all statuses, so position 1 is the first that has to appear in the
        // request as a filter.
        list.cbStatus->setCurrentIndex(1);
        list.chkPeriod->setChecked(true);
        list.dtpBegin->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        list.dtpEnd->setDateTime(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
        list.btnShow->click();
        const auto sent = t.sent(QStringLiteral("getlist_varnelcard_order"));
        // One request came from loading the list and one from the button; setting the filters
        // alone sends nothing.
        QCOMPARE(sent.size(), 2);
        // Filters that are off are left out of the request altogether, not sent empty.
        QVERIFY(!sent.first().has(QStringLiteral("status")) && !sent.first().has(QStringLiteral("date_start")));
        QCOMPARE(Fields(sent.last(), {"status", "date_start", "date_end"}),
                 (QStringList{"status=" + list.cbStatus->itemData(1).toString(), "date_start=2024-01-01 00:00:00",
                              "date_end=2024-01-31 23:59:59"}));
        ShowAt(list, 900, 360);
        ScreenShot(QStringLiteral("varnel-orders"));
    }

    void freeVariantNeedsNoAccountOrAddress()
    {
        Session t;
        ServeSale(*t.f.server);
        TfmVarnelOrder d;
        QVERIFY(d.Load());
        QCOMPARE(d.cbCardType->count(), 3);
        QCOMPARE(t.sent(QStringLiteral("getlist_transport")).first().path, QStringLiteral("/semtra/cards.py"));
        d.cbCardType->setCurrentIndex(0);
        QVERIFY(d.reTariff->toPlainText().startsWith(QStringLiteral("Выпуск 300")));
        d.cbTransport->setCurrentIndex(2);
        // The variants belong to the chosen delivery: position 2 has one, while position 0 has two
        // in the test below.
        QCOMPARE(d.cbVariant->count(), 1);
        d.cbVariant->setCurrentIndex(0);
        QCOMPARE(d.edtPrice->text(), QStringLiteral("0"));
        // A price of 0 closes the account and the address, and the order is still accepted below
        // with an empty transport_info.
        QVERIFY(!d.cbZenk->isEnabled() && !d.reAddress->isEnabled());
        d.cbTypeOut->setCurrentIndex(2);
        d.seCount->setText(QStringLiteral("20"));
        d.btnOrder->click();
        const auto sent = t.sent(QStringLiteral("add_varnelcard_order"));
        QCOMPARE(sent.size(), 1);
        // The request carries the identifiers behind the choices, not their positions: delivery
        // position 2 goes out as 3, and variant position 0 as 31.
        QCOMPARE(Fields(sent.first(), {"type_mcard", "type_transport", "type_out", "type_transport_variant",
                                       "transport_info", "card_count"}),
                 (QStringList{"type_mcard=1", "type_transport=3", "type_out=2", "type_transport_variant=31",
                              "transport_info=", "card_count=20"}));
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("I:Заявка на карты принята.")});
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void checksInOrderAndANewTypeEmptiesTheVariant()
    {
        Session t;
        // The order itself is refused by the server, so the last press shows what happens once all
        // the dialog's own checks have passed.
        ServeSale(*t.f.server, {{QStringLiteral("add_varnelcard_order"), QStringLiteral("single/refused.xml")}});
        TfmVarnelOrder d;
        QVERIFY(d.Load());
        // Background requests end before the first press, so that nothing they bring can arrive
        // between the steps below.
        QTRY_VERIFY_WITH_TIMEOUT(TThreadListZenk::Running() == 0, 30000);
        QStringList said;
        // Clears the recorded boxes before each click, so that said gains only the messages of
        // that press and keeps them in order.
        auto press = [&] {
            t.messages->shown.clear();
            d.btnOrder->click();
            said << t.boxes();
        };
        press();
        d.cbCardType->setCurrentIndex(1);
        press();
        d.cbTransport->setCurrentIndex(0);
        QCOMPARE(d.cbVariant->count(), 2);
        d.cbVariant->setCurrentIndex(1);
        QCOMPARE(d.edtPrice->text(), QStringLiteral("700"));
        QCOMPARE(d.cbZenk->isEnabled(), true);
        // A variant was already chosen for the previous delivery. Changing the delivery must drop
        // it, or the order would go out with a variant of another delivery; the next press
        // therefore asks for the variant again.
        d.cbTransport->setCurrentIndex(1);
        QCOMPARE(d.cbVariant->currentIndex(), -1);
        press();
        d.cbVariant->setCurrentIndex(0);
        // The address is still empty here too, yet only the count is reported: a press names one
        // problem, and the count is checked before the address.
        d.seCount->setText(QStringLiteral("0"));
        press();
        d.seCount->setText(QStringLiteral("5"));
        press();
        d.reAddress->setPlainText(QStringLiteral("г. Самара, ул. Ленина, 1"));
        press();
        QCOMPARE(said, (QStringList{"E:Выберите тип карты", "E:Выберите тип доставки", "E:Укажите вариант доставки",
                                    "E:Укажите количество карт", "E:Укажите адрес доставки",
                                    "E:Недостаточно прав для операции"}));
        QVERIFY(d.result() != QDialog::Accepted);
        // Of the six presses only the last reached the server; the first five were stopped in the
        // dialog.
        QCOMPARE(t.sent(QStringLiteral("add_varnelcard_order")).size(), 1);
    }

    void missingVariantTableIsTold()
    {
        Session t;
        ServeSale(*t.f.server, {{QStringLiteral("getlist_transport"), QStringLiteral("single/getlist_transport_novariants.xml")}});
        TfmVarnelOrder d;
        // The dialog still loads without the table of variants. By the time a delivery is chosen
        // exactly one error has been shown, and it ends with the name of the absent table.
        QVERIFY(d.Load());
        d.cbTransport->setCurrentIndex(0);
        QCOMPARE(d.cbVariant->count(), 0);
        QCOMPARE(t.boxes().size(), 1);
        QVERIFY(t.boxes().first().startsWith(QStringLiteral("E:")));
        QVERIFY(t.boxes().first().endsWith(QStringLiteral("type_transport_variant")));
    }

    // All rows expect a paid delivery; the closed fields of a zero price are covered by
    // freeVariantNeedsNoAccountOrAddress. The variant number is the position in the served list of
    // prices, so the rows depend on the order in that answer.
    void priceIsAWholeRoundedNumber_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("paid");
        QTest::newRow("half rounds up") << 0 << QStringLiteral("151") << true;
        QTest::newRow("below half rounds down") << 1 << QStringLiteral("150") << true;
        // A negative price loses its minus sign and gets parentheses. It still counts as paid, so
        // a test for a price above zero would be wrong here.
        QTest::newRow("negative in parentheses") << 2 << QStringLiteral("(151)") << true;
        // The groups of three digits are separated by no-break spaces (U+00A0), not by ordinary
        // ones.
        QTest::newRow("grouped") << 3 << QStringLiteral("1\u00A0234\u00A0567") << true;
        // Shown as it came, and not taken for a free delivery: the account and the address stay open.
        QTest::newRow("not a number") << 4 << QStringLiteral("договорная") << true;
    }
    void priceIsAWholeRoundedNumber()
    {
        QFETCH(int, variant);
        QFETCH(QString, shown);
        QFETCH(bool, paid);
        Session t;
        ServeSale(*t.f.server, {{QStringLiteral("getlist_transport"), QStringLiteral("single/getlist_transport_prices.xml")}});
        TfmVarnelOrder d;
        QVERIFY(d.Load());
        d.cbTransport->setCurrentIndex(0);
        d.cbVariant->setCurrentIndex(variant);
        QCOMPARE(d.edtPrice->text(), shown);
        QCOMPARE(d.cbZenk->isEnabled(), paid);
        QCOMPARE(d.reAddress->isEnabled(), paid);
        // The currency is the server's text, shown as it stands.
        QCOMPARE(d.lblPriceCurr->textFormat(), Qt::PlainText);
    }
};

BREVANTO_QTEST(TestVarnelOrders)

} // namespace tst_VarnelOrders

#include "tst_VarnelOrders.moc"
