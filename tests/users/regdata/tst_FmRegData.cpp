// The registration-data editor against the stand-in: loading, the controls of each field type, the edit
// conditions, the field actions and the exact save request.
#include "core/ThreadLog.h"
#include "core/text/TextUtils.h"
#include "platform/Codepage.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"
#include "users/regdata/FmRegData.h"
#include "users/regdata/RegDataControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FmRegData {

using standin::Answer;
using standin::AnswerColumn;
using standin::AnswerTable;
using standin::RecordedRequest;

namespace {

// The user an administrator opens in these tests. It differs from ownId, the user who is logged
// in, and the commands expected for the two are different.
const QString kUid = QStringLiteral("U00000000000042");

// Encodes text the way field values and file names are stored: 1251 bytes in Base64. For plain
// ASCII such as "%PDF-1.4" the 1251 bytes are the ASCII ones, so it serves for file contents as
// well.
QString B64(const QString& text)
{
    return QString::fromLatin1(Cp1251::fromUnicodeLossy(text).toBase64());
}

// Builds an answer table from plain lists. Both members of a column get the same string, and the
// cells are matched to the columns by position, so a row must follow the order of the columns.
AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append(AnswerColumn{c, c});
    t.rows = rows;
    return t;
}

// A small answer of one tab and one group (code 1) holding the given fields:
// alias, type_field, value, edit_conditions, and optionally verification, is_verification, custom_multi.
Answer MiniData(const QList<QStringList>& fields, const QList<QStringList>& combo = {},
                const QList<QStringList>& groups = {{QStringLiteral("1"), QStringLiteral("Группа"),
                                                     QStringLiteral("Подсказка"), QStringLiteral("1")}})
{
    // The row built below fills these fifteen columns by position. A column added or moved here
    // needs the same change there, or the values land under the wrong names.
    const QStringList columns = {"alias", "name", "group", "type_field", "value", "value_text", "value_exists",
                                 "default_value", "visible", "is_public", "verification", "is_verification",
                                 "edit_conditions", "custom_multi", "custom_linebreak"};
    QList<QStringList> rows;
    // The first four entries of a field are indexed directly and must be there; the later ones
    // have defaults. {"a", "STRING", "", "1"} becomes a field "a" in group 1 with value_exists
    // "0", verification "0", is_verification "1" and the edit condition "1". The alias also serves
    // as the name shown.
    for (const QStringList& f : fields)
        rows.append({f[0], f[0], QStringLiteral("1"), f[1], f[2], QString(), f[2].isEmpty() ? "0" : "1", QString(),
                     "1", "1", f.value(4, "0"), f.value(5, "1"), f[3], f.value(6, "0"), "0"});
    // user_data_tabs stays the last table: openingStopsOnFailedLoads() removes the last one to get
    // an answer without tabs.
    Answer a;
    a.tables << Table("user_data", columns, rows) << Table("user_data_combobox", {"alias", "code", "name"}, combo)
             << Table("user_data_groups", {"tab", "name", "hint", "code"}, groups)
             << Table("user_data_tabs", {"name", "code"}, {{"Вкладка", "1"}});
    return a;
}

// The parameters of a request that the caller set (the channel's own ones left out).
QMap<QString, QString> CallerParams(const RecordedRequest& r)
{
    // The filter goes by name alone, so a test that cares about one of these names has to read the
    // request itself. Everything else is kept, which lets a comparison of the whole map catch a
    // parameter that should not have been sent.
    static const QStringList channel = {"cmd", "ext_transact", "device_fingerprint", "login", "password", "lang",
                                        "semtra_protocol_version", "program", "mac_address"};
    QMap<QString, QString> out;
    for (const auto& [name, value] : r.params)
        if (!channel.contains(name))
            out.insert(name, value);
    return out;
}

// Reduces a control of several classes to one comparable string. The check list is tried first so
// that its own ShownText() is used and not currentText(). Date, amount and button fields are read
// by the QLineEdit branch.
QString ShownText(QWidget* w)
{
    if (auto* multi = qobject_cast<TCheckComboBox*>(w))
        return multi->ShownText();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memo->toPlainText();
    // A checkable button is reported by its state, a plain one by its caption, which is how the
    // "Документы (1 шт.)" of a file field is read.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isCheckable() ? (button->isChecked() ? "checked" : "unchecked") : button->text();
    // Also reached for a null widget, since a cast of null gives null in every branch; the
    // comparison then fails with a readable text.
    return QStringLiteral("<unknown>");
}

} // namespace

