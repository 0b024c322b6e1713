// Account creation against the stand-in: the currency the country preselects, the agent row, the request
// of an ordinary account, and the special account's number split into type and number.

#include "accounts/zenks/CreateZenk.h"
#include "accounts/zenks/EditParam.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "tests/standin/AccountsHandlers.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CreateZenk {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;
using testsupport::RequestsOf;

namespace {

// Names dropped by exact match before a request is compared. A parameter sent with the commands
// but absent from this list would turn up in each exact parameter comparison below and break it.
const QStringList kChannel{"cmd", "ext_transact", "device_fingerprint", "login", "password", "mac_address"};
const QString kUid = QStringLiteral("720000000000042");

// Gives "name=value" strings in the order the request holds them, so a comparison with a
// QStringList pins the order of the parameters as well as their values.
QStringList OwnParams(const RecordedRequest& r)
{
    QStringList own;
    for (const auto& [name, value] : r.params)
        if (!kChannel.contains(name))
            own << name + u'=' + value;
    return own;
}

// Builds an answer with a single table in which each column's name is used for both parts of its
// definition. Cells must follow the order of `columns`. With no rows it is still an answer with a
// table, which specialWithoutType relies on.
Answer Table(const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = QStringLiteral("t");
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    Answer a;
    a.tables.append(t);
    return a;
}

struct Env
{
    // `own`: commands the test answers itself (a fixture would take precedence over its handler).
    explicit Env(const QStringList& own = {})
    {
        // A failed login only prints a warning here; the test goes on and fails later at its own
        // checks, so look for this line first when everything fails at once.
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        // Installed before a test makes its dialogs, so that their boxes are recorded in
        // `messages` and can be read back through Boxes.
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        // Three currencies, so that every country's default is there.
        f.server->onCommand(QStringLiteral("getlist_curr"), [](const RecordedRequest&) {
            // Russia's 810 and Ukraine's 980 are deliberately not in the first row: a combo left
            // at its first entry would show 840, so those two can only come from the country.
            return Table({"code", "small_name", "full_name"},
                         {{"840", "USD", "Доллар США"}, {"810", "RUB", "Российский рубль"}, {"980", "UAH", "Гривна"}});
        });
        standin::installAccountsHandlers(*f.server);
        const std::pair<const char*, const char*> answers[] = {
            {"getlist_zenk_agent", "getlist_zenk_agent.xml"},
            {"create_zenk", "create_zenk.xml"},
            {"create_zenk_special", "named/settlement_account_created.xml"}};
        // A command named in `own` gets no fixture. Env({"create_zenk"}), for example, leaves that
        // command to the handler the test sets afterwards, while the other two still answer from
        // their files.
        for (const auto& [cmd, file] : answers)
            if (!own.contains(QLatin1String(cmd)))
                f.server->onCommandFixture(QLatin1String(cmd),
                                           QStringLiteral("standin/accounts/") + QLatin1String(file));
    }
    ~Env()
    {
        // Both hooks are set outside this object and would outlive it. The runner's lambdas
        // capture the test's locals by reference, so one left installed could be called by a later
        // test after those locals are gone.
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }
    // Callers take last() for the newest request. That needs a list that is not empty, so a test
    // expecting no request checks isEmpty() or the size instead.
    QList<RecordedRequest> Sent(const QString& cmd) const { return RequestsOf(*f.server, cmd); }
    // The special-account dialog, prepared for kUid.
    std::unique_ptr<TFmEditParam> Special()
    {
        // Null when Prepare fails, so each caller verifies the pointer before using it. The dialog
        // is driven directly, without the modal runner.
        auto dialog = std::make_unique<TFmEditParam>();
        // The move has to be written out: a local inside a conditional expression is not moved
        // implicitly, and a unique_ptr cannot be copied.
        return dialog->Prepare(kUid) ? std::move(dialog) : nullptr;
    }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

} // namespace

// Every test builds its own Env, so handlers, recorded requests and boxes do not carry over. The
// slots ending in _data feed the rows of the slot with the same name.
class TestCreateZenk : public QObject
{
    Q_OBJECT
private slots:
    void countryPreselectsCurrency_data();
    void countryPreselectsCurrency();
    void agentRowOnlyForAgentType();
    void addZenkSendsAndCloses();
    void addZenkWithoutTypes();
    void specialTypesAndPastedNumber();
    void specialAnswerNumberSplits_data();
    void specialAnswerNumberSplits();
    void specialHintSendsEmptyNumber();
    void specialWithoutType();
};

void TestCreateZenk::countryPreselectsCurrency_data()
{
    // The country code against the currency code expected in the combo. 643 and 804 have a
    // currency of their own here; 398 and the unset 0 both fall back to 840.
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("curr");
    QTest::newRow("Russia") << 643 << "810";
    QTest::newRow("Ukraine") << 804 << "980";
    QTest::newRow("Kazakhstan") << 398 << "840";
    QTest::newRow("unset") << 0 << "840";
}

void TestCreateZenk::countryPreselectsCurrency()
{
    QFETCH(int, country);
    QFETCH(QString, curr);
    Env env;
    // Set before the dialog is built and prepared, because the preselected currency is read
    // straight after Prepare.
    env.f.api->ConfigKRV->Place->SetCountryCode(country);
    TfmCreateZenk dialog;
    QVERIFY(dialog.Prepare());
    QCOMPARE(ComboGetValue(dialog.cbCurr), curr);
    // The country only chooses the current entry; the list itself keeps all three currencies.
    QCOMPARE(dialog.cbCurr->count(), 3);
}

void TestCreateZenk::agentRowOnlyForAgentType()
{
    Env env;
    env.f.api->ConfigKRV->Place->SetCountryCode(398);
    // The agent type first in the list: selected by the fill, but the row waits for the user's choice.
    env.f.server->onCommand(QStringLiteral("getlist_typezenk"), [](const RecordedRequest&) {
        // Type 6 is the one that brings up the agent row, type 1 is ordinary. Prefixes and
        // descriptions are only what the combo shows.
        return Table({"type", "pref", "descript"}, {{"6", "30232", "Счет агента"}, {"1", "40817", "Счет лица"}});
    });
    TfmCreateZenk dialog;
    QVERIFY(dialog.Prepare());
    // The ordinary dialog asks with the sort alone; the special one adds "special" and "uid", as
    // specialTypesAndPastedNumber checks.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_typezenk")).last()), QStringList{"sort=pref_descript"});
    QCOMPARE(ComboGetValue(dialog.cbType), QStringLiteral("6"));
    QVERIFY(!dialog.AgentRowShown());
    QVERIFY(env.Sent(QStringLiteral("getlist_zenk_agent")).isEmpty());

    // Going to the other entry first is necessary: index 0 is already current, and a combo box
    // emits no change signal when the same index is set again.
    dialog.cbType->setCurrentIndex(1);
    QVERIFY(!dialog.AgentRowShown());
    dialog.cbType->setCurrentIndex(0);
    QVERIFY(dialog.AgentRowShown());
    QCOMPARE(dialog.cbAgent->count(), 2);
    QCOMPARE(dialog.cbAgent->itemText(1), QStringLiteral("ИП Соколов"));
    // The combo shows the agent's name but its value is the agent's account. Entry 0 holds the
    // number ending in 101, entry 1 the one ending in 102, which is what the request below must
    // carry.
    QCOMPARE(ComboGetValue(dialog.cbAgent), QStringLiteral("30232810000000000101"));
    // Loaded once: going away and back asks nothing more.
    dialog.cbType->setCurrentIndex(1);
    dialog.cbType->setCurrentIndex(0);
    QCOMPARE(env.Sent(QStringLiteral("getlist_zenk_agent")).size(), 1);

    dialog.cbAgent->setCurrentIndex(1);
    dialog.edtName->setText(QStringLiteral("Агентский"));
    dialog.btnCreate->click();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("create_zenk")).last()),
             (QStringList{"curr=840", "type=6", "name=Агентский", "agent_zenk=30232810000000000102"}));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestCreateZenk::addZenkSendsAndCloses()
{
    // "create_zenk" is left without its fixture, so the test can answer it first with a success
    // and then with a refusal.
    Env env({"create_zenk"});
    env.f.api->ConfigKRV->Place->SetCountryCode(643);
    env.f.server->onCommand(QStringLiteral("create_zenk"), [](const RecordedRequest&) {
        Answer a = Answer::success();
        a.resultText = QStringLiteral("Счет создан.");
        return a;
    });
    QString title;
    // Stands in for showing the dialog: the lambda gets the prepared dialog, plays the user, and
    // what it returns is taken as the dialog's result. The cast relies on AddZenk running a
    // TfmCreateZenk.
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TfmCreateZenk&>(d);
        title = d.windowTitle();
        dialog.btnCreate->click();   // the first type, an ordinary one: no agent account
        // Returning the dialog's own result makes AddZenk true only if the click itself accepted
        // the dialog.
        return d.result();
    });
    QVERIFY(AddZenk(QStringLiteral("Создание счета")));
    QCOMPARE(title, QStringLiteral("Создание счета"));
    // An empty name is still sent as "name=", while "agent_zenk" is left out for an ordinary type.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("create_zenk")).last()), (QStringList{"curr=810", "type=1", "name="}));
    // The leading letter tells the kind of box: "I:" before the text of a success, "E:" before a
    // refusal.
    QCOMPARE(testsupport::Boxes(*env.messages), QStringList{"I:Счет создан."});

    // A refusal keeps the dialog open with its input; closing it then gives false.
    env.f.server->onCommand(QStringLiteral("create_zenk"),
                            [](const RecordedRequest&) { return Answer::refusal(4, QStringLiteral("Лимит счетов")); });
    QString nameKept;
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TfmCreateZenk&>(d);
        dialog.edtName->setText(QStringLiteral("Третий"));
        dialog.btnCreate->click();
        // If the refusal had accepted and hidden the dialog, this would be an empty string and the
        // comparison below would fail.
        nameKept = d.isVisible() || d.result() != QDialog::Accepted ? dialog.edtName->text() : QString();
        return int(QDialog::Rejected);
    });
    QVERIFY(!AddZenk(QStringLiteral("Создание счета")));
    QCOMPARE(nameKept, QStringLiteral("Третий"));
    QCOMPARE(testsupport::Boxes(*env.messages).last(), QStringLiteral("E:Лимит счетов"));
}

