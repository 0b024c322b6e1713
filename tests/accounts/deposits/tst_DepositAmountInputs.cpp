// The deposits' amount inputs mean what was typed: the sum of a new deposit, the period and reward of a deposit
// type, the numbers of a type of handing over into management (its main page) and the top-up of a deposit go out
// as the amount meant after a click into the preset, or are refused with the field named, nothing sent and the
// input kept.
#include "shell/dialogs/DateField.h"
#include "tests/accounts/TransferTestKit.h"

#include "accounts/deposits/DepositParams.h"
#include "accounts/deposits/DepositTypes.h"
#include "accounts/deposits/HandlingType.h"
#include "accounts/deposits/PayDeposit.h"
#include "core/answers/HybridArray.h"
#include "core/dictionaries/LocalData.h"
#include "core/text/ProgramLocale.h"
#include "tests/support/AmountInputTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DepositAmountInputs {

using namespace trftest;
using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

// A new deposit type with every choice made.
TAmountInput DepositTypeInput(const char* name, const char* param, const char* caption, bool whole,
                              TAmountField* TFmDepositTypes::*field)
{
    return {name, QStringLiteral("setparams_deposit_type"), QLatin1String(param), QString::fromUtf8(caption), whole,
            -1, [field] {
                auto d = std::make_unique<TFmDepositTypes>(QString(), otAdd);
                ComboAddItem(d->cbTypeZenk, QStringLiteral("423 / Вклад"), QStringLiteral("3"));
                ComboAddItem(d->cbPeriodType, QStringLiteral("Месяц"), QStringLiteral("1"));
                ComboAddItem(d->cbPayCompensation, QStringLiteral("В конце срока"), QStringLiteral("1"));
                ComboAddItem(d->cbWherePayCompencation, QStringLiteral("На вклад"), QStringLiteral("1"));
                for (QComboBox* c : {d->cbTypeZenk, d->cbPeriodType, d->cbPayCompensation, d->cbWherePayCompencation})
                    c->setCurrentIndex(0);
                d->edtNameDeposit->setText(QStringLiteral("Срочный"));
                d->edtPeriod->setText(QStringLiteral("12"));
                d->edtPersentCompensation->setText(QStringLiteral("7,5"));
                // Past 100 %, so that only the typed form decides; the range has a test of its own.
                d->edtPersentCompensation->SetRange(Decimal(), std::nullopt);
                TFmDepositTypes* p = d.get();
                return Opened(std::move(d), p->*field, [p] { p->btnSave->click(); });
            }};
}

// A new type of handing over into management on its main page; the other pages' rows are not walked here.
TAmountInput HandlingInput(const char* name, const char* param, const char* caption, bool whole,
                           TAmountField* TfmTypeHandling::*field)
{
    return {name, QStringLiteral("setparams_handling_type"), QLatin1String(param), QString::fromUtf8(caption), whole,
            -1, [field] {
                auto d = std::make_unique<TfmTypeHandling>(otAdd, QString());
                d->edtName->setText(QStringLiteral("Доверительное"));
                // What a type cannot go without: a term in its unit, a weekday and a currency.
                d->edtEndPeriod->setText(QStringLiteral("30"));
                ComboAddItem(d->cbEndPeriodType, QStringLiteral("День"), QStringLiteral("1"));
                d->cbEndPeriodType->setCurrentIndex(0);
                auto* monday = new QPushButton(QStringLiteral("Пн"), d->pnlWeekdays);
                monday->setProperty("code", QStringLiteral("1"));
                monday->setCheckable(true);
                monday->setChecked(true);
                d->FWeekdayButtons.append(monday);
                d->FCurr = CreateHybridArray();
                d->FCurr->SetItems(QStringLiteral("810"), QStringLiteral("Российский рубль"));
                d->AddCurrencyRow().Curr->setCurrentIndex(0);
                d->pcMain->setCurrentIndex(0);
                TfmTypeHandling* p = d.get();
                return Opened(std::move(d), p->*field, [p] { p->btnSave->click(); });
            }};
}

