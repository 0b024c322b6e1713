// The operations' amount inputs mean what was typed: the sum bounds of an antifraud rule, and the check, form
// and count filters of the refused payments and of the payment storage go out as the number meant after a click
// into their preset, or are refused with the field named, nothing sent and the text kept.
#include "ActionTestKit.h"

#include "core/text/ProgramLocale.h"
#include "operations/antifraud/AdmAntifraud.h"
#include "operations/actions/OpSelfOperation.h"
#include "operations/antifraud/AdmPointsAntifraud.h"
#include "operations/antifraud/AntifraudSettings.h"
#include "operations/finstat/FinStOnline.h"
#include "operations/finstat/FinStSearch.h"
#include "operations/management/FreeTransactList.h"
#include "operations/reports/StNoPay.h"
#include "operations/statistics/AdmStorage.h"
#include "platform/MemTable.h"
#include "tests/standin/TariffPlanStore.h"
#include "tests/support/AmountInputTable.h"
#include "tests/support/FormLoad.h"
#include "tests/support/Keywords.h"
#include "tests/shell/WhenModal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TypedAmountInputs {

using namespace actiontest;
using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

// The lookups the rule editor and both list screens ask for, and a stored rule for every save.
struct Env : Session
{
    Env()
    {
        QString err;
        // The antifraud screen's lookup batch opens channels of its own from the key file.
        if (!f.LogInWithKeyFile(err) || !testsupport::LoadKeywords(f, err))
            qWarning("%s", qPrintable(err));
        for (const char* cmd : {"getlist_anti_fraud", "getparams_anti_fraud", "setparams_anti_fraud", "getlist_cmd",
                                "getlist_nopay", "getlist_storage", "add_anti_fraud_points", "getlist_finoperation",
                                "getlist_self_operation"})
            Fixture(QLatin1String(cmd));
        for (const auto& [cmd, folder] : {std::pair{"getlist_point", "dictionaries"}, std::pair{"getlist_how", "services"},
                                          std::pair{"getlist_level_trust", "users"},
                                          std::pair{"adm_getlist_type_passport", "dictionaries"}})
            f.server->onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/") + QLatin1String(folder)
                                                               + QLatin1Char('/') + QLatin1String(cmd)
                                                               + QStringLiteral(".xml"));
        plans = standin::installTariffPlans(*f.server, true);
        antifraudScreen = std::make_unique<TfmAdmAntifraud>(nullptr, &sheet);
        testsupport::Loaded(*antifraudScreen);
    }

    standin::TariffPlanStorePtr plans;
    QWidget sheet;
    std::unique_ptr<TfmAdmAntifraud> antifraudScreen;
};

// A new rule with its name, the bound `on` ticked and the other left off.
TAmountInput RuleBound(const char* name, const char* param, const QString& caption, bool minimum, Env& s)
{
    return {name, QStringLiteral("setparams_anti_fraud"), QLatin1String(param), caption, false, -1, [minimum, &s] {
                TfmAdmAntifraud& screen = *s.antifraudScreen;
                auto d = std::make_unique<antifraud::TfmAntifraudSettings>(
                    otAdd, QString(), screen.FDSListPoints.get(), screen.FDSListCmd.get(), screen.FDSListTariffs.get(),
                    screen.FTableLevelTrust);
                if (!d->LoadData())
                    qWarning("the rule editor's lookups did not load");
                d->edtAntifraudName->setText(QStringLiteral("Крупные платежи"));
                d->cbStage->setCurrentIndex(0);
                (minimum ? d->chkMinSum : d->chkMaxSum)->setChecked(true);
                (minimum ? d->cbMinSumRule : d->cbMaxSumRule)->setCurrentIndex(0);
                antifraud::TfmAntifraudSettings* p = d.get();
                return Opened(std::move(d), minimum ? p->edtMinSum : p->edtMaxSum, [p] { p->btnSave->click(); });
            }};
}

// The refused payments' filter `field` of a fresh screen; the others keep their presets.
TAmountInput NoPayFilter(const char* name, const char* param, const QString& caption,
                         TAmountField* TfmStNoPay::*field)
{
    return {name, QStringLiteral("getlist_nopay"), QLatin1String(param), caption, true, -1, [field] {
                auto d = std::make_unique<TfmStNoPay>(nullptr);
                d->resize(1100, 650);
                TfmStNoPay* p = d.get();
                return Opened(std::move(d), p->*field, [p] { p->btnShow->click(); });
            }};
}

TAmountInput StorageFilter(const char* name, const char* param, const QString& caption,
                           TAmountField* TfmAdmStorage::*field)
{
    return {name, QStringLiteral("getlist_storage"), QLatin1String(param), caption, true, -1, [field] {
                auto d = std::make_unique<TfmAdmStorage>(nullptr, false);
                d->resize(1100, 700);
                TfmAdmStorage* p = d.get();
                return Opened(std::move(d), p->*field, [p] { p->ShowButton()->click(); });
            }};
}

