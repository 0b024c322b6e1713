// Deposit parameters, deposit types and a deposit's history against the stand-in: what each dialog sends,
// what it shows of the answers, and the refusals that keep the input.

#include "accounts/deposits/DepositHistory.h"
#include "accounts/deposits/DepositParams.h"
#include "accounts/deposits/DepositTypes.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/ServiceHelpers.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Pickers.h"
#include "shell/dialogs/DateField.h"
#include "tests/platform/XlsxReader.h"
#include "tests/standin/AccountsHandlers.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Deposits {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;
using testsupport::Boxes;
using testsupport::RequestsOf;

namespace {

// Names of the parameters that OwnParams drops from a recorded request. What is left is compared
// as an exact list, so a parameter newly added to every request has to be listed here too, or
// every such comparison fails.
const QStringList kChannel{"cmd", "ext_transact", "device_fingerprint", "login", "password", "mac_address"};
const QString kDeposit = QStringLiteral("42303840000000000517");
const QString kUid = QStringLiteral("720000000000042");
// Commands answered from a fixture file of the same name under standin/accounts. A test that
// passes one of these names to Env answers that command itself.
const QStringList kFixtures{"getlist_deposit_type",   "getparams_deposit_type", "adm_getparams_deposit",
                            "deposit_calculation",    "getlist_deposit_history", "setparams_deposit_type",
                            "sub_create_deposit",     "sub_setparams_deposit"};

// Turns a request into "name=value" strings in the order the parameters were recorded, so a
// comparison with it checks presence, value and order at once. A parameter sent empty still
// appears, as "num=", and so differs from one that was not sent.
QStringList OwnParams(const RecordedRequest& r)
{
    QStringList own;
    for (const auto& [name, value] : r.params)
        if (!kChannel.contains(name))
            own << name + u'=' + value;
    return own;
}

// Builds an answer holding a single table. Each column name is used for both parts of the column's
// pair, and every row must give its values in the order of `columns`.
Answer Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    Answer a;
    a.tables.append(t);
    return a;
}

// Saves a picture of the window only when BREVANTO_SHOTS names a folder; an ordinary run returns
// early and writes nothing. The widget may never have been shown, so adjustSize gives it its
// laid-out size before the grab.
void Shot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("BREVANTO_SHOTS");
    if (dir.isEmpty())
        return;
    w.adjustSize();
    QDir().mkpath(dir);
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

