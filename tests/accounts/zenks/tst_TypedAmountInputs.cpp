// The transfers' amount inputs mean what was typed: by user ID, to a messenger number and between own accounts
// the sum goes out as the amount meant after a click into the preset "0,00", or is refused with the field named
// and nothing is sent; so do the days of a protected deal, by ID and to a messenger number.
#include "tests/accounts/TransferTestKit.h"

#include "accounts/payments/OpPayUin.h"
#include "accounts/zenks/OpPayID.h"
#include "accounts/zenks/PayZenk.h"
#include "core/text/ProgramLocale.h"
#include "tests/support/AmountInputTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TypedAmountInputs {

using namespace trftest;
using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

QList<TAmountInput> TransferInputs()
{
    return {
        {"transfer by ID", QStringLiteral("pay_id"), QStringLiteral("sum"), QStringLiteral("Сумма перевода"), false, -1,
         [] {
             auto d = std::make_unique<TfmOpPayID>();
             (void)WaitAccounts(*d->cbZenk, 3);
             d->edtZenkPay->setText(QStringLiteral("4230197800000003"));
             TfmOpPayID* p = d.get();
             return Opened(std::move(d), p->edtSumm, [p] { p->btnPay->click(); });
         }},
        {"transfer to a messenger number", QStringLiteral("pay_uin"), QStringLiteral("sum"),
         QStringLiteral("Сумма перевода"), false, -1,
         [] {
             auto d = std::make_unique<TfmOpPayUin>();
             (void)WaitAccounts(*d->cbZenk, 3);
             d->edtUin->setText(QStringLiteral("79001234567"));
             TfmOpPayUin* p = d.get();
             return Opened(std::move(d), p->edtSum, [p] { p->btnOk->click(); });
         }},
        {"transfer between own accounts", QStringLiteral("transfer_zenk"), QStringLiteral("summ"),
         QStringLiteral("Сумма перевода"), false, -1,
         [] {
             auto d = std::make_unique<TfmPayZenk>();
             (void)WaitAccounts(*d->cbZenkFrom, 3);
             (void)WaitAccounts(*d->cbZenkTo, 3);
             d->cbZenkTo->setCurrentIndex(2);
             TfmPayZenk* p = d.get();
             return Opened(std::move(d), p->edtSumm, [p] { p->btnPay->click(); });
         }},
        {"protection days", QStringLiteral("pay_id"), QStringLiteral("protect_day"), QStringLiteral("Срок протекции"),
         true, -1,
         [] {
             auto d = std::make_unique<TfmOpPayID>();
             (void)WaitAccounts(*d->cbZenk, 3);
             d->edtZenkPay->setText(QStringLiteral("4230197800000003"));
             d->edtSumm->setText(QStringLiteral("100"));
             d->chkProtect->setChecked(true);
             // The longest term, so that "1 500" is in range and only its form decides.
             d->udProtectDay->SetRange(Decimal(), Decimal::fromInt(99999));
             TfmOpPayID* p = d.get();
             return Opened(std::move(d), p->udProtectDay, [p] { p->btnPay->click(); });
         }},
        {"protection days to a messenger number", QStringLiteral("pay_uin"), QStringLiteral("protect_day"),
         QStringLiteral("Срок протекции"), true, -1,
         [] {
             auto d = std::make_unique<TfmOpPayUin>();
             (void)WaitAccounts(*d->cbZenk, 3);
             d->edtUin->setText(QStringLiteral("79001234567"));
             d->edtSum->setText(QStringLiteral("100"));
             d->chkProtect->setChecked(true);
             d->edtProtectDay->SetRange(Decimal(), Decimal::fromInt(99999));
             TfmOpPayUin* p = d.get();
             return Opened(std::move(d), p->edtProtectDay, [p] { p->btnOk->click(); });
         }},
    };
}

} // namespace

class TestTypedAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    void everyTransferInputSendsTheAmountMeant()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("pay_id"));
        testsupport::AnswerSuccess(s, {QStringLiteral("pay_uin"), QStringLiteral("transfer_zenk")});
        testsupport::WalkAmountInputs(s, TransferInputs());
    }

    // A term beyond the longest is refused with the range, and nothing goes out.
    void protectionDaysStayInTheirRange()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("pay_id"));
        TfmOpPayID d;
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        d.edtZenkPay->setText(QStringLiteral("4230197800000003"));
        d.edtSumm->setText(QStringLiteral("100"));
        d.chkProtect->setChecked(true);
        d.udProtectDay->setText(QStringLiteral("1000"));
        d.btnPay->click();
        QVERIFY(s.Sent(QStringLiteral("pay_id")).isEmpty());
        QCOMPARE(s.Boxes(), QStringList{QStringLiteral("E:В поле \"Срок протекции\" должно быть число от 0 до 999.")});
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