void TestCreateZenk::addZenkWithoutTypes()
{
    Env env;
    env.f.server->onCommand(QStringLiteral("getlist_typezenk"),
                            [](const RecordedRequest&) { return Answer::refusal(2, QStringLiteral("Нет типов")); });
    bool shown = false;
    // Answers Accepted on purpose: if the dialog did run after the refusal, both the flag and the
    // result of AddZenk could give it away.
    SetModalRunner([&](QDialog&) {
        shown = true;
        return int(QDialog::Accepted);
    });
    QVERIFY(!AddZenk(QStringLiteral("Создание счета")));
    QVERIFY(!shown);
    QCOMPARE(testsupport::Boxes(*env.messages).last(), QStringLiteral("E:Нет типов"));
}

void TestCreateZenk::specialTypesAndPastedNumber()
{
    Env env;
    auto dialog = env.Special();
    QVERIFY(dialog);
    const RecordedRequest types = env.Sent(QStringLiteral("getlist_typezenk")).last();
    QCOMPARE(OwnParams(types), (QStringList{"special=1", "sort=pref_descript", "uid=" + kUid}));
    QCOMPARE(dialog->cbType->itemText(0), QStringLiteral("30233 - Специальный счет терминала"));
    QCOMPARE(ComboGetValue(dialog->cbCurr), QStringLiteral("810"));
    QCOMPARE(dialog->edtType->text(), QStringLiteral("30233"));   // the chosen type's prefix
    dialog->cbType->setCurrentIndex(1);
    QCOMPARE(dialog->edtType->text(), QStringLiteral("30234"));

    // A whole number pasted into the number edit: the type from its prefix, the rest stays as the number.
    dialog->cbType->setCurrentIndex(0);
    dialog->edtNumber->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("30234810000000000777"));
    // Twenty characters split as 5 + 15: "30234" moves the combo off the 30233 chosen just above,
    // and "810000000000777" remains in the edit.
    dialog->edtNumber->paste();
    QCOMPARE(ComboGetValue(dialog->cbType), QStringLiteral("30234"));
    QCOMPARE(dialog->edtType->text(), QStringLiteral("30234"));
    QCOMPARE(dialog->edtNumber->text(), QStringLiteral("810000000000777"));
    // A shorter text is only a number.
    dialog->edtNumber->setText(QStringLiteral("8100000000"));
    // Ten characters are not split, so the type stays at 30234 rather than becoming "81000".
    QCOMPARE(dialog->edtType->text(), QStringLiteral("30234"));

    dialog->edtNumber->setText(QStringLiteral("810000000000777"));
    // The reverse of the split: the copy joins the type's 5 characters and the number's 15 into
    // the whole 20.
    dialog->btnCopy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("30234810000000000777"));
}

