// Invoices and e-shops on the demo set through the main window's menu bar: each invoice kind in its own tab with
// the demo's rows, and the e-shop list with its two shops.
#include "accounts/AccountsOpeners.h"
#include "accounts/invoices/OpEshopList.h"
#include "accounts/invoices/OpPayrequestCreate.h"
#include "accounts/invoices/OpPayrequestList.h"
#include "core/dictionaries/LoadDB.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PayrequestDemo {

class TestPayrequestDemo : public QObject
{
    Q_OBJECT
private slots:
    void invoicesAndShopsOnTheDemo()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterAccountsOpeners();
        TfmMain window;
        demo.SignIn(window, [] {});

        QVERIFY(window.Trigger(QStringLiteral("Операции/Счета к оплате/Список выписанных Вами счетов")));
        QWidget* outSheet = window.Sheet(QStringLiteral("tsOpListOutPayrequest"));
        auto* out = outSheet->findChild<TfmOpPayrequestList*>();
        QVERIFY(out);
        QCOMPARE(out->type_payrequest, QStringLiteral("out"));

        // The other kind gets a tab of its own; the first stays where it is.
        QVERIFY(window.Trigger(QStringLiteral("Операции/Счета к оплате/Список полученных на оплату счетов")));
        QWidget* inSheet = window.Sheet(QStringLiteral("tsOpListInPayrequest"));
        auto* in = inSheet->findChild<TfmOpPayrequestList*>();
        QVERIFY(in && in != out);
        QCOMPARE(in->type_payrequest, QStringLiteral("in"));
        QCOMPARE(outSheet->findChild<TfmOpPayrequestList*>(), out);
        QCOMPARE(window.pgCtrlMain->currentWidget(), inSheet);

        // Each again only brings its own tab forward.
        QVERIFY(window.Trigger(QStringLiteral("Операции/Счета к оплате/Список выписанных Вами счетов")));
        QCOMPARE(window.pgCtrlMain->currentWidget(), outSheet);
        QCOMPARE(outSheet->findChildren<TfmOpPayrequestList*>().size(), 1);

        in->btnShow->click();
        out->btnShow->click();
        QCOMPARE(in->sgList->rowCount(), 6);
        QCOMPARE(out->sgList->rowCount(), 4);

        QVERIFY(window.Trigger(QStringLiteral("Операции/Электронные магазины")));
        auto* shops = qobject_cast<TfmOpEshopList*>(window.Screen(QStringLiteral("TfmOpEshopList")));
        QVERIFY(shops);
        QCOMPARE(shops->sgList->rowCount(), 3);

        // Issuing opens the invoice dialog with its issue panel.
        testsupport::DialogScript dialogs;
        bool issuing = false;
        dialogs.then([&](QDialog& d) {
            auto* invoice = qobject_cast<TfmOpPayrequestCreate*>(&d);
            issuing = invoice && invoice->editing && invoice->pnlCreate->isVisibleTo(invoice);
            return int(QDialog::Rejected);
        });
        QVERIFY(window.Trigger(QStringLiteral("Операции/Счета к оплате/Выписать счет к оплате")));
        QCOMPARE(dialogs.shown, QStringList{"fmOpPayrequestCreate"});
        QVERIFY(issuing);
        // The dialog's background account list ends before the session does.
        QVERIFY(QTest::qWaitFor([] { return TThreadListZenk::Running() == 0; }, 10000));
        QCOMPARE(testsupport::Boxes(*demo.messages), QStringList());
    }
};

BREVANTO_QTEST(TestPayrequestDemo)

} // namespace tst_PayrequestDemo

#include "tst_PayrequestDemo.moc"