struct Env
{
    // `own`: commands the test answers itself.
    explicit Env(const QStringList& own = {})
    {
        // A failed log-in only prints its reason, since a constructor cannot end the test
        // function; the checks in the test body then show the consequences.
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        // Two currencies are enough for the currency boxes: the tests choose by the code "840",
        // and the loaded deposit shows the same code.
        f.server->onCommand(QStringLiteral("getlist_curr"), [](const RecordedRequest&) {
            return Table(QStringLiteral("t"), {"code", "small_name", "full_name"},
                         {{"810", "RUB", "Российский рубль"}, {"840", "USD", "Доллар США"}});
        });
        // The answer has to be registered before GetListKeywords runs below. The result pointer is
        // not read again, so the call matters for what it leaves behind for the dialogs.
        f.server->onCommandFixture(QStringLiteral("getlist_keywords"),
                                   QStringLiteral("standin/dictionaries/getlist_keywords.xml"));
        IResultCMDPtr keywords;
        TLocalData::GetListKeywords(keywords);
        // The shared handlers go in first and the fixtures after them. A command named in `own`
        // gets no fixture, leaving it to the handler that the test registers once Env is built.
        standin::installAccountsHandlers(*f.server);
        for (const QString& cmd : kFixtures)
            if (!own.contains(cmd))
                f.server->onCommandFixture(cmd, QStringLiteral("standin/accounts/") + cmd + QStringLiteral(".xml"));
    }
    // The runners that tests install capture their local variables by reference, so one left in
    // place would point at dead variables in the next test. This body runs before the members go,
    // while the fixture and the recorder still exist.
    ~Env()
    {
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }
    // The requests for one command, so a test can check the latest with last(), their number with
    // size(), or that the command was not sent with isEmpty().
    QList<RecordedRequest> Sent(const QString& cmd) const { return RequestsOf(*f.server, cmd); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Lists the box's texts from top to bottom, so that comparing them checks the number and the order
// of the items as well as the wording.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// Each test builds its own Env, so requests and message boxes are not carried from one test to the
// next. The dialogs are driven in two ways: directly, by calling Prepare and pressing buttons on a
// local object, or through the real entry function with a modal runner in place of the modal loop.
class TestDeposits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void paramsTypesByMode();
    void paramsEditShowsAndSaves();
    void paramsClearedStartSendsNoDate();
    void paramsCalculatedRewardInRoubles();
    void paramsCreateSendsTheNewDeposit();
    void paramsNotLoadedShowsNoDialog();

    void typeFixedTermsOnlyActivity();
    // Qt Test pairs this slot with typeChecksInOrder by the "_data" ending and runs the test once
    // for each row; renaming one without the other breaks the pair.
    void typeChecksInOrder_data();
    void typeChecksInOrder();
    void typeNewSendsEmptyNumberAndPointReward();
    void typeListHidesColumnsAndReloads();
    void typeWithoutKeywordsShowsNoEditor();

    void historyWithoutTransactsShowsNoDialog();
    void historyExportsOnlyTheHistory();
};

// The expected texts have a decimal comma and a no-break space between thousands, so the Russian
// locale is made the default before any dialog exists. InitGSxBigInt follows the locale change
// both here and in cleanupTestCase; keep that order.
void TestDeposits::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    InitGSxBigInt();
}

// The default locale belongs to the whole process and would otherwise stay Russian after this
// class has finished.
void TestDeposits::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
    InitGSxBigInt();
}

// Compares the type list in both modes. A new deposit asks for active=1 and is offered two types,
// while editing asks for active=-1 and gets the third as well, which the loaded deposit needs in
// order to show its own type.
void TestDeposits::paramsTypesByMode()
{
    Env env({"getlist_deposit_type"});
    // Answers by the filter: active=1 gives types 1 and 2, any other value adds type 3. An edit
    // dialog that asked with active=1 would have no item for its deposit.
    env.f.server->onCommand(QStringLiteral("getlist_deposit_type"), [](const RecordedRequest& r) {
        QList<QStringList> rows{{"1", "Сберегательный"}, {"2", "Накопительный"}};
        if (r.param(QStringLiteral("active")) != QLatin1String("1"))
            rows.append(QStringList{"3", "Архивный"});
        return Table(QStringLiteral("types"), {"num", "name"}, rows);
    });
    TfmPayDepositParams create(QString(), QString(), otAdd);
    QVERIFY(create.Prepare());
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_deposit_type")).last()), QStringList{"active=1"});
    QCOMPARE(Items(create.cbType), (QStringList{"Сберегательный", "Накопительный"}));
    QCOMPARE(create.FCMD, QStringLiteral("sub_create_deposit"));

    // A deposit of a type switched off since still shows it.
    TfmPayDepositParams edit(kDeposit, kUid, otEdit);
    QVERIFY(edit.Prepare());
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_deposit_type")).last()), QStringList{"active=-1"});
    QCOMPARE(edit.cbType->currentText(), QStringLiteral("Архивный"));
    QCOMPARE(edit.FCMD, QStringLiteral("sub_setparams_deposit"));
    // Choosing is barred in edit mode and asks nothing.
    QVERIFY(!edit.cbType->isEnabled());
    // A disabled box still signals when code changes its index, so this step reaches the dialog's
    // reaction to a new type. In edit mode that reaction must not ask for the type's terms, which
    // would replace those of the deposit.
    edit.cbType->setCurrentIndex(0);
    QVERIFY(env.Sent(QStringLiteral("getparams_deposit_type")).isEmpty());
}

