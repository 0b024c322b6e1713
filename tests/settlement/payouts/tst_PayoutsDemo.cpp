// The payout entries of the main window on the demo set: the hidden entries are live for the demo user and open
// the transfer orders and the card payout lists with the demo's rows in their status colours.
#include "PayoutTesting.h"

#include "core/local/ConfigColor.h"
#include "settlement/payouts/AdmOutMCardList.h"
#include "settlement/payouts/AdmBankOut.h"
#include "settlement/payouts/AdmBankOutParams.h"
#include "settlement/payouts/AdmWesternOrder.h"
#include "settlement/payouts/AdmWesternOrderParams.h"
#include "settlement/payouts/OrderStatusColors.h"
#include "settlement/payouts/OutMCardList.h"
#include "shell/dialogs/AmountField.h"
#include "shell/mainwindow/MainForm.h"

#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PayoutsDemo {

using namespace payouttest;

// Checks the payout screens against the demo set in two ways. The first slot goes through the main
// window, triggering menu paths and picking up each screen by its class name. The second builds
// the lists and editors directly, saves through them and reads the result back from a fresh fetch.
// Each slot makes its own Session before any screen, and failures the user would see are read from
// the message boxes it records.
class TestPayoutsDemo : public QObject
{
    Q_OBJECT
private slots:
    void entriesOpenTheListsWithTheirColours()
    {
        Session s;
        RegisterPayoutsOpeners();
        TfmMain window;
        QVERIFY(s.ShowSignedIn(window));
        QVERIFY(window.Trigger(QStringLiteral("Администрирование/Денежные переводы/Заказы на денежные переводы")));
        auto* orders = qobject_cast<TfmAdmWesternOrder*>(window.Screen(QStringLiteral("TfmAdmWesternOrder")));
        QVERIFY(orders);
        // The show is polled rather than read once, and the row count and colours are checked only
        // after it.
        QTRY_VERIFY(orders->WasShow());
        QCOMPARE(orders->sgList->rowCount(), 6);
        const TColors& colors = *dmApi->ConfigKRV->Color;
        // The status is read from the "done" field. Transfers put 0 and 1 in one group, while card
        // payouts below keep 0 alone and have -1 in the last group, so each list needs its own
        // description.
        const TOrderStatusColors transfer{QStringLiteral("done"), {QStringLiteral("0"), QStringLiteral("1")},
                                          {QStringLiteral("2")}, {QStringLiteral("3")}};
        QCOMPARE(OrderCellColor(*orders, transfer, 3, 1), ColorToQColor(colors.ClrGreen()));
        Shot(window, QStringLiteral("demo-western-orders.png"));

        QVERIFY(window.Trigger(QStringLiteral("Администрирование/Пластиковые карты/Адм. вывод на карты")));
        auto* admin = qobject_cast<TfmAdmOutMCardList*>(window.Screen(QStringLiteral("TfmAdmOutMCardList")));
        QVERIFY(admin);
        QTRY_VERIFY(admin->WasShow());
        QCOMPARE(admin->sgList->rowCount(), 5);
        QVERIFY(window.Trigger(QStringLiteral("Операции/Пластиковые карты/Список заказов на вывод средств")));
        auto* own = qobject_cast<TfmOutMCardList*>(window.Screen(QStringLiteral("TfmOutMCardList")));
        QVERIFY(own);
        QTRY_VERIFY(own->WasShow());
        const TOrderStatusColors card{QStringLiteral("done"), {QStringLiteral("0")}, {QStringLiteral("1")},
                                      {QStringLiteral("-1")}};
        QCOMPARE(OrderCellColor(*own, card, 3, 1), ColorToQColor(colors.ClrRed()));
        Shot(window, QStringLiteral("demo-card-payouts.png"));
        // Recorded boxes carry a kind prefix, "E:" for an error. They are not cleared in this
        // slot, so one check at the end covers both the transfer and the card lists, and a failure
        // prints them all.
        QVERIFY2(!s.Boxes().join('|').contains(QStringLiteral("E:")), qPrintable(s.Boxes().join('|')));
    }

