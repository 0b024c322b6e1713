// The credits' amount inputs mean what was typed: the credit's sum and period, the approved and the paid-out
// sums of an application and every limit and rate of a credit type go out as the amount meant after a click
// into the preset, or are refused with the field named, nothing sent and the input kept.
#include "tests/accounts/TransferTestKit.h"

#include "accounts/credits/CreditApplication.h"
#include "accounts/credits/CreditParams.h"
#include "accounts/credits/CreditTypes.h"
#include "core/dictionaries/LocalData.h"
#include "core/text/ProgramLocale.h"
#include "tests/support/AmountInputTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CreditAmountInputs {

using namespace trftest;
using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

// Describes the credit dialogs' amount fields as rows of a table and hands them to
// WalkAmountInputs, then checks separately that the ranges of a credit type keep their order. A
// row names the request, the parameter and the caption, and carries an opener that builds a fresh
// dialog with its other inputs already filled. The opener returns the dialog, the field under test
// and a closure that presses the save button. The two row builders pick the field through a
// pointer to member, so one opener serves several fields. The session and its prepared answers
// must exist before an opener runs.
const QString kCredit = QStringLiteral("45507810000000000031");

// A new credit by the administrator, its borrower, type and terms chosen.
TAmountInput CreditInput(const char* name, const char* param, const char* caption, bool whole,
                         TAmountField* TfmPayCreditParams::*field)
{
    // The caption is Cyrillic in a char literal and has to be decoded with fromUtf8; QLatin1String
    // is enough for the ASCII parameter name. The lambda runs after this function has returned, so
    // it captures field by value.
    return {name, QStringLiteral("sub_setparams_borrow"), QLatin1String(param), QString::fromUtf8(caption), whole, -1,
            [field] {
                auto d = std::make_unique<TfmPayCreditParams>(QString(), otAdd, true);
                {
                    // Choosing a type or a borrower asks the server; the table needs neither answer.
                    const QSignalBlocker type(d->cbType), client(d->edtIDClient);
                    // An empty QComboBox makes its first added item current by itself, so the
                    // blockers have to stand before the items are added, not just before
                    // setCurrentIndex. They end with the block, and the texts below are set with
                    // signals on.
                    ComboAddItem(d->cbType, QStringLiteral("Потребительский"), QStringLiteral("1"));
                    d->cbType->setCurrentIndex(0);
                    d->edtIDClient->setText(QStringLiteral("720000000000042"));
                    ComboAddItem(d->cbStatus, QStringLiteral("Заявка"), QStringLiteral("1"));
                    d->cbStatus->setCurrentIndex(0);
                }
                d->edtOrderNum->setText(QStringLiteral("К-1"));
                // Period and sum both get an acceptable preset, so whichever of them is not under
                // test gives no reason for a refusal.
                d->edtPeriod->setText(QStringLiteral("12"));
                d->edtSum->setText(QStringLiteral("1000"));
                // Taken before the move, since d may already be empty when the other arguments are
                // evaluated. The closure does not own the dialog and is valid only while the
                // returned object keeps it.
                TfmPayCreditParams* p = d.get();
                return Opened(std::move(d), p->*field, [p] { p->btnSaveParams->click(); });
            }};
}

