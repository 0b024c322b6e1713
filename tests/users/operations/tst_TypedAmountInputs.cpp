// The users' amount inputs mean what was typed: the partner percent, the amount blocking and the individual
// commission figures send the amount meant after a click into their preset, or refuse the text with the field named;
// the partner percent reads "1,5" and "1.5" alike under every machine locale; the form number is a code of digits.
#include "core/dictionaries/LocalData.h"
#include "core/text/ProgramLocale.h"
#include "tests/support/AmountInputTable.h"
#include "tests/support/ProcessLocale.h"
#include "users/list/Partners.h"
#include "users/operations/AdmBlockSumm.h"
#include "users/operations/AdmSetComiss.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <cstdlib>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TypedAmountInputs {

using namespace testsupport;

namespace {

// Fills everything except the percent, so that a save turns on the percent alone. The contract
// type is added by hand because Load is not called here. The two user IDs differ, so a parameter
// that took the wrong field would show.
std::unique_ptr<TfmPartners> PartnerDialog()
{
    auto d = std::make_unique<TfmPartners>();
    ComboAddItem(d->cbType, QStringLiteral("По договору"), QStringLiteral("1"));
    d->cbType->setCurrentIndex(0);
    d->edtReferrer->setText(QStringLiteral("100000000000001"));
    d->edtReferral->setText(QStringLiteral("100000000000002"));
    return d;
}

struct Session : SessionKit
{
    // The order matters: the login comes first, then the message recorder, then the successful
    // answers. The list names the three commands that the inputs in this file send; an input with
    // another preset needs its command added here.
    Session()
    {
        f.LogIn();
        RecordMessages();
        AnswerSuccess(*this, {QStringLiteral("setparams_partner"), QStringLiteral("adm_set_balance_block"),
                              QStringLiteral("adm_set_s_fin_individual")});
    }
};

// One figure of the individual commission, the others at their defaults.
TAmountInput CommissionInput(const char* name, const char* param, const char* caption, bool whole,
                             TAmountField* TfmAdmSetComiss::*field)
{
    // The member pointer lets one function serve every commission figure. The lambda captures it
    // by value because it runs only when the input is walked, after CommissionInput has returned.
    return {name, QStringLiteral("adm_set_s_fin_individual"), QLatin1String(param), QString::fromUtf8(caption), whole,
            -1, [field] {
                auto d = std::make_unique<TfmAdmSetComiss>(otAdd,
                                                           TCommissSet::Defaults(QStringLiteral("100000000000001")));
                // The raw pointer is taken before the move. Function arguments are evaluated in no
                // fixed order, so d.get() inside the call could already return null once
                // std::move(d) had been consumed.
                TfmAdmSetComiss* p = d.get();
                return Opened(std::move(d), p->*field, [p] { p->btnApplyClick(); });
            }};
}

// Each entry holds a function that builds its dialog, so walking the list can start from a fresh
// dialog and one entry's text does not reach another. The caption has to equal the field name the
// dialog puts into its refusal.
QList<TAmountInput> UserAmountInputs()
{
    return {
        {"partner percent", QStringLiteral("setparams_partner"), QStringLiteral("percent"), QStringLiteral("Процент"),
         false, 2,
         [] {
             auto d = PartnerDialog();
             TfmPartners* p = d.get();
             return Opened(std::move(d), p->edtPercent, [p] { p->btnSaveClick(); });
         }},
        {"amount blocking", QStringLiteral("adm_set_balance_block"), QStringLiteral("amount"), QStringLiteral("Сумма"),
         false, -1,
         [] {
             auto d = std::make_unique<TfmAdmBlockSumm>(QStringLiteral("100000000000001"));
             // An account is chosen and a comment written beforehand, which leaves the amount as
             // the only field still to be typed before btnBlockClick.
             ComboAddItem(d->cbZenk, QStringLiteral("40817810000000000001"), QStringLiteral("40817810000000000001"));
             d->cbZenk->setCurrentIndex(0);
             d->mComment->setPlainText(QStringLiteral("Проверка, Иванов"));
             TfmAdmBlockSumm* p = d.get();
             return Opened(std::move(d), p->edtAmount, [p] { p->btnBlockClick(); });
         }},
        CommissionInput("individual commission", "sys_pay_persent", "Системная комиссия", false,
                        &TfmAdmSetComiss::edtPersent),
        CommissionInput("commission plus money", "sys_pay_plusmoney", "Фиксированная комиссия", false,
                        &TfmAdmSetComiss::edtPlusMoney),
        CommissionInput("commission least amount", "sys_pay_minlimit", "Минимальная сумма", false,
                        &TfmAdmSetComiss::edtMinLimit),
        CommissionInput("commission greatest amount", "sys_pay_maxlimit", "Максимальная сумма", false,
                        &TfmAdmSetComiss::edtMaxLimit),
        CommissionInput("dealer commission", "comiss_from_dealer", "Комиссия дилера", false,
                        &TfmAdmSetComiss::edtFromDealer),
    };
}

} // namespace

class TestTypedAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. A top-level widget takes the default locale when it is
    // constructed, so the program's locale must be in force before the first dialog is built.
    void initTestCase() { ApplyProgramLocale(); }

    void everyAmountInputSendsTheAmountMeant()
    {
        Session s;
        WalkAmountInputs(s, UserAmountInputs());
        // Codes are walked apart from amounts: the form number and the two user IDs pass true for
        // whole, while every entry of UserAmountInputs passes false. The session outlives both
        // walks because their requests go to its server.
        WalkCodeInputs(s, {CommissionInput("commission form number", "form", "Номер формы", true,
                                           &TfmAdmSetComiss::edtForm),
                           CommissionInput("commission user ID", "uid", "ID пользователя", true,
                                           &TfmAdmSetComiss::edtUid),
                           {"partner referrer", QStringLiteral("setparams_partner"), QStringLiteral("referrer_uid"),
                            QStringLiteral("ID партнера"), true, -1, [] {
                                auto d = PartnerDialog();
                                TfmPartners* p = d.get();
                                return Opened(std::move(d), p->edtReferrer, [p] { p->btnSaveClick(); });
                            }}});
    }

    void underEveryMachineLocale_data() { AddMachineLocaleRows(); }
    void underEveryMachineLocale()
    {
        QFETCH(QString, locale);
        // A locale is set only in a child run. Skipping there keeps the child from starting
        // further programs.
        if (!ChildLocale().isEmpty())
            QSKIP("the parent's check");
        QString out;
        // The machine's locale belongs to the whole process, so each row needs a process of its
        // own. The child's output becomes the failure message, since its failed comparisons are
        // not recorded in this one.
        QVERIFY2(RunUnderProcessLocale("TestTypedAmountInputs", "inTheChildProgram", locale, out), qPrintable(out));
    }

    // Run by underEveryMachineLocale in a program of its own.
    void inTheChildProgram()
    {
        const QString locale = ChildLocale();
        // Qt Test also calls this slot in an ordinary run of the class, where no machine locale
        // was handed over and the checks below would mean nothing.
        if (locale.isEmpty())
            QSKIP("runs under a machine locale only");
        // The machine's locale reached the program, as it reaches a user's; the program's own then governs.
        QCOMPARE(QLocale::system().name(), SystemLocaleName(locale));
        QCOMPARE(QLocale(), ProgramLocale());
        QCOMPARE(QDoubleSpinBox().locale().decimalPoint(), QStringLiteral(","));
        // The comma belongs to Qt's locale only; the C library must still read a point. Under a C
        // locale with a decimal comma, strtod would stop at the point and return 1 instead of 1.5.
        QCOMPARE(std::strtod("1.5", nullptr), 1.5);

        Session s;
        // Both separators must give the same amount: "1,5" and "1.5" are sent as "1.50", and
        // "12,5" as "12.50". A new dialog each round keeps the earlier text out of the field.
        for (const QString& typed : {QStringLiteral("1,5"), QStringLiteral("1.5"), QStringLiteral("12,5")}) {
            auto d = PartnerDialog();
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.get()));
            ClickAndType(d->edtPercent, typed);
            d->btnSaveClick();
            // The session's server keeps the requests of all rounds, so last() picks the one this
            // save has just sent.
            QCOMPARE(s.Sent(QStringLiteral("setparams_partner")).last().param(QStringLiteral("percent")),
                     typed == QLatin1String("12,5") ? QStringLiteral("12.50") : QStringLiteral("1.50"));
        }
        // A form number is a code: digits as typed, never grouped; a blank or a mark among them is refused.
        TfmAdmSetComiss commission(otAdd, TCommissSet::Defaults(QStringLiteral("100000000000001")));
        commission.show();
        QVERIFY(QTest::qWaitForWindowExposed(&commission));
        ClickAndType(commission.edtForm, QStringLiteral("7589"));
        QCOMPARE(commission.Values().Form, QStringLiteral("7589"));
        QCOMPARE(commission.edtForm->text(), QStringLiteral("7589"));
        ClickAndType(commission.edtForm, QStringLiteral("7 589"));
        // Drops whatever was recorded before, so that the comparison below sees the boxes of this
        // click alone.
        s.messages->shown.clear();
        commission.btnApplyClick();
        QCOMPARE(s.Boxes(),
                 QStringList{QStringLiteral("E:В поле \"Номер формы\" должны быть только цифры, а не \"7 589\".")});
        // A refused text leaves the dialog open, so the user can correct the number without
        // entering the other figures again.
        QVERIFY(commission.isVisible());
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
