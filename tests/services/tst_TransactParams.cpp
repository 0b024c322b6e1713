// The payment form editor against the stand-in: the opening batch, the save's parameters per mode, amounts
// in wire form, countries and regions by their own codes, and the language switch over edited fields.
#include "core/answers/AnswerParser.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "services/forms/TransactParams.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "tests/standin/ServicesHandlers.h"
#include "tests/support/LanguageFlagCheck.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"
#include "tests/support/TypedText.h"
#include "tests/users/StandinHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TransactParams {

using namespace standin;
using namespace usertest;
using testsupport::ServiceFixture;

namespace {

// The second member of a column is its name in upper case, so {"f_sort", "int"} becomes f_sort,
// F_SORT, int. Rows are taken as given: values must stand in the order of `columns`, and nothing
// here checks their number.
AnswerTable Typed(const QString& name, const QList<QPair<QString, QString>>& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const auto& [column, type] : columns)
        t.columns.append({column, column.toUpper(), type});
    t.rows = rows;
    return t;
}

// The rows in Form() are matched to these columns by position, so a column added or moved here
// means changing every row there. {"3", "3", name, "STRING", "1", "1", "1"} reads as field 3, sort
// 3, type STRING, tab 1, group 1, obligatory 1.
const QList<QPair<QString, QString>> kFieldColumns{
    {"f_field", "int"}, {"f_sort", "int"},    {"f_name", "str"},  {"f_type_field", "str"},
    {"f_tab", "int"},   {"f_group", "int"},   {"f_obligatory", "int"}};

// A form of three fields numbered 3, 7, 9 with a list field's choices.
Answer Form()
{
    // Several tests depend on these values: "2,4" checks the second group and leaves the first
    // unchecked, 2.5 appears in the editor as "2,50", and country 643 with region 77 must exist in
    // the getlist_address answer in Env.
    Answer a;
    a.value("type", "2").value("name", R"({"ru":"Водоканал","en":"Water"})").value("name_synonyms", "Вода")
        .value("recipient_type", "1").value("website", "water.example").value("inn", "7701000000")
        .value("curator", R"({"ru":"Петров","en":"Petrov"})").value("email", "a@water.example")
        .value("tel", "+7 495 000-00-00").value("instruction", R"({"ru":"Введите счет","en":"Account"})")
        .value("description", R"({"ru":"Описание"})").value("group", "2,4").value("grp_hand", "1")
        .value("status", "3").value("active", "1").value("accept", "0").value("popsa", "12")
        .value("country", "643").value("regions", "77").value("validation_status", "6").value("ext_access", "1")
        .value("ext_persent", "2.5").value("ext_maxlimit", "100.00");
    // The numbers have gaps so that a field's number differs from its position. The type, tab and
    // group codes used here all exist in the lists that Env answers with.
    a.tables = {Typed("fields", kFieldColumns,
                      {{"3", "3", R"({"ru":"Счет","en":"Account"})", "STRING", "1", "1", "1"},
                       {"7", "7", R"({"ru":"Тариф","en":"Tariff"})", "SELECT", "1", "2", "0"},
                       {"9", "9", R"({"ru":"Сумма","en":"Sum"})", "MONEY", "2", "1", "1"}}),
                Typed("fields_list_values", {{"num", "str"}, {"value", "str"}, {"field", "int"}, {"next_field", "int"}},
                      {{"1", "Дневной", "7", "9"}, {"2", "Ночной", "7", ""}})};
    return a;
}

