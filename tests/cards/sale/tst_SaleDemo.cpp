// The card sale and the card orders for resale on the demo set, through the main window's menu bar.
#include "cards/CardsOpeners.h"
#include "cards/sale/CheckingUser.h"
#include "cards/sale/MCardList.h"
#include "cards/sale/VarnelOrderList.h"
#include "core/dictionaries/LoadDB.h"
#include "platform/MemTable.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/cards/CardsTesting.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SaleDemo {

// Drives the main window through two menu paths on a demo session: first the modal card sale
// dialog, answered by a queued script, then the list of card orders, which opens as a screen of
// the window. The script searches for a client, steps to the next page and gives up the sale by
// rejecting the dialog. What it reads there goes into locals of the test, which are compared only
// after Trigger has returned.
class TestSaleDemo : public QObject
{
    Q_OBJECT
private slots:
    void cardSaleAndOrdersOnTheDemo()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterCardsOpeners();
        TfmMain window;
        demo.SignIn(window, [] {});

        testsupport::DialogScript dialogs;
        QString client;
        int found = 0;
        // Queued before Trigger, because the dialog has to be answered while that call runs. The
        // locals are captured by reference and outlive the handler.
        dialogs.then([&](QDialog& d) {
            auto* sale = qobject_cast<TfmCheckingUser*>(&d);
            // A dialog of another type is rejected at once, so found stays 0 and the comparisons
            // below fail without a null pointer being used.
            if (!sale)
                return int(QDialog::Rejected);
            sale->show();
            sale->edtSurname->setText(QStringLiteral("Щукина"));
            sale->edtEmail->setText(QStringLiteral("elka@example.org"));
            sale->btnSearch->click();
            found = sale->Users().RecordCount();
            sale->next();
            client = sale->edtName->text();
            cardstest::ScreenShot(QStringLiteral("demo-card-sale"));
            return int(QDialog::Rejected);
        });
        QVERIFY(window.Trigger(
            QStringLiteral("Операции/Пластиковые карты/Продажа карты существующему или новому пользователю")));
        QCOMPARE(dialogs.shown, QStringList{"fmCheckingUser"});
        QCOMPARE(found, 2);
        QCOMPARE(client, QStringLiteral("Щукина Ёлка Эдуардовна"));

        QVERIFY(window.Trigger(QStringLiteral("Операции/Пластиковые карты/Заявки на получение карт для продажи")));
        auto* orders = qobject_cast<TfmVarnelOrderList*>(window.Screen(QStringLiteral("TfmVarnelOrderList")));
        QVERIFY(orders);
        QCOMPARE(orders->sgList->rowCount(), 4);
        // Background work has up to 10 seconds to end, so that a message it raises is recorded
        // before the list of boxes is compared with an empty one.
        QVERIFY(QTest::qWaitFor([] { return TThreadListZenk::Running() == 0; }, 10000));
        QCOMPARE(testsupport::Boxes(*demo.messages), QStringList());
    }
};

BREVANTO_QTEST(TestSaleDemo)

} // namespace tst_SaleDemo

#include "tst_SaleDemo.moc"
