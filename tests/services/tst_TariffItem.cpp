// The tariff rule editor against the stand-in's plan store: the save per mode, conditions that cannot be
// converted, codes the tables do not know, the posting templates, the field-value dialog and the currency picker.
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/tariffs/AddRuleValue.h"
#include "services/tariffs/CommissionBlock.h"
#include "services/tariffs/CurrencyEx2.h"
#include "services/tariffs/TariffAdditionalTransactRuleItem.h"
#include "services/tariffs/TariffItem.h"
#include "shell/dialogs/CheckListCombo.h"
#include "tests/services/TariffRuleTesting.h"
#include "tests/shell/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <pugixml.hpp>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TariffItem {

using namespace tarifftest;
using testsupport::DialogScript;

namespace {

// The keys are the column names the store keeps a rule under. 9999 and 4217 are there because no
// table knows them, so a test can see such codes survive a load and save. min_sum is set without
// max_sum, and only the pay commission has values, so the tests can tell a filled condition or
// block from an empty one.
QHash<QString, QString> SampleRule()
{
    QHash<QString, QString> v{{"comment", "Мобильная связь"},
                              {"sort", "2"},
                              {"cmd_codes", "2001,9999"},
                              {"how", "101,103"},
                              {"num_points", "1002"},
                              {"operation_curr", "840,fiat,4217"},
                              {"min_sum", "100.00"},
                              {"min_sum_rule", "1"},
                              {"pay_commission_active", "1"},
                              {"pay_commission_percent", "1.5"},
                              {"pay_commission_minlimit", "5.00"},
                              {"pay_commission_add_export_commission", "0"},
                              {"pay_commission_excess_export_commission", "0"}};
    return v;
}

// One posting template. Its entry_code "77" is what tells an edit, which must send the code back,
// from a copy, which must send it empty. The purpose is in its stored form, where ";" stands
// between the lines of the text.
QList<QHash<QString, QString>> SamplePostings()
{
    return {{{"entry_code", "77"}, {"vo", "17"}, {"debet_zenk", "30232"}, {"credit_zenk", "70601"}, {"sum", "{s}"},
             {"purpose", "A;B"}, {"visible_consolidated", "1"}, {"return", "0"}, {"mission", "nothing"}}};
}

// Commands and Points are pointers into the fixture, so the fixture has to outlive the arguments
// and the dialog built from them. An empty rule is passed when adding. The sort given here is
// separate from the one stored with the rule.
TTariffRuleArgs Args(TRuleFixture& t, TOperationType mode, const QString& rule, const QString& plan,
                     const QString& sort)
{
    TTariffRuleArgs a;
    a.Mode = mode;
    a.Rule = rule;
    a.Plan = plan;
    a.Currencies = t.currencies;
    a.Sort = sort;
    a.Commands = &t.commands;
    a.Points = &t.points;
    return a;
}

// Builds a step that fills the open editor, clicks Save and hands back the dialog's own result, so
// a refused save is not reported as accepted. The cast is unchecked: queue this step only for the
// rule editor. A failed QCOMPARE inside fill leaves just fill, and Save is still clicked after it.
// fill is captured by value because the step runs after this function has returned.
DialogScript::Step Press(const std::function<void(TfmTariffItem&)>& fill = {})
{
    return [fill](QDialog& d) {
        auto& item = static_cast<TfmTariffItem&>(d);
        if (fill)
            fill(item);
        item.btnSave->click();
        return item.result();
    };
}

// The rows of the document's one table, each as its children's texts by name.
QList<QHash<QString, QString>> DocumentRows(const QString& text, QString* rowAttribute = nullptr)
{
    // The parse result is not examined. pugixml hands out null nodes for anything absent, so a
    // text without response/table gives an empty list and an empty row attribute instead of a
    // crash.
    pugi::xml_document doc;
    // pugixml needs the length in bytes, which for Cyrillic text differs from the QString's
    // length, hence the named UTF-8 copy.
    const QByteArray utf8 = text.toUtf8();
    doc.load_buffer(utf8.constData(), size_t(utf8.size()));
    pugi::xml_node table = doc.child("response").child("table");
    // The row attribute is read apart from the rows because an empty table still carries it, and
    // conditionsSentByCode checks that it is "0".
    if (rowAttribute)
        *rowAttribute = QString::fromUtf8(table.attribute("row").value());
    QList<QHash<QString, QString>> rows;
    for (pugi::xml_node r = table.child("colvalues"); r; r = r.next_sibling("colvalues")) {
        QHash<QString, QString> row;
        // Each child becomes a name and text pair. A name repeated within a row would keep only
        // its last text, since insert replaces.
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling())
            row.insert(QString::fromUtf8(c.name()), QString::fromUtf8(c.text().get()));
        rows.append(row);
    }
    return rows;
}

