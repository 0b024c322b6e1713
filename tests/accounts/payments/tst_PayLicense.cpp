// Licence purchase against the stand-in over the older command path: one item per product version with its
// row's price, currency, terms and licence state, the recalculation in the account's currency (and its hint
// without a product), the question before buying a held licence, the purchase and a refusal that keeps the
// dialog.

#include "tests/accounts/TransferTestKit.h"

#include "accounts/AccountsOpeners.h"
#include "accounts/payments/PayLicense.h"
#include "tests/shell/DialogScript.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PayLicense {

using namespace trftest;

namespace {

struct LicenseSession : Session
{
    explicit LicenseSession(bool ownPay = false)
    {
        Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_license"));
        Fixture(QStringLiteral("accounts"), QStringLiteral("get_license_price"));
        if (!ownPay)
            Fixture(QStringLiteral("accounts"), QStringLiteral("pay_license"));
    }
};

} // namespace

class TestPayLicense : public QObject
{
    Q_OBJECT
private slots:
    // Each row is one item "name version"; nothing is chosen at first; choosing shows that row's data.
    void productsAsItems()
    {
        LicenseSession s;
        TfmPayLicense d;
        QVERIFY(d.Prepare());
        QCOMPARE(d.cbProgram->count(), 3);
        QCOMPARE(d.cbProgram->itemText(0), QStringLiteral("Терминал самообслуживания 1.12"));
        QCOMPARE(d.cbProgram->itemText(1), QStringLiteral("Терминал самообслуживания 2.0"));
        QCOMPARE(d.cbProgram->itemData(1).toString(), QStringLiteral("1"));
        QCOMPARE(d.cbProgram->currentIndex(), -1);
        d.cbProgram->setCurrentIndex(1);
        QCOMPARE(d.edtPrice->text(), QStringLiteral("12\u00a0500,00"));
        QCOMPARE(d.lblCurr->text(), QStringLiteral("RUB"));
        QCOMPARE(d.mDescription->toPlainText(), QStringLiteral("Лицензия на 365 дней, до десяти терминалов"));
        QCOMPARE(d.lblLicenseIs->text(), QStringLiteral("Действует до 31.12.2024"));
        QVERIFY(d.edtPrice->isReadOnly() && d.mDescription->isReadOnly());
    }

    // Without a product the recalculation only hints; with one it asks for the chosen account's price.
    void recalculation()
    {
        LicenseSession s;
        TfmPayLicense d;
        QVERIFY(d.Prepare());
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        d.RecountClick();
        QVERIFY(s.Sent(QStringLiteral("get_license_price")).isEmpty());
        QCOMPARE(s.Boxes(), QStringList({"I:" + s.Lang("message248")}));

        d.cbProgram->setCurrentIndex(2);
        d.cbZenk->setCurrentIndex(1);
        emit d.lblRecount->linkActivated(QStringLiteral("#"));
        const auto sent = s.Sent(QStringLiteral("get_license_price"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"num_program=3", "zenk=40817840000000000002"}));
        QCOMPARE(d.edtPrice->text(), QStringLiteral("17,65"));
        Shot(d, QStringLiteral("licence.png"));
        QCOMPARE(d.lblCurr->text(), QStringLiteral("USD"));
    }

    // A held licence asks first: Cancel sends nothing, OK buys; the result closes the dialog.
    void heldLicenceAsksFirst()
    {
        LicenseSession s;
        TfmPayLicense d;
        QVERIFY(d.Prepare());
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        d.cbProgram->setCurrentIndex(1);
        s.messages->answers.enqueue(ui::Answer::Cancel);
        d.btnOk->click();
        QVERIFY(s.Sent(QStringLiteral("pay_license")).isEmpty());
        const QString question = s.Lang("message246") + "\n(Действует до 31.12.2024)\n" + s.Lang("message247");
        QCOMPARE(s.Boxes(), QStringList({"C:" + question}));
        QVERIFY(d.isVisible());

        d.btnOk->click();
        const auto sent = s.Sent(QStringLiteral("pay_license"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"zenk=40817810000000000001", "num_program=4"}));
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Лицензия приобретена."));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // A licence not held is bought without a question; a refusal keeps the dialog; no product buys nothing.
    void refusalKeepsDialog()
    {
        LicenseSession s(true);
        s.f.server->onCommand(QStringLiteral("pay_license"), [](const RecordedRequest&) {
            return standin::Answer::refusal(31, QStringLiteral("Недостаточно средств на счете"));
        });
        TfmPayLicense d;
        QVERIFY(d.Prepare());
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        d.btnOk->click();
        QVERIFY(s.Sent(QStringLiteral("pay_license")).isEmpty());
        QCOMPARE(s.Boxes(), QStringList({"I:" + s.Lang("message248")}));
        d.cbProgram->setCurrentIndex(0);
        d.btnOk->click();
        QCOMPARE(s.Sent(QStringLiteral("pay_license")).size(), 1);
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Недостаточно средств на счете"));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.cbProgram->currentIndex(), 0);
    }

    // A list that cannot be fetched opens no dialog.
    void refusedListOpensNothing()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("getlist_license"), [](const RecordedRequest&) {
            return standin::Answer::refusal(3, QStringLiteral("Нет продуктов в продаже"));
        });
        RegisterAccountsOpeners();
        testsupport::DialogScript dialogs;
        QVERIFY(!RunDialog(QStringLiteral("TfmPayLicense"), {}));
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(s.Boxes(), QStringList({"I:Нет продуктов в продаже"}));
    }
};

BREVANTO_QTEST(TestPayLicense)

} // namespace tst_PayLicense

#include "tst_PayLicense.moc"
