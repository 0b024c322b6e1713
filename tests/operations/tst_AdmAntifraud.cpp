// The antifraud checks list and the rule editor against the stand-in: the lookup batch, what a save sends in
// each mode, the conversions of codes and names, and the list's buttons.
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "operations/OperationsOpeners.h"
#include "operations/antifraud/AdmAntifraud.h"
#include "operations/antifraud/AntifraudScriptEditor.h"
#include "operations/antifraud/AntifraudSettings.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SourceEditor.h"
#include "shell/mainwindow/MainEntries.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/Demo.h"
#include "tests/standin/TariffPlanStore.h"
#include "tests/support/FormLoad.h"
#include "tests/support/DemoSession.h"
#include "tests/support/Keywords.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <pugixml.hpp>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmAntifraud {

using namespace actiontest;
using testsupport::LoadKeywords;
using standin::Answer;
using standin::AnswerTable;
using testsupport::DialogScript;

namespace {

// A session with the keywords and every answer the list and the editor ask for, but those a test scripts
// itself (a file answer would take precedence).
struct Env : Session
{
    // The names in scripted are looked at for the first four commands. The lookups in the second
    // loop get their file answers in any case, so naming one of those here has no effect.
    explicit Env(const QStringList& scripted = {})
    {
        // A failed login or keyword load is printed as a warning and the test carries on. Look for
        // that warning first when many later checks fail together.
        QString err;
        // The batch's workers open channels of their own from the key file.
        if (!f.LogInWithKeyFile(err) || !LoadKeywords(f, err))
            qWarning("%s", qPrintable(err));
        for (const char* cmd : {"getlist_anti_fraud", "getparams_anti_fraud", "setparams_anti_fraud", "getlist_cmd"})
            if (!scripted.contains(QLatin1String(cmd)))
                Fixture(QLatin1String(cmd));
        for (const auto& [cmd, folder] : {std::pair{"getlist_point", "dictionaries"}, std::pair{"getlist_how", "services"},
                                          std::pair{"getlist_level_trust", "users"},
                                          std::pair{"adm_getlist_type_passport", "dictionaries"}})
            f.server->onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/") + QLatin1String(folder)
                                                               + QLatin1Char('/') + QLatin1String(cmd)
                                                               + QStringLiteral(".xml"));
        // The tariff plans come from the stand-in's plan store, as in the demo.
        plans = standin::installTariffPlans(*f.server, true);
    }

    // The parameters of the last save, "name=value" in wire order.
    QStringList LastSave() const
    {
        // Gives an empty list when nothing has been saved yet. After several saves in one session
        // it is the last one that counts.
        const auto sent = Sent(QStringLiteral("setparams_anti_fraud"));
        return sent.isEmpty() ? QStringList() : OwnParams(sent.last());
    }
    standin::TariffPlanStorePtr plans;

    // Takes one value straight from the recorded request instead of from the "name=value" texts.
    // The script with its line breaks and the XML of form_field are checked this way.
    QString SavedValue(const QString& name) const
    {
        const auto sent = Sent(QStringLiteral("setparams_anti_fraud"));
        return sent.isEmpty() ? QString() : sent.last().param(name);
    }
};

QStringList Names(const QStringList& params)
{
    QStringList names;
    for (const QString& p : params)
        names.append(p.section(QLatin1Char('='), 0, 0));
    return names;
}

// The text is cut at the first "=" and the rest is kept whole, so "a=b=c" gives "b=c" for "a".
// "<absent>" tells a parameter that was not sent from one sent empty, which Param returns as an
// empty text.
QString Param(const QStringList& params, const QString& name)
{
    for (const QString& p : params)
        if (p.section(QLatin1Char('='), 0, 0) == name)
            return p.section(QLatin1Char('='), 1);
    return QStringLiteral("<absent>");
}

// Opens the editor over the screen's lookup tables; `work` acts on it before "Сохранить" is pressed.
bool RunEditor(TfmAdmAntifraud& screen, TOperationType mode, const QString& code,
               const std::function<void(antifraud::TfmAntifraudSettings&)>& work = {})
{
    // The script has to be in place before SetAntifraud is called: that call runs the dialog and
    // comes back after it has closed. work is held by reference, which holds good because the
    // dialog ends within this function.
    DialogScript script;
    // If some other dialog comes up, it is rejected at once, so the run ends with a false result
    // instead of waiting for a user.
    script.then([&work](QDialog& d) {
        auto* editor = qobject_cast<antifraud::TfmAntifraudSettings*>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        // A new rule is checked at some stage; the tests that care choose theirs.
        if (editor->cbStage->currentIndex() < 0)
            editor->cbStage->setCurrentIndex(0);
        if (work)
            work(*editor);
        // The result is the editor's own. If the save is refused, the editor has not been accepted
        // and the caller sees that in the return value.
        editor->btnSave->click();
        return editor->result();
    });
    // The lookup tables are lent as plain pointers and stay with the screen, so the screen must
    // outlive the call.
    return antifraud::SetAntifraud(mode, code, screen.FDSListPoints.get(), screen.FDSListCmd.get(),
                                   screen.FDSListTariffs.get(), screen.FTableLevelTrust, nullptr);
}