QList<TAmountInput> DepositInputs()
{
    return {
        {"new deposit sum", QStringLiteral("sub_create_deposit"), QStringLiteral("amount"),
         QStringLiteral("Сумма вклада"), false, -1,
         [] {
             auto d = std::make_unique<TfmPayDepositParams>(QString(), QString(), otAdd);
             {
                 // Choosing a type asks the server for its terms; the table needs none.
                 const QSignalBlocker type(d->cbType), client(d->edtIDClient);
                 ComboAddItem(d->cbType, QStringLiteral("Срочный"), QStringLiteral("1"));
                 d->cbType->setCurrentIndex(0);
                 d->edtIDClient->setText(QStringLiteral("720000000000042"));
                 ComboAddItem(d->cbTypeCurr, QStringLiteral("RUB"), QStringLiteral("RUB"));
                 d->cbTypeCurr->setCurrentIndex(0);
             }
             TfmPayDepositParams* p = d.get();
             return Opened(std::move(d), p->edtSumDeposit, [p] { p->btnSave->click(); });
         }},
        DepositTypeInput("deposit type period", "period", "Период", true, &TFmDepositTypes::edtPeriod),
        DepositTypeInput("deposit type reward", "percent", "Вознаграждение", false,
                         &TFmDepositTypes::edtPersentCompensation),
        HandlingInput("handling accruals", "end_count", "Количество начислений", true, &TfmTypeHandling::edtEndCount),
        HandlingInput("handling term", "end_period", "Срок", true, &TfmTypeHandling::edtEndPeriod),
        HandlingInput("handling daily percent", "bonus_day_percent", "% начисления", false,
                      &TfmTypeHandling::edtBonusDayPercent),
        HandlingInput("handling fund contribution", "stabilization_fund_contribution_percent", "Отчисления в фонд",
                      false, &TfmTypeHandling::edtStabilizationFundContributionPercent),
        HandlingInput("handling fund coverage", "stabilization_fund_coverage", "Страховое покрытие", false,
                      &TfmTypeHandling::edtStabilizationFundCoverage),
        {"deposit top-up", QStringLiteral("fill_deposit_oper"), QStringLiteral("sum"), QStringLiteral("Сумма вклада"),
         false, -1,
         [] {
             auto d = std::make_unique<TfmPayDepositFillOper>();
             (void)WaitAnyAccounts(*d->cbZenk);
             {
                 const QSignalBlocker deposit(d->cbDeposit);
                 ComboAddItem(d->cbDeposit, QStringLiteral("RUB 42303810000000000517"),
                              QStringLiteral("42303810000000000517"));
                 d->cbDeposit->setCurrentIndex(0);
             }
             TfmPayDepositFillOper* p = d.get();
             return Opened(std::move(d), p->edtSum, [p] { p->btnFill->click(); });
         }},
    };
}

} // namespace

class TestDepositAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    void everyDepositInputSendsTheAmountMeant()
    {
        Session s;
        testsupport::AnswerSuccess(s, {QStringLiteral("sub_create_deposit"), QStringLiteral("setparams_deposit_type"),
                                       QStringLiteral("setparams_handling_type"), QStringLiteral("fill_deposit_oper")});
        testsupport::WalkAmountInputs(s, DepositInputs());
    }

    // The reward is a percent a year: 100 is the most, anything above is refused naming the field.
    void depositRewardIsAPercent()
    {
        Session s;
        testsupport::AnswerSuccess(s, {QStringLiteral("setparams_deposit_type")});
        for (const auto& [typed, sent] : {std::pair{"100", true}, std::pair{"100,0001", false},
                                          std::pair{"1 500,50", false}}) {
            testsupport::TOpenedInput opened =
                DepositTypeInput("reward", "percent", "Вознаграждение", false, &TFmDepositTypes::edtPersentCompensation)
                    .open();
            auto* d = static_cast<TFmDepositTypes*>(opened.dialog.get());
            d->edtPersentCompensation->SetRange(Decimal(), Decimal::fromInt(100));
            d->edtPersentCompensation->setText(QString::fromUtf8(typed));
            const qsizetype before = s.Sent(QStringLiteral("setparams_deposit_type")).size();
            s.messages->shown.clear();
            opened.send();
            QCOMPARE(s.Sent(QStringLiteral("setparams_deposit_type")).size(), before + (sent ? 1 : 0));
            if (!sent)
                QCOMPARE(s.Boxes(), QStringList{QStringLiteral(
                                        "E:В поле \"Вознаграждение\" должно быть число от 0,00 до 100,00.")});
        }
    }
};

BREVANTO_QTEST(TestDepositAmountInputs)

} // namespace tst_DepositAmountInputs

#include "tst_DepositAmountInputs.moc"