// A new credit type with every term filled and the template the server already holds; its ranges wide open, so
// that a typed least or greatest value keeps its order.
TAmountInput CreditTypeInput(const char* name, const char* param, const char* caption, bool whole,
                             TAmountField* TFmCreditTypes::*field)
{
    return {name, QStringLiteral("setparams_borrow_type"), QLatin1String(param), QString::fromUtf8(caption), whole, -1,
            [field] {
                auto d = std::make_unique<TFmCreditTypes>(QString(), QStringLiteral("1"), otAdd);
                {
                    const QSignalBlocker curr(d->cbCurrType), period(d->cbPeriodType);
                    ComboAddItem(d->cbCurrType, QStringLiteral("RUB"), QStringLiteral("810"));
                    d->cbCurrType->setCurrentIndex(0);
                    ComboAddItem(d->cbPeriodType, QStringLiteral("Месяц"), QStringLiteral("1"));
                    d->cbPeriodType->setCurrentIndex(0);
                    // These two are blocked from here and the first two from the top of the block,
                    // so all four combos are silent while they are filled and chosen.
                    const QSignalBlocker pay(d->cbPayType), every(d->cbPeriodPay);
                    ComboAddItem(d->cbPayType, QStringLiteral("Аннуитетный"), QStringLiteral("1"));
                    d->cbPayType->setCurrentIndex(0);
                    ComboAddItem(d->cbPeriodPay, QStringLiteral("Ежемесячно"), QStringLiteral("1"));
                    d->cbPeriodPay->setCurrentIndex(0);
                }
                d->edtName->setText(QStringLiteral("Потребительский"));
                // With the amount range at 0 to 1000000 and the period range at 0 to 100000, a
                // value typed into one end is compared with a far-off other end.
                d->edtAmountMin->setText(QStringLiteral("0"));
                d->edtAmountMax->setText(QStringLiteral("1000000"));
                d->edtPeriodMin->setText(QStringLiteral("0"));
                d->edtPeriodMax->setText(QStringLiteral("100000"));
                d->edtPersent->setText(QStringLiteral("12"));
                // The comma is the decimal mark, as in "100 000,01" further down.
                d->edtPenalty->setText(QStringLiteral("0,1"));
                d->FTemplate = QStringLiteral("<договор/>");
                d->edtTemplate->setText(kTemplateLoaded);
                TFmCreditTypes* p = d.get();
                return Opened(std::move(d), p->*field, [p] { p->btnSave->click(); });
            }};
}

QList<TAmountInput> CreditInputs()
{
    // The whole flag is true for the three periods and false for the amounts, the interest and the
    // penalty. Each row opens its own dialog, so a value typed for one cannot reach the next.
    return {
        CreditInput("credit sum", "amount", "Сумма кредита", false, &TfmPayCreditParams::edtSum),
        CreditInput("credit period", "period", "Период", true, &TfmPayCreditParams::edtPeriod),
        {"approved credit sum", QStringLiteral("extradition_amount_borrow"), QStringLiteral("amount"),
         QStringLiteral("Одобренная сумма кредита"), false, -1,
         [] {
             auto d = std::make_unique<TFmIssuanceOfCredit>();
             // The constructor takes no credit, so the account number is set on the dialog before
             // it is handed over with its button.
             d->FZenkNum = kCredit;
             TFmIssuanceOfCredit* p = d.get();
             return Opened(std::move(d), p->edtSum, [p] { p->btnOk->click(); });
         }},
        {"credit payout", QStringLiteral("extradition_borrow"), QStringLiteral("amount"),
         QStringLiteral("Сумма вывода"), false, -1,
         [] {
             auto d = std::make_unique<TFmRecordOutputBorrow>();
             // Differs from the row above in the dialog and the command; the field is again edtSum
             // and the parameter again "amount", so the command name tells the two apart.
             d->FZenkNum = kCredit;
             TFmRecordOutputBorrow* p = d.get();
             return Opened(std::move(d), p->edtSum, [p] { p->btnOk->click(); });
         }},
        CreditTypeInput("credit type least amount", "amount_min", "Минимальная сумма кредита", false,
                        &TFmCreditTypes::edtAmountMin),
        CreditTypeInput("credit type greatest amount", "amount_max", "Максимальная сумма", false,
                        &TFmCreditTypes::edtAmountMax),
        CreditTypeInput("credit type least period", "period_min", "Минимальный период", true,
                        &TFmCreditTypes::edtPeriodMin),
        CreditTypeInput("credit type greatest period", "period_max", "Максимальный период", true,
                        &TFmCreditTypes::edtPeriodMax),
        CreditTypeInput("credit type interest", "percent", "Проценты по кредиту", false, &TFmCreditTypes::edtPersent),
        CreditTypeInput("credit type penalty", "penalty", "Пени", false, &TFmCreditTypes::edtPenalty),
    };
}

} // namespace

class TestCreditAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once before the first test, so the program's locale is in force before a
    // dialog is built or an amount typed.
    void initTestCase() { ApplyProgramLocale(); }

    void everyCreditInputSendsTheAmountMeant()
    {
        Session s;
        // Lists the four commands that the rows of CreditInputs send. A row with another command
        // needs its answer added here, before the walk starts.
        testsupport::AnswerSuccess(s, {QStringLiteral("sub_setparams_borrow"),
                                       QStringLiteral("extradition_amount_borrow"), QStringLiteral("extradition_borrow"),
                                       QStringLiteral("setparams_borrow_type")});
        testsupport::WalkAmountInputs(s, CreditInputs());
    }

    // A least value above its greatest is refused naming both, the least focused, and the type is not saved.
    void creditTypeRangesKeepTheirOrder()
    {
        Session s;
        testsupport::AnswerSuccess(s, {QStringLiteral("setparams_borrow_type")});
        // The first pair is out of order by just 0,01 and the second by 1, and both are refused.
        // The third has 36 at both ends and is saved, so a range may consist of a single value.
        const struct
        {
            TAmountField* TFmCreditTypes::*low;
            TAmountField* TFmCreditTypes::*high;
            const char* lowText;
            const char* highText;
            const char* box;   // nullptr: saved
        } cases[] = {
            {&TFmCreditTypes::edtAmountMin, &TFmCreditTypes::edtAmountMax, "100 000,01", "100 000",
             "E:Значение поля \"Минимальная сумма кредита\" больше значения поля \"Максимальная сумма\"."},
            {&TFmCreditTypes::edtPeriodMin, &TFmCreditTypes::edtPeriodMax, "37", "36",
             "E:Значение поля \"Минимальный период\" больше значения поля \"Максимальный период\"."},
            {&TFmCreditTypes::edtPeriodMin, &TFmCreditTypes::edtPeriodMax, "36", "36", nullptr},
        };
        for (const auto& c : cases) {
            // Only open() is used here, so the name, parameter and caption do not matter. Each
            // case gets a new dialog with the wide ranges, then overwrites one pair.
            testsupport::TOpenedInput opened = CreditTypeInput("range", "", "", false, c.low).open();
            // The cast holds because CreditTypeInput's opener builds a TFmCreditTypes. The dialog
            // belongs to opened and lives until the end of this pass.
            auto* d = static_cast<TFmCreditTypes*>(opened.dialog.get());
            // The visibility and focus checks at the end need a window that is really on screen.
            QVERIFY(QTest::qWaitForWindowExposed(d));
            (d->*c.low)->setText(QString::fromUtf8(c.lowText));
            (d->*c.high)->setText(QString::fromUtf8(c.highText));
            // The session keeps requests from earlier cases, so the count is compared with its
            // value before the click. The shown messages are cleared for the same reason.
            const qsizetype before = s.Sent(QStringLiteral("setparams_borrow_type")).size();
            s.messages->shown.clear();
            opened.send();
            if (!c.box) {
                // A saved type adds exactly one request; the checks below concern a refusal, so
                // the loop goes on to the next case.
                QCOMPARE(s.Sent(QStringLiteral("setparams_borrow_type")).size(), before + 1);
                continue;
            }
            QCOMPARE(s.Sent(QStringLiteral("setparams_borrow_type")).size(), before);
            // The whole list is compared, so a second box beside the expected one would fail too.
            QCOMPARE(s.Boxes(), QStringList{QString::fromUtf8(c.box)});
            QVERIFY(d->isVisible());
            QCOMPARE(QApplication::focusWidget(), d->*c.low);
        }
    }
};

BREVANTO_QTEST(TestCreditAmountInputs)

} // namespace tst_CreditAmountInputs

#include "tst_CreditAmountInputs.moc"