void TestCreateZenk::specialAnswerNumberSplits_data()
{
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    // Only an answer of exactly 20 characters is split in these rows. With 19, or with none, the
    // type stays at the first one, 30233, and the number stays empty.
    QTest::newRow("20 characters") << "30234720000000000009" << "30234" << "720000000000009";
    QTest::newRow("19 characters") << "3023472000000000000" << "30233" << "";
    QTest::newRow("none") << "" << "30233" << "";
}

void TestCreateZenk::specialAnswerNumberSplits()
{
    QFETCH(QString, answered);
    QFETCH(QString, type);
    QFETCH(QString, number);
    Env env({"create_zenk_special"});
    env.f.server->onCommand(QStringLiteral("create_zenk_special"), [answered](const RecordedRequest&) {
        Answer a = Answer::success();
        a.resultText = QStringLiteral("Специальный счет создан.");
        // For the "none" row the value is left out of the answer altogether, not sent as an empty
        // text.
        if (!answered.isEmpty())
            a.value(QStringLiteral("zenk"), answered);
        return a;
    });
    auto dialog = env.Special();
    QVERIFY(dialog);
    bool stillOpen = true;
    dialog->btnSelect->click();
    // Unlike the ordinary dialog, this one is not accepted by a success; it stays with the created
    // number in its edits.
    stillOpen = dialog->result() != QDialog::Accepted;
    QVERIFY(stillOpen);
    QCOMPARE(dialog->edtType->text(), type);
    QCOMPARE(dialog->edtNumber->text(), number);
    QCOMPARE(testsupport::Boxes(*env.messages).last(), QStringLiteral("I:Специальный счет создан."));
}

