// The poste-restante payment on the demo set: the permissions of a smaller or larger sum, a search for an
// invoice that cannot be paid, and a refused payment that keeps the dialog with the invoice and the sum.
#include "PayoutTesting.h"

#include "core/dictionaries/LoadDB.h"

#include "settlement/payouts/PosteRestante.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PosteRestante {

using namespace payouttest;

class TestPosteRestante : public QObject
{
    Q_OBJECT
private slots:
    void sumsAgainstThePermissions()
    {
        const struct
        {
            double sum, amount;
            int canLess, canMore;
            bool allowed;
            const char* message;
        } cases[] = {
            {90, 100, 0, 1, false, "message307"},
            {110, 100, 0, 1, true, ""},
            {110, 100, 1, 0, false, "message308"},
            {90, 100, 1, 0, true, ""},
            {100.10, 100.1, 0, 0, true, ""},      // exactly the amount passes whatever the permissions
            {90, 100, -1, -1, true, ""},          // absent or not whole: allowed
            {110, 100, 2, 5, true, ""},
        };
        for (const auto& c : cases) {
            QString message;
            QCOMPARE(TfmPosteRestante::SumAllowed(c.sum, c.amount, c.canLess, c.canMore, message), c.allowed);
            QCOMPARE(message, QLatin1String(c.message));
        }
        QCOMPARE(TfmPosteRestante::Permission(QStringLiteral(" 0 ")), 0);
        QCOMPARE(TfmPosteRestante::Permission(QStringLiteral("0.5")), -1);
        QCOMPARE(TfmPosteRestante::Permission(QStringLiteral("нет")), -1);
        QCOMPARE(TfmPosteRestante::Permission(QString()), -1);
    }

    void searchPayAndARefusalThatKeepsTheInvoice()
    {
        Session s;
        TfmPosteRestante d;
        d.Prepare();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!d.pnlInvoice->isVisible());
        const int small = d.sizeHint().height();
        // The dialog opens at the size its panels need and keeps it as they are shown.
        const QSize opened = d.size();
        // An empty number asks for one and sends nothing.
        d.btnSearchClick();
        QCOMPARE(s.Boxes().last(), "E:" + LangMessage(QStringLiteral("message304")));
        QVERIFY(s.Sent(QStringLiteral("getparams_post_payrequest")).isEmpty());

        d.edtNumber->setText(QStringLiteral("4411"));
        d.btnSearchClick();
        QCOMPARE(s.LastParams(QStringLiteral("getparams_post_payrequest")), QStringList{"payrequest_num=4411"});
        QVERIFY(d.pnlInvoice->isVisible());
        QVERIFY(!d.pnlPay->isVisible());
        QApplication::processEvents();
        QCOMPARE(d.size(), opened);
        QCOMPARE(d.edtAmount->text(), QStringLiteral("1\u00A0250,50"));
        // The invoice's currency is the server's text, never markup.
        QCOMPARE(d.lblAmountCurr->textFormat(), Qt::PlainText);
        QCOMPARE(d.lblSumCurr->textFormat(), Qt::PlainText);
        QCOMPARE(d.edtDateIn->text(), QStringLiteral("14.01.2024"));
        QCOMPARE(d.edtActualDay->text(), QStringLiteral("14.02.2024"));
        QCOMPARE(d.FCanLess, 0);
        d.btnGoPayClick();
        QVERIFY(d.pnlPay->isVisible());
        QCOMPARE(d.edtSum->text(), QStringLiteral("1\u00A0250,50"));
        QApplication::processEvents();
        QVERIFY(d.sizeHint().height() > small);
        QCOMPARE(d.size(), opened);
        QVERIFY(d.layout()->totalMinimumSize().height() <= opened.height());
        QVERIFY(d.btnPay->visibleRegion().boundingRect().size() == d.btnPay->size());
        Shot(d, QStringLiteral("poste-restante.png"));

        // No account yet: the kit names it; a smaller sum: "message307"; nothing sent.
        QTRY_VERIFY_WITH_TIMEOUT(TThreadListZenk::Running() == 0, 30000);
        d.cbZenk->clear();
        d.btnPayClick();
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Заполните поле \"Счет списания\"."));
        d.cbZenk->addItem(QStringLiteral("RUB Основной"), QStringLiteral("100200300"));
        d.edtSum->setText(QStringLiteral("1 000,00"));
        d.btnPayClick();
        QCOMPARE(s.Boxes().last(), "E:" + LangMessage(QStringLiteral("message307")));
        QVERIFY(s.Sent(QStringLiteral("pay_payrequest")).isEmpty());

        // A larger sum passes; the refusal keeps the dialog, the invoice and the sum.
        d.edtSum->setText(QStringLiteral("1 300,00"));
        s.Answer(QStringLiteral("pay_payrequest"), QStringLiteral("pay_payrequest_refused"));
        d.btnPayClick();
        QCOMPARE(s.LastParams(QStringLiteral("pay_payrequest")),
                 QStringList({"payrequest_num=4411", "sum=1300.00", "zenk=100200300"}));
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Недостаточно средств на счете."));
        QCOMPARE(s.demo.messages->shown.last().title, LangMessage(QStringLiteral("message")));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), 0);
        QCOMPARE(d.edtSum->text(), QStringLiteral("1 300,00"));
        QCOMPARE(d.FNumber, QStringLiteral("4411"));

        // A second search finds an invoice that cannot be paid: both panels go.
        s.Answer(QStringLiteral("getparams_post_payrequest"), QStringLiteral("getparams_post_payrequest_closed"));
        d.btnSearchClick();
        QCOMPARE(s.Boxes().last(), "I:" + LangMessage(QStringLiteral("message305")));
        QCOMPARE(s.demo.messages->shown.last().title, LangMessage(QStringLiteral("message")));
        QVERIFY(!d.pnlInvoice->isVisible());
        QVERIFY(!d.pnlPay->isVisible());
        QVERIFY(d.FNumber.isEmpty());
        // An unknown number: an empty table, no message, the panels stay hidden.
        const int boxes = s.Boxes().size();
        s.Answer(QStringLiteral("getparams_post_payrequest"), QStringLiteral("getparams_post_payrequest_none"));
        d.btnSearchClick();
        QCOMPARE(s.Boxes().size(), boxes);
        // Permissions that are not whole numbers allow any sum.
        s.Answer(QStringLiteral("getparams_post_payrequest"), QStringLiteral("getparams_post_payrequest_odd"));
        d.btnSearchClick();
        QCOMPARE(d.FCanMore, -1);
        QCOMPARE(d.FCanLess, -1);
    }
};

BREVANTO_QTEST(TestPosteRestante)

} // namespace tst_PosteRestante

#include "tst_PosteRestante.moc"