// The first half checks what a loaded deposit shows and which fields can be changed. The second
// goes through ViewDeposit with a runner that edits and saves, and checks the request.
void TestDeposits::paramsEditShowsAndSaves()
{
    Env env;
    {
        TfmPayDepositParams dialog(kDeposit, kUid, otEdit);
        QVERIFY(dialog.Prepare());
        QCOMPARE(OwnParams(env.Sent(QStringLiteral("adm_getparams_deposit")).last()),
                 (QStringList{"deposit=" + kDeposit, "uid=" + kUid}));
        QCOMPARE(dialog.edtDepositNum->text(), kDeposit);
        QCOMPARE(dialog.edtOrderNum->text(), QStringLiteral("В-2024/017"));
        QCOMPARE(dialog.lblClientNameVal->text(), QStringLiteral("Соколова Анна Петровна"));
        QCOMPARE(dialog.lblPercentCompensation->text(), QStringLiteral("7,00% годовых"));
        QCOMPARE(dialog.dtpBegin->text(), QStringLiteral("15.03.2024"));
        // One start moment from the server is split over two fields, the date in dtpBegin and the
        // time in dtTime; saving joins them again, as the request further down shows.
        QCOMPARE(dialog.dtTime->time(), QTime(10, 30));
        QCOMPARE(dialog.lblEndDate->text(), QStringLiteral("15.06.2024"));
        QCOMPARE(dialog.edtSumDeposit->text(), QStringLiteral("1\u00A0500,50"));   // "1500.5" from the server
        QCOMPARE(ComboGetValue(dialog.cbTypeCurr), QStringLiteral("840"));
        QCOMPARE(dialog.lblCompensationSize->text(), QStringLiteral("26,26 USD"));
        QCOMPARE(dialog.lblDepositState->text(), QStringLiteral("Действует"));
        QVERIFY(dialog.chkSignature->isChecked() && !dialog.chkSignature->isEnabled());
        // Editing leaves the order number and the start date open, while the deposit number, the
        // client and the currency are barred. paramsCreateSendsTheNewDeposit checks nearly the
        // reverse for a new deposit.
        QVERIFY(!dialog.edtDepositNum->isEnabled() && dialog.edtOrderNum->isEnabled());
        QVERIFY(!dialog.edtIDClient->isEnabled() && !dialog.cbTypeCurr->isEnabled() && dialog.dtpBegin->isEnabled());
        Shot(dialog, QStringLiteral("deposit-params"));
    }

    // Stands in for the modal loop: it receives the prepared dialog, works it and returns its
    // result. That result becomes Accepted only if the click on save went through, so a refused
    // save makes ViewDeposit return false. The cast relies on ViewDeposit opening no other dialog
    // here.
    SetModalRunner([](QDialog& d) {
        auto& dialog = static_cast<TfmPayDepositParams&>(d);
        dialog.edtOrderNum->setText(QStringLiteral("В-2024/018"));
        dialog.edtSumDeposit->setText(QStringLiteral("1,5"));
        dialog.btnSave->click();
        return d.result();
    });
    QVERIFY(ViewDeposit(kDeposit, kUid, otEdit));
    // The date 15.03.2024 and the time 10:30 go out as "2024-03-15 10:30:00", and the typed "1,5"
    // as "1.5" without padding. The client's uid is used for loading but is not part of the save.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("sub_setparams_deposit")).last()),
             (QStringList{"contract_number=В-2024/018", "date_start=2024-03-15 10:30:00", "deposit=" + kDeposit,
                          "sum_planned=1.5"}));
    QCOMPARE(env.Sent(QStringLiteral("sub_setparams_deposit")).last().path, QStringLiteral("/semtra/velmora.py"));
    QCOMPARE(Boxes(*env.messages).last(), QStringLiteral("I:Параметры вклада сохранены."));
}

