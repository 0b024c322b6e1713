// The main window's card-sale, own-card, cheque and gift-card entries: live once the card subsystem registered its
// openers, each gated by its own command number.
#include "cards/CardsOpeners.h"
#include "cards/sale/VarnelOrderList.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "shell/Openers.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/cards/sale/SaleTesting.h"

#include <QTabWidget>
#include <QTableWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SaleEntries {

using namespace saletest;

namespace {

// Pairs menu paths with the command numbers that gate them, and the test below walks the table
// several times. It checks each path's number, signs in with all those numbers granted, sees the
// entries unavailable while no opener is registered, and available after RegisterCardsOpeners. One
// entry is then really opened. Rows 1, 2 and 5 are also used by position, so a new row belongs at
// the end.
const QList<QPair<QString, int>> kEntries = {
    {QStringLiteral("Операции/Пластиковые карты/Продажа карты существующему или новому пользователю"), 36529},
    {QStringLiteral("Операции/Пластиковые карты/Продажа карты с существующему или новому пользователю"), 36529},
    {QStringLiteral("Операции/Пластиковые карты/Продажа карты новому пользователю"), 36529},
    {QStringLiteral("Операции/Пластиковые карты/Список карт"), 36411},
    {QStringLiteral("Операции/Пластиковые карты/Заказ новой карты"), 36414},
    {QStringLiteral("Операции/Пластиковые карты/Заявки на получение карт для продажи"), 36451},
    {QStringLiteral("Операции/Электронные чеки/Создать электронный чек"), 53104},
    {QStringLiteral("Операции/Электронные чеки/Список выписанных чеков"), 53101},
    {QStringLiteral("Операции/Электронные чеки/Проверка чека"), 53102},
    {QStringLiteral("Операции/Электронные чеки/Активация чека"), 53103},
    {QStringLiteral("Платежи и переводы/Пополнить счет/Электронным чеком"), 53103},
    {QStringLiteral("Пин-коды/Купить пин-коды"), 37201},
    {QStringLiteral("Операции/GIFT-карты/Купить GIFT-карту"), 36124},
    {QStringLiteral("Операции/GIFT-карты/Купить GIFT-VIP"), 36124},
    {QStringLiteral("Операции/GIFT-карты/Получить GIFT бесплатно"), 36124},
};

} // namespace

class TestSaleEntries : public QObject
{
    Q_OBJECT

private slots:
    void entriesAreLiveAndGatedByTheirNumbers()
    {
        Session t;
        ServeSale(*t.f.server);
        // The openers are reached through a global function and outlive a single window. What an
        // earlier test registered would make the entries available too soon and break the first
        // availability check.
        Openers().Clear();
        QList<int32_t> granted;
        auto w = std::make_unique<TfmMain>();
        // Runs during the sign-in click, not here. It reads granted by reference, so it sees the
        // numbers that the loop below has added by then; clicking before that loop would grant
        // nothing.
        w->Authorize = [&](QString& server) {
            t.f.api->UserKey->SetAccessComands(granted);
            t.f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Стенд");
            return true;
        };
        for (const auto& [key, number] : kEntries) {
            const TMainEntry* e = FindMainEntry(key);
            QVERIFY2(e, qPrintable(key));
            QCOMPARE(e->Command, number);
            // Shared numbers are simply added again, for example 36529 three times.
            granted << number;
        }
        w->mMnInputClick();
        QVERIFY(w->LoggedIn());
        // The rights are complete at this point, so the absent openers are the only thing the test
        // has left out, and registering them is the only change before the next loop.
        for (const auto& [key, number] : kEntries)
            QVERIFY2(!w->EntryAvailable(key), qPrintable(key));
        RegisterCardsOpeners();
        for (const auto& [key, number] : kEntries)
            QVERIFY2(w->EntryAvailable(key), qPrintable(key));
        // Rows 1 and 2 share the command 36529 and differ in the NewUser argument. An absent
        // argument also reads as false, so row 1 passes with or without it.
        QCOMPARE(FindMainEntry(kEntries[2].first)->Args.value(QStringLiteral("NewUser")).toBool(), true);
        QCOMPARE(FindMainEntry(kEntries[1].first)->Args.value(QStringLiteral("NewUser")).toBool(), false);

        // The card orders for resale open in their tab with the orders listed.
        QVERIFY(w->Trigger(kEntries[5].first));
        auto* orders = qobject_cast<TfmVarnelOrderList*>(w->Screen(QStringLiteral("TfmVarnelOrderList")));
        QVERIFY(orders);
        QCOMPARE(orders->sgList->rowCount(), 4);
        // The window is destroyed while the openers are still registered; only then are they
        // cleared, so that the next test starts without them.
        w.reset();
        Openers().Clear();
    }
};

BREVANTO_QTEST(TestSaleEntries)

} // namespace tst_SaleEntries

#include "tst_SaleEntries.moc"
