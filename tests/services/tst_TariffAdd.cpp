// The plan editor and the plans list against the stand-in's plan store: new plan, edit, copy, moves that
// survive a reload, deletions, and the list's actions.
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "services/tariffs/AdmDealerTariff.h"
#include "services/tariffs/TariffAdd.h"
#include "services/tariffs/TariffItem.h"
#include "tests/services/TariffTesting.h"
#include "tests/shell/WhenModal.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TariffAdd {

using namespace standin;
using namespace tarifftest;
using testsupport::DialogScript;

namespace {

// Meant for a script step that meets the plan editor. For another dialog the cast gives null and
// there is no object to refer to, so steps must be queued in the order in which the dialogs open.
TfmTariffAdd& Plan(QDialog& d)
{
    return *qobject_cast<TfmTariffAdd*>(&d);
}

// Codes handed out by the store, kept in the order of creation. The tests compare against these
// and not against literal codes, so rules[0] is "Первое" wherever the rule has been moved to.
struct Seeded
{
    QString plan;
    QStringList rules, limits;
};

// A plan with three rules and two limits, and the reference lists of the plan editor's batch.
Seeded Seed(Env& e)
{
    e.f.server->onCommandFixture(QStringLiteral("getlist_cmd"), QStringLiteral("standin/operations/getlist_cmd.xml"));
    e.f.server->onCommandFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml"));
    e.f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
    e.f.server->onCommandFixture(QStringLiteral("adm_getlist_type_passport"),
                                 QStringLiteral("standin/dictionaries/adm_getlist_type_passport.xml"));
    // The gateways are answered from code rather than from a file. unreadableGateways registers
    // its own handler for the same command after Seed, and that order lets the refusal take
    // effect.
    e.f.server->onCommand(QStringLiteral("getlist_how"), [](const RecordedRequest&) {
        return usertest::WithTables({usertest::Table("hows", {"num", "name", "protocol"},
                                                     {{"11", "Шлюз А", "http"}, {"13", "Шлюз В", "soap"}})});
    });
    Seeded s;
    // The passports "11,21" are the ones the tests pass to SetTariffPlanAsync for this plan, so
    // both places have to agree.
    s.plan = e.store->addPlan(QStringLiteral("Базовый"), QStringLiteral("11,21"));
    // The rules differ in nothing but their comment and their code, so a test on their order
    // cannot be satisfied by other values.
    for (const char* comment : {"Первое", "Второе", "Третье"})
        s.rules << e.store->addRule(s.plan, {{"comment", QString::fromUtf8(comment)}, {"pay_commission_active", "1"},
                                             {"pay_commission_percent", "1.50"}});
    for (const char* comment : {"Day", "Month"})
        s.limits << e.store->addLimit(s.plan, {{"comment", QString::fromUtf8(comment)}, {"limit_strategy", "unlimited"}});
    return s;
}

// The texts a grid column shows, row by row, as the view draws them.
QStringList ShownColumn(TGrid& grid, const QString& field)
{
    QStringList out;
    QTableView* view = grid.View();
    const int column = TMemTableModel::ColumnOfField(grid.FindColumn(field));
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, column);
        // A delegate can turn a stored code into a caption while drawing, without the model
        // knowing. Reading the model alone would then give the code, so the text is passed through
        // displayText when the cell has such a delegate.
        const auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index));
        out << (delegate ? delegate->displayText(index.data(), QLocale()) : index.data().toString());
    }
    return out;
}

// Lists the codes in the table's present row order, which is what the move buttons change. Rows
// are read by number, so the current record a test has set plays no part.
QStringList Codes(const TMemTable* table)
{
    QStringList codes;
    for (int row = 0; row < table->RecordCount(); ++row)
        codes << table->Cell(row, table->FieldByName(QStringLiteral("code"))).toString();
    return codes;
}

} // namespace