// With the start date cleared, date_start is left out altogether, although dtTime still holds a
// time. The same request is refused by the server, to check that the dialog survives it.
void TestDeposits::paramsClearedStartSendsNoDate()
{
    Env env({"sub_setparams_deposit"});
    env.f.server->onCommand(QStringLiteral("sub_setparams_deposit"),
                            [](const RecordedRequest&) { return Answer::refusal(3, QStringLiteral("Вклад закрыт")); });
    TfmPayDepositParams dialog(kDeposit, kUid, otEdit);
    QVERIFY(dialog.Prepare());
    dialog.dtpBegin->clear();
    dialog.btnSaveClick();
    // The untouched sum is read back from its displayed text: the no-break space is dropped and
    // the comma becomes a point, so the loaded 1500.5 returns as 1500.50.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("sub_setparams_deposit")).last()),
             (QStringList{"contract_number=В-2024/017", "deposit=" + kDeposit, "sum_planned=1500.50"}));
    // Refused: the error box, the dialog and its values stay.
    QCOMPARE(Boxes(*env.messages).last(), QStringLiteral("E:Вклад закрыт"));
    QVERIFY(!dialog.Saved());
    QCOMPARE(dialog.edtSumDeposit->text(), QStringLiteral("1\u00A0500,50"));
}

// Follows the mark on the calculate button: absent after loading, set when the sum is typed over,
// and gone after a calculation has answered.
void TestDeposits::paramsCalculatedRewardInRoubles()
{
    Env env;
    TfmPayDepositParams dialog(kDeposit, kUid, otEdit);
    QVERIFY(dialog.Prepare());
    QVERIFY(!IsHotTrackBtn(dialog.btnCalculate));
    QTest::keyClicks(dialog.edtSumDeposit, QStringLiteral("0"));
    QVERIFY(IsHotTrackBtn(dialog.btnCalculate));
    // An ordinary space between the thousands is accepted as well as the no-break space that the
    // dialog itself writes: "10 000,5" is sent as 10000.5. The type comes from the loaded deposit.
    dialog.edtSumDeposit->setText(QStringLiteral("10 000,5"));
    dialog.btnCalculate->click();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("deposit_calculation")).last()),
             (QStringList{"sum=10000.5", "type=3"}));
    // A dollar deposit, and still roubles, with no space.
    QCOMPARE(dialog.lblCompensationSize->text(), QStringLiteral("600,00RUR"));
    QVERIFY(!IsHotTrackBtn(dialog.btnCalculate));
}

// Walks through a new deposit in the user's order: type, client, sum, currency, save. Each step is
// checked for the request or the text it brings about.
void TestDeposits::paramsCreateSendsTheNewDeposit()
{
    Env env;
    TfmPayDepositParams dialog(QString(), QString(), otAdd);
    QVERIFY(dialog.Prepare());
    QVERIFY(dialog.cbType->isEnabled() && dialog.edtIDClient->isEnabled() && dialog.cbTypeCurr->isEnabled());
    QVERIFY(!dialog.edtOrderNum->isEnabled() && !dialog.dtpBegin->isEnabled() && !dialog.chkSignature->isEnabled());
    // Nothing is chosen in the type box after loading, so no terms have been asked for. This also
    // means that choosing index 0 below is a real change and sets off the request.
    QVERIFY(env.Sent(QStringLiteral("getparams_deposit_type")).isEmpty());

    dialog.cbType->setCurrentIndex(0);
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getparams_deposit_type")).last()), QStringList{"num=1"});
    QCOMPARE(dialog.lblPeriodVal->text(), QStringLiteral("12 (месяцев)"));
    QCOMPARE(dialog.lblPercentCompensation->text(), QStringLiteral("12,50% годовых"));
    // Choosing a type changes what the reward depends on, so the calculate button is marked even
    // before a sum is typed.
    QVERIFY(IsHotTrackBtn(dialog.btnCalculate));

    // The client from the users pick-list (with the users list's right, which it takes), one user; the name on
    // one line.
    env.f.api->UserKey->SetAccessComands({73401});
    // Starts as true, so the later check for false passes only if the picker was really called,
    // and called for a single user.
    bool many = true;
    // Replaces the process-wide picker with one that answers at once. It captures `many` by
    // reference, which is why it is emptied again right after the click.
    pickers::EntryPoints().GetSubdialer = [&](bool several, QString& ids, QString& names, QWidget*) {
        many = several;
        ids = kUid;
        // The line break inside the name is deliberate: the label must show it as a space.
        names = QStringLiteral("Соколова Анна\nПетровна");
        return true;
    };
    dialog.btnPickClient->click();
    pickers::EntryPoints().GetSubdialer = {};
    QVERIFY(!many);
    QCOMPARE(dialog.edtIDClient->text(), kUid);
    QCOMPARE(dialog.lblClientNameVal->text(), QStringLiteral("Соколова Анна Петровна"));
    dialog.edtSumDeposit->setText(QStringLiteral("250,75"));
    ComboSetValue(dialog.cbTypeCurr, QStringLiteral("840"));
    dialog.btnSaveClick();
    // Creating uses other names than saving: the sum goes as "amount" and the currency as
    // "new_zenk_curr". The fields barred in this mode, such as the order number and the start
    // date, are not sent.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("sub_create_deposit")).last()),
             (QStringList{"amount=250.75", "type=1", "uid=" + kUid, "new_zenk_curr=840"}));
    QVERIFY(dialog.Saved());
}

