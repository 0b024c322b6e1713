// The card payout order against the stand-in over the older command path: the cards without the row that is
// no card, whole amounts only, the order's fields, a refusal that keeps the dialog, and the card list's card
// chosen when it opens the dialog.

#include "tests/accounts/TransferTestKit.h"

#include "accounts/AccountsOpeners.h"
#include "accounts/payments/OutMCard.h"
#include "tests/shell/DialogScript.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OutMCard {

using namespace trftest;

class TestOutMCard : public QObject
{
    Q_OBJECT
private slots:
    // The "0" row is left out; a whole amount goes as typed without its groups; no decimal separator goes in.
    void orderFields()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_mcard"));
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("pay_mcard"));
        TfmOutMCard d;
        QVERIFY(d.Prepare());
        d.show();
        QCOMPARE(d.cbMCard->count(), 2);
        QCOMPARE(d.cbMCard->itemText(0), QStringLiteral("Зарплатная (4276380000001234)"));
        QCOMPARE(d.cbMCard->itemData(1).toString(), QStringLiteral("5469550000005678"));
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        d.cbZenk->setCurrentIndex(2);
        QCOMPARE(d.lblCurr->text(), QStringLiteral("978"));
        d.cbMCard->setCurrentIndex(1);
        // Whole amounts only: a sum with kopecks is refused with the field named, and nothing is sent.
        d.edtSum->setText(QStringLiteral("1 500,50"));
        d.btnOrder->click();
        QVERIFY(s.Sent(QStringLiteral("pay_mcard")).isEmpty());
        QCOMPARE(s.Boxes(), QStringList({"E:В поле \"Сумма вывода\" должно быть целое число, а не \"1 500,50\"."}));
        s.messages->shown.clear();
        d.edtSum->setText(QStringLiteral("1 500"));
        Shot(d, QStringLiteral("card-payout.png"));
        d.btnOrder->click();
        const auto sent = s.Sent(QStringLiteral("pay_mcard"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]),
                 QStringList({"mcard_num=5469550000005678", "sum=1500", "zenk=42301978000000000003"}));
        QCOMPARE(s.Boxes(), QStringList({"I:Заказ на вывод средств принят и будет обработан оператором."}));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void refusalKeepsDialog()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_mcard"));
        s.f.server->onCommand(QStringLiteral("pay_mcard"), [](const RecordedRequest&) {
            return standin::Answer::refusal(31, QStringLiteral("Недостаточно средств на счете"));
        });
        TfmOutMCard d;
        QVERIFY(d.Prepare());
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        d.edtSum->setText(QStringLiteral("700"));
        d.btnOrder->click();
        QCOMPARE(s.Boxes(), QStringList({"E:Недостаточно средств на счете"}));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.edtSum->text(), QStringLiteral("700"));
    }

    // The card list hands its card over by the box's name; the dialog opens with that card chosen.
    void openedWithCard()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_mcard"));
        RegisterAccountsOpeners();
        testsupport::DialogScript dialogs;
        QString chosen;
        dialogs.then([&](QDialog& d) {
            chosen = d.findChild<QComboBox*>(QStringLiteral("cbMCard"))->currentData().toString();
            return int(QDialog::Rejected);
        });
        QVERIFY(!RunDialog(QStringLiteral("TfmOutMCard"), {{QStringLiteral("cbMCard"), QStringLiteral("5469550000005678")}}));
        QCOMPARE(dialogs.shown, QStringList({"fmOutMCard"}));
        QCOMPARE(chosen, QStringLiteral("5469550000005678"));
    }
};

BREVANTO_QTEST(TestOutMCard)

} // namespace tst_OutMCard

#include "tst_OutMCard.moc"