// Walks the list from top to bottom, so the result is in list order and not in the order of
// ticking. Expected values have to be written the same way.
QStringList CheckedGatewayTexts(const TCheckListCombo& combo)
{
    QStringList out;
    for (int i = 0; i < combo.List()->count(); ++i)
        if (combo.List()->item(i)->checkState() == Qt::Checked)
            out.append(combo.List()->item(i)->text());
    return out;
}

} // namespace

// The tests mostly follow one path: fill the fixture's store with a plan and a rule, queue dialog
// steps, call the entry point, then examine the recorded requests, the message boxes and the
// store. Steps must be queued before the call that opens the dialog, because that call returns
// only once the dialog has closed.
class TestTariffItem : public QObject
{
    Q_OBJECT

private slots:
    // Adding and both kinds of copy go to the add command under the plan's code, while an edit
    // goes to the setparams command under the rule's own code. Only add and edit are expected to
    // end with the success box.
    void saveModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("owner");     // the code parameter sent
        QTest::addColumn<bool>("infoBox");
        QTest::newRow("add") << int(otAdd) << false << "add_tariff_plan_rule" << "tariff_plan" << true;
        QTest::newRow("edit") << int(otEdit) << false << "setparams_tariff_plan_rule" << "tariff_plan_rule" << true;
        QTest::newRow("shown clone") << int(otClone) << false << "add_tariff_plan_rule" << "tariff_plan" << false;
        QTest::newRow("hidden clone") << int(otClone) << true << "add_tariff_plan_rule" << "tariff_plan" << false;
    }

    // Runs one save per mode. The hidden copy calls AddTariffRule directly and needs no dialog
    // steps, and the other modes go through SetTariffRule with a scripted click on Save.
    void saveModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, hidden);
        QFETCH(QString, command);
        QFETCH(QString, owner);
        QFETCH(bool, infoBox);
        TRuleFixture t;
        const QString plan = t.store->addPlan("План");
        // The hidden copy goes to a second plan and the shown one into the source plan. That is
        // why the count at the end is 1 for the hidden copy and 2 for the shown one, where the
        // original is counted too.
        const QString target = hidden ? t.store->addPlan("Копия") : plan;
        const QString rule = t.store->addRule(plan, SampleRule(), "3=%C4%E0", SamplePostings());
        const auto op = TOperationType(mode);
        // The stored rule has sort "2". A copy is given "5" and must send "5", which proves that
        // the argument wins over the value read from the source rule.
        const TTariffRuleArgs args = Args(t, op, op == otAdd ? QString() : rule, target, op == otEdit ? "2" : "5");
        if (hidden) {
            QString error;
            QCOMPARE(AddTariffRule(args, &error), TRuleCopy::Saved);
        } else {
            DialogScript script;
            script.then(Press());
            QVERIFY(SetTariffRule(args));
            QCOMPARE(script.shown, QStringList{"fmTariffItem"});
        }
        const auto sent = t.Requests(command);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].path, QString("/semtra/tariff_plan.py"));
        QCOMPARE(sent[0].param(owner), owner == "tariff_plan" ? target : rule);
        // The two codes exclude each other: a request naming the plan must not name a rule as
        // well, and the reverse.
        QVERIFY(!sent[0].has(owner == "tariff_plan" ? "tariff_plan_rule" : "tariff_plan"));
        QCOMPARE(sent[0].param("sort"), op == otEdit ? QString("2") : QString("5"));
        // Boxes() puts a letter before each text, "I:" for information and "E:" for an error, so
        // this comparison also fails if an error was shown.
        QCOMPARE(t.Boxes(), infoBox ? QStringList{"I:Операция успешно завершена."} : QStringList{});
        if (op == otClone) {
            // a copy's templates are new ones
            const auto postings = DocumentRows(sent[0].param("scheme_posting_entry"));
            QCOMPARE(postings.size(), 1);
            QCOMPARE(postings[0].value("entry_code"), QString());
            QCOMPARE(postings[0].value("vo"), QString("17"));
            QCOMPARE(t.store->rules(target).size(), hidden ? 1 : 2);
        }
    }

    // A full round trip: the step checks what the editor shows after loading, Save is clicked with
    // nothing changed, and the request is then compared with the stored values.
    void loadsAndSendsBackWhatItRead()
    {
        TRuleFixture t;
        const QString plan = t.store->addPlan("План");
        const QString rule = t.store->addRule(plan, SampleRule(), "3=%C4%E0,5=a%20b", SamplePostings());
        DialogScript script;
        script.then(Press([](TfmTariffItem& d) {
            // These checks sit in the fill callback, so they run on the loaded editor before Save
            // is clicked. They compare names where the store has codes: 2001 shows as
            // pay_operator, 1002 as the terminal's name and 840 as USD.
            QCOMPARE(d.edtDescription->text(), QString("Мобильная связь"));
            QVERIFY(d.chkIsCommand->isChecked());
            QCOMPARE(d.edtCMDs->text(), QString("pay_operator,9999"));   // an unknown code is shown as itself
            QCOMPARE(d.edtPoints->text(), QString("Терминал ТЦ Орбита"));
            QCOMPARE(d.edtCurr->text(), QString("USD,fiat,4217"));
            QVERIFY(d.chkIsHow->isChecked());
            QCOMPARE(CheckedGatewayTexts(*d.cbHows), QStringList({"101 Киберплат, точка 12", "103 Рапида (резерв)"}));
            QCOMPARE(d.cbHows->List()->count(), 5);                    // the gateway without a protocol is left out
            QVERIFY(d.chkIsAmountMin->isChecked());
            QVERIFY(!d.chkIsAmountMax->isChecked());
            // The stored values are percent-encoded Windows-1251 bytes: %C4%E0 is read as "Да" and
            // %20 as a blank.
            QCOMPARE(d.edtValuesFields->text(), QString("3=Да,5=a b"));   // the values decoded for reading
            TCommissionBlock* pay = d.Block(0);
            QVERIFY(pay->ByFormula());
            QVERIFY(pay->chkMin->isChecked());
            QVERIFY(pay->rbExportLoss->isChecked());
            QVERIFY(!d.Block(1)->ByFormula());
            QCOMPARE(d.Postings()->RecordCount(), 1);
            QVERIFY(d.btnEdit->isEnabled());
            QVERIFY(!d.btnFieldsUp->isEnabled());
        }));
        QVERIFY(SetTariffRule(Args(t, otEdit, rule, plan, "2")));
        const auto sent = t.Requests("setparams_tariff_plan_rule");
        QCOMPARE(sent.size(), 1);
        const auto& r = sent[0];
        QCOMPARE(r.param("cmd_codes"), QString("2001,9999"));
        QCOMPARE(r.param("num_points"), QString("1002"));
        QCOMPARE(r.param("operation_curr"), QString("840,fiat,4217"));
        QCOMPARE(r.param("how"), QString("101,103"));
        QCOMPARE(r.param("min_sum"), QString("100.00"));
        QCOMPARE(r.param("max_sum"), QString());
        // Commission figures go out with two decimals, so the stored "1.5" comes back as "1.50",
        // and the maximum the rule does not have goes as "0.00". An unticked amount condition
        // differs: max_sum goes out empty.
        QCOMPARE(r.param("pay_commission_percent"), QString("1.50"));
        QCOMPARE(r.param("pay_commission_minlimit"), QString("5.00"));
        QCOMPARE(r.param("pay_commission_maxlimit"), QString("0.00"));
        QCOMPARE(r.param("pay_commission_excess_export_commission"), QString("0"));
        // The pay block is active and sends "0" for this flag. The shop block has no values in the
        // rule, so the same flag goes out empty.
        QCOMPARE(r.param("shop_commission_excess_export_commission"), QString());
        const auto fields = DocumentRows(r.param("form_fields"));
        QCOMPARE(fields.size(), 2);
        // The editor shows "a b", but the document carries the encoded form again.
        QCOMPARE(fields[1].value("value"), QString("a%20b"));
        QCOMPARE(DocumentRows(r.param("scheme_posting_entry"))[0].value("entry_code"), QString("77"));
        // the wire order of the first parameters and the last ones
        QStringList names = r.names();
        // mid() cuts out neighbours, so each comparison pins parameters that must follow one
        // another directly. Putting a new parameter between them breaks the test even if its value
        // is right.
        QCOMPARE(names.mid(names.indexOf("comment"), 2), QStringList({"comment", "pay_commission_rounding"}));
        QCOMPARE(names.mid(names.indexOf("forms"), 3), QStringList({"forms", "form_fields", "cmd_codes"}));
        QCOMPARE(names.mid(names.indexOf("sort"), 4),
                 QStringList({"sort", "scheme_posting_entry", "operation_curr", "tariff_plan_rule"}));
        QCOMPARE(t.store->rules(plan)[0].formFields, QString("3=%C4%E0,5=a%20b"));
    }

    // What the lists and the condition text cannot show by name is kept: a rule saved unchanged sends back the
    // values it read.
    void savedUnchangedSendsBackWhatItRead_data()
    {
        // "loaded" is both what the store holds and what must come back, and "shown" is what the
        // editor displays in between. For gateways the ticked texts are joined with "|", since a
        // text can contain a comma itself.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("shown");
        QTest::newRow("gateway without a protocol") << "how" << "101,106" << "101 Киберплат, точка 12|106 Шлюз без протокола";
        QTest::newRow("gateway nobody lists") << "how" << "103,999" << "103 Рапида (резерв)|999";
        QTest::newRow("command unknown") << "cmd_codes" << "2001,9999" << "pay_operator,9999";
        QTest::newRow("point unknown") << "num_points" << "1002,7777" << "Терминал ТЦ Орбита,7777";
        QTest::newRow("currency unknown") << "operation_curr" << "840,4217" << "USD,4217";
        // The lower-case %c4 matters: it must come back exactly as stored, so encoding the shown
        // "Д" afresh with upper-case digits would fail this row.
        QTest::newRow("encoded field value") << "form_fields" << "3=%C4%E0,5=a%20b,7=%c4" << "3=Да,5=a b,7=Д";
    }

    void savedUnchangedSendsBackWhatItRead()
    {
        QFETCH(QString, column);
        QFETCH(QString, loaded);
        QFETCH(QString, shown);
        TRuleFixture t;
        const QString plan = t.store->addPlan("План");
        QHash<QString, QString> values{{"comment", "Правило"}, {"sort", "1"}};
        // Field values are not among the rule's columns in the store; addRule takes them as its
        // third argument.
        if (column != "form_fields")
            values.insert(column, loaded);
        const QString rule = t.store->addRule(plan, values, column == "form_fields" ? loaded : QString());
        DialogScript script;
        script.then(Press([&](TfmTariffItem& d) {
            if (column == "how")
                QCOMPARE(CheckedGatewayTexts(*d.cbHows).join('|'), shown);
            else if (column == "cmd_codes")
                QCOMPARE(d.edtCMDs->text(), shown);
            else if (column == "num_points")
                QCOMPARE(d.edtPoints->text(), shown);
            else if (column == "operation_curr")
                QCOMPARE(d.edtCurr->text(), shown);
            else
                QCOMPARE(d.edtValuesFields->text(), shown);
        }));
        QVERIFY(SetTariffRule(Args(t, otEdit, rule, plan, "1")));
        const auto sent = t.Requests("setparams_tariff_plan_rule");
        QCOMPARE(sent.size(), 1);
        // The request carries field values as an XML document and not as the loaded string, so
        // this case is compared in the store after the save.
        if (column == "form_fields")
            QCOMPARE(t.store->rules(plan)[0].formFields, loaded);
        else
            QCOMPARE(sent[0].param(column), loaded);
        QCOMPARE(t.Boxes().filter(QStringLiteral("E:")), QStringList());
    }

    // A kept gateway is an item like the others: unticking it leaves it out.
    void keptGatewayCanBeUnticked()
    {
        // The rule has gateway 101, which the list offers, and 999, which it does not.
        TRuleFixture t;
        const QString plan = t.store->addPlan("План");
        const QString rule = t.store->addRule(plan, {{"comment", "Правило"}, {"sort", "1"}, {"how", "101,999"}});
        DialogScript script;
        script.then(Press([](TfmTariffItem& d) {
            QListWidget* list = d.cbHows->List();
            // The kept gateway stands after the offered ones, so the last item is 999. With it
            // unticked, "101,999" must shrink to "101".
            list->item(list->count() - 1)->setCheckState(Qt::Unchecked);
        }));
        QVERIFY(SetTariffRule(Args(t, otEdit, rule, plan, "1")));
        QCOMPARE(t.Requests("setparams_tariff_plan_rule").value(0).param("how"), QString("101"));
    }

    // Each row breaks one condition and leaves the others empty. The currency case expects the
    // same wording as the command case. In "3=a,5" the first item is well formed, so the error
    // must name the second one, "5".
    void conditionsThatCannotBeConverted_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("currencies");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown command") << "pay_shop, nosuch" << "" << "" << "Для команды \"nosuch\" не найден код!";
        QTest::newRow("unknown currency") << "" << "RUB,XXX" << "" << "Для команды \"XXX\" не найден код!";
        QTest::newRow("field item without =")
            << "" << "" << "3=a,5" << "Не удалось найти номер поля и/или его значение для \"5\"";
    }

    // The editor is built directly and not through SetTariffRule, so no modal loop runs and the
    // return values of LoadData and SaveRule can be checked.
    void conditionsThatCannotBeConverted()
    {
        QFETCH(QString, commands);
        QFETCH(QString, currencies);
        QFETCH(QString, fields);
        QFETCH(QString, error);
        TRuleFixture t;
        const QString plan = t.store->addPlan("План");
        TfmTariffItem d(Args(t, otAdd, QString(), plan, "1"));
        QVERIFY(d.LoadData());
        // A condition is ticked only when the row gives it a text, so the single expected box can
        // come only from the condition under test.
        d.chkIsCommand->setChecked(!commands.isEmpty());
        d.edtCMDs->setText(commands);
        d.chkCurr->setChecked(!currencies.isEmpty());
        d.edtCurr->setText(currencies);
        d.chkIsFields->setChecked(!fields.isEmpty());
        d.edtValuesFields->setText(fields);
        QVERIFY(!d.SaveRule());
        QCOMPARE(t.Boxes(), QStringList{"E:" + error});
        QVERIFY(t.Requests("add_tariff_plan_rule").isEmpty());
        // The result is still 0, so a refused save has not closed the dialog as accepted.
        QCOMPARE(d.result(), 0);
        QCOMPARE(d.edtCMDs->text(), commands);          // the input stays as typed
    }

    // The opposite case: names that can be converted. RUB goes out as 810 and the word fiat passes
    // unchanged. The blank before the comma in the points' text must not stop the first name from
    // being found.
    void conditionsSentByCode()
    {
        TRuleFixture t;
        const QString plan = t.store->addPlan("План");
        TfmTariffItem d(Args(t, otAdd, QString(), plan, "1"));
        QVERIFY(d.LoadData());
        d.chkCurr->setChecked(true);
        d.edtCurr->setText("RUB,fiat");
        d.chkIsPoints->setChecked(true);
        d.edtPoints->setText("Касса на Тверской , Терминал ТЦ Орбита");
        d.chkIsCommand->setChecked(false);
        d.edtCMDs->setText("nosuch");                   // unticked: neither converted nor sent
        QVERIFY(d.SaveRule());
        const auto sent = t.Requests("add_tariff_plan_rule");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param("operation_curr"), QString("810,fiat"));
        QCOMPARE(sent[0].param("num_points"), QString("1001,1002"));
        QCOMPARE(sent[0].param("cmd_codes"), QString());
        QCOMPARE(sent[0].param("form_fields"), QString());
        QString row;
        // Without templates the document is still sent, with no rows and the attribute row="0".
        QVERIFY(DocumentRows(sent[0].param("scheme_posting_entry"), &row).isEmpty());
        QCOMPARE(row, QString("0"));
    }

    // btnAdd and btnClone each open the template dialog and use up one queued step, so the order
    // of the steps must match the order of the clicks below.
    void postingTemplates()
    {
        TRuleFixture t;
        const QString plan = t.store->addPlan("План");
        TfmTariffItem d(Args(t, otAdd, QString(), plan, "1"));
        QVERIFY(d.LoadData());
        QVERIFY(!d.btnEdit->isEnabled());
        DialogScript script;
        script.then([](QDialog& dialog) {
            auto& item = static_cast<TfmTariffAdditionalTransactRuleItem&>(dialog);
            // QCOMPARE returns without a value when it fails, which a step returning int does not
            // allow, hence the void lambda around it.
            [&] { QCOMPARE(item.btnOk->text(), QString("Добавить")); }();
            // The blanks around the account must be gone when it is sent, and the line break in
            // the purpose must become ";".
            item.edtDebetZenk->setText("  30232 ");
            item.mmPurpose->setPlainText("A\nB");
            item.chkReturn->setChecked(true);
            item.cbMission->setCurrentIndex(2);
            return int(QDialog::Accepted);
        });
        script.then([](QDialog& dialog) {    // the clone starts from the current template
            auto& item = static_cast<TfmTariffAdditionalTransactRuleItem&>(dialog);
            [&] { QCOMPARE(item.mmPurpose->toPlainText(), QString("A\nB")); }();
            item.cbVO->setCurrentIndex(1);
            return int(QDialog::Accepted);
        });
        d.btnAdd->click();
        QVERIFY(d.btnEdit->isEnabled());
        d.btnClone->click();
        QCOMPARE(d.Postings()->RecordCount(), 2);
        // a kind kept as one digit is sent padded
        d.Postings()->SetRecNo(0);
        // Edit and Post bracket the change to the first record, whose number is 0. The save then
        // has to send its "9" as "09", while the second record's "17" stays as it is.
        d.Postings()->Edit();
        d.Postings()->SetValue("vo", "9");
        d.Postings()->Post();
        QVERIFY(d.SaveRule());
        const auto rows = DocumentRows(t.Requests("add_tariff_plan_rule")[0].param("scheme_posting_entry"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("vo"), QString("09"));
        QCOMPARE(rows[0].value("debet_zenk"), QString("30232"));
        QCOMPARE(rows[0].value("purpose"), QString("A;B"));
        QCOMPARE(rows[0].value("return"), QString("1"));
        QCOMPARE(rows[0].value("mission"), QString("add_to_comiss_shop"));
        QCOMPARE(rows[1].value("vo"), QString("17"));
        QCOMPARE(rows[1].value("purpose"), QString("A;B"));
        // Two records are left, so the second deletion empties the table and the button must turn
        // itself off.
        d.Postings()->SetRecNo(0);
        d.btnDel->click();
        d.btnDel->click();
        QVERIFY(!d.btnDel->isEnabled());
    }

    void fieldValueDialog()
    {
        // This test has no fixture, so it installs its own recording message service. The raw
        // pointer stays valid because the shared pointer lives until the end of the function.
        ui::RecordingMessageService* messages = nullptr;
        auto recording = std::make_shared<ui::RecordingMessageService>();
        messages = recording.get();
        ui::setMessageService(recording);
        DialogScript script;
        // Save is clicked three times in one step: first refused for the comma in "1,2", then for
        // the empty third row, and accepted once that row is filled.
        script.then([messages](QDialog& dialog) {
            auto& d = static_cast<TfmAddRuleValue&>(dialog);
            [&] {
                QCOMPARE(d.Rows().size(), 2);
                QCOMPARE(d.Rows()[0].Value->text(), QString("Да"));
                QCOMPARE(d.Rows()[0].And->text(), QString("и"));
                QCOMPARE(d.Rows()[1].And->text(), QString());
                d.Rows()[1].Value->setText("1,2");
                d.btnSave->click();
                // The messages count rows from one while Rows() counts from zero, so a fault in
                // Rows()[1] is reported as row 2.
                QCOMPARE(messages->lastText(), QString("Номер поля и значение не могут содержать \",\" и \"=\" (строка 2)"));
                d.Rows()[1].Value->setText("a b");
                d.btnAdd->click();
                d.btnSave->click();
                QCOMPARE(messages->lastText(), QString("Не удалось найти ключ/значение для строки 3"));
                // Only the faulty row is coloured, so the first row must keep another background.
                QCOMPARE(d.Rows()[2].Num->palette().color(QPalette::Base), QColor(255, 255, 196));
                QVERIFY(d.Rows()[0].Num->palette().color(QPalette::Base) != QColor(255, 255, 196));
                d.Rows()[2].Num->setText("7");
                // A percent sign is allowed as a value but has to be encoded itself, so it comes
                // back as %25.
                d.Rows()[2].Value->setText("%");
                d.btnSave->click();
            }();
            return d.result();
        });
        QString result;
        QVERIFY(RuleList("3=%C4%E0,5=1", result));
        QCOMPARE(result, QString("3=%C4%E0,5=a%20b,7=%25"));

        // An item without "=" is refused before any dialog opens, which is why the script still
        // counts one dialog shown.
        QVERIFY(!RuleList("3=a,5", result));
        QCOMPARE(messages->lastText(), QString("Не удалось найти номер поля и/или его значение для \"5\""));
        QCOMPARE(script.shown.size(), 1);
        // The service is set for the whole process, so it is taken out again before later tests
        // run.
        ui::setMessageService(nullptr);
    }

    void currencyPicker()
    {
        TRuleFixture t;
        DialogScript script;
        script.then([&t](QDialog& dialog) {
            auto& d = static_cast<TFmCurrencyEx2&>(dialog);
            TMemTable* table = d.grCurr->Table();
            [&] {
                // The initial "840,custom" has to arrive split: 840 as a marked row, custom as its
                // own check box, and fiat left unticked.
                QCOMPARE(table->RecordCount(), 4);
                QVERIFY(table->IsMarked(1));             // 840
                QVERIFY(d.chkCustom->isChecked());
                QVERIFY(!d.chkFiat->isChecked());
                QVERIFY(d.grCurr->ColumnVisible(d.grCurr->FindColumn("full_name")));
                QVERIFY(!d.grCurr->ColumnVisible(d.grCurr->FindColumn("code")));
                // With no row marked and no box ticked, Select must show an error and leave the
                // dialog open with result 0. The same step then goes on with a valid choice.
                table->SetAllMarked(false);
                d.chkCustom->setChecked(false);
                d.btnSelect->click();
                QCOMPARE(t.Boxes(), QStringList{"E:Ни одно значение не выбрано."});
                QCOMPARE(d.result(), 0);
                // 978 is marked before 810 on purpose: the result "810,978,fiat,custom" follows
                // the order of the table, with the two words after the codes, and not the order of
                // marking.
                table->SetMarked(2, true);                // 978
                table->SetMarked(0, true);                // 810
                d.chkFiat->setChecked(true);
                d.chkCustom->setChecked(true);
                d.btnSelect->click();
            }();
            return d.result();
        });
        QCOMPARE(GetCurrencys("840,custom"), QString("810,978,fiat,custom"));
        QCOMPARE(t.Requests("getlist_curr").size(), 1);
        // No step is queued for this second call, so nobody confirms the dialog and the result is
        // empty, not the "810" passed in.
        QCOMPARE(GetCurrencys("810"), QString());         // not confirmed
    }

    // The store has no rule 424242. The copy must stop after the failed read and hand the reason
    // back through error without a message box, so the caller decides what to show.
    void copyOfAnUnreadableRuleIsNotSaved()
    {
        TRuleFixture t;
        const QString plan = t.store->addPlan("Копия");
        QString error;
        QCOMPARE(AddTariffRule(Args(t, otClone, "424242", plan, "1"), &error), TRuleCopy::NotRead);
        QVERIFY(error.contains("не найден"));
        QVERIFY(t.Requests("add_tariff_plan_rule").isEmpty());
        QVERIFY(t.Boxes().isEmpty());
    }

    // With the gateways' table gone, SetTariffRule must return false before the editor opens, and
    // do so silently.
    void nothingOpensWithoutGateways()
    {
        TRuleFixture t;
        t.f.api->TableHows.reset();
        DialogScript script;
        QVERIFY(!SetTariffRule(Args(t, otAdd, QString(), "1", "1")));
        QVERIFY(script.shown.isEmpty());
        QVERIFY(t.Boxes().isEmpty());
    }

    // Pictures of the editor for the closing note, when asked for: BREVANTO_SHOTS names the folder.
    void shots()
    {
        // Without the variable the test counts as skipped, not as failed. The folder has to exist
        // already, because saving a picture does not create it and QVERIFY would then fail.
        const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
        if (folder.isEmpty())
            QSKIP("BREVANTO_SHOTS not set");
        TRuleFixture t;
        const QString plan = t.store->addPlan("План");
        const QString rule = t.store->addRule(plan, SampleRule(), "3=%C4%E0", SamplePostings());
        TfmTariffItem d(Args(t, otEdit, rule, plan, "1"));
        QVERIFY(d.LoadData());
        // show() does not block as a modal run would, and the short wait lets the window lay
        // itself out and paint before it is grabbed.
        d.show();
        QTest::qWait(50);
        QVERIFY(d.grab().save(QDir(folder).filePath("tariff-rule-commission.png")));
        // Tabs are numbered from zero, so this is the fifth one. Moving tabs about in the editor
        // changes what this picture shows without failing the test.
        d.pcMain->setCurrentIndex(4);
        QTest::qWait(50);
        QVERIFY(d.grab().save(QDir(folder).filePath("tariff-rule-postings.png")));
    }
};

BREVANTO_QTEST(TestTariffItem)

} // namespace tst_TariffItem

#include "tst_TariffItem.moc"