    // The demo answers an order's details by its number, and a save is what the list and the details show next.
    void ordersAreAnsweredByTheirKeyAndKeepASave()
    {
        Session s;
        QVERIFY(s.LoadTerritories());
        TfmAdmWesternOrder list(nullptr);
        list.btnShowClick();
        TfmAdmWesternOrderParams editor;
        editor.FOrder = QStringLiteral("5002");
        QVERIFY(editor.Fill());
        QCOMPARE(editor.edtOrder->text(), QStringLiteral("5002"));
        QCOMPARE(editor.edtSum->text(), QStringLiteral("500,00"));
        editor.edtControlNum->setText(QStringLiteral("WS-5002"));
        // The new sum differs from the loaded 500,00, so a save that changed nothing would fail
        // the checks below.
        editor.edtSum->setText(QStringLiteral("650,00"));
        editor.btnSaveClick();
        QVERIFY2(!s.Boxes().join('|').contains(QStringLiteral("E:")), qPrintable(s.Boxes().join('|')));
        // The first fetch was made before the save, so the list is fetched again before its sum is
        // compared.
        list.btnShowClick();
        int row = 0;
        while (row < list.Answer()->Table->RowCount
               && list.Answer()->Table->GetFieldValue(QStringLiteral("order"), row) != QLatin1String("5002"))
            ++row;
        // The answer's table holds the sum with a point, 650.00, while the editor shows the same
        // sum with a comma, 650,00.
        QCOMPARE(list.Answer()->Table->GetFieldValue(QStringLiteral("sum"), row), QStringLiteral("650.00"));
        // A new editor has none of the typed text, so its values must come from the answer for
        // order 5002.
        TfmAdmWesternOrderParams again;
        again.FOrder = QStringLiteral("5002");
        QVERIFY(again.Fill());
        QCOMPARE(again.edtControlNum->text(), QStringLiteral("WS-5002"));
        QCOMPARE(again.edtSum->text(), QStringLiteral("650,00"));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        Shot(again, QStringLiteral("demo-western-order-resaved.png"));
        // Another order keeps its own values; an unknown one is refused.
        TfmAdmWesternOrderParams other;
        other.FOrder = QStringLiteral("5001");
        QVERIFY(other.Fill());
        QCOMPARE(other.edtControlNum->text(), QStringLiteral("WS-7781"));
        // Earlier boxes are dropped so that the search for 9999 sees only what this Fill reports.
        s.ClearBoxes();
        TfmAdmWesternOrderParams unknown;
        unknown.FOrder = QStringLiteral("9999");
        // Starts as true so that only a false return or a caught exception counts as the refusal.
        bool filled = true;
        try {
            filled = unknown.Fill();
        } catch (const std::exception&) {
            filled = false; // the older path's silent end after its box
        }
        QVERIFY(!filled);
        QVERIFY2(s.Boxes().join('|').contains(QStringLiteral("9999")), qPrintable(s.Boxes().join('|')));

        // A bank payout order: its details by its code, a paid status in the list fetched next.
        TfmAdmBankOut bank(nullptr);
        bank.btnShowClick();
        TfmAdmBankOutParams view(&bank, &bank);
        view.FCode = QStringLiteral("6003");
        QVERIFY(view.Fill());
        // The leading space makes the whole code match: a heading ending in 16003 would not pass.
        QVERIFY(view.lblHeading->text().endsWith(QStringLiteral(" 6003")));
        // The current row chooses the order to be marked paid. Grid row 1 is the answer's row 0,
        // which is why the status is checked at index 0 after the new fetch.
        bank.sgList->setCurrentCell(1, 1);
        bank.PaidClick();
        bank.btnShowClick();
        QCOMPARE(bank.Answer()->Table->GetFieldValue(QStringLiteral("done"), 0), QStringLiteral("1"));
    }
};

BREVANTO_QTEST(TestPayoutsDemo)

} // namespace tst_PayoutsDemo

#include "tst_PayoutsDemo.moc"