struct Env
{
    Env()
    {
        // A failed login is only printed, because a constructor has no result to return; setup
        // goes on and the tests' own checks follow.
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        QFile keywords(QDir(Server::fixturesFolder()).filePath(QStringLiteral("standin/dictionaries/getlist_keywords.xml")));
        keywords.open(QIODevice::ReadOnly);
        IResultCMDPtr res;
        QString err;
        ParseXML(QStringLiteral("getlist_keywords"), nullptr, QString(), keywords.readAll(), res, err);
        if (res) {
            res->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, err);
            res->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, err);
        }
        // A test can register a command again after this constructor to replace its answer, as
        // noFieldTypesNoDialog does.
        Server& s = *f.server;
        // These are the three types the fields of Form() use. The list must have rows, since
        // without field types the editor does not open.
        s.onCommand("getlist_field_type", [](const RecordedRequest&) {
            return WithTables({Typed("types", {{"num", "str"}, {"name", "str"}},
                                     {{"STRING", "Строка"}, {"SELECT", "Список"}, {"MONEY", "Сумма"}})});
        });
        s.onCommand("getlist_transact_form_field_tab", [](const RecordedRequest&) {
            return WithTables({Typed("tabs", {{"code", "int"}, {"name", "str"}}, {{"1", "Основная"}, {"2", "Оплата"}})});
        });
        s.onCommand("getlist_transact_form_field_group", [](const RecordedRequest&) {
            return WithTables({Typed("groups", {{"code", "int"}, {"name", "str"}}, {{"1", "Плательщик"}, {"2", "Услуга"}})});
        });
        s.onCommandFixture("getlist_program", "standin/operations/getlist_program.xml");
        s.onCommandFixture("getlist_group", "standin/services/getlist_group.xml");
        // Two countries with a region of the same name under different codes.
        s.onCommand("getlist_address", [](const RecordedRequest& r) {
            // One command serves two levels: 643 and 398 get their regions, any other value gets
            // the list of countries. A country added to that list needs its own branch here, or
            // asking for its regions would return the countries again.
            const QString country = r.param(QStringLiteral("country"));
            const QList<QPair<QString, QString>> cols{{"code", "str"}, {"name", "str"}};
            if (country == QStringLiteral("643"))
                return WithTables({Typed("regions", cols, {{"77", "Центральный"}, {"50", "Московская обл."}})});
            if (country == QStringLiteral("398"))
                return WithTables({Typed("regions", cols, {{"11", "Центральный"}})});
            return WithTables({Typed("countries", cols, {{"643", "Россия"}, {"398", "Казахстан"}})});
        });
        // The same form is returned for every code, the empty one included. So when
        // newFormSavesTheTemplate sees 0 fields in the editor, it shows that this answer's three
        // fields were not taken into a new form.
        s.onCommand("getparams_transact", [](const RecordedRequest&) { return Form(); });
        // Both save commands succeed whatever they carry; the tests judge the parameters
        // afterwards from the recorded requests.
        s.onCommand("register_transact", [](const RecordedRequest&) { return Answer::success(); });
        s.onCommand("setparams_transact", [](const RecordedRequest&) { return Answer::success(); });
    }
    ~Env()
    {
        // This body runs before the members are destroyed, so the runner and the message service
        // are unset while the server and the recorder still exist.
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }

    // Opens the editor through its entry, runs `work` on the shown dialog, then saves.
    bool Open(const QString& code, TOperationType mode, const std::function<void(TfmTransactParams&)>& work = {})
    {
        // The runner stands in for showing the dialog and is called inside GetFormData below. It
        // holds `work` by reference, which is valid only until Open returns; the next
        // SetModalRunner call or ~Env replaces it.
        SetModalRunner([&](QDialog& dialog) {
            // A cast to a reference throws std::bad_cast if some other dialog arrives here, so the
            // steps below cannot run on the wrong one.
            auto& editor = dynamic_cast<TfmTransactParams&>(dialog);
            if (work)
                work(editor);
            // A form is saved with its kind and its recipient's kind chosen.
            for (QComboBox* kind : {editor.cbType, editor.cbRecipientType})
                if (kind->currentIndex() < 0)
                    kind->setCurrentIndex(0);
            // Kinds that already have an entry chosen were left alone above; only an index below 0
            // was moved to the first entry. The dialog's result after this call shows whether the
            // save was accepted.
            editor.btnSaveClick();
            return editor.result();
        });
        return GetFormData(code, mode);
    }

    // Takes the entry at index 0, or a default RecordedRequest if the command was not sent. A test
    // that sends a command repeatedly must clear the requests in between, as
    // demoAnswersEachFormByItsCode does.
    RecordedRequest Last(const char* cmd) const { return RequestsOf(*f.server, QLatin1String(cmd)).value(0); }

    ServiceFixture f;
    // Kept here so that tests can queue answers to message boxes and read the boxes that were
    // raised.
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Cuts each parameter at its first '=', so "ext_persent=1.5" gives "ext_persent" and a '=' inside
// a value does no harm. The order is kept, so comparing the result checks the order of parameters
// as well as their presence.
QStringList Names(const RecordedRequest& r)
{
    QStringList out;
    for (const QString& p : OwnParams(r))
        out << p.section(u'=', 0, 0);
    return out;
}

