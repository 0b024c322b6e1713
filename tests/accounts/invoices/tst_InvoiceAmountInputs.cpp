// The invoices' amount inputs mean what was typed: the sum of an invoice issued, the sum paid for one received
// and a shop's terminal commission go out as the amount meant after a click into the preset, or are refused
// with the field named, nothing sent and the input kept.
#include "tests/accounts/TransferTestKit.h"

#include "accounts/invoices/OpEshopCreate.h"
#include "accounts/invoices/OpPayrequestCreate.h"
#include "core/text/ProgramLocale.h"
#include "tests/support/AmountInputTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_InvoiceAmountInputs {

using namespace trftest;
using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

// Each row gives the command, the parameter that must carry the amount, the caption a refusal must
// name, and a lambda that opens a fresh dialog and hands back its amount box with the click that
// sends it. Whatever else a dialog needs is filled in beforehand, so that a refusal can come from
// the amount alone.
QList<TAmountInput> InvoiceInputs()
{
    return {
        {"invoice issued", QStringLiteral("create_payrequest"), QStringLiteral("sum"),
         QStringLiteral("Сумма к получению"), false, -1,
         [] {
             auto d = std::make_unique<TfmOpPayrequestCreate>();
             d->Prepare();
             (void)WaitAccounts(*d->cbZenk, 3);
             d->edtIdPay->setText(QStringLiteral("123456789012345"));
             d->edtSystemNum->setText(QStringLiteral("77"));
             d->mDescription->setPlainText(QStringLiteral("Заказ № 5"));
             // The raw pointer is taken while d still owns the dialog: the three arguments below
             // are evaluated in no fixed order, so reading the box through d beside the move would
             // depend on that order. The click lambda keeps the pointer too, so it may be used
             // only while the opened dialog is alive.
             TfmOpPayrequestCreate* p = d.get();
             return Opened(std::move(d), p->edtSum, [p] { p->btnCreate->click(); });
         }},
        {"invoice paid", QStringLiteral("pay_in_payrequest"), QStringLiteral("sum"), QStringLiteral("Сумма к оплате"),
         false, -1,
         [] {
             auto d = std::make_unique<TfmOpPayrequestPay>();
             // The number goes in before Prepare, which presets the sum from the invoice it names.
             d->payrequest_num = QStringLiteral("1000000000000101");
             d->Prepare();
             (void)WaitAccounts(*d->cbZenk, 3);
             TfmOpPayrequestPay* p = d.get();
             return Opened(std::move(d), p->edtSum, [p] { p->btnPay->click(); });
         }},
        {"shop terminal commission", QStringLiteral("register_eshop"), QStringLiteral("terminal_comiss"),
         QStringLiteral("Комиссия для терминала"), false, -1,
         [] {
             auto d = std::make_unique<TfmOpEshopCreate>();
             (void)d->Prepare();
             d->edtName->setText(QStringLiteral("Книжная лавка"));
             d->edtAddress->setText(QStringLiteral("https://books.example.ru"));
             d->mDescription->setPlainText(QStringLiteral("Книги"));
             d->edtSKeys->setText(QStringLiteral("Ab3dE5gH7jK9mN1pQ3sT5vW7yZ9bC1"));
             d->edtSuccessUrl->setText(QStringLiteral("https://books.example.ru/ok"));
             d->edtFailUrl->setText(QStringLiteral("https://books.example.ru/fail"));
             // The commission under test is the terminal's, so the shop is set up as one with a
             // terminal.
             d->chTerminal->setChecked(true);
             TfmOpEshopCreate* p = d.get();
             return Opened(std::move(d), p->edtComissTerm, [p] { p->btnOk->click(); });
         }},
    };
}

} // namespace

class TestInvoiceAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    // One session serves all the rows, so the answers for the commands they lead to are loaded
    // first, the lookups as well as the three that carry an amount.
    void everyInvoiceInputSendsTheAmountMeant()
    {
        Session s;
        for (const char* cmd : {"create_payrequest", "getparams_in_payrequest", "pay_in_payrequest",
                                "getlist_paysystems", "register_eshop"})
            s.Fixture(QStringLiteral("accounts"), QLatin1String(cmd));
        testsupport::WalkAmountInputs(s, InvoiceInputs());
    }
};

BREVANTO_QTEST(TestInvoiceAmountInputs)

} // namespace tst_InvoiceAmountInputs

#include "tst_InvoiceAmountInputs.moc"
