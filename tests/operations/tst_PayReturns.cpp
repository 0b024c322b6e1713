// Returns of payments against the stand-in: no dialog without an active gateway, the gateway that must be
// chosen, and each gateway's returns asked for with its own return account.

#include "operations/management/PayReturns.h"
#include "tests/operations/FreeTransactTestKit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PayReturns {

namespace {

using freetest::Env;

// The handler takes a copy of the rows because it runs later, when the dialog asks for the list,
// and by then the caller's braced list is gone. Each row must follow the column order num, name,
// zenk_return.
void Gateways(Env& env, const QList<QStringList>& rows)
{
    env.f.server->onCommand(QStringLiteral("adm_getlist_how"), [rows](const standin::RecordedRequest&) {
        standin::Answer a;
        a.tables = {freetest::Table(QStringLiteral("how"), {"num", "name", "zenk_return"}, rows)};
        return a;
    });
}

} // namespace

// Q_OBJECT in a .cpp file needs the include of the .moc at the end; without it the class has no
// meta-object and the link fails.
class TestPayReturns : public QObject
{
    Q_OBJECT
private slots:
    void noActiveGateway();
    void gatewayMustBeChosen();
    void twoGatewaysLoadedInTurn();
    void returnSendsBothNumbersAndReloads();
};

void TestPayReturns::noActiveGateway()
{
    Env env;
    Gateways(env, {});
    {
        // The block ends the first dialog before the handler changes, so the refusal below meets a
        // fresh one.
        TfmPayReturns dialog;
        QVERIFY(!dialog.Execute());
    }
    // value(0) yields a default request when nothing was sent, so a missing request is compared
    // like any other instead of being read out of range.
    QCOMPARE(actiontest::OwnParams(env.Sent(QStringLiteral("adm_getlist_how")).value(0)), QStringList{"active=1"});
    QVERIFY(env.Boxes().isEmpty());
    env.f.server->onCommand(QStringLiteral("adm_getlist_how"), [](const standin::RecordedRequest&) {
        return standin::Answer::refusal(3, QStringLiteral("Нет доступа"));
    });
    TfmPayReturns dialog;
    QVERIFY(!dialog.Execute());
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Нет доступа")});
}

void TestPayReturns::gatewayMustBeChosen()
{
    Env env;
    Gateways(env, {{"41", "Банковские переводы", "47422810000000000041"}});
    TfmPayReturns dialog;
    QVERIFY(dialog.Prepare());
    // The label joins all three columns, while the item's data holds the number alone.
    QCOMPARE(dialog.cbGateways->itemText(0), QStringLiteral("41 - Банковские переводы (47422810000000000041)"));
    QCOMPARE(dialog.cbGateways->itemData(0).toString(), QStringLiteral("41"));
    // Even a single gateway is not preselected. The click below therefore meets index -1, which
    // must give one error box and no request.
    QCOMPARE(dialog.cbGateways->currentIndex(), -1);
    dialog.btnLoad->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Не выбран шлюз.")});
    QVERIFY(env.Sent(QStringLiteral("getlist_finoperation_cancel_pending_payments")).isEmpty());
}