void TestCreateZenk::specialHintSendsEmptyNumber()
{
    Env env;
    auto dialog = env.Special();
    QVERIFY(dialog);
    // The hint is a placeholder and not text, so it cannot be mistaken for a typed number when the
    // request is built.
    QCOMPARE(dialog->edtNumber->placeholderText(), TFmEditParam::NumberHint);
    QVERIFY(dialog->edtNumber->text().isEmpty());
    QVERIFY(dialog->chkIgnoreExport->isChecked());
    dialog->btnSelect->click();
    // With no number typed, "zenk" carries the prefix 30233 alone, and the empty name is left out
    // instead of being sent empty.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("create_zenk_special")).last()),
             (QStringList{"uid=" + kUid, "curr=810", "zenk=30233", "type=11", "ignore_export_account=1"}));

    dialog->edtName->setText(QStringLiteral("Терминал 7"));
    dialog->chkIgnoreExport->setChecked(false);
    dialog->cbType->setCurrentIndex(1);
    // A typed number is the whole fifteen digits, or nothing is sent.
    const int sent = int(env.Sent(QStringLiteral("create_zenk_special")).size());
    // The first is too short, the second has a letter among its digits. Neither may raise the
    // count of requests taken before the loop.
    for (const char* wrong : {"12345", "72000000000005x"}) {
        dialog->edtNumber->setText(QLatin1String(wrong));
        dialog->btnSelect->click();
        QCOMPARE(testsupport::Boxes(*env.messages).last(),
                 QStringLiteral("E:Поле \"Номер счета\" должно содержать 15 цифр."));
        QCOMPARE(int(env.Sent(QStringLiteral("create_zenk_special")).size()), sent);
    }
    dialog->edtNumber->setText(QStringLiteral("720000000000055"));
    dialog->btnSelect->click();
    // "zenk" is now 30234 followed by the fifteen digits, "type" follows the second entry, and a
    // cleared box is sent as 0 rather than left out.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("create_zenk_special")).last()),
             (QStringList{"uid=" + kUid, "curr=810", "zenk=30234720000000000055", "type=12", "name=Терминал 7",
                          "ignore_export_account=0"}));
}

void TestCreateZenk::specialWithoutType()
{
    Env env;
    // An empty list is still a successful answer, so Prepare passes and the lack of a type is
    // reported only when the button is pressed.
    env.f.server->onCommand(QStringLiteral("getlist_typezenk"),
                            [](const RecordedRequest&) { return Table({"type", "pref", "descript"}, {}); });
    auto dialog = env.Special();
    QVERIFY(dialog);
    dialog->btnSelect->click();
    QCOMPARE(testsupport::Boxes(*env.messages).last(), QStringLiteral("E:Не выбран тип счета."));
    QVERIFY(env.Sent(QStringLiteral("create_zenk_special")).isEmpty());

    // Types that cannot be loaded end the operation before the dialog shows.
    env.f.server->onCommand(QStringLiteral("getlist_typezenk"),
                            [](const RecordedRequest&) { return Answer::refusal(7, QStringLiteral("Нет прав")); });
    bool shown = false;
    SetModalRunner([&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    });
    // The call's result is not used here; the flag and the last box show that it stopped before
    // the dialog.
    TFmEditParam::CreateSpecialKey(QStringLiteral("Создание"), QStringLiteral("Номер счета (15 цифр)"), kUid, nullptr);
    QVERIFY(!shown);
    QCOMPARE(testsupport::Boxes(*env.messages).last(), QStringLiteral("E:Нет прав"));
}

BREVANTO_QTEST(TestCreateZenk)

} // namespace tst_CreateZenk

#include "tst_CreateZenk.moc"
