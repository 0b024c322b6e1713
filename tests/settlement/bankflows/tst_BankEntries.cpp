// The bank income and expense on the demo set: the checks in their order, the requests of each correspondent
// option with the boxes that add fields, the provider's details, and the transfer from the provider that must
// go through before the expense is booked.
#include "tests/settlement/bankflows/BankFlowsTesting.h"

#include "settlement/bankflows/AdmBankIn.h"
#include "settlement/bankflows/AdmBankOutFlow.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include "tests/support/FormLoad.h"
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_BankEntries {

using namespace bankflowtest;

namespace {

// One refusal in the error box: the window's own words for a rule, or the kit's naming an empty input's caption.
bool OneRefusal(const QStringList& boxes, const QString& message)
{
    // There must be exactly one box. It either carries the given text in full or begins as the
    // kit's request to fill in a field; in the second case the caption that follows is not
    // compared.
    return boxes.size() == 1 && (boxes[0] == "E:" + message || boxes[0].startsWith(QStringLiteral("E:Заполните поле \"")));
}

// The two commands of an expense: the booking itself and the transfer that may have to precede it.
// The tests below count them separately to prove their order.
const QString kOut = QStringLiteral("adm_bank_out_flow");
const QString kTransfer = QStringLiteral("sub_pay_corr");

// A step pairs the message identifier of a check with the change that satisfies it. The identifier
// is a plain literal because it serves both for looking up the text and as the label of a failed
// check.
template <typename TDialog>
struct TStep
{
    const char* message;
    std::function<void(TDialog&)> mend; // makes the check pass
};

// Each check fails in its turn with its message, then passes once mended; nothing is sent meanwhile.
template <typename TDialog>
void WalkChecks(Session& s, TDialog& d, const QList<TStep<TDialog>>& steps)
{
    // The steps must stand in the order in which CheckInput tests its rules, since the earliest
    // unmet rule is the one that shows its box. If a change does not satisfy its rule, the
    // following step sees the old message again and fails.
    for (const auto& step : steps) {
        s.ClearBoxes();
        QVERIFY2(!d.CheckInput(), step.message);
        QVERIFY2(OneRefusal(s.Boxes(), LangMessage(QLatin1String(step.message))), qPrintable(s.Boxes().join(u'|')));
        step.mend(d);
    }
    // With the last rule satisfied the same input has to pass, which shows that the list of steps
    // has left no further check out.
    s.ClearBoxes();
    QVERIFY(d.CheckInput());
}

// An expense that passes the common checks.
void Common(TfmAdmBankOutFlow& d)
{
    // The correspondent is not chosen here: the gateway, provider or other option is up to the
    // caller. In the request these values appear as settlaccount=12, sum=1500.25,
    // poste_restante_num=118 and date_flow=2024-01-15.
    d.cbBank->setCurrentIndex(1);
    d.edtSum->setText(QStringLiteral("1500,25"));
    d.edtDocNum->setText(QStringLiteral("118"));
    d.memStatement->setPlainText(QStringLiteral("Оплата по договору"));
    d.dtpSend->setDate(QDate(2024, 1, 15));
}

} // namespace

class TestBankEntries : public QObject
{
    Q_OBJECT
private slots:
    // Amounts are typed as a Russian workstation writes them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    // Puts the plain C locale back once after the last test, as the default locale belongs to the
    // whole process.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void incomeChecksThenSends()
    {
        Session s;
        TfmAdmBankIn d;
        testsupport::Loaded(d);
        QCOMPARE(d.cbBank->count(), 2);
        // Two banks are loaded but none is preselected. The first step of the walk below relies on
        // this, as it expects the check for the bank to fail.
        QCOMPARE(d.cbBank->currentIndex(), -1);
        using D = TfmAdmBankIn;
        // One dialog is mended step by step, so at the end it holds a complete income that can be
        // sent as it stands. A negative sum passes the check: "-12,5" is expected in the request
        // as -12.5.
        WalkChecks<D>(s, d,
                      {{"message461", [](D& x) { x.cbBank->setCurrentIndex(0); }},
                       {"message462", [](D& x) { x.edtSum->setText("-12,5"); }}, // only zero is refused
                       {"message446", [](D& x) { x.edtDocNum->setText("77"); }},
                       {"message463", [](D& x) { x.edtName->setText("ООО Вектор"); }},
                       {"message464", [](D& x) { x.edtBik->setText("044525111"); }},
                       {"message465", [](D& x) { x.edtAccount->setText("40702810000000000001"); }},
                       {"message466", [](D& x) { x.memStatement->setPlainText("Возврат"); }}});
        // No check asks for the date, so it is set by hand to make the expected date_flow
        // independent of what the dialog starts with.
        d.dtpDate->setDate(QDate(2024, 1, 15));
        d.btnOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.Boxes(), QStringList{"I:Банковский приход проведен."});
        // The parameters are compared as an ordered list, so a missing, additional or moved one
        // fails the test. The bank chosen by index 0 goes out as account 11.
        QCOMPARE(OwnParams(s.Sent("adm_bank_in_flow").last()),
                 (QStringList{"date_flow=2024-01-15", "sum=-12.5", "settlaccount=11", "corr_bik=044525111",
                              "corr_account=40702810000000000001", "corr_poste_restante_num=77", "corr_name=ООО Вектор",
                              "statement=Возврат"}));
    }

    // The date typed over the shown one is the date booked; one the calendar has not is refused by the field's
    // caption with everything typed kept, and nothing goes.
    void typedDateIsTheDateBooked()
    {
        Session s;
        // The date function casts the dialog to its concrete class, so it must stand in the same
        // row as the open function that creates that class.
        struct Case
        {
            const char* command;
            const char* param;
            const char* caption;
            std::function<TDateField*(QDialog&)> date;
            std::function<std::unique_ptr<QDialog>()> open;
        };
        const QList<Case> cases{
            {"adm_bank_in_flow", "date_flow", "Дата проводки", [](QDialog& d) { return static_cast<TfmAdmBankIn&>(d).dtpDate; },
             [] {
                 auto d = std::make_unique<TfmAdmBankIn>();
                 testsupport::Loaded(*d);
                 d->cbBank->setCurrentIndex(0);
                 d->edtSum->setText("100");
                 d->edtDocNum->setText("77");
                 d->edtName->setText("ООО Вектор");
                 d->edtBik->setText("044525111");
                 d->edtAccount->setText("40702810000000000001");
                 d->memStatement->setPlainText("Возврат");
                 return std::unique_ptr<QDialog>(std::move(d));
             }},
            {"adm_bank_out_flow", "date_end", "Дата проводки", [](QDialog& d) { return static_cast<TfmAdmBankOutFlow&>(d).dtpDateEnd; },
             [] {
                 auto d = std::make_unique<TfmAdmBankOutFlow>();
                 testsupport::Loaded(*d);
                 Common(*d);
                 d->cbGate->setCurrentIndex(1);
                 // The posting date of an expense goes out just when its box is ticked. The
                 // gateway on the line above is needed because Common leaves the correspondent
                 // open.
                 d->chkDateEnd->setChecked(true);
                 return std::unique_ptr<QDialog>(std::move(d));
             }},
        };
        for (const Case& c : cases) {
            const std::unique_ptr<QDialog> d = c.open();
            TDateField* date = c.date(*d);
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("btnOk"));
            const QString caption = QString::fromUtf8(c.caption);
            // Selecting the shown date first makes the keys replace it instead of adding to it.
            // The text is typed key by key, so it passes through the field's own input handling.
            date->selectAll();
            QTest::keyClicks(date, QStringLiteral("31.02.2026"));
            s.ClearBoxes();
            ok->click();
            QVERIFY2(s.Sent(QLatin1String(c.command)).isEmpty(), c.command);
            // 31 February has the right shape but is not in the calendar, so the box quotes both
            // the caption and the typed text. The field must then still show it, not a
            // neighbouring real date.
            QCOMPARE(s.Boxes(), QStringList{"E:В поле \"" + caption + "\" указана несуществующая дата: \"31.02.2026\"."});
            QCOMPARE(date->text(), QStringLiteral("31.02.2026"));

            date->selectAll();
            QTest::keyClicks(date, QStringLiteral("15.06.2026"));
            ok->click();
            // The count covers both clicks on this dialog: the refused one added nothing and the
            // corrected one added a single request. The two cases use different commands, so they
            // do not disturb each other's counts.
            QVERIFY2(s.Sent(QLatin1String(c.command)).size() == 1, qPrintable(s.Boxes().join("|")));
            QCOMPARE(s.Sent(QLatin1String(c.command)).last().param(QLatin1String(c.param)), QStringLiteral("2026-06-15"));
        }
    }

    void expenseChecksInTheirOrder()
    {
        Session s;
        using D = TfmAdmBankOutFlow;
        {
            D d;
            testsupport::Loaded(d);
            // This walk starts from an empty dialog, with the gateway option in force from the
            // start. The gateway is checked before the statement, so the statement comes last.
            WalkChecks<D>(s, d,
                          {{"message447", [](D& x) { x.cbBank->setCurrentIndex(0); }},
                           {"message462", [](D& x) { x.edtSum->setText("-3"); }},
                           {"message446", [](D& x) { x.edtDocNum->setText("1"); }},
                           {"message467", [](D& x) { x.cbGate->setCurrentIndex(0); }},
                           {"message473", [](D& x) { x.memStatement->setPlainText("Пополнение"); }}});
        }
        {
            D d;
            testsupport::Loaded(d);
            Common(d);
            d.rbProvider->setChecked(true);
            d.chkTransfer->setChecked(true);
            // Common has already satisfied the shared rules, so the walk begins with those of the
            // provider. The second step is mended by unticking the transfer, which shows that its
            // rule applies just while a transfer is wanted.
            WalkChecks<D>(s, d,
                          {{"message468", [](D& x) { x.cbProvider->setCurrentIndex(0); }},
                           {"message469", [](D& x) { x.chkTransfer->setChecked(false); }}});
        }
        {
            D d;
            testsupport::Loaded(d);
            Common(d);
            d.rbOther->setChecked(true);
            WalkChecks<D>(s, d,
                          {{"message470", [](D& x) { x.edtOtherBik->setText("044525222"); }},
                           {"message471", [](D& x) { x.edtOtherAccount->setText("40802810000000000009"); }},
                           {"message472", [](D& x) { x.edtOtherName->setText("ИП Сергеев"); }}});
        }
        // The walks call CheckInput directly, so even the dialogs that end up complete must not
        // have sent an expense.
        QCOMPARE(s.Sent(kOut).size(), 0);
    }

    void providerOptionShowsDetailsAndEnablesItsControls()
    {
        Session s;
        TfmAdmBankOutFlow d;
        testsupport::Loaded(d);
        QVERIFY(d.cbGate->isEnabled());
        // The gateway option is in force at the start, so the controls of the other two options
        // are off. The own account needs two things: the provider option and the ticked transfer.
        // Choosing the provider alone leaves it disabled.
        QVERIFY(!d.cbProvider->isEnabled() && !d.gbOther->isEnabled() && !d.cbZenkSelf->isEnabled());
        QCOMPARE(d.lblDetailsValue->text(), QStringLiteral("<Выберите поставщика услуг>"));
        d.rbProvider->setChecked(true);
        QVERIFY(!d.cbGate->isEnabled() && d.cbProvider->isEnabled() && !d.cbZenkSelf->isEnabled());
        d.chkTransfer->setChecked(true);
        QVERIFY(d.cbZenkSelf->isEnabled());
        QCOMPARE(d.cbProvider->itemText(0), QStringLiteral("ООО Телесвязь (Мобильная связь, Интернет)"));
        d.cbProvider->setCurrentIndex(0);
        // The list entry joins the provider's name with its services in brackets, while the label
        // shows the services alone.
        QCOMPARE(d.lblServicesValue->text(), QStringLiteral("Мобильная связь, Интернет"));
        // The thousands in the balance are separated by a no-break space, which is why the
        // expected text spells it as an escape.
        QCOMPARE(d.lblDetailsValue->text(), QString::fromUtf8("ID: 710000000000101, счет: R200000000101 (12\u00A0500,00 RUB)"));
        // These counts are taken after the option and the provider were changed, so they also show
        // that neither change asks for the lists again.
        QCOMPARE(s.Sent("adm_getlist_how").size(), 1);
        QCOMPARE(OwnParams(s.Sent("adm_getlist_how").first()), QStringList{"out=1"});
        QCOMPARE(s.Sent("adm_getlist_provider").size(), 1);
        // The own accounts arrive from the background load.
        QTRY_VERIFY(d.cbZenkSelf->count() > 0 && !ComboGetValue(d.cbZenkSelf).isEmpty());
        // The size is fixed and the window is waited for before the picture is taken, so that it
        // shows a painted dialog of known dimensions.
        d.resize(560, 760);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Shot(d, QStringLiteral("bank-outgoing-provider.png"));
    }

    void requestsByOption()
    {
        Session s;
        struct Case
        {
            const char* name;
            std::function<void(TfmAdmBankOutFlow&)> fill;
            QStringList tail; // after "transact"
        };
        // The first case fills the commission and the posting date without ticking their boxes,
        // and its tail must hold the gateway alone. The second ticks both, and "1 000,5" typed
        // with a blank goes out as 1000.5.
        const QList<Case> cases{
            {"gate, the boxes' fields left unchecked though filled",
             [](TfmAdmBankOutFlow& d) {
                 d.cbGate->setCurrentIndex(1);
                 d.edtComiss->setText("12,00");
                 d.dtpDateEnd->setDate(QDate(2024, 1, 16));
             },
             {"gate_how=102"}},
            {"provider without the transfer, posting date and commission",
             [](TfmAdmBankOutFlow& d) {
                 d.rbProvider->setChecked(true);
                 d.cbProvider->setCurrentIndex(1);
                 d.chkDateEnd->setChecked(true);
                 d.dtpDateEnd->setDate(QDate(2024, 1, 16));
                 d.chkComiss->setChecked(true);
                 d.edtComiss->setText("1 000,5");
             },
             {"date_end=2024-01-16", "provider_id=710000000000102", "provider_zenk=R200000000102", "comiss=1000.5"}},
            {"other",
             [](TfmAdmBankOutFlow& d) {
                 d.rbOther->setChecked(true);
                 d.edtOtherBik->setText("044525222");
                 d.edtOtherAccount->setText("40802810000000000009");
                 d.edtOtherName->setText("ИП Сергеев");
             },
             {"other_corr_bik=044525222", "other_corr_account=40802810000000000009", "other_corr_name=ИП Сергеев"}},
        };
        for (const Case& c : cases) {
            TfmAdmBankOutFlow d;
            testsupport::Loaded(d);
            Common(d);
            c.fill(d);
            d.btnOk->click();
            QVERIFY2(d.result() == QDialog::Accepted, c.name);
            const QStringList own = OwnParams(s.Sent(kOut).last());
            // The first seven parameters are common to the three options, and what follows them is
            // the case's own tail. A transact of 0 stands for an expense without a preceding
            // transfer.
            QCOMPARE(own.mid(0, 7), (QStringList{"settlaccount=12", "sum=1500.25", "poste_restante_num=118",
                                                 "statement=Оплата по договору", "date_flow=2024-01-15",
                                                 "type_corr=" + d.CorrType(), "transact=0"}));
            QCOMPARE(own.mid(7), c.tail);
        }
        // None of the cases ticks the transfer, so the whole loop must leave that command unsent,
        // the provider case included.
        QCOMPARE(s.Sent(kTransfer).size(), 0);
    }

    void transferFromTheProviderComesFirstAndMustGoThrough()
    {
        Session s;
        TfmAdmBankOutFlow d;
        testsupport::Loaded(d);
        Common(d);
        // With this box off the dialog stays open after a successful booking. That lets one dialog
        // go through all the attempts below and explains why its final result is still Rejected.
        d.chkClose->setChecked(false);
        d.rbProvider->setChecked(true);
        d.cbProvider->setCurrentIndex(0);
        d.chkTransfer->setChecked(true);
        // The own accounts arrive in the background, so the test waits until one is selected. It
        // is remembered here, to be compared with the request and later with the newly chosen
        // account.
        QTRY_VERIFY(!ComboGetValue(d.cbZenkSelf).isEmpty());
        const QString own = ComboGetValue(d.cbZenkSelf);

        // A refused transfer books nothing and keeps the form.
        s.Answer(kTransfer, QStringLiteral("sub_pay_corr_refused"));
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{"E:Недостаточно средств на счете"});
        // The expense is sent after the transfer has succeeded. Sending it earlier would book
        // money that was not moved.
        QCOMPARE(s.Sent(kOut).size(), 0);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.edtSum->text(), QStringLiteral("1500,25"));

        // Through: the expense carries the transfer's transaction.
        Demo(s, kTransfer, QStringLiteral("accounts"));
        // Now the transfer goes through and the expense is refused. This is the state in which the
        // dialog has to remember the transaction it already has.
        s.Answer(kOut, QStringLiteral("adm_bank_out_flow_refused"));
        s.ClearBoxes();
        d.btnOk->click();
        const auto transfers = s.Sent(kTransfer);
        // The refused attempt was sent too, so the successful transfer is the second one.
        QCOMPARE(transfers.size(), 2);
        // The transfer repeats the provider's identifier and account and the sum of the expense.
        // Its description is put together from two message texts around the document number 118,
        // followed by the sending date as the field shows it.
        QCOMPARE(OwnParams(transfers.last()),
                 (QStringList{"uid=710000000000101", "zenk=R200000000101", "sum=1500.25",
                              "description=" + LangMessage("message474") + "118" + LangMessage("message475") +
                                  d.dtpSend->text(),
                              "zenk_self=" + own}));
        // The transaction number comes from the answer to the transfer and replaces the 0 that an
        // expense without a transfer carries.
        QCOMPARE(Param(s.Sent(kOut).last(), "transact"), QStringLiteral("8404"));
        QCOMPARE(s.Boxes(), (QStringList{"I:Средства списаны со счета субдилера.", "E:Документ с таким номером уже проведен"}));
        // The money moved already: a retry says so and books the expense without a second transfer.
        s.ClearBoxes();
        d.btnOk->click();
        // The count is still 2 while the expense again carries 8404. A third transfer at this
        // point would take the sum from the provider twice.
        QCOMPARE(s.Sent(kTransfer).size(), 2);
        QCOMPARE(Param(s.Sent(kOut).last(), "transact"), QStringLiteral("8404"));
        QCOMPARE(s.Boxes().first(), QStringLiteral("I:Перевод уже выполнен (транзакция 8404): расход проводится с ним, "
                                                   "новый перевод не отправляется."));
        // Another own account forgets it: the retry transfers to the newly chosen one.
        QVERIFY(d.cbZenkSelf->count() > 1);
        // Moves to a different entry whichever one is selected: from 0 to 1, and from any other
        // index to 0. The checks around it make sure that a second account exists and that its
        // value differs.
        d.cbZenkSelf->setCurrentIndex(d.cbZenkSelf->currentIndex() == 0 ? 1 : 0);
        const QString other = ComboGetValue(d.cbZenkSelf);
        QVERIFY(other != own);
        Demo(s, kOut);
        d.btnOk->click();
        QCOMPARE(s.Sent(kTransfer).size(), 3);
        QCOMPARE(Param(s.Sent(kTransfer).last(), "zenk_self"), other);
        QCOMPARE(d.result(), int(QDialog::Rejected)); // the close box is off: the amount is reset for the next one
        // After a booking that leaves the dialog open the sum goes back to 0, while the document
        // number stays as it was typed.
        QCOMPARE(d.edtSum->text(), QStringLiteral("0"));
        QCOMPARE(d.edtDocNum->text(), QStringLiteral("118"));
    }
};

BREVANTO_QTEST(TestBankEntries)

} // namespace tst_BankEntries

#include "tst_BankEntries.moc"