// Loading can fail at either of two requests, the types or the deposit itself. In both cases the
// entry function returns false after one error box, without opening a dialog.
void TestDeposits::paramsNotLoadedShowsNoDialog()
{
    Env env({"getlist_deposit_type", "adm_getparams_deposit"});
    bool shown = false;
    // Answers Accepted on purpose: a dialog opened by mistake would set `shown`, and its
    // acceptance could not pass for the expected refusal.
    SetModalRunner([&](QDialog&) {
        shown = true;
        return int(QDialog::Accepted);
    });
    env.f.server->onCommand(QStringLiteral("getlist_deposit_type"),
                            [](const RecordedRequest&) { return Answer::refusal(2, QStringLiteral("Нет типов")); });
    QVERIFY(!ViewDeposit(QString(), QString(), otAdd));
    QCOMPARE(Boxes(*env.messages).last(), QStringLiteral("E:Нет типов"));
    // The types' own list likewise shows no dialog.
    QVERIFY(!LoadDepositsList());
    QCOMPARE(Boxes(*env.messages).size(), 2);

    // Registering the command again replaces the refusal, so the types now load and the failure
    // moves on to the deposit's own parameters.
    env.f.server->onCommand(QStringLiteral("getlist_deposit_type"), [](const RecordedRequest&) {
        return Table(QStringLiteral("types"), {"num", "name"}, {{"1", "Сберегательный"}});
    });
    env.f.server->onCommand(QStringLiteral("adm_getparams_deposit"),
                            [](const RecordedRequest&) { return Answer::refusal(5, QStringLiteral("Нет вклада")); });
    QVERIFY(!ViewDeposit(kDeposit, kUid, otEdit));
    QCOMPARE(Boxes(*env.messages).last(), QStringLiteral("E:Нет вклада"));
    QVERIFY(!shown);
}