// The full wire order of a save with the trust box ticked for payments and not for shops, which is
// why shop_level_trust is missing. The lists are compared whole: a new parameter has to be added
// here at its exact place.
const QStringList kOrderWithPayTrust{
    "code", "name", "cmd_code", "cmd_code_active", "form", "form_active", "form_field", "form_field_active", "how",
    "how_active", "max_sum", "max_sum_active", "max_sum_rule", "min_sum", "min_sum_active", "min_sum_rule",
    "num_point", "num_point_active", "pay_do", "pay_digital_passport", "pay_digital_passport_active",
    "pay_tariff_plan", "pay_tariff_plan_active", "pay_uid", "pay_uid_active", "pay_level_trust",
    "pay_level_trust_active", "shop_do", "shop_digital_passport", "shop_digital_passport_active", "shop_tariff_plan",
    "shop_tariff_plan_active", "shop_uid", "shop_uid_active", "script_validation", "active", "stage"};

} // namespace

// Each test builds its own session, sheet and screen, so none depends on what another one saved.
// Slots ending in _data feed rows to the slot of the same name.
class TestAdmAntifraud : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots; the amounts typed and shown in the editor below use the
    // "," separator it sets up.
    void initTestCase() { InitGSxBigInt(); }

    // Add, edit and clone send the same order; only edit keeps the code, only a clone saves quietly.
    void ruleSaveInAddEditAndClone_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sentCode");
        QTest::addColumn<bool>("info");
        QTest::newRow("add") << int(otAdd) << QString() << QString() << true;
        QTest::newRow("edit") << int(otEdit) << QStringLiteral("11") << QStringLiteral("11") << true;
        // A clone is otAdd together with a source code. The rule is loaded by that code but sent
        // with an empty one, as a new rule is, and no message follows the save.
        QTest::newRow("clone") << int(otAdd) << QStringLiteral("11") << QString() << false;
    }
    void ruleSaveInAddEditAndClone()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, sentCode);
        QFETCH(bool, info);
        // The session comes first because the screen asks the server for its lookups while
        // loading. Declared in this order, the screen goes before the sheet and the sheet before
        // the session.
        Env s;
        QWidget sheet;
        TfmAdmAntifraud screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QCOMPARE(s.Boxes(), QStringList());
        // The messages are cleared after loading, so the list compared below holds just what the
        // editor itself showed.
        s.messages->shown.clear();
        const bool loaded = !code.isEmpty();
        QVERIFY(RunEditor(screen, TOperationType(mode), code, [loaded](antifraud::TfmAntifraudSettings& e) {
            if (!loaded) {
                e.edtAntifraudName->setText(QStringLiteral("Ночные переводы"));
                e.cbStage->setCurrentIndex(0);
                // The source rule has its payment trust ticked. Ticking it here as well makes the
                // new rule send the same set of parameters, so one expected order fits all three
                // rows.
                e.Pay.chkTrust->setChecked(true);
            }
        }));
        const QStringList sent = s.LastSave();
        QCOMPARE(Names(sent), kOrderWithPayTrust);
        QCOMPARE(Param(sent, "code"), sentCode);
        QStringList expected;
        // Rule 11 has the command 9999, which the command table lacks. The complaint therefore
        // comes up for edit and clone, which load the rule, and not for an empty new one.
        if (loaded)
            expected << QStringLiteral("E:Для команды \"9999\" не найден код!");
        if (info)
            expected << QStringLiteral("I:Правило антифрода сохранено.");
        QCOMPARE(s.Boxes(), expected);
        if (loaded) {
            // Every other value of the source rule goes with it.
            QCOMPARE(Param(sent, "name"), QStringLiteral("Крупные платежи ночью"));
            QCOMPARE(Param(sent, "cmd_code"), QStringLiteral("2001,9999,2003"));
            QCOMPARE(Param(sent, "how"), QStringLiteral("101,104"));
            QCOMPARE(Param(sent, "min_sum"), QStringLiteral("1500.50"));   // shown "1 500,50"
            QCOMPARE(Param(sent, "max_sum_rule"), QStringLiteral("3"));
            QCOMPARE(Param(sent, "num_point"), QStringLiteral("1002"));
            QCOMPARE(Param(sent, "form"), QStringLiteral("501,502"));
            QCOMPARE(Param(sent, "pay_uid"), QStringLiteral("100000000000021,100000000000022"));
            QCOMPARE(Param(sent, "pay_level_trust"), QStringLiteral("2"));
            QCOMPARE(Param(sent, "pay_tariff_plan"), QStringLiteral("101"));
            QCOMPARE(Param(sent, "shop_do"), QStringLiteral("0"));
            QCOMPARE(Param(sent, "active"), QStringLiteral("1"));
            QCOMPARE(Param(sent, "stage"), QStringLiteral("2"));
            // The script's line ends must come back as \r\n, just as they were loaded; an edit
            // field that turned them into \n would change the rule.
            QCOMPARE(s.SavedValue(QStringLiteral("script_validation")),
                     QStringLiteral("if payment.summ > 50000:\r\n    result.points = 10"));
        } else {
            QCOMPARE(Param(sent, "name"), QStringLiteral("Ночные переводы"));
            QCOMPARE(Param(sent, "cmd_code"), QString());
            QCOMPARE(Param(sent, "cmd_code_active"), QStringLiteral("0"));
            QCOMPARE(Param(sent, "form_field"), QString());
            QCOMPARE(Param(sent, "how"), QString());
            // The trust box is ticked but no level is chosen, and that goes as "0", not as an
            // empty value.
            QCOMPARE(Param(sent, "pay_level_trust"), QStringLiteral("0"));
            // With no source code there is nothing to load, so the editor must not ask for a rule.
            QVERIFY(s.Sent(QStringLiteral("getparams_anti_fraud")).isEmpty());
        }
    }

    void tariffsTrustFieldValuesAndBounds()
    {
        Env s;
        QWidget sheet;
        TfmAdmAntifraud screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        // Set after the screen has loaded and put back after the editor closes. A decimal comma
        // typed under a Russian locale must still go out with a point: "12,5" becomes "12.5".
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        QVERIFY(RunEditor(screen, otAdd, QString(), [](antifraud::TfmAntifraudSettings& e) {
            e.edtAntifraudName->setText(QStringLiteral("Поля формы"));
            e.cbStage->setCurrentIndex(0);
            // The check macros return from the function they stand in, here the lambda. A failed
            // one marks the test as failed, but the dialog is still saved and closed.
            QVERIFY(!e.edtFormField->isEnabled());
            e.chkFormField->setChecked(true);
            QVERIFY(e.edtFormField->isEnabled());
            e.edtFormField->setText(QStringLiteral("1111,2222,3333"));
            e.chkMinSum->setChecked(true);
            e.edtMinSum->setText(QStringLiteral("12,5"));
            ComboSetValue(e.cbMinSumRule, QStringLiteral("2"));
            // Gateways without a protocol are not offered.
            QCOMPARE(e.cbHow->List()->count(), 5);
        }));
        QLocale::setDefault(QLocale::c());
        QStringList sent = s.LastSave();
        // No plan was ticked, and that is sent as the codes of both plans in the table. The second
        // run below ticks one and gets "102" alone.
        QCOMPARE(Param(sent, "pay_tariff_plan"), QStringLiteral("101,102"));
        QCOMPARE(Param(sent, "shop_tariff_plan"), QStringLiteral("101,102"));
        // An unticked trust box leaves out both its parameters, the level and its flag. The other
        // fields differ in this: they are sent even when their box is off.
        QVERIFY(!Names(sent).contains(QStringLiteral("pay_level_trust")));
        QVERIFY(!Names(sent).contains(QStringLiteral("shop_level_trust_active")));
        QCOMPARE(Param(sent, "min_sum"), QStringLiteral("12.5"));
        QCOMPARE(Param(sent, "min_sum_active"), QStringLiteral("1"));
        QCOMPARE(Param(sent, "min_sum_rule"), QStringLiteral("2"));
        // A bound that was not filled in goes as an empty text, not as 0.
        QCOMPARE(Param(sent, "max_sum"), QString());

        // The comma list typed into the form field is sent as an XML table. The row attribute
        // holds the number of values, and num counts them from 1: "1111,2222,3333" gives three
        // rows, 1 to 3.
        pugi::xml_document doc;
        QVERIFY(doc.load_string(s.SavedValue(QStringLiteral("form_field")).toUtf8().constData()));
        const pugi::xml_node table = doc.child("response").child("table");
        QCOMPARE(QString::fromUtf8(table.attribute("name").value()), QStringLiteral("tariff_plan_rule_form_fields"));
        QCOMPARE(QString::fromUtf8(table.attribute("row").value()), QStringLiteral("3"));
        QStringList rows;
        for (pugi::xml_node row : table.children("colvalues"))
            rows << QString::fromUtf8(row.child_value("num")) + QLatin1Char(':') + QString::fromUtf8(row.child_value("value"));
        QCOMPARE(rows, (QStringList{"1:1111", "2:2222", "3:3333"}));

        // Trust on with a level chosen, one plan ticked, an empty field list still sent as a document.
        QVERIFY(RunEditor(screen, otAdd, QString(), [](antifraud::TfmAntifraudSettings& e) {
            e.edtAntifraudName->setText(QStringLiteral("Доверие"));
            e.Pay.chkTrust->setChecked(true);
            // The level is set by its code, not by its place in the list, and the same code is
            // expected in the request.
            ComboSetValue(e.Pay.cbTrust, QStringLiteral("3"));
            e.Shop.cbTariff->List()->item(1)->setCheckState(Qt::Checked);
            e.chkFormField->setChecked(true);
        }));
        sent = s.LastSave();
        QCOMPARE(Param(sent, "pay_level_trust"), QStringLiteral("3"));
        QCOMPARE(Param(sent, "pay_level_trust_active"), QStringLiteral("1"));
        QCOMPARE(Param(sent, "shop_tariff_plan"), QStringLiteral("102"));
        QVERIFY(doc.load_string(s.SavedValue(QStringLiteral("form_field")).toUtf8().constData()));
        // Ticking the box with nothing typed gives a document with zero rows, so the value can be
        // parsed and is not just an empty text.
        QCOMPARE(QString::fromUtf8(doc.child("response").child("table").attribute("row").value()), QStringLiteral("0"));
    }

    // Codes the lookup tables do not know survive a save; a typed name without a code is reported and dropped.
    void unknownCodesKept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cmdCodes");
        QTest::addColumn<QStringList>("boxes");
        const QString unknown = QStringLiteral("E:Для команды \"9999\" не найден код!");
        // 9999 has no name, so the editor shows the code itself between the two names and sends it
        // back in the same place. The box about it comes up even when nothing is changed.
        QTest::newRow("unchanged") << QString() << QStringLiteral("2001,9999,2003")
                                   << QStringList{unknown, QStringLiteral("I:Правило антифрода сохранено.")};
        // A typed name without a code gets a box of its own after the one for 9999, and the codes
        // sent stay as they were. The save still goes through.
        QTest::newRow("typed name") << QStringLiteral("no_such_cmd") << QStringLiteral("2001,9999,2003")
                                    << QStringList{unknown, QStringLiteral("E:Для команды \"no_such_cmd\" не найден код!"),
                                                   QStringLiteral("I:Правило антифрода сохранено.")};
    }
    void unknownCodesKept()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cmdCodes);
        QFETCH(QStringList, boxes);
        Env s;
        QWidget sheet;
        TfmAdmAntifraud screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(RunEditor(screen, otEdit, QStringLiteral("11"), [&typed](antifraud::TfmAntifraudSettings& e) {
            // The codes 2001 and 2003 are shown by name, and 9999 stays a code. The order of the
            // rule is kept, since the save turns this text back into codes.
            QCOMPARE(e.edtCmd->text(), QStringLiteral("pay_operator,9999,transfer_id"));
            QVERIFY(e.chkCmd->isChecked() && e.edtCmd->isEnabled());
            QCOMPARE(e.Pay.edtPassport->text(), QStringLiteral("АД,99"));
            QCOMPARE(e.Shop.edtPassport->text(), QStringLiteral("ДЛ"));
            // An unticked box locks its field but does not empty it: the series is still shown,
            // and code 21 is sent with the save below.
            QVERIFY(!e.Shop.chkPassport->isChecked() && !e.Shop.edtPassport->isEnabled());
            QCOMPARE(e.edtPoint->text(), QStringLiteral("Терминал ТЦ Орбита"));
            QCOMPARE(e.edtFormField->text(), QStringLiteral("1111,2222"));
            QVERIFY(e.chkFormField->isChecked());
            // The stored 1500.50 is shown with a no-break space between the groups and a decimal
            // comma. A check against an ordinary space would fail here.
            QCOMPARE(e.edtMinSum->text(), QStringLiteral("1\u00A0500,50"));
            QCOMPARE(ComboGetValue(e.cbStage), QStringLiteral("2"));
            QVERIFY(e.Pay.Group->isChecked() && !e.Shop.Group->isChecked());
            if (!typed.isEmpty())
                e.edtCmd->setText(e.edtCmd->text() + QLatin1Char(',') + typed);
        }));
        const QStringList sent = s.LastSave();
        QCOMPARE(Param(sent, "cmd_code"), cmdCodes);
        QCOMPARE(Param(sent, "pay_digital_passport"), QStringLiteral("11,99"));
        // The shop group and its passport box are both off, and the value is sent all the same.
        // Switching a group off must not wipe what the rule had in it.
        QCOMPARE(Param(sent, "shop_digital_passport"), QStringLiteral("21"));
        QCOMPARE(Param(sent, "num_point"), QStringLiteral("1002"));
        QCOMPARE(s.Boxes(), boxes);
    }

    // Confirming the passport picker keeps the rule's series that the series table does not know ("99"): the
    // picker cannot show them, so they go back to the server as they came.
    void passportPickerKeepsUnknownSeries_data()
    {
        QTest::addColumn<QStringList>("ticked");   // series ticked in the picker; "<as loaded>" leaves its ticks
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        // The field shows 11 by its series "АД" and keeps 99 as a code. Confirming at once must
        // give back both.
        QTest::newRow("confirmed unchanged") << QStringList{"<as loaded>"} << "АД,99" << "11,99";
        // The known series come first in the field and in the request, and the unknown 99 goes to
        // the end: "11,12,99".
        QTest::newRow("one more ticked") << QStringList{"11", "12"} << "АД,АП,99" << "11,12,99";
        // Unticking what the picker can show removes just that; 99 was not on offer, so it was not
        // removed either.
        QTest::newRow("every known one unticked") << QStringList() << "99" << "99";
    }
    void passportPickerKeepsUnknownSeries()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        Env s;
        QWidget sheet;
        TfmAdmAntifraud screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        DialogScript script;
        QString field;
        // Two dialogs are nested here. The script drives the editor, and WhenModal waits for the
        // picker that the editor opens; it has to be armed before PickPassports, which comes back
        // after the picker has closed.
        script.then([&](QDialog& d) {
            auto* editor = qobject_cast<antifraud::TfmAntifraudSettings*>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            // The picker runs its own modal loop.
            WhenModal<TfmAdmPassportCheck>([&ticked](TfmAdmPassportCheck* picker) {
                // With the marker "<as loaded>" the rows are left alone, so this case checks the
                // ticks that the picker set itself from the rule.
                if (ticked != QStringList{"<as loaded>"}) {
                    TMemTable* t = picker->DataSet();
                    const int code = t->FindField(QStringLiteral("code"));
                    // Each series row is set one way or the other, so ticks that came with the
                    // rule are also cleared when not in the list. Group rows are passed over.
                    for (int row = 0; row < t->RecordCount(); ++row)
                        if (!picker->IsGroupRow(row))
                            t->SetMarked(row, ticked.contains(t->Cell(row, code).toString().trimmed()));
                }
                picker->btnSet->click();
            });
            editor->PickPassports(editor->Pay);
            // The field is read before the save, because the editor is no longer at hand once
            // SetAntifraud has returned.
            field = editor->Pay.edtPassport->text();
            editor->btnSave->click();
            return editor->result();
        });
        QVERIFY(antifraud::SetAntifraud(otEdit, QStringLiteral("11"), screen.FDSListPoints.get(),
                                        screen.FDSListCmd.get(), screen.FDSListTariffs.get(), screen.FTableLevelTrust,
                                        nullptr));
        // The picker is answered outside the script, so the script's own list names the editor
        // alone.
        QCOMPARE(script.shown, QStringList{"fmAntifraudSettings"});
        QCOMPARE(field, shown);
        QCOMPARE(s.SavedValue(QStringLiteral("pay_digital_passport")), sent);
        // The picker was opened for the payment group; the shop group's series must come through
        // unchanged.
        QCOMPARE(s.SavedValue(QStringLiteral("shop_digital_passport")), QStringLiteral("21"));
    }

    void editorRefusesWithoutLookupsAndKeepsOpenOnRefusal()
    {
        // Taking the save out of the file answers lets the refusal set up below take effect.
        Env s({QStringLiteral("setparams_anti_fraud")});
        QWidget sheet;
        TfmAdmAntifraud screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        // No trust levels: the editor does not open, without a word.
        QVERIFY(!antifraud::SetAntifraud(otAdd, QString(), screen.FDSListPoints.get(), screen.FDSListCmd.get(),
                                         screen.FDSListTariffs.get(), nullptr, nullptr));
        QCOMPARE(s.Boxes(), QStringList());

        s.f.server->onCommand(QStringLiteral("setparams_anti_fraud"), [](const RecordedRequest&) {
            return Answer::refusal(12, QStringLiteral("Правило с таким названием уже есть"));
        });
        // The editor is made directly instead of through SetAntifraud, so it runs no modal loop.
        // The test can then press the button several times and look at the fields and at Saved()
        // in between.
        antifraud::TfmAntifraudSettings editor(otAdd, QString(), screen.FDSListPoints.get(), screen.FDSListCmd.get(),
                                              screen.FDSListTariffs.get(), screen.FTableLevelTrust);
        QVERIFY(editor.LoadData());
        // A rule without a name is refused before anything goes.
        editor.edtAntifraudName->setText(QStringLiteral("  "));
        // A name of blanks counts as empty. The message names the field by its caption, and the
        // request count shows that the check comes before anything is sent.
        editor.btnSaveClick();
        QVERIFY(!editor.Saved());
        QCOMPARE(s.Boxes(), QStringList{"E:Заполните поле \"Название правила\"."});
        QVERIFY(s.Sent(QStringLiteral("setparams_anti_fraud")).isEmpty());
        // Cleared after each try, so the next comparison sees one box and not the sum of the
        // earlier ones.
        s.messages->shown.clear();
        editor.edtAntifraudName->setText(QStringLiteral("Дубль"));
        // A rule checked at no stage is refused by name, as any required input left empty.
        editor.cbStage->setCurrentIndex(-1);
        editor.btnSaveClick();
        QCOMPARE(s.Boxes(), QStringList{"E:Заполните поле \"Контроль\"."});
        QVERIFY(s.Sent(QStringLiteral("setparams_anti_fraud")).isEmpty());
        s.messages->shown.clear();
        editor.cbStage->setCurrentIndex(0);
        editor.btnSaveClick();
        // This time the request does go out and the server refuses it. The editor stays unsaved
        // with the typed name still in it, and the box shows the server's words unchanged.
        QVERIFY(!editor.Saved());
        QCOMPARE(editor.edtAntifraudName->text(), QStringLiteral("Дубль"));
        QCOMPARE(s.Boxes(), QStringList{"E:Правило с таким названием уже есть"});
    }

    void checksList()
    {
        Env s({QStringLiteral("getlist_anti_fraud")});
        // Switches for the handler below, which holds them by reference. empty makes it answer
        // without rows, and lists counts the answers that had rows.
        bool empty = false;
        int lists = 0;
        s.f.server->onCommand(QStringLiteral("getlist_anti_fraud"), [&empty, &lists](const RecordedRequest&) {
            AnswerTable list{QStringLiteral("anti_fraud_checks"),
                             {{QStringLiteral("code"), QStringLiteral("Код")},
                              {QStringLiteral("name"), QStringLiteral("Название правила")},
                              {QStringLiteral("stage"), QStringLiteral("Контроль")}},
                             {}};
            if (!empty)
                list.rows = {{"11", "Крупные платежи ночью", "1"}, {"12", "Частые переводы", "2"},
                             {"14", "Новый пользователь", "1"}};
            // A rule added meanwhile comes first on the reload.
            if (!empty && ++lists > 1)
                list.rows.prepend({"15", "Ночные переводы", "1"});
            Answer a;
            a.tables.append(list);
            return a;
        });
        QWidget sheet;
        sheet.resize(1000, 500);
        TfmAdmAntifraud screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QCOMPARE(s.Boxes(), QStringList());
        // The gateways are kept with the api object and not on the screen, unlike the other
        // lookups checked here.
        QVERIFY(s.f.api->TableHows);
        // Six gateways are loaded, while the editor's list offers five, as it leaves out those
        // without a protocol.
        QCOMPARE(s.f.api->TableHows->GetRowCount(), 6);
        QCOMPARE(screen.FDSListCmd->RecordCount(), 6);
        QCOMPARE(screen.FDSListPoints->RecordCount(), 3);
        QCOMPARE(screen.FDSListTariffs->RecordCount(), 2);
        QCOMPARE(screen.FTableLevelTrust->GetRowCount(), 4);
        for (const char* cmd : {"getlist_how", "getlist_point", "getlist_cmd", "getlist_tariff_plans", "getlist_level_trust"})
            QCOMPARE(OwnParams(s.Sent(QLatin1String(cmd)).value(0)), QStringList());
        // With no list fetched yet there is no current rule, so there is nothing to edit or clone.
        QVERIFY(!screen.btnEdit->isEnabled() && !screen.btnClone->isEnabled());

        QVERIFY(screen.Refresh());
        // Three rows show that loading the screen did not ask for the list itself: the handler
        // puts a fourth rule in front from the second answer on.
        QCOMPARE(screen.DataSet()->RecordCount(), 3);
        QCOMPARE(screen.Grid()->FindColumn(QStringLiteral("stage")) >= 0, true);
        QVERIFY(screen.btnEdit->isEnabled() && screen.btnClone->isEnabled() && screen.miEdit->isEnabled()
                && screen.miClone->isEnabled());
        // Record numbers start at 0, so 1 is the second rule, code 12.
        screen.DataSet()->SetRecNo(1);
        QCOMPARE(screen.CurrentValue(QStringLiteral("code")), QStringLiteral("12"));

        // An edit reloads the list and keeps the same rule current.
        DialogScript script;
        script.then([](QDialog& d) {
            auto* editor = qobject_cast<antifraud::TfmAntifraudSettings*>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            editor->resize(820, 760);
            Shot(*editor, QStringLiteral("antifraud-rule.png"));
            editor->btnSave->click();
            return editor->result();
        });
        // Taken before the click, because the click returns after the editor has closed and the
        // list has been fetched again.
        const int listsBefore = s.Sent(QStringLiteral("getlist_anti_fraud")).size();
        screen.btnEdit->click();
        QCOMPARE(s.Sent(QStringLiteral("getparams_anti_fraud")).last().param(QStringLiteral("code")), QStringLiteral("12"));
        QCOMPARE(s.Sent(QStringLiteral("getlist_anti_fraud")).size(), listsBefore + 1);
        QCOMPARE(screen.DataSet()->RecordCount(), 4);
        // Rule 15 now stands first, so rule 12 has moved from row 1 to row 2. The screen has to
        // find it again by its code; keeping the row number would make rule 11 current.
        QCOMPARE(screen.CurrentValue(QStringLiteral("code")), QStringLiteral("12"));

        // An empty list leaves only "Добавить".
        empty = true;
        QVERIFY(screen.Refresh());
        QCOMPARE(screen.DataSet()->RecordCount(), 0);
        QVERIFY(!screen.btnEdit->isEnabled() && !screen.btnClone->isEnabled() && !screen.miEdit->isEnabled()
                && !screen.miClone->isEnabled());
        QVERIFY(screen.btnAdd->isEnabled());
        // A click on a disabled button does nothing in Qt, so the number of requests for a rule
        // must not change.
        const int gets = s.Sent(QStringLiteral("getparams_anti_fraud")).size();
        screen.btnEdit->click();
        QCOMPARE(s.Sent(QStringLiteral("getparams_anti_fraud")).size(), gets);
    }

    // A lookup the batch brought no answer for is asked for on its own; the points then of one kind.
    void batchAnswerMissing()
    {
        Env s;
        // Two resets in a row: after them the file answer set up by Env is used again. One lost
        // reply is therefore not enough to reach the separate request checked below.
        s.f.server->script(QStringLiteral("getlist_point"), {standin::Step::reset(), standin::Step::reset()});
        QWidget sheet;
        TfmAdmAntifraud screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        const auto sent = s.Sent(QStringLiteral("getlist_point"));
        QVERIFY(sent.size() >= 2);
        // The request made on its own carries type_point=1, which the batch's request does not
        // have. That difference tells the two apart.
        QCOMPARE(OwnParams(sent.last()), QStringList{"type_point=1"});
        QCOMPARE(screen.FDSListPoints->RecordCount(), 3);
        QCOMPARE(s.Boxes(), QStringList());
    }

    // The demo set lists the rules and opens one with its lookups, without a box but the unknown command's.
    void demoSet()
    {
        // Uses the demo session in place of Env, so the answers are those of the demo set and not
        // the file answers of the other tests.
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        const auto& messages = demo.messages;
        // Put in place before the login, so the plans are there when the screen asks for them.
        standin::installTariffPlans(*demo.f.server, true);
        QString reason;
        QVERIFY2(demo.LogIn(reason), qPrintable(reason));
        IResultCMDPtr keywords;
        QVERIFY(TLocalData::GetListKeywords(keywords));
        {
            // The block ends the screen before the script editor below is made.
            QWidget sheet;
            TfmAdmAntifraud screen(nullptr, &sheet);
            testsupport::Loaded(screen);
            QVERIFY(screen.Refresh());
            QCOMPARE(screen.DataSet()->RecordCount(), 3);
            QVERIFY(screen.FDSListTariffs->RecordCount() >= 2);
            sheet.resize(1000, 420);
            // The sheet has to be shown and its events handled before the picture is taken, or
            // there would be nothing painted on it.
            sheet.show();
            QCoreApplication::processEvents();
            Shot(sheet, QStringLiteral("antifraud-list.png"));
            // Each rule opens as the list shows it: its own name and stage, every command known.
            for (const QString& code : {QStringLiteral("11"), QStringLiteral("12")}) {
                // The rule is looked up by code and not by a fixed row, so the order of the demo
                // list does not matter.
                const int row = screen.FindRow(QStringLiteral("code"), code);
                QVERIFY(row >= 0);
                const QString name = screen.Value(row, QStringLiteral("name"));
                const QString stage = screen.Value(row, QStringLiteral("stage"));
                QVERIFY(RunEditor(screen, otEdit, code, [&](antifraud::TfmAntifraudSettings& e) {
                    QCOMPARE(e.edtAntifraudName->text(), name);
                    QCOMPARE(e.cbStage->currentText(), stage);
                    // The pictures depend on an environment variable; the checks around them run
                    // with or without it.
                    if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
                        e.show();
                        QCoreApplication::processEvents();
                        Shot(e, QStringLiteral("antifraud-rule-") + code + QStringLiteral(".png"));
                    }
                    if (code == QLatin1String("11")) {
                        QCOMPARE(e.Pay.cbTariff->Text(), QStringLiteral("101: Базовый"));
                        // The demo rule 11 has two commands, both with names. That is why no box
                        // about an unknown command is expected at the end.
                        QCOMPARE(e.edtCmd->text(), QStringLiteral("pay_operator,transfer_id"));
                        // A changed stage is what the list shows after the save.
                        ComboSetValue(e.cbStage, QStringLiteral("2"));
                    }
                }));
            }
            // RunEditor opens the editor without the screen's button, so the list does not reload
            // by itself. After this refresh stage "2" must show as its caption, "after the
            // operation is carried out" in Russian.
            QVERIFY(screen.Refresh());
            QCOMPARE(screen.Value(screen.FindRow(QStringLiteral("code"), QStringLiteral("11")), QStringLiteral("stage")),
                     QStringLiteral("После проведения операции"));
        }
        {
            // The rule's script in the script editor: the catalogue parses, a call inserted at the end stands
            // apart from the number before it.
            TfmAntifraudScriptEditor w;
            w.LoadPalettes();
            w.SetScript(QStringLiteral("if transact.amount() > 50000:\r\n    result.points = 10"));
            // The call is inserted at the caret, so the caret is moved behind the last character
            // first. The text there ends in "10", without a line break.
            w.SynEdit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
            int amount = -1;
            // The function is found by its code, since its place in the loaded catalogue may
            // change.
            for (int i = 0; i < w.Functions().size(); ++i)
                if (w.Functions().at(i).Code == QLatin1String("transact.amount"))
                    amount = i;
            QVERIFY(w.InsertCall(amount));
            // InsertCall has to put a blank in front by itself; without it the text would run
            // together as "10transact.amount()".
            QVERIFY(w.Script().endsWith(QStringLiteral("result.points = 10 transact.amount()")));
            if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
                w.show();
                QCoreApplication::processEvents();
                Shot(w, QStringLiteral("antifraud-script-editor.png"));
            }
        }
        QStringList shown;
        for (const auto& m : messages->shown)
            shown << m.text;
        // One message for each of the two rules saved, and nothing else: a box from loading,
        // opening or listing would show up here.
        QCOMPARE(shown, (QStringList{"Правило антифрода сохранено.", "Правило антифрода сохранено."}));
    }

    // A refused lookup is shown with the server's words and leaves its table empty; the others still load.
    void refusedLookup()
    {
        // The command list is left without its file answer, so the refusal set up next is what the
        // batch receives.
        Env s({QStringLiteral("getlist_cmd")});
        s.f.server->onCommand(QStringLiteral("getlist_cmd"), [](const RecordedRequest&) {
            return Answer::refusal(3, QStringLiteral("Нет прав на справочник команд"));
        });
        QWidget sheet;
        TfmAdmAntifraud screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QCOMPARE(s.Boxes(), QStringList{"E:Нет прав на справочник команд"});
        // The table is there but has no rows, so it can still be handed to the editor like a
        // filled one.
        QCOMPARE(screen.FDSListCmd->RecordCount(), 0);
        QCOMPARE(screen.FDSListPoints->RecordCount(), 3);
        QVERIFY(screen.FTableLevelTrust);
    }

    void reachedFromTheMainWindow()
    {
        Env s;
        // Points into the list after the loop has ended, so MainEntries has to hand out a lasting
        // list and not a temporary one.
        const TMainEntry* entry = nullptr;
        for (const TMainEntry& e : MainEntries())
            if (e.Caption == QStringLiteral("Антифрод") && e.Kind == TEntryKind::Tab)
                entry = &e;
        QVERIFY(entry);
        QCOMPARE(entry->Command, 0);
        // The openers have to be registered before they are asked for; the entry carries just the
        // name to look them up by.
        RegisterOperationsOpeners();
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmAdmAntifraud")));
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmAdmPointsAntifraud")));
        QWidget sheet;
        // The screen is made by the entry's own opener, as an object of the base class, and its
        // real type is checked next. It is declared after its sheet and so deleted first, which
        // keeps the sheet from deleting it a second time as a child.
        std::unique_ptr<TChildForm> screen(Openers().Screen(entry->Opener)(&sheet, &sheet, {}));
        QVERIFY(qobject_cast<TfmAdmAntifraud*>(screen.get()));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Антифрод"));
    }
};

BREVANTO_QTEST(TestAdmAntifraud)

} // namespace tst_AdmAntifraud

#include "tst_AdmAntifraud.moc"