// Drives the editor as a user would and looks at three places: the cells of the loaded rows
// through Field(), the recorded messages, and the requests the server kept. A test puts its own
// answers into overrides first, then calls open(), or serve() when the editor is opened by
// RegEditNew() or RegEditNewAsync(). init() and cleanup() also reset what the tests share
// globally: the message service, the modal runner and the dialog hooks.
class TestFmRegData : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::ServiceFixture> f;
    // The same object is handed to ui::setMessageService(), so the tests see what the editor
    // reports and can queue the answers to its questions.
    std::shared_ptr<ui::RecordingMessageService> messages;
    // Taken from the key of the logged-in user; open(false) edits this user.
    QString ownId;

    // Answers of a test's own, in place of the fixtures of those commands.
    QHash<QString, standin::Server::Handler> overrides;
    // Makes serve() work once per test. Handlers put into overrides after the first serve() or
    // open() are therefore not registered.
    bool served = false;

    // Registers an answer for each command, taking the entry of overrides where there is one and
    // the fixture file otherwise. The administrator's commands and the user's own ones share
    // fixtures, so both kinds of opening load the same data.
    void serve()
    {
        if (served)
            return;
        served = true;
        const QString dir = QStringLiteral("standin/users/");
        const QList<QPair<QString, QString>> fixtures = {
            {"sub_get_user_info", "user_data.xml"},   {"get_user_info", "user_data.xml"},
            {"getlist_zenk", "getlist_zenk.xml"},      {"adm_getlist_zenk", "getlist_zenk.xml"},
            {"sub_set_user_info", "set_user_info.xml"}, {"set_user_info", "set_user_info.xml"},
            {"right_getparams_trust", "right_getparams_trust.xml"}, {"gettype_document", "gettype_document.xml"},
            {"bik_to_info", "bik_to_info.xml"}, {"check_right_setparams_trust", "check_right_setparams_trust.xml"}};
        for (const auto& [cmd, file] : fixtures)
            if (!overrides.contains(cmd))
                f->server->onCommandFixture(cmd, dir + file);
        for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
            f->server->onCommand(it.key(), it.value());
    }

    // Performs the loads of an opening in sequence and returns the editor without showing it. Null
    // means that the accounts or the registration data could not be loaded. The call for the
    // passports has its result left unchecked, because a refusal there does not stop an opening.
    std::unique_ptr<TFmRegData> open(bool admin = true)
    {
        serve();
        auto form = std::make_unique<TFmRegData>();
        const QString uid = admin ? kUid : ownId;
        form->SetUser(uid, admin);
        if (!form->GetListUserZenk(uid))
            return nullptr;
        form->GetPassports(uid);
        if (!form->GetData(uid))
            return nullptr;
        return form;
    }

    // Groups sit below their tabs in the tree, hence the recursive search. The whole text has to
    // match, and null is returned when no item has it.
    QTreeWidgetItem* link(TFmRegData& form, const QString& group)
    {
        const auto items = form.NavBar->findItems(group, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    // Emits the click signal itself, so the form need not be visible. The check returns from this
    // helper only: the test function that called it goes on, already marked as failed.
    void showGroup(TFmRegData& form, const QString& group)
    {
        QTreeWidgetItem* item = link(form, group);
        QVERIFY2(item, qPrintable(group));
        emit form.NavBar->itemClicked(item, 0);
    }

    // Gives null both when the group on screen has no such control and when the control is of
    // another class. The pointer belongs to the controls of that group, so it is fetched anew
    // after showGroup().
    template <typename T>
    T* control(TFmRegData& form, const QString& keyword)
    {
        return qobject_cast<T*>(form.FindControl(keyword));
    }

    // The names stand in order of arrival and repeat when a command was sent twice, so the list
    // serves for checks of order and for counts.
    QStringList commands() const
    {
        QStringList out;
        for (const RecordedRequest& r : f->server->requests())
            out.append(r.cmd());
        return out;
    }

    // Searches from the newest request back. Without a match it gives an empty request, whose
    // parameters are empty too, so a check for no parameters needs another one showing that the
    // command was sent at all.
    RecordedRequest last(const QString& cmd) const
    {
        // Held in a local so that both reverse iterators belong to the same list.
        const auto all = f->server->requests();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->cmd() == cmd)
                return *it;
        return {};
    }

    // Questions and plain notices are left out, so an empty list means that no error was reported
    // even if other messages were shown.
    QStringList errors() const
    {
        QStringList out;
        for (const auto& s : messages->shown)
            if (s.kind == ui::MessageKind::Error)
                out.append(s.text);
        return out;
    }

private slots:
    void initTestCase() { InitGSxBigInt(); }

    void init()
    {
        f = std::make_unique<testsupport::ServiceFixture>();
        QString reason;
        // When init() fails, QtTest does not run the test function, so no test works with a
        // fixture that is not logged in.
        QVERIFY2(f->LogInWithKeyFile(reason), qPrintable(reason));
        // The key exists only after the login above.
        ownId = f->api->UserKey->GetID();
        overrides.clear();
        served = false;
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        // The hooks are global. Emptying them makes each test start with no address, notification
        // or file dialog, whatever an earlier one installed.
        RegDataDialogs() = {};
    }

    void cleanup()
    {
        // The runner and the dialog hooks are lambdas that refer to locals of the finished test
        // function, so they have to go before anything can call them again. The server goes last,
        // after the message service has been detached.
        SetModalRunner({});
        RegDataDialogs() = {};
        ui::setMessageService(nullptr);
        f.reset();
    }

    void adminOpeningLoadsAccountsPassportsAndDataAndShowsTheFirstGroup()
    {
        auto form = open(true);
        QVERIFY(form);
        // Only the first three commands are compared, in order; what the editor asks for while it
        // builds its controls may follow.
        QCOMPARE(commands().mid(0, 3),
                 QStringList({"adm_getlist_zenk", "right_getparams_trust", "sub_get_user_info"}));
        QCOMPARE(CallerParams(last("adm_getlist_zenk")), (QMap<QString, QString>{{"uid", kUid}}));
        QCOMPARE(last("adm_getlist_zenk").path, QStringLiteral("/semtra/admin.py"));
        // This command names the user id_user, while the two around it use uid.
        QCOMPARE(CallerParams(last("right_getparams_trust")), (QMap<QString, QString>{{"id_user", kUid}}));
        QCOMPARE(CallerParams(last("sub_get_user_info")), (QMap<QString, QString>{{"uid", kUid}}));
        QCOMPARE(last("sub_get_user_info").path, QStringLiteral("/semtra/subdealer.py"));
        QCOMPARE(form->FCmd, QStringLiteral("sub_set_user_info"));
        // The script is kept without the leading slash that the recorded path of a request has.
        QCOMPARE(form->FScript, QStringLiteral("semtra/subdealer.py"));

        QCOMPARE(form->NavBar->topLevelItemCount(), 2);
        QCOMPARE(form->NavBar->topLevelItem(0)->text(0), QStringLiteral("Личные данные"));
        QCOMPARE(form->NavBar->topLevelItem(1)->childCount(), 2);
        QCOMPARE(form->NavBar->topLevelItem(1)->child(1)->toolTip(0), QStringLiteral("Сканы и настройки уведомлений"));
        QCOMPARE(form->lblNameTab->text(), QStringLiteral("Личные данные"));
        QCOMPARE(form->lblNameGroup->text(), QStringLiteral("Основные сведения"));
        // Each panel carries the alias of its field in a property, so the list gives the fields on
        // screen in their order.
        QStringList aliases;
        for (TAnchorPanel* p : form->Panels())
            aliases.append(p->property(kRegHelpKeyword).toString());
        QCOMPARE(aliases.mid(0, 4), QStringList({"last_name", "middle_name", "inn", "is_company"}));
        // The sixteen fields listed for this group in everyFieldTypeGetsItsControl_data(), and
        // company_name and nickname, whose panels exist as well although one of them is disabled.
        QCOMPARE(aliases.size(), 18);

        QVERIFY(form->mnCheckPassports->isEnabled());
        QCOMPARE(form->PMPassports->actions().size(), 2);
        // Looks up the account number by the text shown in the list: the text is the key, the
        // number the value.
        QCOMPARE(form->FZenks->GetItems(QStringLiteral("100200302 - (USD) Валютный")).toString(),
                 QStringLiteral("100200302"));
        QVERIFY(errors().isEmpty());
    }

    void ownOpeningUsesTheOwnCommandsAndOffersNoVerification()
    {
        auto form = open(false);
        QVERIFY(form);
        // No uid is sent in this mode and no trust parameters are asked for; two commands make up
        // the opening.
        QCOMPARE(commands().mid(0, 2), QStringList({"getlist_zenk", "get_user_info"}));
        QVERIFY(!commands().contains("right_getparams_trust"));
        QVERIFY(CallerParams(last("getlist_zenk")).isEmpty());
        QVERIFY(CallerParams(last("get_user_info")).isEmpty());
        QCOMPARE(last("get_user_info").path, QStringLiteral("/semtra/register.py"));
        QCOMPARE(form->FCmd, QStringLiteral("set_user_info"));
        QCOMPARE(form->FScript, QStringLiteral("semtra/register.py"));
        QVERIFY(!form->mnCheckPassports->isEnabled());
        // The box for a verified field belongs to the administrator's view, while the box for a
        // public field is there for the user as well.
        QVERIFY(!form->FindControl("checked_inn"));
        QVERIFY(form->FindControl("unvisible_inn"));
    }

    // One row per field type: the group to show, the alias, the exact class of the control, the
    // text it shows and whether it can be edited. The tag names the type or the special case of
    // the row.
    void everyFieldTypeGetsItsControl_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        const QString main = "Основные сведения", addr = "Адреса", bank = "Банк и счета", docs = "Документы и уведомления";
        QTest::newRow("STRING") << main << "last_name" << "QLineEdit" << "Иванов" << true;
        // The row has no value of its own, so the control shows the default.
        QTest::newRow("no value: default") << main << "middle_name" << "QLineEdit" << "Петрович" << true;
        // A field marked as verified keeps its value on screen but is locked.
        QTest::newRow("verified") << main << "inn" << "QLineEdit" << "7701234567" << false;
        QTest::newRow("BOOL 0") << main << "is_company" << "QCheckBox" << "unchecked" << true;
        // An empty value shows as unchecked, the same as "0".
        QTest::newRow("BOOL empty") << main << "agree" << "QCheckBox" << "unchecked" << true;
        QTest::newRow("DATE") << main << "birth_date" << "TDateField" << "15.04.1985" << true;
        QTest::newRow("INT") << main << "children" << "TAmountField" << "2" << true;
        // The thousands are set apart by a no-break space and the decimals by a comma;
        // typedNumbersGoInTheWireForm() covers the way back to a request.
        QTest::newRow("DECIMAL") << main << "income" << "TAmountField" << "1\u00A0500,50" << true;
        // The list shows the name that belongs to the stored code; the code itself, "21" for this
        // entry, is what a save sends.
        QTest::newRow("10") << main << "doc_type" << "QComboBox" << "Паспорт гражданина РФ" << true;
        QTest::newRow("SELECT") << main << "sex" << "QComboBox" << "Мужской" << true;
        QTest::newRow("7") << main << "resident" << "QRadioButton" << "checked" << true;
        QTest::newRow("TIME") << main << "call_time" << "QLineEdit" << "10:00-17:00" << true;
        QTest::newRow("STRING lines") << main << "about" << "QPlainTextEdit" << "Люблю\nгеографию" << true;
        QTest::newRow("3") << main << "comment" << "QPlainTextEdit" << "Без замечаний" << true;
        QTest::newRow("TEXT") << main << "note" << "QPlainTextEdit" << "Первая строка\nВторая строка" << true;
        // A type the editor does not know falls back to a plain line of text instead of being
        // dropped.
        QTest::newRow("unknown type") << main << "phone" << "QLineEdit" << "+7 900 123-45-67" << true;
        // The apartment is joined to the end of the address on screen, here the "12" that also
        // stands in a field of its own.
        QTest::newRow("ADDRESS jur") << addr << "jur_address" << "TButtonEdit"
                                     << "Россия, г. Москва, ул. Тверская, д. 1, 12" << true;
        // Locked for typing, since the apartment arrives together with the address from the
        // address dialog.
        QTest::newRow("apartment") << addr << "jur_apartment" << "QLineEdit" << "12" << false;
        QTest::newRow("ADDRESS fact") << addr << "fact_address" << "TButtonEdit"
                                      << "Россия, г. Москва, ул. Арбат, д. 5" << true;
        QTest::newRow("BIC") << bank << "bank_bic" << "QLineEdit" << "" << true;
        // Filled by the bank lookup, so it is blank and locked until a BIC has been found.
        QTest::newRow("bank detail") << bank << "bank_name" << "QLineEdit" << "" << false;
        // Account lists join their entries with ";", passport lists with ",", as the rows below
        // and the save request show.
        QTest::newRow("ZENK") << bank << "zenks" << "TCheckComboBox" << "100200300 - (RUB) Основной" << true;
        QTest::newRow("ZENK_STAT") << bank << "zenk_stat" << "TCheckComboBox" << "Бонусный счёт" << true;
        QTest::newRow("DIGITAL_PASSPORT") << bank << "passport" << "QComboBox" << "3: Стандартный" << true;
        QTest::newRow("DIGITAL_PASSPORT multi") << bank << "passports" << "TCheckComboBox"
                                                << "3: Стандартный,4: Расширенный" << true;
        QTest::newRow("TARIFF_PLAN") << bank << "tariff" << "QComboBox" << "Бизнес" << true;
        QTest::newRow("CURR") << bank << "curr" << "QComboBox" << "Российский рубль" << true;
        QTest::newRow("FORM_SERVICE_FEES") << bank << "fees" << "QComboBox" << "" << true;
        QTest::newRow("FILE") << docs << "scans" << "QPushButton" << "Документы (1 шт.)" << true;
        QTest::newRow("FILE empty") << docs << "tc_statistics" << "QPushButton" << "Документы (0 шт.)" << true;
        QTest::newRow("NOTIFY") << docs << "notify" << "TButtonEdit"
                                << "7001:Иван:+79001234567:ivan@example.ru" << true;
        QTest::newRow("SUPPORT_CATEGORY") << docs << "support" << "QComboBox" << "Платежи" << true;
    }
    void everyFieldTypeGetsItsControl()
    {
        QFETCH(QString, group);
        QFETCH(QString, alias);
        QFETCH(QString, className);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        auto form = open(true);
        QVERIFY(form);
        // The controls of a group exist only while the group is shown, so it has to be shown
        // before the lookup.
        showGroup(*form, group);
        QWidget* w = form->FindControl(alias);
        QVERIFY2(w, qPrintable(alias));
        // Compares the exact class name, so a derived control cannot pass for its base: a date
        // field has to be a TDateField, and being some QLineEdit is not enough.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        QCOMPARE(ShownText(w), shown);
        // Asks about the control only up to its parent. A panel disabled by its edit condition
        // therefore does not count here.
        QCOMPARE(w->isEnabledTo(w->parentWidget()), enabled);
        // A negative row means that no row of the data carries this alias, and then there is no
        // name to compare the hint with.
        if (form->RowOf(alias) >= 0)
            QCOMPARE(w->toolTip(), form->Field(form->RowOf(alias), "name"));
    }

    void fieldSettingsFollowTheRow()
    {
        auto form = open(true);
        QVERIFY(form);
        // Captions, hints and the boxes beside the controls.
        QCOMPARE(form->findChild<QLabel*>("lbl_last_name")->text(), QStringLiteral("Фамилия:"));
        // A check box has its caption without the colon that a text field gets.
        QCOMPARE(form->findChild<QLabel*>("lbl_is_company")->text(), QStringLiteral("Юридическое лицо"));
        QCOMPARE(control<QLineEdit>(*form, "last_name")->placeholderText(), QStringLiteral("Как в паспорте"));
        // The default is added in brackets to the hint of the field, so it stays readable after
        // another value has been entered.
        QCOMPARE(control<QLineEdit>(*form, "call_time")->placeholderText(),
                 QStringLiteral("09:00-18:00 (Значение по умолчанию: 10:00-17:00)"));
        QCOMPARE(control<QPlainTextEdit>(*form, "about")->height(), 42);
        QCOMPARE(form->FindPanel("note")->height(), 110);
        QCOMPARE(form->FindPanel("is_company")->height(), 20);

        auto* pubResident = control<QCheckBox>(*form, "unvisible_resident");
        QVERIFY(!pubResident->isHidden());
        QVERIFY(!pubResident->isEnabled());  // is_public "2": shown, disabled
        // isHidden() reports what was set on the box itself. isVisible() would be false for each
        // box here, because the form is not shown.
        QVERIFY(control<QCheckBox>(*form, "unvisible_nickname")->isHidden());
        // Checked means public. The request carries the opposite sense: with this box checked,
        // unvisible_last_name goes as "0".
        QVERIFY(control<QCheckBox>(*form, "unvisible_last_name")->isChecked());
        // A verified field: disabled control, checked and usable "Проверено" box.
        auto* checkedInn = control<QCheckBox>(*form, "checked_inn");
        QVERIFY(checkedInn->isChecked());
        QVERIFY(checkedInn->isEnabled());

        // List entries are ordered by their code as text.
        showGroup(*form, "Банк и счета");
        auto* tariff = control<QComboBox>(*form, "tariff");
        QStringList entries;
        for (int i = 0; i < tariff->count(); ++i)
            entries.append(tariff->itemData(i).toString());
        QCOMPARE(entries, QStringList({"10", "11", "9"}));
        // A list with the clear button can be emptied again; the support list further down has no
        // such button.
        QVERIFY(form->findChild<QToolButton*>("clear_tariff"));
        showGroup(*form, "Документы и уведомления");
        QVERIFY(!form->findChild<QToolButton*>("clear_support"));
        QVERIFY(form->findChild<QPushButton*>("tc_statistics_button_sample"));
    }

    void conditionsEnableAndDisableOnEveryEdit()
    {
        auto form = open(true);
        QVERIFY(form);
        // The condition of this field is (is_company = 1), and the loaded value of is_company is
        // "0".
        QVERIFY(!form->FindPanel("company_name")->isEnabled());
        QVERIFY(form->FindPanel("nickname")->isEnabled());  // "2": enabled, not saved
        // The log is read through a second file object below, so the lines still held by the
        // logger must reach the file first.
        f->api->Log()->Flush();
        QFile log(f->api->Log()->CurrentFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll())
                    .contains("Not ComputeStr \"company_name\", condition: \"(is_company = 1)\"."));
        control<QCheckBox>(*form, "is_company")->click();
        // The click writes the row first and the conditions are worked out from the rows, which is
        // why the panel of another field follows at once.
        QCOMPARE(form->Field(form->RowOf("is_company"), "value"), QStringLiteral("1"));
        QVERIFY(form->FindPanel("company_name")->isEnabled());
        // A condition sees edits made in another group.
        showGroup(*form, "Адреса");
        QVERIFY(form->FindPanel("work_address")->isEnabled());
        showGroup(*form, "Основные сведения");
        // The control is built anew when its group comes back, and takes its state from the row.
        QVERIFY(control<QCheckBox>(*form, "is_company")->isChecked());
        control<QCheckBox>(*form, "is_company")->click();
        QVERIFY(!form->FindPanel("company_name")->isEnabled());
    }

    void typingReevaluatesAtEveryKeystroke()
    {
        // Put in before open(), which registers the answers. Field "b" may be edited only while
        // "a" holds exactly xy.
        overrides.insert("sub_get_user_info", [](const RecordedRequest&) {
            return MiniData({{"a", "STRING", "", "1"}, {"b", "STRING", "", "(a = 'xy')"}});
        });
        auto form = open(true);
        QVERIFY(form);
        auto* a = control<QLineEdit>(*form, "a");
        QVERIFY(!form->FindPanel("b")->isEnabled());
        // After this key "a" holds "x" and the condition is still false; the next key makes it
        // "xy" and opens the panel of "b".
        QTest::keyClicks(a, "x");
        QVERIFY(!form->FindPanel("b")->isEnabled());
        QTest::keyClick(a, 'y');
        QVERIFY(form->FindPanel("b")->isEnabled());
        // The field was loaded empty with value_exists "0"; typing into it has to set this cell as
        // well as the value.
        QCOMPARE(form->Field(form->RowOf("a"), "value_exists"), QStringLiteral("1"));
    }

    void saveSendsTheSavedFieldsExactly_data()
    {
        QTest::addColumn<bool>("uncheckVerified");
        QTest::newRow("verified field untouched") << false;
        QTest::newRow("verification changed") << true;
    }
    // Compares the save request as a whole. Some fields must stay out of it: inn while its
    // verification is untouched, company_name and work_address because is_company is "0", nickname
    // because its condition gives "2", and the locked bank details.
    void saveSendsTheSavedFieldsExactly()
    {
        QFETCH(bool, uncheckVerified);
        auto form = open(true);
        QVERIFY(form);
        // The comma typed here has to go out as a point: "12,5" becomes "12.5".
        control<QLineEdit>(*form, "income")->setText("12,5");
        if (uncheckVerified)
            control<QCheckBox>(*form, "checked_inn")->click();
        form->btnSave->click();

        // Lists keep their stored separators, an address goes as its code, and a file as the
        // Base64 of its content and of its name with ":" between them. A field that is saved but
        // blank goes as an empty parameter and is not left out.
        QMap<QString, QString> expected = {
            {"edit", "1"}, {"uid", kUid},
            {"last_name", "Иванов"}, {"middle_name", "Петрович"}, {"is_company", "0"}, {"agree", "0"},
            {"birth_date", "15.04.1985"}, {"children", "2"}, {"income", "12.5"}, {"doc_type", "21"}, {"sex", "1"},
            {"resident", "1"}, {"call_time", "10:00-17:00"}, {"about", "Люблю\nгеографию"},
            {"comment", "Без замечаний"}, {"note", "Первая строка\nВторая строка"}, {"phone", "+7 900 123-45-67"},
            {"jur_address", "1001"}, {"jur_apartment", "12"}, {"fact_address", "1002"}, {"fact_apartment", ""},
            {"bank_bic", ""}, {"zenks", "100200300"}, {"zenk_stat", "2"}, {"passport", "3"}, {"passports", "3,4"},
            {"tariff", "10"}, {"tariff_member", ""}, {"curr", "643"}, {"fees", ""},
            {"scans", B64("%PDF-1.4") + ":" + B64("паспорт.pdf")}, {"tc_statistics", ""},
            {"notify", "7001:" + B64("Иван") + ":" + B64("+79001234567") + ":" + B64("ivan@example.ru")},
            {"support", "2"}};
        // keys() returns a list of its own, so the map can grow inside the loop without disturbing
        // it.
        for (const QString& alias : expected.keys())
            if (alias != "edit" && alias != "uid")
                expected.insert("unvisible_" + alias, "0");
        // Clearing the "checked" box brings the field back into the request, with its value and
        // with verification_inn "0".
        if (uncheckVerified) {
            expected.insert("inn", "7701234567");
            expected.insert("unvisible_inn", "0");
            expected.insert("verification_inn", "0");
        }
        const RecordedRequest save = last("sub_set_user_info");
        QCOMPARE(save.path, QStringLiteral("/semtra/subdealer.py"));
        const QMap<QString, QString> sent = CallerParams(save);
        // Names the first parameter that differs. The "<absent>" default tells a missing parameter
        // from one sent empty.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(sent.value(it.key(), "<absent>") == it.value(),
                     qPrintable(it.key() + ": " + sent.value(it.key(), "<absent>")));
        // The loop above sees only the expected names; comparing the keys catches a parameter that
        // was sent in addition.
        QCOMPARE(sent.keys(), expected.keys());
        QCOMPARE(messages->lastText(), QStringLiteral("Данные пользователя сохранены."));
        QCOMPARE(form->result(), int(QDialog::Accepted));
    }

    // The whole and the decimal fields read what was typed by the one number rule: the number meant goes, any
    // other text is refused naming the field, nothing is sent, and the text is still there after a group change.
    void typedNumbersGoInTheWireForm()
    {
        struct Case
        {
            const char* alias;
            const char* typed;
            const char* sent;   // empty: refused with `error`
            const char* error;
        };
        // The fields accept a comma or a point as the decimal mark and blanks between thousands:
        // "1 500,50" goes as "1500.50". A second comma or plain words are no number, and children
        // takes whole numbers only, so "2,5" is refused there although income would take it.
        const Case cases[] = {
            {"income", "1 500,50", "1500.50", ""},
            {"income", "1500.5", "1500.5", ""},
            {"income", "-1,5", "-1.5", ""},
            {"income", "1 234,560,00", "", "В поле \"Доход в месяц\" должно быть число, а не \"1 234,560,00\"."},
            {"income", "сто", "", "В поле \"Доход в месяц\" должно быть число, а не \"сто\"."},
            {"children", "1 500", "1500", ""},
            {"children", "2,5", "", "В поле \"Количество детей\" должно быть целое число, а не \"2,5\"."},
        };
        for (const Case& c : cases) {
            // A new editor for each case, so a refused text of one case cannot block the save of
            // the next.
            auto form = open(true);
            QVERIFY(form);
            const QString alias = QString::fromLatin1(c.alias);
            const QString typed = QString::fromUtf8(c.typed);
            auto* field = control<QLineEdit>(*form, alias);
            QVERIFY2(field, c.alias);
            // Typed over the preset as the field selects it on entry (a key click takes no Cyrillic).
            field->selectAll();
            field->insert(typed);
            // Clears what earlier cases reported, so errors() holds the errors of this save alone.
            messages->shown.clear();
            // Earlier cases have sent saves of their own, so a refusal is checked by an unchanged
            // count and not by the command being absent.
            const qsizetype saves = commands().count(QStringLiteral("sub_set_user_info"));
            form->btnSave->click();
            if (*c.sent) {
                QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
                QCOMPARE(CallerParams(last("sub_set_user_info")).value(alias), QString::fromLatin1(c.sent));
                continue;
            }
            QCOMPARE(errors(), QStringList{QString::fromUtf8(c.error)});
            QCOMPARE(commands().count(QStringLiteral("sub_set_user_info")), saves);
            // Leaving the group and coming back rebuilds the control. The pointer to the old one
            // must not be used after this, so the field is looked up again.
            showGroup(*form, "Адреса");
            showGroup(*form, "Основные сведения");
            field = control<QLineEdit>(*form, alias);
            QVERIFY2(field, c.alias);
            QCOMPARE(field->text(), typed);
            messages->shown.clear();
            // A second save with the rebuilt control is refused with the same text: the refusal
            // belongs to the entered text and does not get lost with the old control.
            form->btnSave->click();
            QCOMPARE(errors(), QStringList{QString::fromUtf8(c.error)});
        }
    }

    // The birth date typed over the shown one goes day first as meant; a date that does not exist or is half typed
    // is refused naming the field, nothing is sent, and the text is kept; an emptied date goes empty.
    void typedDatesGoDayFirst()
    {
        struct Case
        {
            const char* typed;
            // An empty string is a legal result here, because an emptied date is sent empty, so a
            // refusal needs a mark of its own.
            const char* sent;   // "-": refused with `error`
            const char* error;
        };
        // The two refusals have different texts. "31.02.2026" is complete but not in the calendar,
        // while "12.03." has no year and is not a full date. Accepted dates go with two digits for
        // day and month, so "5.6.2026" becomes "05.06.2026".
        const Case cases[] = {
            {"15.06.2026", "15.06.2026", ""},
            {"15062026", "15.06.2026", ""},
            {"5.6.2026", "05.06.2026", ""},
            {"", "", ""},
            {"31.02.2026", "-", "В поле \"Дата рождения\" указана несуществующая дата: \"31.02.2026\"."},
            {"12.03.", "-", "В поле \"Дата рождения\" должна быть дата в виде ДД.ММ.ГГГГ, а не \"12.03.\"."},
        };
        for (const Case& c : cases) {
            auto form = open(true);
            QVERIFY(form);
            auto* field = control<TDateField>(*form, "birth_date");
            QVERIFY(field);
            QCOMPARE(field->text(), QStringLiteral("15.04.1985"));
            field->setFocus();
            // Selects the shown date so that the keys that follow replace it instead of being
            // added to it.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            // Typing an empty string would press no key and leave the loaded date in place, so the
            // empty case deletes the selection.
            if (*c.typed)
                QTest::keyClicks(field, QString::fromLatin1(c.typed));
            else
                QTest::keyClick(field, Qt::Key_Delete);
            messages->shown.clear();
            const qsizetype saves = commands().count(QStringLiteral("sub_set_user_info"));
            form->btnSave->click();
            if (QString::fromLatin1(c.sent) != QLatin1String("-")) {
                QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
                QCOMPARE(CallerParams(last("sub_set_user_info")).value("birth_date", "<absent>"),
                         QString::fromLatin1(c.sent));
                continue;
            }
            QCOMPARE(errors(), QStringList{QString::fromUtf8(c.error)});
            QCOMPARE(commands().count(QStringLiteral("sub_set_user_info")), saves);
            showGroup(*form, "Адреса");
            showGroup(*form, "Основные сведения");
            field = control<TDateField>(*form, "birth_date");
            QVERIFY(field);
            // The row cannot hold a refused date as a date, yet the rebuilt field has to show
            // exactly the text that was typed.
            QCOMPARE(field->text(), QString::fromLatin1(c.typed));
        }
    }

    void ownSaveGoesWithoutUid()
    {
        auto form = open(false);
        QVERIFY(form);
        form->btnSave->click();
        const QMap<QString, QString> sent = CallerParams(last("set_user_info"));
        QCOMPARE(last("set_user_info").path, QStringLiteral("/semtra/register.py"));
        QVERIFY(!sent.contains("uid"));
        // Verification is the administrator's business, so the user's own save carries no such
        // parameter even for the verified field.
        QVERIFY(!sent.contains("verification_inn"));
        QCOMPARE(sent.value("edit"), QStringLiteral("1"));
    }

    // The server's refusal is shown with its own text, the save button works again for another
    // try, and the row keeps the new name.
    void refusedSaveKeepsTheEditorOpenWithItsEdits()
    {
        overrides.insert("sub_set_user_info",
                             [](const RecordedRequest&) { return Answer::refusal(12, "Поле ИНН заполнено неверно"); });
        auto form = open(true);
        QVERIFY(form);
        control<QLineEdit>(*form, "last_name")->setText("Петров");
        form->btnSave->click();
        QCOMPARE(errors(), QStringList({"Поле ИНН заполнено неверно"}));
        // Rejected is also the result of a dialog that has not been closed yet, so this line shows
        // only that the save did not accept the form.
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(form->btnSave->isEnabled());
        QCOMPARE(form->Field(form->RowOf("last_name"), "value"), QStringLiteral("Петров"));
    }

    // The three answers to the question: Ok saves and closes, Discard closes without a request,
    // Cancel goes back to the form.
    void escapeAsksBeforeDiscardingEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("open");
        QTest::newRow("save") << int(ui::Answer::Ok) << true << false;
        QTest::newRow("discard") << int(ui::Answer::Discard) << false << false;
        QTest::newRow("return") << int(ui::Answer::Cancel) << false << true;
    }

    void escapeAsksBeforeDiscardingEdits()
    {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QFETCH(bool, open);
        // The local flag fetched above is called open too and hides the helper, hence the explicit
        // this.
        auto form = this->open(true);
        QVERIFY(form);
        QVERIFY(form->windowTitle().contains(kUid));
        // The form has to be visible here, because the test later reads from isVisible() whether
        // Escape closed it.
        form->show();
        QVERIFY(!form->HasUnsavedEdits());
        control<QLineEdit>(*form, "last_name")->setText("Петров");
        QVERIFY(form->HasUnsavedEdits());
        // Queued before the key press, since the question is asked and answered while the key is
        // being handled.
        messages->answers.enqueue(ui::Answer(answer));
        QTest::keyClick(form.get(), Qt::Key_Escape);
        // Saving gives two messages, the question and the notice that the data was saved; the
        // other answers give the question alone.
        QCOMPARE(messages->shown.size(), saved ? 2 : 1);
        QCOMPARE(messages->shown.first().kind, ui::MessageKind::SaveChanges);
        QCOMPARE(messages->shown.first().text, QStringLiteral("Регистрационные данные изменены. Сохранить изменения?"));
        QCOMPARE(commands().contains("sub_set_user_info"), saved);
        if (saved)
            QCOMPARE(CallerParams(last("sub_set_user_info")).value("last_name"), QStringLiteral("Петров"));
        QCOMPARE(form->isVisible(), open);
        if (!open)
            QCOMPARE(form->result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(form->Field(form->RowOf("last_name"), "value"), QStringLiteral("Петров"));
    }

    // Rebuilding the controls fills them from the rows again. Those programmatic changes must not
    // count as edits, or Escape would ask about changes nobody made.
    void escapeWithoutEditsClosesWithoutAQuestion()
    {
        auto form = open(true);
        QVERIFY(form);
        form->show();
        // Showing another group and coming back edits nothing.
        showGroup(*form, QStringLiteral("Адреса"));
        showGroup(*form, QStringLiteral("Основные сведения"));
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(messages->shown.isEmpty());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(!commands().contains("sub_set_user_info"));
    }

    void aConditionThatFailsShowsTheErrorAndSendsNothing()
    {
        overrides.insert("sub_get_user_info", [](const RecordedRequest&) {
            // Field "b" has an empty edit condition, which cannot be worked out, while "a" is an
            // ordinary field.
            return MiniData({{"a", "STRING", "x", "1"}, {"b", "STRING", "", ""}});
        });
        auto form = open(true);
        QVERIFY(form);
        QCOMPARE(errors().size(), 1);  // the group was shown up to the broken condition
        messages->shown.clear();
        f->server->clearRequests();
        // The save works out the conditions again, reports the one error and stops before a
        // request is made. The messages and requests of the opening were cleared just above, so
        // both checks concern this click alone.
        form->btnSave->click();
        QCOMPARE(errors().size(), 1);
        QVERIFY(!commands().contains("sub_set_user_info"));
        QVERIFY(form->btnSave->isEnabled());
    }

    // The accounts and the data are needed for an opening, so their failure shows the error and no
    // editor. The trust parameters are not: their refusal is silent and the editor opens without
    // the passport check.
    void openingStopsOnFailedLoads_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<int>("kind");  // 0 refusal, 1 a missing table
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("opens");
        QTest::newRow("accounts refused") << "adm_getlist_zenk" << 0 << "Нет доступа" << false;
        QTest::newRow("data refused") << "sub_get_user_info" << 0 << "Нет доступа" << false;
        QTest::newRow("data without tabs") << "sub_get_user_info" << 1 << "Table not exist: user_data_tabs" << false;
        QTest::newRow("trust refused") << "right_getparams_trust" << 0 << "" << true;
    }
    void openingStopsOnFailedLoads()
    {
        QFETCH(QString, cmd);
        QFETCH(int, kind);
        QFETCH(QString, error);
        QFETCH(bool, opens);
        overrides.insert(cmd, [kind](const RecordedRequest&) {
            if (kind == 0)
                return Answer::refusal(3, "Нет доступа");
            Answer a = MiniData({{"a", "STRING", "", "1"}});
            // Takes away user_data_tabs, the last table of MiniData(), leaving an answer that is
            // successful but incomplete.
            a.tables.removeLast();
            return a;
        });
        // passports starts as true, so the final check can pass only if the runner was called and
        // found the menu entry disabled.
        bool shown = false, passports = true;
        // Stands in for the modal loop: it looks at the finished dialog and returns at once.
        // Returning Rejected makes RegEditNew() give false also in the case where the editor
        // opens.
        SetModalRunner([&](QDialog& d) {
            shown = true;
            passports = static_cast<TFmRegData&>(d).mnCheckPassports->isEnabled();
            return int(QDialog::Rejected);
        });
        // open() is not used here, so the answers have to be registered directly.
        serve();
        QVERIFY(!RegEditNew(kUid, true));
        QCOMPARE(shown, opens);
        QCOMPARE(errors(), error.isEmpty() ? QStringList() : QStringList{error});
        if (opens)
            QVERIFY(!passports);
    }

    void aGroupWithoutItsTabIsLeftOut()
    {
        overrides.insert("sub_get_user_info", [](const RecordedRequest&) {
            // The second group names tab 7, while MiniData() has only the tab with code 1. The
            // group is reported and left out, and the valid one stays under its tab.
            return MiniData({{"a", "STRING", "", "1"}}, {},
                            {{"1", "Группа", "", "1"}, {"7", "Чужая", "", "2"}});
        });
        auto form = open(true);
        QVERIFY(form);
        QCOMPARE(errors(), QStringList({"Не удалось получить \"Tab\" для \"Group\"=\"Чужая\""}));
        QCOMPARE(form->NavBar->topLevelItem(0)->childCount(), 1);
    }

    void multiChoiceListStopsAtACodeThatIsNoNumber()
    {
        overrides.insert("sub_get_user_info", [](const RecordedRequest&) {
            // The codes are 1, x2 and 3. Filling the list ends at x2, so the valid 3 after it is
            // not added either, and the entry before it stays usable.
            return MiniData({{"z", "ZENK_STAT", "1", "1"}}, {{"z", "1", "Один"}, {"z", "x2", "Два"}, {"z", "3", "Три"}});
        });
        auto form = open(true);
        QVERIFY(form);
        QCOMPARE(errors(), QStringList({"При попытке получить значения для выпадающего списка произошла ошибка:"
                                        "Не удается преобразовать \"x2\" в число для параметра z. "
                                        "(При редактировании данных пользователя)"}));
        auto* list = control<TCheckComboBox>(*form, "z");
        QCOMPARE(list->EntryCount(), 1);
        QVERIFY(list->IsChecked(0));
        // Takes away the only check, which must leave an empty value and no stray separator.
        list->ToggleByUser(0);
        QCOMPARE(form->Field(form->RowOf("z"), "value"), QString());
        QCOMPARE(list->ShownText(), QString());
    }

    void listEditsWriteTheirValues()
    {
        auto form = open(true);
        QVERIFY(form);
        auto* sex = control<QComboBox>(*form, "sex");
        // findData() looks for the stored code, so the test does not depend on the position of the
        // entry in the list.
        sex->setCurrentIndex(sex->findData("2"));
        QCOMPARE(form->Field(form->RowOf("sex"), "value"), QStringLiteral("2"));
        // The clear button has to empty the row as well as the list, or the old code would still
        // be saved.
        form->findChild<QToolButton*>("clear_sex")->click();
        QCOMPARE(sex->currentIndex(), -1);
        QCOMPARE(form->Field(form->RowOf("sex"), "value"), QString());

        showGroup(*form, "Банк и счета");
        auto* zenks = control<TCheckComboBox>(*form, "zenks");
        // Entry 2 is added to the one already checked, so the value grows from "100200300" to
        // "100200300;100200302".
        zenks->ToggleByUser(2);
        QCOMPARE(form->Field(form->RowOf("zenks"), "value"), QStringLiteral("100200300;100200302"));
        QCOMPARE(zenks->ShownText(), QStringLiteral("100200300 - (RUB) Основной;100200302 - (USD) Валютный"));
        auto* passports = control<TCheckComboBox>(*form, "passports");
        // The loaded value is "3,4". The first call clears the entry for 3 and the second checks
        // the one for 5, which gives "4,5".
        passports->ToggleByUser(0);
        passports->ToggleByUser(2);
        QCOMPARE(form->Field(form->RowOf("passports"), "value"), QStringLiteral("4,5"));

        showGroup(*form, "Основные сведения");
        auto* date = control<TDateField>(*form, "birth_date");
        date->clear();
        QCOMPARE(form->Field(form->RowOf("birth_date"), "value"), QString());
        // The row gets the full form, "01.02.2003", although the day and the month were set with
        // one digit each.
        date->setText("1.2.2003");
        QCOMPARE(form->Field(form->RowOf("birth_date"), "value"), QStringLiteral("01.02.2003"));
        control<QRadioButton>(*form, "resident")->setChecked(false);
        QCOMPARE(form->Field(form->RowOf("resident"), "value"), QStringLiteral("0"));
        control<QPlainTextEdit>(*form, "note")->setPlainText("Новая");
        QCOMPARE(form->Field(form->RowOf("note"), "value"), QStringLiteral("Новая"));
    }

    // The click that opens a check list lets go over the entry the list opens under: the loaded checks stay as they
    // were, and only a click inside the open list flips one.
    void openingACheckListChangesNoCheck()
    {
        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Банк и счета");
        auto* zenks = control<TCheckComboBox>(*form, "zenks");
        const QString loaded = form->Field(form->RowOf("zenks"), "value");
        zenks->showPopup();
        QAbstractItemView* list = zenks->view();
        const QPoint entry = list->visualRect(list->model()->index(2, 0)).center();
        // A release without a press, as the list gets it when the click that opened it ends over
        // an entry.
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, entry);
        QCOMPARE(form->Field(form->RowOf("zenks"), "value"), loaded);
        // A press and a release on the same entry are a real click, and this one has to change the
        // value.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
        QVERIFY(form->Field(form->RowOf("zenks"), "value") != loaded);
        zenks->hidePopup();
    }

    // An address and its apartment are two fields under one pair of boxes. A click has to reach
    // both of them, but not the apartment of the other address.
    void publicAndVerifiedBoxesReachTheApartmentToo()
    {
        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Адреса");
        control<QCheckBox>(*form, "unvisible_jur_address")->click();
        QCOMPARE(form->Field(form->RowOf("jur_address"), "visible"), QStringLiteral("0"));
        QCOMPARE(form->Field(form->RowOf("jur_apartment"), "visible"), QStringLiteral("0"));
        QCOMPARE(form->Field(form->RowOf("fact_apartment"), "visible"), QStringLiteral("1"));
        control<QCheckBox>(*form, "checked_jur_address")->click();
        // The changed verification is kept apart from the rows, with an entry for the address and
        // another for its apartment.
        QCOMPARE(form->FSetVerification->GetItems("jur_address").toString(), QStringLiteral("1"));
        QCOMPARE(form->FSetVerification->GetItems("jur_apartment").toString(), QStringLiteral("1"));
        form->btnSave->click();
        const QMap<QString, QString> sent = CallerParams(last("sub_set_user_info"));
        // The row holds visible "0" and the request says unvisible "1": the sense is turned round
        // when the request is built.
        QCOMPARE(sent.value("unvisible_jur_apartment"), QStringLiteral("1"));
        QCOMPARE(sent.value("verification_jur_apartment"), QStringLiteral("1"));
    }

    void addressActionsFollowTheDialogAndTheSameAddressBox()
    {
        QStringList calls;
        // Plays the address dialog. The code, the address and the apartment are references: they
        // come in with the current values and go out with the chosen ones. The call is noted
        // before the answer is picked, so size() is 1 in the first call, which gives Tula with
        // apartment 7; the second gives Tver without an apartment.
        RegDataDialogs().GetAddressFromUser = [&](QString& code, QString& full, QString& apartment, bool enable,
                                                  const QString& script, QWidget*) {
            calls.append(code + "|" + apartment + "|" + (enable ? "1" : "0") + "|" + script);
            code = calls.size() == 1 ? "2002" : "3003";
            full = calls.size() == 1 ? "Россия, г. Тула, ул. Ленина, д. 3" : "Россия, г. Тверь, пр. Мира, д. 9";
            apartment = calls.size() == 1 ? "7" : "";
            return true;
        };
        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Адреса");
        QVERIFY(form->FCtrlCheckBox && form->FCtrlEditJur && form->FCtrlEditFact && form->FCtrlApartmentJur);

        QTest::keyClicks(form->FCtrlEditJur, "typed");  // the address comes from the dialog only
        QCOMPARE(form->FCtrlEditJur->text(), QStringLiteral("Россия, г. Москва, ул. Тверская, д. 1, 12"));
        // Ticks the box for the same address: the actual address is locked and takes over the
        // code, the text and the apartment of the legal one.
        form->FCtrlCheckBox->click();
        QVERIFY(!form->FCtrlEditFact->isEnabled());
        QCOMPARE(form->FCtrlEditFact->text(), form->FCtrlEditJur->text());
        QCOMPARE(form->FCtrlApartmentFace->text(), QStringLiteral("12"));
        QCOMPARE(form->Field(form->RowOf("fact_address"), "value"), QStringLiteral("1001"));
        // The row keeps the address without the apartment; the ", 12" is added only for the text
        // on screen.
        QCOMPARE(form->Field(form->RowOf("fact_address"), "value_text"),
                 QStringLiteral("Россия, г. Москва, ул. Тверская, д. 1"));
        QCOMPARE(form->Field(form->RowOf("fact_apartment"), "value"), QStringLiteral("12"));

        form->FCtrlEditJur->Button()->trigger();
        // The dialog was given the stored code, the apartment, the enable flag and the script.
        QCOMPARE(calls, QStringList({"1001|12|1|semtra/direct.py"}));
        QCOMPARE(form->FCtrlEditJur->text(), QStringLiteral("Россия, г. Тула, ул. Ленина, д. 3, 7"));
        QCOMPARE(form->FCtrlApartmentJur->text(), QStringLiteral("7"));
        // The box is still ticked, so a new legal address moves the actual one along with it, on
        // screen and in the rows.
        QCOMPARE(form->FCtrlEditFact->text(), form->FCtrlEditJur->text());
        for (const char* alias : {"jur_address", "fact_address"}) {
            QCOMPARE(form->Field(form->RowOf(alias), "value"), QStringLiteral("2002"));
            QCOMPARE(form->Field(form->RowOf(alias), "value_text"), QStringLiteral("Россия, г. Тула, ул. Ленина, д. 3"));
        }
        QCOMPARE(form->Field(form->RowOf("fact_apartment"), "value"), QStringLiteral("7"));

        // The work address does not move the actual one.
        control<TButtonEdit>(*form, "work_address")->Button()->trigger();
        QCOMPARE(form->Field(form->RowOf("work_address"), "value"), QStringLiteral("3003"));
        QCOMPARE(form->Field(form->RowOf("fact_address"), "value"), QStringLiteral("2002"));
        QCOMPARE(form->FCtrlEditFact->text(), QStringLiteral("Россия, г. Тула, ул. Ленина, д. 3, 7"));

        // Showing another group forgets the address controls.
        showGroup(*form, "Банк и счета");
        // These pointers lead to controls of the address group, which are gone once another group
        // is shown, so they have to be null and not left over.
        QVERIFY(!form->FCtrlCheckBox && !form->FCtrlEditJur && !form->FCtrlEditFact && !form->FCtrlApartmentJur);
    }

    void aCancelledOrMissingDialogChangesNothing()
    {
        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Адреса");
        // No hook is installed at this point, so the button gives the hint that the dialog is not
        // available. The hook set below returns false, as a cancelled dialog does, and the address
        // must stay as it was.
        form->FCtrlEditJur->Button()->trigger();
        QCOMPARE(messages->lastText(), NotYetAvailableHint());
        RegDataDialogs().GetAddressFromUser = [](QString&, QString&, QString&, bool, const QString&, QWidget*) {
            return false;
        };
        form->FCtrlEditJur->Button()->trigger();
        QCOMPARE(form->Field(form->RowOf("jur_address"), "value"), QStringLiteral("1001"));
        QCOMPARE(form->FCtrlEditJur->text(), QStringLiteral("Россия, г. Москва, ул. Тверская, д. 1, 12"));
    }

    void notificationAndDocumentActions()
    {
        // Describes which file types a save parameter accepts. The cells of each row follow the
        // columns added in the loop, so the last one is the list of extensions. The table is
        // handed over before the editor is opened.
        auto files = CreateDataSet(1, 1, "type_files_info");
        for (const char* c : {"cmd", "param_file", "param_dependency", "param_dependency_value", "extension"})
            files->AddColumn(QString::fromLatin1(c), ctText, true, "str");
        files->AddRow({QStringLiteral("sub_set_user_info"), QStringLiteral("scans"), QString(), QString(),
                       QStringLiteral(".pdf,.jpg")});
        files->AddRow({QStringLiteral("sub_set_user_info"), QStringLiteral("tc_statistics"), QString(), QString(),
                       QStringLiteral(".xlsx")});
        f->api->SetFilesInfo(files);

        QStringList notifyCalls, fileCalls;
        const QString threeFields = "7002:" + B64("Пётр") + ":" + B64("+79007654321") + ":" + B64("p@example.ru");
        // The new value goes back through the reference. The call is noted with the first five
        // characters of the old value and with the mode, here editing, because the field already
        // has a value.
        RegDataDialogs().GetNotifyForm = [&](const QString& value, bool edit, QString& result, QWidget*) {
            notifyCalls.append(value.left(5) + (edit ? "edit" : "add"));
            result = threeFields;
        };
        // Makes one fake file dialog for each of the two hooks. The label is captured by value
        // because the parameter is gone when the hook runs; the lists are locals of the test and
        // may be captured by reference.
        auto list = [&](const char* which) {
            return [&, which](const QString& caption, const QString& filter, QString& value, int& count, QWidget*) {
                fileCalls.append(QString::fromLatin1(which) + "|" + caption + "|" + filter + "|" + value.left(4));
                // Two files, separated by ";", each as content and name in Base64 with ":" between
                // them. The button caption takes its number from count.
                value = B64("a") + ":" + B64("первый.pdf") + ";" + B64("b") + ":" + B64("второй.jpg");
                count = 2;
                return true;
            };
        };
        RegDataDialogs().CreateFileList = list("existing");
        RegDataDialogs().ProcessingFileList = list("new");

        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Документы и уведомления");
        auto* notify = control<TButtonEdit>(*form, "notify");
        QTest::keyClick(notify, 'x');  // only digits pass the box's key filter
        QCOMPARE(notify->text(), QStringLiteral("7001:Иван:+79001234567:ivan@example.ru"));
        notify->Button()->trigger();
        QCOMPARE(notifyCalls, QStringList({"7001:edit"}));
        QCOMPARE(form->Field(form->RowOf("notify"), "value"), threeFields);
        QCOMPARE(form->Field(form->RowOf("notify"), "value_text"), threeFields);
        QCOMPARE(notify->text(), QStringLiteral("7002:Пётр:+79007654321:p@example.ru"));

        control<QPushButton>(*form, "scans")->click();
        control<QPushButton>(*form, "tc_statistics")->click();
        // The field that already holds a file goes to one dialog and the empty one to the other.
        // The extensions ".pdf,.jpg" arrive as the filter "*.pdf;*.jpg".
        QCOMPARE(fileCalls, QStringList({"existing|Сканы документов|*.pdf;*.jpg|" + B64("%PDF-1.4").left(4),
                                         "new|Статистика оборотов|*.xlsx|"}));
        QCOMPARE(control<QPushButton>(*form, "scans")->text(), QStringLiteral("Документы (2 шт.)"));
        QCOMPARE(form->Field(form->RowOf("tc_statistics"), "value").count(';'), 1);
        QCOMPARE(form->Field(form->RowOf("tc_statistics"), "value_exists"), QStringLiteral("1"));
    }

    void typedNotifyDigitsAreSaved()
    {
        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Документы и уведомления");
        auto* notify = control<TButtonEdit>(*form, "notify");
        const QString fields = ":" + B64("Иван") + ":" + B64("+79001234567") + ":" + B64("ivan@example.ru");
        // A new form number typed over the old one: the field values stay as they were stored.
        notify->setCursorPosition(4);
        QTest::keyClick(notify, Qt::Key_Backspace);
        QTest::keyClicks(notify, "9");
        QCOMPARE(notify->text(), QStringLiteral("7009:Иван:+79001234567:ivan@example.ru"));
        // Only the number in front changes; the Base64 parts are taken over from the old value
        // unchanged.
        QCOMPARE(form->Field(form->RowOf("notify"), "value"), "7009" + fields);
        form->btnSave->click();
        QCOMPARE(CallerParams(last("sub_set_user_info")).value("notify"), "7009" + fields);
    }

    // A typed value the request cannot carry is refused naming the field as the form shows it, not its alias.
    void typedCharacterWithout1251ByteNamesTheFieldCaption()
    {
        auto form = open(true);
        QVERIFY(form);
        form->show();
        showGroup(*form, "Основные сведения");
        auto* edit = control<QLineEdit>(*form, "middle_name");
        QVERIFY(edit);
        edit->setText(QStringLiteral("Łukasz"));
        // Counts all requests, not just saves, so the check below shows that nothing at all was
        // sent.
        const int before = int(f->server->requests().size());
        form->btnSave->click();
        QCOMPARE(int(f->server->requests().size()), before);
        QVERIFY2(errors().value(0).startsWith(QStringLiteral("Поле \"Отчество\" содержит символ \"Ł\"")),
                 qPrintable(errors().join(u'|')));
        QCOMPARE(edit->text(), QStringLiteral("Łukasz"));
    }

    // A pasted field value with a character 1251 has no byte for: the save is refused naming the field as the
    // form shows it, nothing is sent, and the pasted text is still there when its group is shown again.
    void pastedNotifyCharacterWithout1251ByteIsRefused()
    {
        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Документы и уведомления");
        auto* notify = control<TButtonEdit>(*form, "notify");
        const QString stored = form->Field(form->RowOf("notify"), "value");
        const QString pasted = QStringLiteral("7009:Łukasz");
        // The clipboard is used because the key filter of this box lets digits through and no
        // letters.
        QApplication::clipboard()->setText(pasted);
        notify->selectAll();
        notify->paste();
        QCOMPARE(notify->text(), pasted);
        // The row keeps the old value, as the new text has no stored form. Saving must still be
        // refused, or the old value would go out while the box shows another one.
        QCOMPARE(form->Field(form->RowOf("notify"), "value"), stored);
        const int before = int(f->server->requests().size());
        form->btnSave->click();
        QCOMPARE(int(f->server->requests().size()), before);
        QVERIFY2(errors().value(0).startsWith(QStringLiteral("Поле \"Уведомления\" содержит символ \"Ł\" (U+0141)")),
                 qPrintable(errors().join(u'|')));
        QVERIFY(form->result() != QDialog::Accepted);
        showGroup(*form, "Документы и уведомления");
        QCOMPARE(control<TButtonEdit>(*form, "notify")->text(), pasted);

        // Mended, the value goes.
        notify = control<TButtonEdit>(*form, "notify");
        // The same field can be corrected in place: once the text can be encoded, the save goes
        // through and the earlier refusal leaves no trace.
        notify->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("7009:Lukasz"));
        notify->paste();
        form->btnSave->click();
        QCOMPARE(CallerParams(last("sub_set_user_info")).value("notify"), "7009:" + B64("Lukasz"));
    }

    void notifyTextBecomesItsValue_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        // The first field holds a colon itself. Its text on screen is "7001:a:b:c", from which the
        // two fields cannot be told apart without the stored value.
        const QString two = "7001:" + B64("a:b") + ":" + B64("c");
        QTest::newRow("form number only") << two << "42" << "42";
        QTest::newRow("form changed, fields kept even with a colon inside") << two << "7002:a:b:c"
                                                                          << "7002:" + B64("a:b") + ":" + B64("c");
        // The part behind the number differs from the old one, so it is split at each colon: a, b
        // and c5 become three fields, where the stored value had two.
        QTest::newRow("a field changed") << two << "7001:a:b:c5" << "7001:" + B64("a") + ":" + B64("b") + ":" + B64("c5");
        QTest::newRow("no value before") << "" << "7:Иван" << "7:" + B64("Иван");
    }
    void notifyTextBecomesItsValue()
    {
        QFETCH(QString, previous);
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(TFmRegData::NotifyValueFromText(text, previous), value);
        // A character without a 1251 byte in a field value keeps the value as it was and names the character.
        if (!text.contains(u':'))
            return;
        QString unencodable;
        // The added character lands in the last field. The function then returns the previous
        // value and hands the character back through the pointer.
        QCOMPARE(TFmRegData::NotifyValueFromText(text + QStringLiteral("ő"), previous, &unencodable), previous);
        QCOMPARE(unencodable, QStringLiteral("ő"));
    }

    void notifyValuesAreShownDecoded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("form only") << "7001" << "7001";
        QTest::newRow("1251 field") << "7001:" + B64("Иван") << "7001:Иван";
        // A field may hold UTF-8 bytes instead of 1251 ones, and either has to be shown as the
        // same text.
        QTest::newRow("UTF-8 field") << "7001:" + QString::fromLatin1(QStringLiteral("Иван").toUtf8().toBase64())
                                     << "7001:Иван";
        QTest::newRow("three fields") << "5:" + B64("a") + ":" + B64("b") + ":" + B64("c") << "5:a:b:c";
    }
    void notifyValuesAreShownDecoded()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(TFmRegData::NotifyDisplayText(value), shown);
    }

    void bankLookupRunsForNineDigitsOnly_data()
    {
        QTest::addColumn<QString>("bik");
        QTest::addColumn<bool>("sent");
        QTest::newRow("nine digits") << "044525225" << true;
        // The blanks are cut off for the request but stay in the field and in its row.
        QTest::newRow("blanks around") << " 044525225 " << true;
        QTest::newRow("eight digits") << "04452522" << false;
        QTest::newRow("a letter") << "04452522A" << false;
    }
    void bankLookupRunsForNineDigitsOnly()
    {
        QFETCH(QString, bik);
        QFETCH(bool, sent);
        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Банк и счета");
        // Drops the requests of the opening, so the list holds only what the typed BIC sets off.
        f->server->clearRequests();
        // The lookup starts from the change of the text itself; no button is pressed.
        control<QLineEdit>(*form, "bank_bic")->setText(bik);
        QCOMPARE(commands().contains("bik_to_info"), sent);
        QCOMPARE(form->Field(form->RowOf("bank_bic"), "value"), bik);
        QCOMPARE(control<QLineEdit>(*form, "bank_name")->text(), sent ? QStringLiteral("ПАО Сбербанк") : QString());
        if (sent) {
            QCOMPARE(CallerParams(last("bik_to_info")), (QMap<QString, QString>{{"bik", "044525225"}}));
            QCOMPARE(last("bik_to_info").path, QStringLiteral("/semtra/notfin_service.py"));
            QCOMPARE(control<QLineEdit>(*form, "bank_city")->text(), QStringLiteral("Москва"));
            QCOMPARE(control<QLineEdit>(*form, "bank_corraccount")->text(), QStringLiteral("30101810400000000225"));
        }
    }

    void refusedBankLookupShowsItsTextInTheDetails()
    {
        overrides.insert("bik_to_info", [](const RecordedRequest&) { return Answer::refusal(4, "БИК не найден"); });
        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Банк и счета");
        control<QLineEdit>(*form, "bank_bic")->setText("999999999");
        // The refusal text is put into each of the three details in place of an error message, so
        // the user sees it right beside the BIC.
        for (const char* detail : {"bank_city", "bank_corraccount", "bank_name"})
            QCOMPARE(control<QLineEdit>(*form, detail)->text(), QStringLiteral("БИК не найден"));
        QVERIFY(errors().isEmpty());
    }

    void passportCheckMarksAndColoursTheFields_data()
    {
        QTest::addColumn<bool>("withMissing");
        QTest::newRow("two fields missing") << true;
        QTest::newRow("no params_miss table") << false;
    }
    void passportCheckMarksAndColoursTheFields()
    {
        QFETCH(bool, withMissing);
        if (!withMissing)
            overrides.insert("check_right_setparams_trust", [](const RecordedRequest&) {
                // A successful answer with a text and without the params_miss table, which means
                // that no field is missing.
                Answer a;
                a.resultText = "Паспорт доступен";
                return a;
            });
        auto form = open(true);
        QVERIFY(form);
        // Taken before the check, so the colours found afterwards are known to come from it.
        QCOMPARE(control<QLineEdit>(*form, "last_name")->palette().color(QPalette::Base), QColor(Qt::white));
        // The first entry of the passport menu is itself a submenu, and its first action starts
        // the check for passport 3.
        QMenu* group = form->PMPassports->actions().first()->menu();
        QVERIFY(group);
        group->actions().first()->trigger();

        QCOMPARE(CallerParams(last("check_right_setparams_trust")),
                 (QMap<QString, QString>{{"passports_code", "3"}, {"uid", kUid}, {"external", "0"},
                                         {"user_data_info", "1"}}));
        QVERIFY(form->FWithPassport);
        const QColor red(0xFF, 0xD2, 0xD2), green(0xE3, 0xF7, 0xD7);
        QCOMPARE(control<QLineEdit>(*form, "last_name")->palette().color(QPalette::Base), green);
        // A field named as missing turns red and the others turn green. Without a params_miss
        // table the same field is green.
        QCOMPARE(control<QLineEdit>(*form, "inn")->palette().color(QPalette::Base), withMissing ? red : green);
        auto* mark = form->findChild<QToolButton*>("passport_inn");
        QVERIFY(mark);
        QCOMPARE(mark->property("passportMissing").toBool(), withMissing);
        QCOMPARE(messages->lastText(), withMissing ? QStringLiteral("Для паспорта не хватает двух полей.")
                                                   : QStringLiteral("Паспорт доступен"));
    }

    void templateDownloadWritesTheDecodedFile()
    {
        overrides.insert("get_file_example", [](const RecordedRequest&) {
            return Answer::success().value("file", QString::fromLatin1(QByteArray("PK\x03\x04template").toBase64()));
        });
        QTemporaryDir dir;
        const QString path = dir.filePath("шаблон.xlsx");
        // The answer to the question for a file name; it has to be queued before the button asks.
        messages->files.enqueue(path);
        auto form = open(true);
        QVERIFY(form);
        showGroup(*form, "Документы и уведомления");
        form->findChild<QPushButton*>("tc_statistics_button_sample")->click();
        QCOMPARE(CallerParams(last("get_file_example")), (QMap<QString, QString>{{"example_type", "borrow_info"}}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared as raw bytes, control characters included: the file has to hold the decoded
        // content and not the Base64 text.
        QCOMPARE(file.readAll(), QByteArray("PK\x03\x04template"));
        QCOMPARE(messages->lastText(), QStringLiteral("Файл успешно сохранен!"));
    }

    void parallelOpeningSendsEachCommandOnce()
    {
        bool shown = false;
        int panels = 0;
        SetModalRunner([&](QDialog& d) {
            // The runner gets a plain QDialog, and the cast relies on this opening running a
            // TFmRegData.
            auto& form = static_cast<TFmRegData&>(d);
            shown = true;
            // Counted while the form exists; the check comes after the opening has returned.
            panels = form.Panels().size();
            Screenshot(&form, "userdata");
            // The extra pictures are taken only when this environment variable is set, so a normal
            // run does not send the passport check.
            if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
                const QList<QPair<const char*, QString>> groups = {
                    {"addresses", "Адреса"}, {"bank", "Банк и счета"}, {"documents", "Документы и уведомления"}};
                for (const auto& [name, group] : groups) {
                    emit form.NavBar->itemClicked(link(form, group), 0);
                    Screenshot(&form, QStringLiteral("userdata-") + name);
                }
                emit form.NavBar->itemClicked(link(form, "Основные сведения"), 0);
                form.PMPassports->actions().first()->menu()->actions().first()->trigger();
                Screenshot(&form, "userdata-passport");
            }
            return int(QDialog::Rejected);
        });
        serve();
        QVERIFY(!RegEditNewAsync(kUid, true));
        QVERIFY(shown);
        QCOMPARE(panels, 18);
        // The three loads have no fixed order when they run in parallel, so each is counted and
        // their sequence is not compared.
        for (const char* cmd : {"adm_getlist_zenk", "right_getparams_trust", "sub_get_user_info"})
            QCOMPARE(commands().count(cmd), 1);
    }

    void parallelOwnOpeningFetchesTrustAllTheSame()
    {
        SetModalRunner([&](QDialog& d) {
            // Saves from inside the runner and returns the result the save gave the dialog. That
            // is why this opening returns true, unlike those whose runner returns Rejected.
            static_cast<TFmRegData&>(d).btnSave->click();
            return d.result();
        });
        serve();
        QVERIFY(RegEditNewAsync(ownId, false));
        // The parallel opening asks for the trust parameters also for the user's own data, which
        // the step-by-step opening through open(false) does not do.
        for (const char* cmd : {"getlist_zenk", "right_getparams_trust", "get_user_info", "set_user_info"})
            QCOMPARE(commands().count(cmd), 1);
    }
};

BREVANTO_QTEST(TestFmRegData)

} // namespace tst_FmRegData

#include "tst_FmRegData.moc"