// Prepare takes the editable flag of the type: with "0" every term is barred and only the activity
// box can be changed, with "1" the terms are open.
void TestDeposits::typeFixedTermsOnlyActivity()
{
    Env env;
    TFmDepositTypes dialog(QStringLiteral("2"), otEdit);
    QVERIFY(dialog.Prepare(QStringLiteral("0")));
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getparams_deposit_type")).last()), QStringList{"num=2"});
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_typezenk")).last()), QStringList{"deposit=1"});
    const QList<QWidget*> terms{dialog.edtNameDeposit, dialog.cbTypeZenk,        dialog.edtPeriod,
                                dialog.cbPeriodType,   dialog.edtPersentCompensation, dialog.cbPayCompensation,
                                dialog.cbWherePayCompencation, dialog.edtForms};
    // The failure message names the widget, since the loop alone would not tell which of the terms
    // was left enabled.
    for (QWidget* w : terms)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(dialog.chkIsActiveTypeDeposit->isEnabled());
    QCOMPARE(dialog.cbTypeZenk->currentText(), QStringLiteral("42303 / Срочный вклад"));
    QCOMPARE(dialog.cbPeriodType->currentText(), QStringLiteral("месяцев"));
    QCOMPARE(dialog.cbPayCompensation->currentText(), QStringLiteral("В конце срока"));
    QCOMPARE(dialog.cbWherePayCompencation->currentText(), QStringLiteral("На операционный счет"));
    QVERIFY(dialog.chkIsActiveTypeDeposit->isChecked());

    dialog.chkIsActiveTypeDeposit->setChecked(false);
    dialog.btnSaveClick();
    // Saving sends the full set of terms, read from the disabled fields as well, so switching a
    // type off changes active to 0 and repeats the other values as loaded.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("setparams_deposit_type")).last()),
             (QStringList{"active=0", "forms=1,5,12", "zenk_stat=22", "name=Сберегательный", "num=2", "percent=12.5",
                          "period=12", "period_reward=3", "period_type=1", "reward_in=2"}));
    QVERIFY(dialog.Saved());
    QCOMPARE(Boxes(*env.messages).last(), QStringLiteral("I:Тип вклада сохранен."));

    // The editable flag is compared ignoring case.
    TFmDepositTypes open(QStringLiteral("1"), otEdit);
    QVERIFY(open.Prepare(QStringLiteral("1")));
    QVERIFY(open.edtPeriod->isEnabled());
    Shot(open, QStringLiteral("deposit-types"));
}

// The rows pin both the wording and the order of the checks. In the last row both fields are
// wrong, an empty reward and the period "12a", and the reward's message must win. "1.5" shows that
// the period takes whole numbers only.
void TestDeposits::typeChecksInOrder_data()
{
    QTest::addColumn<QString>("reward");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("message");
    QTest::newRow("fraction") << "12" << "1.5" << "Недопустимые символы в поле \"Период\".";
    QTest::newRow("letters") << "12" << "12a" << "Недопустимые символы в поле \"Период\".";
    QTest::newRow("empty period") << "12" << "" << "Отсутствует значение периода.";
    QTest::newRow("empty reward before the period") << "" << "12a" << "Отсутствует вознаграждение.";
}

// Starts from a type that loaded with valid terms, so the two replaced fields are the only cause
// of a refusal. After it nothing has been sent and the typed period is still there.
void TestDeposits::typeChecksInOrder()
{
    QFETCH(QString, reward);
    QFETCH(QString, period);
    QFETCH(QString, message);
    Env env;
    TFmDepositTypes dialog(QStringLiteral("1"), otEdit);
    QVERIFY(dialog.Prepare(QStringLiteral("1")));
    dialog.edtPersentCompensation->setText(reward);
    dialog.edtPeriod->setText(period);
    dialog.btnSaveClick();
    QCOMPARE(Boxes(*env.messages).last(), QStringLiteral("E:") + message);
    QVERIFY(env.Sent(QStringLiteral("setparams_deposit_type")).isEmpty());
    QCOMPARE(dialog.edtPeriod->text(), period);
}

