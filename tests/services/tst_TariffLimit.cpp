// The limit and restriction editors against the stand-in's plan store: what a save sends per mode, the
// strategy's restrictions area, the conditions' codes, fetch failures, and the restrictions' actions.
#include "platform/grid/Grid.h"
#include "services/tariffs/TariffLimitAdd.h"
#include "services/tariffs/TariffLimitRestriction.h"
#include "shell/dialogs/AmountField.h"
#include "tests/services/TariffTesting.h"
#include "tests/support/TypedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TariffLimit {

using namespace standin;
using namespace tarifftest;
using testsupport::DialogScript;

namespace {

QHash<QString, QString> DayLimit()
{
    return {{"comment", "Day"},           {"if_operation_type", "if_2"}, {"if_cmd_code", "102,999"},
            {"if_cmd_code_rule", "if_2"}, {"if_how", "13,12,77"},        {"if_how_rule", "if_1"},
            {"if_form", "7589"},          {"if_form_rule", "if_2"},      {"count_limits_in_curr", "810,fiat"},
            {"every_curr_separately", "eve2"}, {"limit_strategy", "Restricted"}};
}

TfmTariffLimitAdd& Limit(QDialog& d)
{
    return *qobject_cast<TfmTariffLimitAdd*>(&d);
}

} // namespace

class TestTariffLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGSxBigInt(); }

    // A new limit: its lists on their first items, the type unchosen; "Ограничить" tells why restrictions
    // wait for the first save and the strategy is still sent; an unticked gateway row sends no gateways but
    // its rule.
    void newLimit()
    {
        Env e;
        const QString plan = e.store->addPlan(QStringLiteral("Базовый"));
        DialogScript script;
        script.then([&](QDialog& d) {
            TfmTariffLimitAdd& l = Limit(d);
            if (l.cbIfHow->currentIndex() != 0 || l.cbHows->count() != 2)
                return int(QDialog::Rejected);
            l.edtTarifLimitName->setText(QStringLiteral("Ночь"));
            l.rbRestrictions->click();
            if (l.grpRestrictConditions->isEnabled())
                return int(QDialog::Rejected);
            l.cbHows->item(0)->setCheckState(Qt::Checked);
            l.cbHows->item(0)->setCheckState(Qt::Unchecked);   // the last one unticked unticks the row
            l.btnSave->click();
            return d.result();
        });
        QVERIFY(SetTarifLimitAsync(QString(), plan, &e.commands, otAdd));
        QCOMPARE(e.Shown(ui::MessageKind::Information).value(0).text,
                 QStringLiteral("У лимита отсутствует порядковый номер в процессинге. Настройка будет доступна после "
                                "сохранения лимита."));
        QVERIFY(e.Requests("getparams_tariff_plan_limit").isEmpty());
        const RecordedRequest r = e.Requests("setparams_tariff_plan_limit").value(0);
        QCOMPARE(usertest::OwnParams(r),
                 (QStringList{"code=", "comment=Ночь", "count_limits_in_curr=", "every_curr_separately=eve1",
                              "if_cmd_code=", "if_cmd_code_rule=if_1", "if_form=", "if_form_rule=if_1", "if_how=",
                              "if_how_rule=if_1", "if_operation_type=", "limit_strategy=restricted", "sort=",
                              "tariff_plan=" + plan}));
        QCOMPARE(e.store->limits(plan).size(), 1);
    }

    // An existing limit opens with its values, restrictions and an enabled area; a command code the table does
    // not know is kept and sent back, and so are gateways the check list does not offer (one without a protocol,
    // one nobody lists), shown as ticked items of their own; a typed unknown command name refuses the save and
    // keeps the dialog open.
    void editLimit()
    {
        Env e;
        const QString plan = e.store->addPlan(QStringLiteral("Базовый"));
        const QString code = e.store->addLimit(plan, DayLimit());
        e.store->addRestriction(code, {{"period", "per1"}, {"limit_count", "5"}});
        DialogScript script;
        QStringList seen;
        script.then([&](QDialog& d) {
            TfmTariffLimitAdd& l = Limit(d);
            seen << l.edtTarifLimitName->text() << l.ceIfCommand->text() << l.ceIfForm->text()
                 << l.ceIfCurrency->text() << ComboGetValue(l.cbOperationType) << ComboGetValue(l.cbIfCurrency)
                 << QString::number(l.DataSet()->RecordCount())
                 // the restriction's period by its dictionary name
                 << l.DBGrid->Model()->DisplayText(0, l.DataSet()->FindField(QStringLiteral("period")));
            for (int i = 0; i < l.cbHows->count(); ++i)
                if (l.cbHows->item(i)->checkState() == Qt::Checked)
                    seen << l.cbHows->item(i)->text();
            if (!l.rbRestrictions->isChecked() || !l.grpRestrictConditions->isEnabled() || !l.chkIfHow->isChecked()
                || l.cbHows->item(1)->checkState() != Qt::Checked || !l.btnEdit->isEnabled())
                return int(QDialog::Rejected);
            if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
                d.show();
                QApplication::processEvents();
                d.grab().save(QStringLiteral("/tmp/shots/tariff-limit.png"));
            }
            l.ceIfCommand->setText(l.ceIfCommand->text() + QStringLiteral(",nosuch"));
            l.btnSave->click();
            if (d.result() == QDialog::Accepted)
                return int(QDialog::Rejected);
            l.ceIfCommand->setText(QStringLiteral("transfer, 999"));
            l.chkIfForm->setChecked(false);
            l.btnSave->click();
            return d.result();
        });
        QVERIFY(SetTarifLimitAsync(code, plan, &e.commands, otEdit));
        QCOMPARE(seen, (QStringList{"Day", "transfer,999", "7589", "810,fiat", "if_2", "eve2", "1", "period один", "13 Шлюз В",
                                    "12 Без протокола", "77"}));
        QCOMPARE(e.Shown(ui::MessageKind::Error).value(0).text, QStringLiteral("Для команды \"nosuch\" не найден код!"));
        QCOMPARE(e.Requests("setparams_tariff_plan_limit").size(), 1);
        QCOMPARE(e.Param("setparams_tariff_plan_limit", "code"), code);
        QCOMPARE(e.Param("setparams_tariff_plan_limit", "if_cmd_code"), QStringLiteral("102,999"));
        QCOMPARE(e.Param("setparams_tariff_plan_limit", "if_how"), QStringLiteral("13,12,77"));
        QCOMPARE(e.Param("setparams_tariff_plan_limit", "if_form"), QString());
        QCOMPARE(e.Param("setparams_tariff_plan_limit", "if_form_rule"), QStringLiteral("if_2"));
        QCOMPARE(e.Param("setparams_tariff_plan_limit", "limit_strategy"), QStringLiteral("restricted"));
    }

    // A copy is saved unseen as a new limit of the target plan with the source's conditions; a batch that
    // brings no answer is shown and nothing is saved.
    void cloneAndFailedFetch()
    {
        Env e;
        const QString plan = e.store->addPlan(QStringLiteral("Базовый"));
        const QString target = e.store->addPlan(QStringLiteral("Копия"));
        const QString code = e.store->addLimit(plan, DayLimit());
        QVERIFY(SetTarifLimitAsync(code, target, &e.commands, otClone));
        const RecordedRequest r = e.Requests("setparams_tariff_plan_limit").value(0);
        QCOMPARE(r.param("code"), QString());
        QCOMPARE(r.param("tariff_plan"), target);
        QCOMPARE(r.param("comment"), QStringLiteral("Day CLONE"));
        QCOMPARE(r.param("if_cmd_code"), QStringLiteral("102,999"));
        QCOMPARE(r.param("count_limits_in_curr"), QStringLiteral("810,fiat"));
        QCOMPARE(r.param("if_how"), QStringLiteral("13,12,77"));
        QCOMPARE(r.param("limit_strategy"), QStringLiteral("restricted"));
        QVERIFY(e.messages->shown.isEmpty());

        e.f.server->clearRequests();
        e.f.server->script(QStringLiteral("getparams_tariff_plan_limit"), {Step::reset(), Step::reset()});
        QVERIFY(!SetTarifLimitAsync(code, target, &e.commands, otClone));
        QVERIFY(e.Requests("setparams_tariff_plan_limit").isEmpty());
        QCOMPARE(e.Shown(ui::MessageKind::Error).value(0).text,
                 QStringLiteral("Нет ответа сервера на команду \"getparams_tariff_plan_limit\""));

        // Without the gateways nothing opens and nothing is said.
        e.messages->shown.clear();
        e.f.api->TableHows.reset();
        QVERIFY(!SetTarifLimitAsync(code, target, &e.commands, otClone));
        QVERIFY(e.messages->shown.isEmpty());
    }

    // A ticked bound goes out as the number meant; a word, a broken number or a fraction of a count is refused
    // with the bound named, nothing sent and the dialog open with the text kept.
    void typedBounds()
    {
        Env e;
        const QString plan = e.store->addPlan(QStringLiteral("Базовый"));
        const QString limit = e.store->addLimit(plan, DayLimit());
        const QString payment = QStringLiteral("Максимальный размер одного платежа"),
                      count = QStringLiteral("Максимальное количество платежей");
        const struct
        {
            bool isCount;
            QString typed, sent;   // nothing sent: refused
        } rows[] = {
            {false, "1 500,50", "1500.50"}, {false, "1500.5", "1500.5"}, {false, "1,5", "1.5"},
            {false, "12\u00A0345,50", "12345.50"}, {false, "сто", ""}, {false, "1 234,560,00", ""}, {false, "", ""},
            {true, "1 500", "1500"}, {true, "1500.50", ""}, {true, "1,5", ""}, {true, "сто", ""},
        };
        for (const auto& row : rows) {
            const QString name = (row.isCount ? count : payment) + QStringLiteral(" \"") + row.typed + u'"';
            const int before = int(e.Requests("setparams_tariff_plan_limit_restriction").size());
            e.messages->shown.clear();
            bool open = false;
            QString kept;
            DialogScript script;
            script.then([&](QDialog& d) {
                auto& r = *qobject_cast<TfmTariffLimitRestriction*>(&d);
                QCheckBox* box = row.isCount ? r.chkLimitCount : r.chkLimitOnePayment;
                TAmountField* field = row.isCount ? r.edtLimitCount : r.edtLimitOnePayment;
                box->setChecked(true);
                field->clear();
                testsupport::TypeText(field, row.typed);
                ComboSetValue(r.cbPeriod, QStringLiteral("per2"));
                r.btnSave->click();
                open = d.result() != QDialog::Accepted;
                kept = field->text();
                return d.result();
            });
            SetTarifLimitRestrAsync(QString(), limit, otAdd);
            const auto saves = e.Requests("setparams_tariff_plan_limit_restriction");
            const auto errors = e.Shown(ui::MessageKind::Error);
            if (row.sent.isEmpty()) {
                QVERIFY2(int(saves.size()) == before && open, qPrintable(name));
                QVERIFY2(errors.size() == 1 && errors.first().text.contains(u'"' + (row.isCount ? count : payment) + u'"'),
                         qPrintable(name));
                QCOMPARE(kept, row.typed);
            } else {
                QVERIFY2(int(saves.size()) == before + 1, qPrintable(name));
                QCOMPARE(saves.last().param(row.isCount ? QStringLiteral("limit_count") : QStringLiteral("limit_one_payment")),
                         row.sent);
            }
        }
    }

    // A restriction with only the count, typed with a grouping blank, sends the plain count and the other
    // bounds empty; a loaded restriction shows its bounds grouped with the local separator; deleting one asks
    // nothing and reloads the list.
    void restrictions()
    {
        Env e;
        const QString plan = e.store->addPlan(QStringLiteral("Базовый"));
        const QString limit = e.store->addLimit(plan, DayLimit());
        DialogScript script;
        script.then([&](QDialog& d) {
            auto& r = *qobject_cast<TfmTariffLimitRestriction*>(&d);
            r.chkLimitCount->setChecked(true);
            r.edtLimitCount->setText(QStringLiteral("1 000"));
            r.edtLimitOnePayment->setText(QStringLiteral("50,00"));   // unticked: not sent
            ComboSetValue(r.cbPeriod, QStringLiteral("per2"));
            r.btnSave->click();
            return d.result();
        });
        QVERIFY(SetTarifLimitRestrAsync(QString(), limit, otAdd));
        const RecordedRequest r = e.Requests("setparams_tariff_plan_limit_restriction").value(0);
        QCOMPARE(usertest::OwnParams(r),
                 (QStringList{"code=", "including_commission=0", "limit_one_payment=", "limit_count=1000",
                              "limit_all_payments=", "limit_rest_max_account=", "limit_rest_max_all_accounts=",
                              "limit_rest_min_account=", "limit_rest_min_all_accounts=", "period=per2",
                              "tariff_plan_limit=" + limit}));

        const QString restriction = e.store->restrictions(limit).value(0).code;
        QStringList shown;
        script.then([&](QDialog& d) {
            auto& x = *qobject_cast<TfmTariffLimitRestriction*>(&d);
            for (const auto& b : x.Bounds())
                shown << (b.Check->isChecked() ? b.Edit->text() : QStringLiteral("-"));
            shown << ComboGetValue(x.cbPeriod);
            return int(QDialog::Rejected);
        });
        e.store->addRestriction(limit, {{"period", "per1"}, {"limit_one_payment", "15000.5"}, {"limit_count", "1000"}});
        const QString second = e.store->restrictions(limit).value(1).code;
        QVERIFY(!SetTarifLimitRestrAsync(second, limit, otEdit));
        QCOMPARE(shown, (QStringList{"15\u00A0000,50", "1\u00A0000", "-", "-", "-", "-", "-", "per1"}));

        // Deleting from the limit dialog: no question, the list fetched again.
        script.then([&](QDialog& d) {
            TfmTariffLimitAdd& l = Limit(d);
            if (l.DataSet()->RecordCount() != 2)
                return int(QDialog::Rejected);
            l.DataSet()->First();
            l.btnDel->click();
            return l.DataSet()->RecordCount() == 1 ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        const int boxes = int(e.messages->shown.size());
        QVERIFY(!SetTarifLimitAsync(limit, plan, &e.commands, otEdit));
        QCOMPARE(int(e.messages->shown.size()), boxes);
        QCOMPARE(e.Param("del_tariff_plan_limit_restriction", "code"), restriction);
        QCOMPARE(e.store->restrictions(limit).size(), 1);
        QCOMPARE(e.Requests("getlist_tariff_plan_limit_restrictions").size(), 2);

        // A stored period the list does not offer is kept and sent back as it was; no period at all is refused.
        e.store->addRestriction(limit, {{"period", "per9"}, {"limit_count", "7"}});
        const QString third = e.store->restrictions(limit).value(1).code;
        QString refusal;
        script.then([&](QDialog& d) {
            auto& x = *qobject_cast<TfmTariffLimitRestriction*>(&d);
            const QString kept = ComboGetValue(x.cbPeriod);
            x.cbPeriod->setCurrentIndex(-1);
            x.btnSave->click();
            const auto errors = e.Shown(ui::MessageKind::Error);
            refusal = errors.isEmpty() ? QString() : errors.last().text;
            ComboSetValue(x.cbPeriod, kept);
            x.btnSave->click();
            return d.result();
        });
        const int saves = int(e.Requests("setparams_tariff_plan_limit_restriction").size());
        QVERIFY(SetTarifLimitRestrAsync(third, limit, otEdit));
        QCOMPARE(refusal, QStringLiteral("Не выбран период ограничения."));
        QCOMPARE(int(e.Requests("setparams_tariff_plan_limit_restriction").size()), saves + 1);
        QCOMPARE(e.Param("setparams_tariff_plan_limit_restriction", "period"), QStringLiteral("per9"));
    }
};

BREVANTO_QTEST(TestTariffLimit)

} // namespace tst_TariffLimit

#include "tst_TariffLimit.moc"