// There is no shared recorder here: each test makes its own Env, which brings the server, the plan
// store and the recorded messages, so the plans of one test are not seen by another.
class TestTariffAdd : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the set-up is done by the time the editors
    // open.
    void initTestCase() { InitGSxBigInt(); }

    // A new plan: the first save creates it and keeps the dialog open for its rules and limits; the second
    // sends the plan's values with empty sort strings and closes.
    void newPlanSavedTwice()
    {
        Env e;
        // The returned codes are not needed: this test wants just the reference lists that the
        // editor loads, not the seeded plan.
        Seed(e);
        DialogScript script;
        QStringList states;
        // The step is queued before the editor is opened, because SetTariffPlanAsync below returns
        // only after the dialog has closed.
        script.then([&](QDialog& d) {
            TfmTariffAdd& p = Plan(d);
            // Each state is a row of digits: the add button for rules, the one for limits and,
            // after the save, the dialog's result. "00" means both are off while the plan does not
            // exist; "110" means both are on and the result is still 0, so the first save did not
            // accept the dialog.
            states << QString::number(p.btnAdd->isEnabled()) + QString::number(p.btnAddLimit->isEnabled());
            p.edtTariffName->setText(QStringLiteral("Новый"));
            p.btnSave->click();
            states << QString::number(p.btnAdd->isEnabled()) + QString::number(p.btnAddLimit->isEnabled())
                          + QString::number(d.result());
            p.btnSave->click();
            return d.result();
        });
        // The arguments are the passports, the name, the plan's code and the mode. otAdd with an
        // empty code starts a new plan; with a code, as in copyPlan, it makes a copy.
        QVERIFY(SetTariffPlanAsync(QString(), QString(), QString(), otAdd));
        QCOMPARE(states, (QStringList{"00", "110"}));
        QVERIFY(e.Requests("getlist_tariff_plan_rules").size() <= 1);
        QCOMPARE(usertest::OwnParams(e.Requests("add_tariff_plan").value(0)),
                 (QStringList{"name=Новый", "passports_allow="}));
        // The store chooses the code, so the test takes it from the request and then expects the
        // same one in the complete list below. If the request had not been sent, the code would be
        // empty and the next line would fail.
        const QString code = e.Requests("setparams_tariff_plan").value(0).param("tariff_plan");
        QVERIFY(!code.isEmpty());
        QCOMPARE(usertest::OwnParams(e.Requests("setparams_tariff_plan").value(0)),
                 (QStringList{"tariff_plan=" + code, "name=Новый", "passports_allow=", "rule_sort=", "limit_sort="}));
    }

    // Rules moved, then one edited and saved: the reload keeps the moved order, and the plan's save sends it
    // and closes; a rule's deletion asks first, a limit's does not.
    void movesSurviveReload()
    {
        Env e;
        const Seeded s = Seed(e);
        DialogScript script;
        QStringList afterEdit;
        script.then([&](QDialog& d) {
            TfmTariffAdd& p = Plan(d);
            // The step returns an int, so QVERIFY, which returns without a value, cannot be used
            // inside it. A wrong starting order instead rejects the dialog, and the QVERIFY around
            // SetTariffPlanAsync then fails.
            if (Codes(p.DataSet()) != s.rules || !p.btnFieldsUp->isEnabled())
                return int(QDialog::Rejected);
            // Records count from 0, so the third rule is moved up over the second. The first rule
            // then moves down from the top, past the third.
            p.DataSet()->SetRecNo(2);
            p.btnFieldsUp->click();                 // 1, 3, 2
            p.DataSet()->SetRecNo(0);
            p.btnFieldsDown->click();               // 3, 1, 2
            // After the two moves the second row holds the first rule, which is why the saved rule
            // is expected to be rules[0].
            p.DataSet()->SetRecNo(1);
            // This click does not return until the rule editor has closed, and the second step of
            // the script runs inside it. By the next line the rules have been loaded again.
            p.btnEdit->click();                     // the rule editor: saved below
            afterEdit = Codes(p.DataSet());
            // The answer has to wait in the queue before the click, as the question is answered at
            // once. The limit's deletion takes none, and the count of one confirmation below
            // proves it.
            e.messages->answers.enqueue(ui::Answer::Cancel);
            p.btnDel->click();                      // asked and declined
            p.DataSetLimit()->SetRecNo(0);
            p.btnDelLimit->click();                 // not asked
            p.btnSave->click();
            return d.result();
        });
        script.then([](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
            return d.result();
        });
        QVERIFY(SetTariffPlanAsync(QStringLiteral("11,21"), QStringLiteral("Базовый"), s.plan, otEdit));
        QCOMPARE(e.Param("setparams_tariff_plan_rule", "tariff_plan_rule"), s.rules[0]);
        // One request is from opening the plan and one follows the saved rule. The moves and the
        // declined deletion add none, so the new order lives in the editor until the plan is
        // saved.
        QCOMPARE(e.Requests("getlist_tariff_plan_rules").size(), 2);
        QCOMPARE(afterEdit, (QStringList{s.rules[2], s.rules[0], s.rules[1]}));
        QVERIFY(e.Requests("del_tariff_plan_rule").isEmpty());
        QCOMPARE(e.Shown(ui::MessageKind::Confirmation).value(0).text, QStringLiteral("Удалить условие комиссии по тарифу?"));
        QCOMPARE(e.Shown(ui::MessageKind::Confirmation).size(), 1);
        QCOMPARE(e.Param("del_tariff_plan_limit", "code"), s.limits[0]);
        // Positions count from 1 and follow the moved rows: with rules A, B and C in seeded order,
        // the string is C=1&A=2&B=3.
        QCOMPARE(e.Param("setparams_tariff_plan", "rule_sort"),
                 QStringLiteral("%1=1&%2=2&%3=3").arg(s.rules[2], s.rules[0], s.rules[1]));
        // The first limit was deleted, so the remaining one moves up from position 2 to 1.
        QCOMPARE(e.Param("setparams_tariff_plan", "limit_sort"), s.limits[1] + QStringLiteral("=1"));
        QCOMPARE(e.Param("setparams_tariff_plan", "name"), QStringLiteral("Базовый"));
        QCOMPARE(e.Param("setparams_tariff_plan", "passports_allow"), QStringLiteral("11,21"));
        // Asks the store itself, which shows that the string sent was understood and the order
        // kept, not just that it was sent.
        QCOMPARE(e.store->rules(s.plan).value(0).code, s.rules[2]);
    }

    // A copy shows the source read-only with an empty name; its save creates the plan, copies each rule with
    // its source position and each limit as "… CLONE", and goes on editing the new plan.
    void copyPlan()
    {
        Env e;
        const Seeded s = Seed(e);
        DialogScript script;
        QStringList seen;
        script.then([&](QDialog& d) {
            TfmTariffAdd& p = Plan(d);
            // Four values before the first save: the empty name, the source's passports, its three
            // rules and a 0 that stands for none of the four buttons being enabled. Two more
            // follow after the save.
            seen << p.edtTariffName->text() << p.cePassports->text() << QString::number(p.DataSet()->RecordCount())
                 << QString::number(p.btnEdit->isEnabled() || p.btnAdd->isEnabled() || p.btnEditLimit->isEnabled()
                                    || p.btnFieldsUp->isEnabled());
            // Pictures are taken only on request through the environment; the checks do not depend
            // on this branch.
            if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
                d.show();
                QApplication::processEvents();
            }
            p.edtTariffName->setText(QStringLiteral("Копия"));
            p.btnSave->click();
            // The three rules are counted again after the save, and the edit button is now on: the
            // editor has passed from the read-only source to the new plan.
            seen << QString::number(p.DataSet()->RecordCount()) << QString::number(p.btnEdit->isEnabled());
            if (qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
                d.grab().save(QStringLiteral("/tmp/shots/tariff-plan-editor.png"));
            p.btnSave->click();
            return d.result();
        });
        QVERIFY(SetTariffPlanAsync(QStringLiteral("11,21"), QStringLiteral("Базовый"), s.plan, otAdd));
        QCOMPARE(seen, (QStringList{"", "11,21", "3", "0", "3", "1"}));
        const QString copy = e.Requests("setparams_tariff_plan").value(0).param("tariff_plan");
        QVERIFY(!copy.isEmpty() && copy != s.plan);
        const auto rules = e.Requests("add_tariff_plan_rule");
        QCOMPARE(rules.size(), 3);
        // The source position sent as "sort" counts from 1, so the rule at index 0 must carry 1.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rules[i].param("tariff_plan"), copy);
            QCOMPARE(rules[i].param("sort"), QString::number(i + 1));
        }
        QCOMPARE(rules[1].param("comment"), QStringLiteral("Второе"));
        // Copied limits go through the command that sets a limit, unlike the rules, which have an
        // add command of their own.
        const auto limits = e.Requests("setparams_tariff_plan_limit");
        QCOMPARE(limits.size(), 2);
        QCOMPARE(limits[0].param("comment"), QStringLiteral("Day CLONE"));
        QCOMPARE(limits[1].param("comment"), QStringLiteral("Month CLONE"));
        QCOMPARE(limits[1].param("tariff_plan"), copy);
        QCOMPARE(e.store->rules(copy).size(), 3);
        // The source must keep its three rules, so these were copied and not moved over to the new
        // plan.
        QCOMPARE(e.store->rules(s.plan).size(), 3);
    }

    // The demo's plans: the list opens them in the editor with their rules and limits.
    void demoPlans()
    {
        Env e;
        Seed(e);
        // Comes after Seed on purpose: the reference lists registered there stay in use, while the
        // plans now come from the demo store that e.store points to from here on.
        e.store = installTariffPlans(*e.f.server, true);
        TfmAdmDealerTariff list(nullptr);
        QVERIFY(list.Refresh());
        QVERIFY(list.DataSet()->RecordCount() >= 1);
        DialogScript script;
        // The counts start at -1, so the checks for more than 0 also fail if the editor never
        // opened and the step did not run.
        int rules = -1, limits = -1;
        QStringList strategies, currencies;
        script.then([&](QDialog& d) {
            TfmTariffAdd& plan = Plan(d);
            rules = plan.DataSet()->RecordCount();
            limits = plan.DataSetLimit()->RecordCount();
            // The codes that have captions are shown by them; the tables keep the codes.
            strategies = ShownColumn(*plan.DBGridLimit, QStringLiteral("limit_strategy"));
            currencies = ShownColumn(*plan.DBGrid, QStringLiteral("operation_curr"));
            // Appends the stored value of the first limit after the captions. The expected list
            // thus ends with "restricted", the code behind its first caption "Ограничить", and
            // shows that only the display was changed.
            strategies << plan.DataSetLimit()
                              ->Cell(0, plan.DataSetLimit()->FieldByName(QStringLiteral("limit_strategy")))
                              .toString();
            plan.resize(900, 640);
            Screenshot(&plan, QStringLiteral("demo-tariff-plan"));
            plan.DataSet()->First();
            // The next step of the script runs inside this click. Both steps return Rejected, so
            // the two editors are opened and closed without saving.
            plan.btnEdit->click();   // the demo's first rule, as a user opens it
            return int(QDialog::Rejected);
        });
        QStringList rule;
        script.then([&](QDialog& d) {
            auto& item = *qobject_cast<TfmTariffItem*>(&d);
            rule << item.edtValuesFields->text() << item.edtCurr->text();
            item.resize(900, 760);
            Screenshot(&item, QStringLiteral("demo-tariff-rule"));
            return int(QDialog::Rejected);
        });
        list.btnEdit->click();
        QVERIFY(rules > 0);
        QVERIFY(limits > 0);
        // Looks back over the whole path from the list through both editors: no error box may have
        // appeared on the way.
        QVERIFY(e.Shown(ui::MessageKind::Error).isEmpty());
        QCOMPARE(strategies, (QStringList{"Ограничить", "Запретить платежи", "restricted"}));
        QCOMPARE(currencies, (QStringList{"RUB", ""}));
        QCOMPARE(rule, (QStringList{"3=Да", "RUB"}));
    }

    // Without the gateways the editor does not open.
    void unreadableGateways()
    {
        Env e;
        const Seeded s = Seed(e);
        e.f.server->onCommand(QStringLiteral("getlist_how"),
                              [](const RecordedRequest&) { return Answer::refusal(3, QStringLiteral("Нет шлюзов")); });
        DialogScript script;
        QVERIFY(!SetTariffPlanAsync(QString(), QString(), s.plan, otEdit));
        // The gateways are asked for before the dialog is made, so their refusal must leave no
        // trace of a window, just the server's text in one error box.
        QVERIFY(script.shown.isEmpty());
        QCOMPARE(e.Shown(ui::MessageKind::Error).value(0).text, QStringLiteral("Нет шлюзов"));
    }

    // The list: the plans with their columns, "Клонировать" in the menu only with rows, "Удалить" from the
    // button and the menu alike, each followed by a fresh list.
    void plansList()
    {
        Env e;
        const Seeded s = Seed(e);
        const QString second = e.store->addPlan(QStringLiteral("Партнёрский"));
        TfmAdmDealerTariff list(nullptr);
        // The list has not been loaded yet, so it has no rows and the menu entry must already be
        // off, not just after the last plan is deleted.
        QVERIFY(!list.miClone->isEnabled());
        QVERIFY(list.Refresh());
        QCOMPARE(e.Requests("getlist_tariff_plans").value(0).path, QStringLiteral("/semtra/tariff_plan.py"));
        QCOMPARE(list.DataSet()->RecordCount(), 2);
        QVERIFY(list.miClone->isEnabled());
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
            list.resize(900, 400);
            list.show();
            QApplication::processEvents();
            list.grab().save(QStringLiteral("/tmp/shots/tariff-plans.png"));
        }
        list.DataSet()->SetRecNo(1);
        // The menu entry acts on the current record, set to the second plan one line above.
        list.miDel->trigger();
        QCOMPARE(e.Param("del_tariff_plan", "tariff_plan"), second);
        QCOMPARE(list.DataSet()->RecordCount(), 1);
        list.btnDel->click();
        // The earlier deletion sent the other plan's code, so Param answers here from the newest
        // request of that name. No record was chosen: after the reload the one remaining plan is
        // the current one.
        QCOMPARE(e.Param("del_tariff_plan", "tariff_plan"), s.plan);
        QCOMPARE(list.DataSet()->RecordCount(), 0);
        QVERIFY(!list.miClone->isEnabled());
        list.btnClone->click();   // nothing to copy: no editor
        // The editor cannot open without the gateway list, as unreadableGateways shows. That this
        // list was never asked for proves that the click on an empty table did not even begin to
        // open it.
        QVERIFY(e.Requests("getlist_how").isEmpty());
    }
};

BREVANTO_QTEST(TestTariffAdd)

} // namespace tst_TariffAdd

#include "tst_TariffAdd.moc"
