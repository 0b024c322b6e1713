// The payouts' sums mean what was typed: a bank top-up invoice, a bank payout order and the payment of a
// poste restante invoice send the amount meant after a click into the preset, or refuse the text with the field
// named, nothing sent and the text kept.
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/text/ProgramLocale.h"
#include "settlement/payouts/InBank.h"
#include "settlement/payouts/OutBank.h"
#include "settlement/payouts/PosteRestante.h"
#include "shell/login/Authorization.h"
#include "tests/standin/Demo.h"
#include "tests/support/AmountInputTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TypedAmountInputs {

using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

// The demo set with the demo user's key-file login, as the payout dialogs meet it.
struct Session : testsupport::SessionKit
{
    Session()
    {
        QString error;
        if (!standin::installDemo(*f.server, user, {}, &error))
            throw std::runtime_error(error.toStdString());
        RecordMessages();
        LogInWithKeyFile();
        f.api->UserKey->SetAccessComands(ParseAccessCommands(user.accessCommands));
        // An invoice that takes any sum, so that only the typed text decides.
        f.server->onCommandFixture(QStringLiteral("getparams_post_payrequest"),
                                   QStringLiteral("standin/settlement/variants/getparams_post_payrequest_odd.xml"));
    }
    const standin::DemoUser user;
};

QList<TAmountInput> PayoutInputs()
{
    return {
        {"bank top-up", QStringLiteral("create_bankorder"), QStringLiteral("sum"), QStringLiteral("Сумма"), false, -1,
         [] {
             auto d = std::make_unique<TfmInBank>();
             d->Prepare();
             ComboSetValue(d->cbCountry, QStringLiteral("643"));
             d->cbBank->setCurrentIndex(1);
             TfmInBank* p = d.get();
             return Opened(std::move(d), p->edtSum, [p] { p->btnCreate->click(); });
         }},
        {"bank payout", QStringLiteral("order_bankout"), QStringLiteral("sum"), QStringLiteral("Сумма"), true, -1,
         [] {
             auto d = std::make_unique<TfmOutBank>();
             d->Prepare();
             ComboSetValue(d->cbCountry, QStringLiteral("1"));
             d->mStatement->setPlainText(QStringLiteral("Перевод"));
             TfmOutBank* p = d.get();
             // The accounts come by a request of their own.
             if (!QTest::qWaitFor([p] { return !ComboGetValue(p->cbZenk).isEmpty(); }))
                 qWarning("the payout's accounts did not load");
             return Opened(std::move(d), p->edtSum, [p] { p->btnOrder->click(); });
         }},
        {"poste restante payment", QStringLiteral("pay_payrequest"), QStringLiteral("sum"), QStringLiteral("Сумма"),
         false, -1,
         [] {
             auto d = std::make_unique<TfmPosteRestante>();
             d->Prepare();
             d->edtNumber->setText(QStringLiteral("4412"));
             d->btnSearchClick();
             d->btnGoPayClick();
             d->cbZenk->clear();
             d->cbZenk->addItem(QStringLiteral("RUB Основной"), QStringLiteral("100200300"));
             TfmPosteRestante* p = d.get();
             return Opened(std::move(d), p->edtSum, [p] { p->btnPay->click(); });
         }},
    };
}

} // namespace

class TestTypedAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    void everyPayoutSumSendsTheAmountMeant()
    {
        Session s;
        testsupport::WalkAmountInputs(s, PayoutInputs());
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