// Fills a new type step by step and presses save in between. Each press stops at the first check
// that fails, so the messages show the order: account type, name, payment of the reward, type of
// period, and then the forms.
void TestDeposits::typeNewSendsEmptyNumberAndPointReward()
{
    Env env;
    TFmDepositTypes dialog(QString(), otAdd);
    QVERIFY(dialog.Prepare(QStringLiteral("1")));
    QVERIFY(env.Sent(QStringLiteral("getparams_deposit_type")).isEmpty());
    QCOMPARE(dialog.cbTypeZenk->currentIndex(), -1);
    QVERIFY(!dialog.chkIsActiveTypeDeposit->isChecked());

    const QStringList refusals{"Необходимо выбрать тип счета.", "Отсутствует название типа вклада."};
    dialog.btnSaveClick();
    dialog.cbTypeZenk->setCurrentIndex(0);
    dialog.btnSaveClick();
    // Two presses give exactly two boxes: one refusal stops the save, and the remaining empty
    // fields are not reported together with it.
    QCOMPARE(Boxes(*env.messages), (QStringList{"E:" + refusals[0], "E:" + refusals[1]}));

    dialog.edtNameDeposit->setText(QStringLiteral("Пенсионный"));
    dialog.edtPeriod->setText(QStringLiteral("24"));
    dialog.edtPersentCompensation->setText(QStringLiteral("12,5"));
    dialog.btnSaveClick();
    QCOMPARE(Boxes(*env.messages).last(), QStringLiteral("E:Необходимо выбрать тип выплаты вознаграждения."));
    dialog.cbPayCompensation->setCurrentIndex(0);
    dialog.btnSaveClick();
    QCOMPARE(Boxes(*env.messages).last(), QStringLiteral("E:Необходимо выбрать тип периода."));
    dialog.cbPeriodType->setCurrentIndex(0);
    dialog.chkIsActiveTypeDeposit->setChecked(true);
    // A form that is not digits alone is refused by the field's name, nothing sent and the text kept.
    dialog.edtForms->setText(QStringLiteral("12, пять"));
    dialog.btnSaveClick();
    QCOMPARE(Boxes(*env.messages).last(),
             QStringLiteral("E:В поле \"Формы, через которые можно выводить средства\" должны быть номера из цифр через "
                            "запятую, а не \"12, пять\"."));
    QVERIFY(env.Sent(QStringLiteral("setparams_deposit_type")).isEmpty());
    QCOMPARE(dialog.edtForms->text(), QStringLiteral("12, пять"));
    dialog.edtForms->setText(QStringLiteral("12, 5"));
    // "Куда выплачивать" is not required: sent empty.
    dialog.btnSaveClick();
    // A new type sends "num=" with no value instead of leaving the parameter out. The reward
    // "12,5" goes out with a point, and the blank in "12, 5" is dropped from the forms.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("setparams_deposit_type")).last()),
             (QStringList{"active=1", "forms=12,5", "zenk_stat=21", "name=Пенсионный", "num=", "percent=12.5",
                          "period=24", "period_reward=1", "period_type=1", "reward_in="}));
    QVERIFY(dialog.Saved());
}

// Covers the list from loading to the refresh after an edit. Columns that only serve the program
// stay in the data but are hidden in the grid.
void TestDeposits::typeListHidesColumnsAndReloads()
{
    Env env;
    TFmDepositList list;
    QVERIFY(list.LoadList());
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_deposit_type")).last()), QStringList{"active=-1"});
    QCOMPARE(list.FDataSet->RecordCount(), 3);
    for (const char* hidden : {"edit", "period", "period_text"})
        QVERIFY2(!list.DBGrid->ColumnVisible(list.DBGrid->FindColumn(QLatin1String(hidden))), hidden);
    QVERIFY(list.DBGrid->ColumnVisible(list.DBGrid->FindColumn(QStringLiteral("name"))));
    QCOMPARE(list.DBGrid->ColumnCaption(list.DBGrid->FindColumn(QStringLiteral("name"))), QStringLiteral("Название"));

    // The second type's terms are fixed: its editor opens with them disabled; saved, the list is asked again.
    list.FDataSet->SetRecNo(1);
    // Starts as true, so the check after the click also proves that the runner met an editor.
    // Record numbers count from zero, so SetRecNo(1) above chose the second type, and num=2 is
    // asked for.
    bool termsEnabled = true;
    SetModalRunner([&](QDialog& d) {
        auto& editor = static_cast<TFmDepositTypes&>(d);
        termsEnabled = editor.edtNameDeposit->isEnabled();
        editor.btnSave->click();
        return d.result();
    });
    list.btnEdit->click();
    QVERIFY(!termsEnabled);
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getparams_deposit_type")).last()), QStringList{"num=2"});
    // One request came from LoadList and the second from the saved editor; closing it without
    // saving is not covered here.
    QCOMPARE(env.Sent(QStringLiteral("getlist_deposit_type")).size(), 2);
}

