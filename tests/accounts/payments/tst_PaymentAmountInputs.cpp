// The payments' amount inputs mean what was typed: a paid product's price and licence term and the whole sum of
// a payout to a card go out as the amount meant after a click into the preset, or are refused with the field
// named, nothing sent and the input kept.
#include "tests/accounts/TransferTestKit.h"

#include "accounts/payments/OutMCard.h"
#include "accounts/payments/RegProgram.h"
#include "core/text/ProgramLocale.h"
#include "tests/support/AmountInputTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PaymentAmountInputs {

using namespace trftest;
using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

// A new paid product with its name, version and the preset currency.
TAmountInput ProductInput(const char* name, const char* param, const char* caption, bool whole,
                          TAmountField* TfmRegProgram::*field)
{
    return {name, QStringLiteral("register_program"), QLatin1String(param), QString::fromUtf8(caption), whole, -1,
            [field] {
                auto d = std::make_unique<TfmRegProgram>();
                (void)d->Prepare();
                d->edtName->setText(QStringLiteral("Касса"));
                d->edtVersion->setText(QStringLiteral("1.0"));
                d->chPrice->setChecked(true);
                d->edtPrice->setText(QStringLiteral("10"));
                d->edtPeriod->setText(QStringLiteral("30"));
                TfmRegProgram* p = d.get();
                return Opened(std::move(d), p->*field, [p] { p->btnOk->click(); });
            }};
}

QList<TAmountInput> PaymentInputs()
{
    return {
        ProductInput("product price", "price", "Цена", false, &TfmRegProgram::edtPrice),
        ProductInput("licence term", "period", "Срок действия лицензии", true, &TfmRegProgram::edtPeriod),
        {"payout to a card", QStringLiteral("pay_mcard"), QStringLiteral("sum"), QStringLiteral("Сумма вывода"), true,
         -1,
         [] {
             auto d = std::make_unique<TfmOutMCard>();
             (void)d->Prepare();
             (void)WaitAccounts(*d->cbZenk, 3);
             TfmOutMCard* p = d.get();
             return Opened(std::move(d), p->edtSum, [p] { p->btnOrder->click(); });
         }},
    };
}

} // namespace

class TestPaymentAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    void everyPaymentInputSendsTheAmountMeant()
    {
        Session s;
        s.Fixture(QStringLiteral("dictionaries"), QStringLiteral("getlist_curr"));
        for (const char* cmd : {"getlist_type_program", "register_program", "getlist_mcard", "pay_mcard"})
            s.Fixture(QStringLiteral("accounts"), QLatin1String(cmd));
        testsupport::WalkAmountInputs(s, PaymentInputs());
    }
};

BREVANTO_QTEST(TestPaymentAmountInputs)

} // namespace tst_PaymentAmountInputs

#include "tst_PaymentAmountInputs.moc"