// Looks nodes up by their visible text: countries at the top level, regions as their children.
// Searching only under the named country is what tells the two regions called "Центральный" apart.
// No match gives null, and callers use the result directly, so the names must match the
// getlist_address answer.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& country, const QString& region = {})
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* c = tree->topLevelItem(i);
        if (c->text(0) != country)
            continue;
        if (region.isEmpty())
            return c;
        for (int j = 0; j < c->childCount(); ++j)
            if (c->child(j)->text(0) == region)
                return c->child(j);
    }
    return nullptr;
}

// The parameters common to both kinds of save, in the order they are sent. A new form adds "lang",
// an edit adds "form", "type_data" and "lang". Untouched inputs are listed too: a new form must
// send "website" although the test never fills it.
const QStringList kAddNames{"type", "name", "name_synonyms", "recipient_type", "website", "inn", "curator", "email",
                            "tel", "instruction", "description", "group", "grp_hand", "country", "regions", "active",
                            "validation_status", "ext_access", "ext_persent", "ext_maxlimit", "to_zenk",
                            "get_comiss_now", "form_fields"};

} // namespace

class TestTransactParams : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test, so InitGSxBigInt has run before any
    // editor is opened.
    void initTestCase() { InitGSxBigInt(); }

    // A new form: the batch asks for an empty code, the template is used, "register_transact" goes without
    // "form" and "type_data" and carries the template's document; a group and a country are asked for.
    void newFormSavesTheTemplate()
    {
        Env env;
        QVERIFY(env.Open(QString(), otAdd, [](TfmTransactParams& e) {
            QCOMPARE(e.edtFormCode->text(), QStringLiteral("Нет данных"));
            QCOMPARE(e.Fields().FieldCount(), 0);
            QCOMPARE(e.cbType->count(), 3);
            QCOMPARE(e.clbGroup->item(0)->text(), QStringLiteral("Мобильная связь(1)"));
            QCOMPARE(e.clbPrograms->count(), 3);
            // Only the two countries are counted; regions are children and not top-level items.
            QCOMPARE(e.tvCountries->topLevelItemCount(), 2);
            e.clbGroup->item(0)->setCheckState(Qt::Checked);
            Node(e.tvCountries, "Казахстан")->setCheckState(0, Qt::Checked);
            e.edtName->setText(QStringLiteral("Новая форма"));
            e.gbExtAccess->setChecked(true);
            // The decimal comma must go out as a point: "1,5" becomes "1.5".
            e.edtPersent->setText(QStringLiteral("1,5"));
            e.chkMaxLimit->setChecked(true);
            // The thousands are split by a non-breaking space, U+00A0, which must be dropped: the
            // text goes out as "1250.75".
            e.edtMaxLimit->setText(QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("250,75"));
        }));
        QCOMPARE(env.Last("getparams_transact").param(QStringLiteral("form")), QString());
        const RecordedRequest save = env.Last("register_transact");
        QCOMPARE(Names(save), kAddNames + QStringList({"lang"}));
        QCOMPARE(save.param(QStringLiteral("lang")), QStringLiteral("ru"));
        // The text was entered with Russian as the current language, so it is stored under "ru"
        // and no key appears for the language left empty.
        QCOMPARE(save.param(QStringLiteral("name")), QStringLiteral(R"({"ru":"Новая форма"})"));
        QCOMPARE(save.param(QStringLiteral("country")), QStringLiteral("398"));
        QVERIFY(!save.param(QStringLiteral("group")).isEmpty());
        QCOMPARE(save.param(QStringLiteral("ext_persent")), QStringLiteral("1.5"));
        QCOMPARE(save.param(QStringLiteral("ext_maxlimit")), QStringLiteral("1250.75"));
        // The expected document is built here from the same template by a separate
        // TTransactFields, so the test follows the template when it changes and needs no copy of
        // it.
        TTransactFields empty;
        QString text, err;
        QStringList warnings;
        QVERIFY(empty.LoadTemplate(err));
        QVERIFY(empty.CurFieldsTransact(text, err, warnings));
        QCOMPARE(save.param(QStringLiteral("form_fields")), text);
        // This literal does not depend on CurFieldsTransact producing both sides of the comparison
        // above.
        QVERIFY(text.contains(QStringLiteral("<excluded_colnames/>")));
    }

    // A copy: no code shown, the source's values and fields loaded, saved as a new form.
    void copySavesAsNew()
    {
        Env env;
        // The mode and code together choose the case: a code with otAdd is a copy, the same code
        // with otEdit is an edit, and an empty code with otAdd is a new form.
        QVERIFY(env.Open(QStringLiteral("201"), otAdd, [](TfmTransactParams& e) {
            QCOMPARE(e.edtFormCode->text(), QString());
            QCOMPARE(e.edtName->text(), QStringLiteral("Водоканал"));
            QCOMPARE(e.edtCurator->text(), QStringLiteral("Петров"));
            QCOMPARE(e.Fields().FieldCount(), 3);
            // The stored "2.5" is shown with two decimals and a comma.
            QCOMPARE(e.edtPersent->text(), QStringLiteral("2,50"));
            QVERIFY(e.chkMaxLimit->isChecked());
            QVERIFY(e.edtMaxLimit->isEnabled());
            QCOMPARE(e.lblAccept->text(), QStringLiteral("Форма не акцептована"));
            QCOMPARE(e.clbGroup->item(1)->checkState(), Qt::Checked);
            QCOMPARE(e.clbGroup->item(0)->checkState(), Qt::Unchecked);
        }));
        // Opening a copy costs one request for the source form, not one for the values and another
        // for the fields.
        QCOMPARE(RequestsOf(*env.f.server, "getparams_transact").size(), 1);
        const RecordedRequest save = env.Last("register_transact");
        QCOMPARE(Names(save), kAddNames + QStringList({"lang"}));
        QCOMPARE(save.param(QStringLiteral("group")), QStringLiteral("2,4"));
        // The percent was not touched, so the shown "2,50" goes out with both decimals, unlike a
        // typed "1,5", which goes out as "1.5".
        QCOMPARE(save.param(QStringLiteral("ext_persent")), QStringLiteral("2.50"));
        QCOMPARE(save.param(QStringLiteral("description")), QStringLiteral(R"({"ru":"Описание"})"));
        // The copy keeps the source's field number 3; the fields are not renumbered from 1.
        QVERIFY(save.param(QStringLiteral("form_fields")).contains(QStringLiteral("<f_field>3</f_field>")));
        QVERIFY(RequestsOf(*env.f.server, "setparams_transact").isEmpty());
    }

    // The additional commission's percent and limit read what was typed: the number meant goes out, anything
    // else is refused with the input named, nothing sent and the editor open with the text kept; left empty, "0".
    void typedPercentAndLimit()
    {
        const QString percent = QStringLiteral("Максимальный процент"), limit = QStringLiteral("Максимальная сумма комиссии");
        // An empty `sent` can mark a refusal because an accepted input never sends an empty value:
        // one left blank sends "0". The text "1 500,50" is listed for both inputs since the
        // outcome differs: refused as a percent, sent as 1500.50 as a limit.
        const struct
        {
            bool isPercent;
            QString typed, sent;   // nothing sent: refused
        } rows[] = {
            {true, "1,5", "1.5"},           {true, "1 500,50", ""}, {true, "сто", ""},  {true, "abc", ""},
            {true, "", "0"},                {false, "1 500,50", "1500.50"}, {false, "1500.5", "1500.5"},
            {false, "1 234,560,00", ""},    {false, "сто", ""},     {false, "", "0"},
        };
        for (const auto& row : rows) {
            const QString name = (row.isPercent ? percent : limit) + QStringLiteral(" \"") + row.typed + u'"';
            // A new Env for every row starts the recorded requests and message boxes from nothing,
            // so the counts below belong to this row alone.
            Env env;
            bool open = false;
            QString kept;
            // Open() is not used because the outcome and the text left in the input have to be
            // read after the save, while the dialog is still at hand.
            SetModalRunner([&](QDialog& dialog) {
                auto& e = dynamic_cast<TfmTransactParams&>(dialog);
                // The cast gives both branches of the conditional one common pointer type.
                TAmountField* field = row.isPercent ? static_cast<TAmountField*>(e.edtPersent) : e.edtMaxLimit;
                // Form 201 arrives with a percent and a limit already filled in, so typing without
                // clearing would mix with the old text. For the rows with an empty `typed`, this
                // is the whole change.
                field->clear();
                testsupport::TypeText(field, row.typed);
                e.btnSaveClick();
                open = e.result() != QDialog::Accepted;
                kept = field->text();
                return e.result();
            });
            GetFormData(QStringLiteral("201"), otEdit);
            const QList<RecordedRequest> saves = RequestsOf(*env.f.server, QStringLiteral("setparams_transact"));
            const QStringList boxes = testsupport::Boxes(*env.messages);
            if (row.sent.isEmpty()) {
                QVERIFY2(saves.isEmpty() && open, qPrintable(name));
                // Exactly one box is allowed, and its text must name the input that was refused.
                QVERIFY2(boxes.size() == 1 && boxes.first().startsWith(QStringLiteral("E:В поле \"")
                                                                      + (row.isPercent ? percent : limit)),
                         qPrintable(name + u' ' + boxes.join(u'|')));
                QCOMPARE(kept, row.typed);
            } else {
                QVERIFY2(saves.size() == 1, qPrintable(name + u' ' + boxes.join(u'|')));
                QCOMPARE(saves.first().param(row.isPercent ? QStringLiteral("ext_persent") : QStringLiteral("ext_maxlimit")),
                         row.sent);
            }
        }
    }

    // An edit: "form" and "type_data" before "lang"; a region name shared by two countries saves each
    // region's own code; a partly checked country counts, an unchecked one's regions do not.
    void editSendsOwnCodes()
    {
        Env env;
        QVERIFY(env.Open(QStringLiteral("201"), otEdit, [](TfmTransactParams& e) {
            QCOMPARE(e.edtFormCode->text(), QStringLiteral("201"));
            QTreeWidgetItem* russia = Node(e.tvCountries, "Россия");
            QCOMPARE(russia->checkState(0), Qt::Checked);
            QCOMPARE(Node(e.tvCountries, "Россия", "Центральный")->checkState(0), Qt::Checked);
            // Partial is set by hand to show that such a country is still sent: "643" stays in the
            // saved list.
            russia->setCheckState(0, Qt::PartiallyChecked);
            Node(e.tvCountries, "Казахстан")->setCheckState(0, Qt::Checked);
            Node(e.tvCountries, "Казахстан", "Центральный")->setCheckState(0, Qt::Checked);
            Node(e.tvCountries, "Россия", "Московская обл.")->setCheckState(0, Qt::Checked);
        }));
        const RecordedRequest save = env.Last("setparams_transact");
        QCOMPARE(Names(save), kAddNames + QStringList({"form", "type_data", "lang"}));
        QCOMPARE(save.param(QStringLiteral("form")), QStringLiteral("201"));
        QCOMPARE(save.param(QStringLiteral("type_data")), QStringLiteral("all"));
        QCOMPARE(save.param(QStringLiteral("country")), QStringLiteral("643,398"));
        // Codes follow the tree, country by country: 77 and 50 under the first, 11 under the
        // second. The shared name gives 77 in one place and 11 in the other, so the codes cannot
        // have been looked up by name alone.
        QCOMPARE(save.param(QStringLiteral("regions")), QStringLiteral("77,50,11"));
        // Regions are requested per country, and the last request is for the second country in the
        // list.
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "getlist_address").last()), (QStringList{"country=398", "lang=ru"}));

        // Unchecking a country leaves its regions out even when they stay checked.
        Env again;
        QVERIFY(again.Open(QStringLiteral("201"), otEdit, [](TfmTransactParams& e) {
            // The region is checked after the click, so the click cannot undo it.
            e.btnUnselectAll->click();
            Node(e.tvCountries, "Казахстан", "Центральный")->setCheckState(0, Qt::Checked);
        }));
        QCOMPARE(again.Last("setparams_transact").param(QStringLiteral("country")), QString());
        QCOMPARE(again.Last("setparams_transact").param(QStringLiteral("regions")), QString());
    }

    // The form editor asks for the row's form; the demo answers each form of its list with that form's own
    // name, so that two rows open two different forms.
    void demoAnswersEachFormByItsCode()
    {
        Env env;
        // This must come after Env's constructor, whose own getparams_transact handler gives the
        // same form for every code.
        standin::installServicesHandlers(*env.f.server);
        QStringList names;
        for (const QString& code : {QStringLiteral("102"), QStringLiteral("105")}) {
            // Last() reads index 0, so without clearing, the second pass would be compared with
            // the first pass's request.
            env.f.server->clearRequests();
            // Names are collected here and compared after the loop, because this lambda returns
            // int and the bare return inside QCOMPARE would not compile in it. Rejecting makes
            // GetFormData return false and saves nothing.
            SetModalRunner([&names](QDialog& dialog) {
                auto& e = dynamic_cast<TfmTransactParams&>(dialog);
                names << e.edtFormCode->text() + ' ' + e.edtName->text();
                return int(QDialog::Rejected);
            });
            QVERIFY(!GetFormData(code, otEdit));
            QCOMPARE(env.Last("getparams_transact").param(QStringLiteral("form")), code);
        }
        QCOMPARE(names, (QStringList{"102 Водоканал города", "105 Электроэнергия"}));
    }

    // Switching the language of an existing form after editing its fields drops the edits (no new request);
    // a new form keeps its fields and the texts of the other language.
    void languageSwitch()
    {
        Env env;
        QVERIFY(env.Open(QStringLiteral("201"), otEdit, [&](TfmTransactParams& e) {
            QCOMPARE(e.pmLang->actions().size(), 2);
            // The fields are numbered 3, 7 and 9, so 2 here is a position in the list and not a
            // field number.
            QVERIFY(e.Fields().DeleteField(2));
            QCOMPARE(e.Fields().FieldCount(), 2);
            // One queued Cancel serves the first switch only: the language stays RU and the
            // deleted field stays deleted. The second click finds no queued answer, and the switch
            // goes through.
            env.messages->answers.enqueue(ui::Answer::Cancel);
            e.LangItemClick(e.pmLang->actions().at(1));
            QCOMPARE(e.CurrentLang(), QStringLiteral("RU"));
            QCOMPARE(e.Fields().FieldCount(), 2);
            QVERIFY(testsupport::ShowsLanguageFlag(e.btnLang, 0));
            e.LangItemClick(e.pmLang->actions().at(1));
            QCOMPARE(e.CurrentLang(), QStringLiteral("EN"));
            QVERIFY(testsupport::ShowsLanguageFlag(e.btnLang, 1));
            QCOMPARE(e.btnLang->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            // The other language buttons are found by the menu they share with btnLang. Three are
            // expected, each showing the new flag as an icon without text.
            const QList<QToolButton*> flags = e.findChildren<QToolButton*>();
            int flagButtons = 0;
            for (QToolButton* b : flags)
                if (b != e.btnLang && b->menu() == e.pmLang) {
                    ++flagButtons;
                    QVERIFY(testsupport::ShowsLanguageFlag(b, 1));
                    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
                }
            QCOMPARE(flagButtons, 3);
            // The deleted field is back. The single getparams_transact counted after the dialog
            // shows that it was restored without asking the server again.
            QCOMPARE(e.Fields().FieldCount(), 3);
            QCOMPARE(e.edtName->text(), QStringLiteral("Water"));
        }));
        QCOMPARE(RequestsOf(*env.f.server, "getparams_transact").size(), 1);
        QCOMPARE(env.Last("setparams_transact").param(QStringLiteral("lang")), QStringLiteral("en"));

        Env fresh;
        QVERIFY(fresh.Open(QString(), otAdd, [&](TfmTransactParams& e) {
            // Append, SetValue and Post add one row directly to the table, so the new form has a
            // field of its own that the switch must not lose.
            TMemTable& fields = e.Fields().Fields();
            fields.Append();
            fields.SetValue(QStringLiteral("f_field"), QStringLiteral("1"));
            fields.SetValue(QStringLiteral("f_name"), QStringLiteral(R"({"ru":"Счет","en":"Account"})"));
            fields.Post();
            e.clbGroup->item(0)->setCheckState(Qt::Checked);
            Node(e.tvCountries, "Казахстан")->setCheckState(0, Qt::Checked);
            e.edtName->setText(QStringLiteral("Форма"));
            e.LangItemClick(e.pmLang->actions().at(1));
            QCOMPARE(e.Fields().FieldCount(), 1);
            // No English name has been entered yet, so the input is empty, while the Russian one
            // is kept for the save.
            QCOMPARE(e.edtName->text(), QString());
            e.edtName->setText(QStringLiteral("Form"));
        }));
        // Both texts are sent whichever language is showing, with "en" before "ru" although the
        // Russian one was entered first.
        QCOMPARE(fresh.Last("register_transact").param(QStringLiteral("name")),
                 QStringLiteral(R"({"en":"Form","ru":"Форма"})"));

        // Screenshots of two tabs of a loaded form.
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
            Env shots;
            SetModalRunner([](QDialog& dialog) {
                auto& e = dynamic_cast<TfmTransactParams&>(dialog);
                // The runner replaces the usual display of the dialog, so it is shown by hand, and
                // the waits let it lay out and paint before each grab.
                e.show();
                QTest::qWait(100);
                QDir().mkpath(QStringLiteral("/tmp/shots"));
                e.grab().save(QStringLiteral("/tmp/shots/form-editor-info.png"));
                e.pcMain->setCurrentIndex(5);
                QTest::qWait(100);
                e.grab().save(QStringLiteral("/tmp/shots/form-editor-fields.png"));
                return int(QDialog::Rejected);
            });
            GetFormData(QStringLiteral("201"), otEdit);
        }
    }

    // Without field types the dialog is not shown.
    void noFieldTypesNoDialog()
    {
        Env env;
        // Replaces Env's answer with a table that has its columns but no rows.
        env.f.server->onCommand("getlist_field_type", [](const RecordedRequest&) {
            return WithTables({Typed("types", {{"num", "str"}, {"name", "str"}}, {})});
        });
        bool shown = false;
        // The flag is what proves the point: a dialog that did open would be rejected here, and
        // GetFormData would return false in that case too.
        SetModalRunner([&](QDialog&) {
            shown = true;
            return int(QDialog::Rejected);
        });
        QVERIFY(!GetFormData(QStringLiteral("201"), otEdit));
        QVERIFY(!shown);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its .moc file has to be included at the
// end, outside the namespace, because moc writes fully qualified names.
BREVANTO_QTEST(TestTransactParams)

} // namespace tst_TransactParams

#include "tst_TransactParams.moc"