void TestPayReturns::twoGatewaysLoadedInTurn()
{
    Env env;
    // The numbers stand out of order on purpose of the check: index 0 must be 41 and index 1 must
    // be 12, so a list sorted by number would fail below.
    Gateways(env, {{"41", "Банковские переводы", "47422810000000000041"}, {"12", "Расчетный банк", "47422810000000000012"}});
    env.Fixture(QStringLiteral("getlist_finoperation_cancel_pending_payments"));
    TfmPayReturns dialog;
    QVERIFY(dialog.Prepare());
    dialog.cbGateways->setCurrentIndex(0);
    dialog.btnLoad->click();
    dialog.cbGateways->setCurrentIndex(1);
    dialog.btnLoad->click();
    const auto sent = env.Sent(QStringLiteral("getlist_finoperation_cancel_pending_payments"));
    QCOMPARE(sent.size(), 2);
    // What goes out is the gateway's zenk_return, not its number: index 0 sends the account ending
    // in 41, index 1 the one ending in 12.
    QCOMPARE(actiontest::OwnParams(sent[0]), QStringList{"zenk=47422810000000000041"});
    QCOMPARE(actiontest::OwnParams(sent[1]), QStringList{"zenk=47422810000000000012"});
    QCOMPARE(sent[0].path, QStringLiteral("/semtra/statistics.py"));
    QVERIFY(env.Boxes().isEmpty());

    // Both loads get the same fixture, so appended rows would give an even count; 3 shows that the
    // second load replaces the first.
    QCOMPARE(dialog.lvReturns->rowCount(), 3);
    QCOMPARE(dialog.lvReturns->item(0, 0)->text(), QStringLiteral("1000000000000301"));
    QCOMPARE(dialog.lvReturns->item(0, 1)->text(), QStringLiteral("16.01.2024 10:12:00"));
    // The thousands separator is a no-break space; an ordinary space here would fail the
    // comparison.
    QCOMPARE(dialog.lvReturns->item(0, 2)->text(), QStringLiteral("1\u00a0500,00"));
    QCOMPARE(dialog.lvReturns->item(0, 0)->background().color(), QColor(220, 255, 220));
    QCOMPARE(dialog.lvReturns->item(1, 0)->background().color(), QColor(236, 255, 236));
    QCOMPARE(dialog.lvReturns->item(0, 0)->foreground().color(), QColor(0, 128, 0));
    // Nothing names the returned operations: that list stays empty and "Вернуть" off.
    dialog.lvReturns->selectRow(0);
    QCOMPARE(dialog.lvReturned->rowCount(), 0);
    QVERIFY(!dialog.btnReturn->isEnabled());
    // isVisible() is true only once the window itself is shown, so the label can be checked only
    // after this.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The screen says why nothing can be returned here.
    QVERIFY(dialog.lblNoReturned->isVisible());
    QVERIFY(dialog.lblNoReturned->text().contains(QStringLiteral("код не реализован")));
    actiontest::Shot(dialog, QStringLiteral("pay-returns.png"));
}

// Nothing fills the returned operations yet; a row put there by hand shows the request "Вернуть" makes.
void TestPayReturns::returnSendsBothNumbersAndReloads()
{
    Env env;
    Gateways(env, {{"41", "Банковские переводы", "47422810000000000041"}});
    env.Fixture(QStringLiteral("getlist_finoperation_cancel_pending_payments"));
    env.Fixture(QStringLiteral("return_transact_manual"));
    TfmPayReturns dialog;
    QVERIFY(dialog.Prepare());
    dialog.cbGateways->setCurrentIndex(0);
    dialog.btnLoad->click();
    // Row 1 is the return whose number ends in 302; it must come back below as "transact_return".
    dialog.lvReturns->selectRow(1);
    dialog.lvReturned->setRowCount(1);
    // The second cell is the operation's number, the one sent as "transact". The table takes
    // ownership of the items made from these cells.
    const QStringList cells{"1", "1000000000000104", "2024-01-15 10:00:00", "250.00", "Кузнецов К.К."};
    for (int c = 0; c < cells.size(); ++c)
        dialog.lvReturned->setItem(0, c, new QTableWidgetItem(cells[c]));
    dialog.lvReturned->selectRow(0);
    QVERIFY(dialog.btnReturn->isEnabled());
    dialog.btnReturn->click();
    const auto sent = env.Sent(QStringLiteral("return_transact_manual"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(actiontest::OwnParams(sent.first()),
             (QStringList{"transact=1000000000000104", "transact_return=1000000000000302"}));
    QCOMPARE(sent.first().path, QStringLiteral("/semtra/fin.py"));
    // One request comes from the click on load, the second from the reload after a successful
    // return.
    QCOMPARE(env.Sent(QStringLiteral("getlist_finoperation_cancel_pending_payments")).size(), 2);
    // The reload also drops the row put in by hand, and with no returned operation left to select
    // the button goes off again.
    QCOMPARE(dialog.lvReturned->rowCount(), 0);
    QVERIFY(!dialog.btnReturn->isEnabled());
    QVERIFY(env.Boxes().isEmpty());
}

BREVANTO_QTEST(TestPayReturns)

} // namespace tst_PayReturns

#include "tst_PayReturns.moc"
