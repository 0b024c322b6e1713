// The payout entries of the main window on the demo set: the hidden entries are live for the demo user and open
// the transfer orders and the card payout lists with the demo's rows in their status colours.
#include "PayoutTesting.h"

#include "core/local/ConfigColor.h"
#include "settlement/payouts/AdmOutMCardList.h"
#include "settlement/payouts/AdmWesternOrder.h"
#include "settlement/payouts/OrderStatusColors.h"
#include "settlement/payouts/OutMCardList.h"
#include "shell/mainwindow/MainForm.h"

#include <QTableWidget>
#include <QtTest>

using namespace payouttest;

class TestPayoutsDemo : public QObject
{
    Q_OBJECT
private slots:
    void entriesOpenTheListsWithTheirColours()
    {
        Session s;
        RegisterPayoutsOpeners();
        TfmMain window;
        s.demo.SignIn(window);
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.Trigger(QStringLiteral("Администрирование/Денежные переводы/Заказы на денежные переводы")));
        auto* orders = qobject_cast<TfmAdmWesternOrder*>(window.Screen(QStringLiteral("TfmAdmWesternOrder")));
        QVERIFY(orders);
        QTRY_VERIFY(orders->WasShow());
        QCOMPARE(orders->sgList->rowCount(), 6);
        const TColors& colors = *dmApi->ConfigKRV->Color;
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
        QVERIFY2(!s.Boxes().join('|').contains(QStringLiteral("E:")), qPrintable(s.Boxes().join('|')));
    }
};

QTEST_MAIN(TestPayoutsDemo)
#include "tst_PayoutsDemo.moc"
