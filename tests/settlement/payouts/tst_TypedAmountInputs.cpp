// The payouts' sums mean what was typed: a bank top-up invoice, a bank payout order and the payment of a
// poste restante invoice send the amount meant after a click into the preset, or refuse the text with the field
// named, nothing sent and the text kept.
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/text/ProgramLocale.h"
#include "settlement/payouts/AdmWesternOrderParams.h"
#include "settlement/payouts/InBank.h"
#include "settlement/payouts/OutBank.h"
#include "settlement/payouts/PosteRestante.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/login/Authorization.h"
#include "tests/standin/Demo.h"
#include "tests/support/AmountInputTable.h"
#include "tests/support/EmptyAmountInput.h"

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
using testsupport::TOpenedInput;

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

// The money-transfer order editor on the demo order; `percent` is widened past 100 so that only the typed form
// decides (the range has a test of its own).
std::function<TOpenedInput()> WesternEditor(TAmountField* TfmAdmWesternOrderParams::*field)
{
    return [field] {
        auto d = std::make_unique<TfmAdmWesternOrderParams>();
        d->FOrder = QStringLiteral("5001");
        if (!d->Fill())
            qWarning("the demo order did not load");
        TfmAdmWesternOrderParams* p = d.get();
        for (TAmountField* percent : {p->edtWesternPercent, p->edtOurPercent})
            percent->SetRange(Decimal(), std::nullopt);
        // A small typed sum still covers the commissions: no fixed part, so the recipient's total stays above zero.
        if (field == &TfmAdmWesternOrderParams::edtSum)
            for (TAmountField* fix : {p->edtWesternFix, p->edtOurFix})
                fix->setText(QStringLiteral("0"));
        else {
            // The sender pays the commissions on top: a large one typed leaves the recipient his total.
            p->rbWhoUp->setChecked(true);
            p->rbWhoDown->setChecked(false);
        }
        return Opened(std::move(d), p->*field, [p] { p->btnSaveClick(); });
    };
}

QList<TAmountInput> WesternInputs()
{
    const QString cmd = QStringLiteral("adm_setparams_western_order");
    return {
        {"transfer sum", cmd, QStringLiteral("sum"), QStringLiteral("Сумма перевода"), false, -1,
         WesternEditor(&TfmAdmWesternOrderParams::edtSum)},
        {"transfer system's percent", cmd, QStringLiteral("western_comiss_persent"),
         QStringLiteral("Комиссия системы, %"), false, -1,
         WesternEditor(&TfmAdmWesternOrderParams::edtWesternPercent)},
        {"service's percent", cmd, QStringLiteral("our_comiss_persent"), QStringLiteral("Комиссия сервиса, %"), false,
         -1, WesternEditor(&TfmAdmWesternOrderParams::edtOurPercent)},
        {"service's fixed part", cmd, QStringLiteral("our_comiss_fix"), QStringLiteral("Комиссия сервиса, фикс."),
         false, -1, WesternEditor(&TfmAdmWesternOrderParams::edtOurFix)},
    };
}

bool LoadTerritories()
{
    QString err;
    return TLocalData::UpdateCountries(err) && TLocalData::UpdateRegions(err) && TLocalData::UpdateCities(err);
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

    void everyWesternOrderAmountSendsTheAmountMeant()
    {
        Session s;
        QVERIFY(LoadTerritories());
        testsupport::WalkAmountInputs(s, WesternInputs());
        // Only the transfer sum must be given; an empty commission goes empty, as an order without one has it.
        testsupport::RefuseEmptyInputs(s, WesternInputs().mid(0, 1));
    }

    // A percent above 100 is refused naming the field, and the order is not saved.
    void westernPercentsStayWithinAHundred()
    {
        Session s;
        QVERIFY(LoadTerritories());
        TfmAdmWesternOrderParams e;
        e.FOrder = QStringLiteral("5001");
        QVERIFY(e.Fill());
        for (TAmountField* percent : {e.edtWesternPercent, e.edtOurPercent}) {
            const QString kept = percent->text();
            percent->setText(QStringLiteral("100,01"));
            s.messages->shown.clear();
            e.btnSaveClick();
            QVERIFY(s.Sent(QStringLiteral("adm_setparams_western_order")).isEmpty());
            QCOMPARE(s.Boxes(), QStringList{QStringLiteral("E:В поле \"%1\" должно быть число от 0,00 до 100,00.")
                                                .arg(percent->Caption())});
            percent->setText(kept);
        }
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