// The limit of a list screen: how many rows it asks for.
template <class Screen>
TAmountInput ListLimit(const char* name, const char* cmd)
{
    return {name, QLatin1String(cmd), QStringLiteral("num_limit"), QStringLiteral("Ограничение"), true, -1, [] {
                auto d = std::make_unique<Screen>(nullptr);
                d->resize(1100, 650);
                Screen* p = d.get();
                return Opened(std::move(d), p->edtLimit, [p] { p->ShowButton()->click(); });
            }};
}

// The cheque and form numbers of the same filters: codes, digits as typed.
QList<TAmountInput> CodeInputs()
{
    return {NoPayFilter("refused payments' check", "check", QStringLiteral("Номер чека"), &TfmStNoPay::edtCheck),
            NoPayFilter("refused payments' form", "subj_param", QStringLiteral("Номер формы"), &TfmStNoPay::edtForm),
            StorageFilter("storage check", "check", QStringLiteral("Номер чека"), &TfmAdmStorage::edtCheck)};
}

QList<TAmountInput> OperationInputs(Env& s)
{
    return {
        RuleBound("antifraud minimum sum", "min_sum", QStringLiteral("Минимальная сумма"), true, s),
        RuleBound("antifraud maximum sum", "max_sum", QStringLiteral("Максимальная сумма"), false, s),
        NoPayFilter("refused payments' count", "num_limit", QStringLiteral("Ограничение"), &TfmStNoPay::edtLimit),
        StorageFilter("storage error", "error", QStringLiteral("Ошибка"), &TfmAdmStorage::edtError),
        {"antifraud points", QStringLiteral("add_anti_fraud_points"), QStringLiteral("number"),
         QStringLiteral("Количество баллов"), false, -1,
         [] {
             auto d = std::make_unique<TFmAddAntifraudPoints>();
             d->edtUser->setText(QStringLiteral("1"));
             TFmAddAntifraudPoints* p = d.get();
             return Opened(std::move(d), p->edtPoints, [p] { p->btnSave->click(); });
         }},
        ListLimit<TfmFinStOnline>("financial statistics' limit", "getlist_finoperation"),
        ListLimit<TfmFreeTransactList>("free transactions' limit", "getlist_finoperation"),
        ListLimit<TfmOpSelfOperation>("own operations' limit", "getlist_self_operation"),
    };
}

} // namespace

class TestTypedAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    void everyOperationInputSendsTheNumberMeant()
    {
        Env s;
        testsupport::WalkAmountInputs(s, OperationInputs(s));
        testsupport::WalkCodeInputs(s, CodeInputs());
    }

    // The search of the financial statistics: its cheque number, typed as a user types it, is refused by name with
    // the search left open and nothing fetched, or fetched as typed.
    void theStatisticsSearchSendsTheChequeNumberTyped()
    {
        Env s;
        const std::pair<QString, QString> cases[] = {{QStringLiteral("сто"), QString()},
                                                     {QStringLiteral("1,5"), QString()},
                                                     {QStringLiteral("1 234"), QString()},
                                                     {QStringLiteral("123"), QStringLiteral("123")},
                                                     {QStringLiteral("0042"), QStringLiteral("0042")}};
        for (const auto& [typed, meant] : cases) {
            auto screen = std::make_unique<TfmFinStOnline>(nullptr);
            screen->resize(1100, 650);
            screen->show();
            QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
            QApplication::processEvents();
            const qsizetype before = s.Sent(QStringLiteral("getlist_finoperation")).size();
            s.messages->shown.clear();
            bool stayed = false;
            QString kept;
            WhenModal<TfmFinStSearch>([&](TfmFinStSearch* w) {
                w->edtCheckNum->clear();
                testsupport::TypeText(w->edtCheckNum, typed);
                w->btnSearch->click();
                stayed = w->isVisible();
                kept = w->edtCheckNum->text();
                if (stayed)
                    w->btnCancel->click();
            });
            screen->btnExtFilters->click();
            const auto sent = s.Sent(QStringLiteral("getlist_finoperation"));
            const QString row = QStringLiteral("typed \"%1\": ").arg(typed);
            if (meant.isEmpty()) {
                QVERIFY2(stayed && kept == typed, qPrintable(row + kept));
                QVERIFY2(sent.size() == before, qPrintable(row + QStringLiteral("was sent")));
                // The screen's own lookups may have their say meanwhile; the search says this once.
                QCOMPARE(s.Boxes().filter(QStringLiteral("Номер чека")),
                         QStringList{QStringLiteral("E:В поле \"Номер чека\" должны быть только цифры, а не \"%1\".")
                                         .arg(typed)});
            } else {
                QVERIFY2(!stayed, qPrintable(row + s.Boxes().join(u'|')));
                QVERIFY2(sent.size() == before + 1, qPrintable(row + QStringLiteral("not sent")));
                QCOMPARE(sent.last().param(QStringLiteral("check_num")), meant);
            }
        }
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
