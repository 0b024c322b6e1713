// The cash-out at the cash desk on the demo set: the account field's lookups, the owner kept or forgotten,
// the checks before the money moves, the request with the cash desk's account, and a refusal that keeps the form.
#include "tests/settlement/bankflows/BankFlowsTesting.h"

#include "core/local/ConfigKRV.h"
#include "core/text/TextUtils.h"
#include "settlement/bankflows/CashOut.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CashOut {

using namespace bankflowtest;

namespace {

const QString kLookUp = QStringLiteral("get_corr_name");
const QString kPay = QStringLiteral("sub_pay_corr");
const QString kZenk = QStringLiteral("40702810000000000011");

void Required(TfmCashOut& d)
{
    d.edtSum->setText(QStringLiteral("2500"));
    d.edtSerial->setText(QStringLiteral("АБ"));
    d.edtPage->setText(QStringLiteral("0042"));
    d.edtSymbol->setText(QStringLiteral("55"));
}

} // namespace

class TestCashOut : public QObject
{
    Q_OBJECT
private slots:
    // The owner is asked once the account is whole or the typing pauses: twenty digits typed are one request, not
    // twenty, and an account cut short is asked after the pause.
    void typingLooksUpTheWholeAccount()
    {
        Session s;
        TfmCashOut d;
        QCOMPARE(d.lblOwner->text(), QStringLiteral("<Выберите счет>"));
        d.show();
        d.edtZenk->setFocus();
        QTest::keyClicks(d.edtZenk, kZenk + QStringLiteral("9x"));
        QCOMPARE(d.edtZenk->text(), kZenk);
        QTest::qWait(TfmCashOut::kLookUpPauseMs + 200);
        const auto lookups = s.Sent(kLookUp);
        QCOMPARE(lookups.size(), 1);
        QCOMPARE(OwnParams(lookups.first()), (QStringList{"zenk=" + kZenk, "id=" + dmApi->UserKey->GetID()}));
        QCOMPARE(d.Owner(), QStringLiteral("710000000000002"));
        QCOMPARE(d.lblOwner->text(), QStringLiteral("Щукина Ёлка Эдуардовна"));
        QCOMPARE(s.Boxes(), QStringList());
        Shot(d, QStringLiteral("cash-out.png"));

        // Down to an empty field: "message429" at once and the owner of the last account stays.
        s.demo.f.server->onCommandFixture(kLookUp, QStringLiteral("standin/settlement/variants/get_corr_name_not_found.xml"));
        d.edtZenk->selectAll();
        QTest::keyClick(d.edtZenk, Qt::Key_Backspace);
        QCOMPARE(s.Boxes(), QStringList{"I:" + LangMessage("message429")});
        QCOMPARE(d.Owner(), QStringLiteral("710000000000002"));
        QCOMPARE(s.Sent(kLookUp).size(), 1);
        // A part of an account forgets the owner at once and is asked after the pause; a failed lookup says so,
        // and the payout is refused until one goes through.
        s.ClearBoxes();
        QTest::keyClicks(d.edtZenk, QStringLiteral("7"));
        QCOMPARE(d.Owner(), QString());
        QCOMPARE(s.Sent(kLookUp).size(), 1);
        QTRY_COMPARE(s.Boxes(), QStringList{"I:Все плохо....(Счет не найден)"});
        QCOMPARE(s.Sent(kLookUp).size(), 2);
        QCOMPARE(d.Owner(), QString());
        Required(d);
        s.ClearBoxes();
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{"E:Необходимо указать счет для списывания !"});
        QCOMPARE(s.Sent(kPay).size(), 0);
    }

    void checksThenPaysToTheCashDesk()
    {
        Session s;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        TfmCashOut d;
        d.edtZenk->setText(kZenk);
        QCOMPARE(d.Owner(), QStringLiteral("710000000000002"));
        Required(d);
        const QList<std::pair<std::function<void()>, QString>> wanting{
            {[&] { d.edtSum->setText("0,00"); }, "Укажите сумму списания больше нуля"},
            {[&] { d.edtSum->setText("-5"); }, "Укажите сумму списания больше нуля"},
            {[&] { d.edtSerial->clear(); }, "Заполните поле \"Серийный номер чековой книжки\"."},
            {[&] { d.edtPage->setText(" "); }, "Заполните поле \"Номер листка чековой книжки\"."},
            {[&] { d.edtSymbol->clear(); }, "Заполните поле \"Кассовый символ\"."}};
        for (const auto& [spoil, message] : wanting) {
            Required(d);
            spoil();
            s.ClearBoxes();
            d.btnOk->click();
            QCOMPARE(s.Boxes(), QStringList{"E:" + message});
        }
        QCOMPARE(s.Sent(kPay).size(), 0);

        // A refusal keeps everything as typed.
        Required(d);
        d.edtSum->setText(QStringLiteral("1 500,75"));
        s.Answer(kPay, QStringLiteral("sub_pay_corr_refused"));
        s.ClearBoxes();
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{"E:Недостаточно средств на счете"});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.edtZenk->text(), kZenk);
        QCOMPARE(d.edtSum->text(), QStringLiteral("1 500,75"));
        QCOMPARE(OwnParams(s.Sent(kPay).last()),
                 (QStringList{"zenk=" + kZenk, "sum=1500.75", "description=Выдача наличных средств с субдилерского счета",
                              "uid=710000000000002", "serial_number_checkbook=АБ", "page_number_checkbook=0042",
                              "symbol=55", "zenk_self=20202810200000000001"}));

        // Through with the close box off: the account is emptied, the rest stays for the next payout.
        Demo(s, kPay, QStringLiteral("accounts"));
        d.chkClose->setChecked(false);
        s.ClearBoxes();
        d.btnOk->click();
        QCOMPARE(s.Boxes(), (QStringList{"I:Средства списаны со счета субдилера.", "I:" + LangMessage("message429")}));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.edtZenk->text(), QString());
        QCOMPARE(d.lblOwner->text(), "<" + LangMessage("message430") + ">");
        QCOMPARE(d.edtSum->text(), QStringLiteral("0,00"));
        QCOMPARE(d.edtSerial->text(), QStringLiteral("АБ"));
        QLocale::setDefault(QLocale::c());
    }

    void cashDeskAccountFromTheSetting()
    {
        Session s;
        QCOMPARE(TMainOpt::DefaultCashDeskZenk, QStringLiteral("20202810200000000001"));
        QCOMPARE(TfmCashOut::CashDeskZenk(), TMainOpt::DefaultCashDeskZenk);
        dmApi->ConfigKRV->Main->SetCashDeskZenk(QStringLiteral("20202810200000000077"));
        TfmCashOut d;
        d.edtZenk->setText(kZenk);
        Required(d);
        d.btnOk->click();
        QCOMPARE(Param(s.Sent(kPay).last(), "zenk_self"), QStringLiteral("20202810200000000077"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Read back from Options.ini by a new settings object.
        const TConfigKRV again(dmApi->PathSettings);
        QCOMPARE(again.Main->CashDeskZenk(), QStringLiteral("20202810200000000077"));
    }
};

BREVANTO_QTEST(TestCashOut)

} // namespace tst_CashOut

#include "tst_CashOut.moc"