// The editor needs the keyword tables for its boxes. Without them it must stop with one error box
// before asking the server for the type's terms.
void TestDeposits::typeWithoutKeywordsShowsNoEditor()
{
    Env env;
    env.f.api->Keywords = nullptr;
    bool shown = false;
    SetModalRunner([&](QDialog&) {
        shown = true;
        return int(QDialog::Accepted);
    });
    QVERIFY(!EditTypesDeposits(QStringLiteral("1"), QStringLiteral("1"), otEdit));
    QVERIFY(!shown);
    QCOMPARE(Boxes(*env.messages).size(), 1);
    QVERIFY(Boxes(*env.messages).last().startsWith(QStringLiteral("E:")));
    QVERIFY(env.Sent(QStringLiteral("getparams_deposit_type")).isEmpty());
}

// The answer has the history table but no table of transactions. The dialog needs both, so it is
// refused as a whole instead of showing the half that came.
void TestDeposits::historyWithoutTransactsShowsNoDialog()
{
    Env env({"getlist_deposit_history"});
    env.f.server->onCommand(QStringLiteral("getlist_deposit_history"), [](const RecordedRequest&) {
        return Table(QStringLiteral("history"), {"date", "event"}, {{"2024-03-15", "Договор заключен"}});
    });
    bool shown = false;
    SetModalRunner([&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    });
    QVERIFY(!LoadDepositsHistory(kDeposit));
    QVERIFY(!shown);
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_deposit_history")).last()), QStringList{"deposit=" + kDeposit});
    QCOMPARE(Boxes(*env.messages).size(), 1);
    QVERIFY(Boxes(*env.messages).last().startsWith(QStringLiteral("E:")));
}

// Exports twice from one dialog and then reads the workbook back, to check that the sheet holds
// the history grid and nothing from the transactions grid beside it.
void TestDeposits::historyExportsOnlyTheHistory()
{
    if (!xlsxreader::available())
        QFAIL("/usr/bin/python3 has no openpyxl: python3-openpyxl is missing (scripts/install-deps installs it)");
    Env env;
    QTemporaryDir dir;
    int rows = -1;
    // The dialog exists only while the runner is running, so the transactions are counted and both
    // exports made inside it. Each file name is queued before the click that asks for it.
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmDepositHistory&>(d);
        rows = dialog.FDataSetTrn->RecordCount();
        env.messages->files.enqueue(dir.filePath(QStringLiteral("h.xlsx")));
        dialog.btnExport->click();
        // A name without an extension gets ".xls", which is why the folder ends up with both h.xls
        // and h.xlsx.
        env.messages->files.enqueue(dir.filePath(QStringLiteral("h")));
        dialog.btnExport->click();
        return int(QDialog::Rejected);
    });
    QVERIFY(!LoadDepositsHistory(kDeposit));   // no OK button: false after closing too
    QCOMPARE(rows, 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"h.xls", "h.xlsx"}));

    QJsonObject book;
    QString error;
    QVERIFY2(xlsxreader::read(dir.filePath(QStringLiteral("h.xlsx")), book, error), qPrintable(error));
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    // Row 1 holds the column titles and the records start at row 2, so B4 is the event of the
    // third and last record.
    QCOMPARE(cells.value(QStringLiteral("B1")).toObject().value(QStringLiteral("v")).toString(),
             QStringLiteral("Событие"));
    QCOMPARE(cells.value(QStringLiteral("B4")).toObject().value(QStringLiteral("v")).toString(),
             QStringLiteral("Начислено вознаграждение"));
    // Title and three history rows; none of the transactions.
    QCOMPARE(book.value(QStringLiteral("maxRow")).toInt(), 4);
    QCOMPARE(book.value(QStringLiteral("maxCol")).toInt(), 3);
    // Going through a variant turns numeric and text cells alike into strings, so the
    // transaction's value would be found whichever way it was written.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        QVERIFY(it.value().toObject().value(QStringLiteral("v")).toVariant().toString() != QLatin1String("7000123"));
}

BREVANTO_QTEST(TestDeposits)

} // namespace tst_Deposits

#include "tst_Deposits.moc"
