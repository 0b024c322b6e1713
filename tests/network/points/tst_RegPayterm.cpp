// Terminal and ATM registration against the stand-in: what each mode and variant sends and in what order,
// the passwords asked again on editing, the special account made once over two attempts, the subdealer's
// ATM on the dealer's account, a failed load that shows no dialog, and the secrets the log never keeps.
#include "core/ThreadLog.h"
#include "core/service/dmApi.h"
#include "network/points/RegPayterm.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Pickers.h"
#include "shell/dialogs/WorkSchedule.h"
#include "tests/network/points/PaytermTesting.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RegPayterm {

using namespace paytermtest;
using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// The names a save may send, in the order the test expects them. whatEachModeSends trims a copy
// per mode: an ATM edit expects all 19, an ATM registration 18 (no num_term), a terminal edit 17
// (no remote_id and remote_password) and a terminal registration 16.
const QStringList kSaveNames{"zenk",           "address",       "remote_id",     "remote_password", "uid",
                             "name_point",     "term_login",    "term_password", "work_type",       "monday_time",
                             "tuesday_time",   "wednesday_time", "thursday_time", "friday_time",    "saturday_time",
                             "sunday_time",    "lunch_time",    "active",        "num_term"};

// The fixtures of the commands, but for those a test answers itself (a fixture outranks a handler).
void Serve(standin::Server& server, const QStringList& own = {})
{
    // A test that lists a command in own has to register its handler itself with onCommand;
    // leaving the fixture out does not provide an answer.
    if (!own.contains(QStringLiteral("getlist_zenk")))
        server.onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
    if (!own.contains(QStringLiteral("create_zenk_special")))
        server.onCommandFixture(QStringLiteral("create_zenk_special"),
                                QStringLiteral("standin/accounts/named/settlement_account_created.xml"));
    QStringList network{"getparams_payterm", "getparams_bankomat", "register_payterm", "setparams_payterm",
                        "register_bankomat", "setparams_bankomat"};
    // Names outside this list, such as getlist_zenk, are simply not found here. With own =
    // {"register_bankomat"} the other five commands still get their fixtures.
    for (const QString& cmd : own)
        network.removeAll(cmd);
    ServeFixtures(server, network);
}

// The two passwords, and whichever of the name, login and address is still blank, which the save requires.
void Passwords(TfmRegPayterm& d, const QString& password, const QString& repeat)
{
    // Blank inputs get the widget's own object name as text, which is enough to pass a
    // required-field check. A value loaded from the device, picked or typed by the test stays as
    // it is, so the helper may be called repeatedly.
    for (QLineEdit* e : {d.edtPptNameTerm, d.edtPptLogin, d.ComboEditAddress})
        if (e->text().isEmpty())
            e->setText(e->objectName());
    // Unlike the fields above, the passwords are overwritten on each call, so a test can pass an
    // empty or differing repeat to provoke a refusal.
    d.edtPptPassword->setText(password);
    d.edtPptRePassword->setText(repeat);
}

} // namespace

// Each test logs in, installs the answers, sets the dialog's public fields (FAct, Fid, FNumTerm,
// FBankomat) and only then calls Prepare or Execute, because loading depends on those fields. The
// outcome is read from three places: the requests the server recorded, the boxes the message
// service recorded and the dialog's result.
class TestRegPayterm : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so a comparison of the whole
    // box list sees no messages from an earlier row.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Runs after failed tests too. The modal runner must go because aFailedLoadShowsNoDialog
    // installs a lambda holding a reference to its own local counter, and the picker entry points
    // because theSubdealersAtmOnTheDealersAccount replaces one.
    void cleanup()
    {
        ui::setMessageService(nullptr);
        SetModalRunner(nullptr);
        pickers::EntryPoints() = {};
    }

    // Two devices times two actions. The device alone decides the script, while the command and
    // the closing message depend on both.
    void whatEachModeSends_data()
    {
        QTest::addColumn<bool>("bankomat");
        QTest::addColumn<int>("act");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("done");
        // Kept as int because the act column is declared int, and Qt Test requires a streamed
        // value to have its column's type.
        const int reg = TfmRegPayterm::ActRegister, edit = TfmRegPayterm::ActEdit;
        QTest::newRow("terminal, register") << false << reg << "register_payterm" << "/semtra/register.py"
                                            << "I:Терминал зарегистрирован.";
        QTest::newRow("terminal, edit") << false << edit << "setparams_payterm" << "/semtra/register.py"
                                        << "I:Параметры терминала сохранены.";
        QTest::newRow("ATM, register") << true << reg << "register_bankomat" << "/semtra/bankomat.py"
                                       << "I:Банкомат зарегистрирован.";
        QTest::newRow("ATM, edit") << true << edit << "setparams_bankomat" << "/semtra/bankomat.py"
                                   << "I:Параметры банкомата сохранены.";
    }
    // One body serves the four rows: check the captions, go through the loading or the entering
    // branch, then save and compare the single request. The branches differ in where the values
    // come from, and the checks after the save repeat that split.
    void whatEachModeSends()
    {
        QFETCH(bool, bankomat);
        QFETCH(int, act);
        QFETCH(QString, cmd);
        QFETCH(QString, script);
        QFETCH(QString, done);
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        Serve(*f.server);
        const bool edit = act == TfmRegPayterm::ActEdit;

        TfmRegPayterm d;
        // These fields are set before Prepare since it reads them: FNumTerm goes into the load
        // request, and FBankomat picks the load command and the captions.
        d.FAct = act;
        d.Fid = kOwnId;
        d.FNumTerm = edit ? QStringLiteral("3001") : QString();
        d.FBankomat = bankomat;
        QVERIFY(d.Prepare());
        QCOMPARE(d.windowTitle(), bankomat ? QStringLiteral("Регистрация/редактирование банкомата")
                                           : QStringLiteral("Регистрация/редактирование терминала"));
        QCOMPARE(d.chkActive->text(), bankomat ? QStringLiteral("Активность банкомата")
                                               : QStringLiteral("Активность терминала"));
        QCOMPARE(d.btnOk->text(), edit ? QStringLiteral("Сохранить изменения") : QStringLiteral("Зарегистрировать"));
        // The dialog is not shown in this test, so isVisible() would be false for both devices.
        // isVisibleTo asks whether the group would appear if the dialog did.
        QCOMPARE(d.gbRemote->isVisibleTo(&d), bankomat);
        QCOMPARE(d.pcMain->currentIndex(), 0);
        // The account list is the dealer's own, whoever owns the device.
        const auto zenks = RequestsOf(*f.server, QStringLiteral("getlist_zenk"));
        QCOMPARE(zenks.size(), 1);
        QCOMPARE(zenks[0].param(QStringLiteral("sort")), QStringLiteral("pref_num"));
        QVERIFY(!zenks[0].has(QStringLiteral("uid")));

        if (edit) {
            const QString load = bankomat ? QStringLiteral("getparams_bankomat") : QStringLiteral("getparams_payterm");
            // value(0) gives a default request when none was recorded, so a load that was not sent
            // fails the comparison instead of reading past the end of the list.
            QCOMPARE(RequestsOf(*f.server, load).value(0).param(QStringLiteral("num_term")), QStringLiteral("3001"));
            QCOMPARE(d.cbPptZenk->currentData().toString(), QStringLiteral("40817810000000000001"));
            // The ATM fixture describes one fixed device: asked for number 3001, it still answers
            // with the login term2001.
            QCOMPARE(d.edtPptLogin->text(), bankomat ? QStringLiteral("term2001") : QStringLiteral("term3001"));
            QCOMPARE(d.cbPptWorkType->currentText(), QStringLiteral("Круглосуточный"));
            // The schedule finds its inputs by the request's parameter names, the same strings
            // that stand in kSaveNames.
            QCOMPARE(d.gbSchedule->Edit(QStringLiteral("sunday_time"))->text(), QStringLiteral("выходной"));
            QCOMPARE(d.edtAmmyLogin->text(), bankomat ? QStringLiteral("12345678") : QString());
            // The device's password is never shown: editing asks for it again.
            QVERIFY(d.edtPptPassword->text().isEmpty() && d.edtPptRePassword->text().isEmpty());
            // Three attempts, each stopped by a check: both passwords empty, then the repeat
            // empty, then a repeat differing only in case. An empty repeat beside a filled
            // password counts as a mismatch, not as an unfilled field, hence the same text twice.
            d.btnOk->click();
            Passwords(d, QStringLiteral("abc"), QString());
            d.btnOk->click();
            Passwords(d, QStringLiteral("abc"), QStringLiteral("ABC"));
            d.btnOk->click();
            QCOMPARE(Boxes(*m_messages), (QStringList{"E:Не заполнены поля пароль/повтор пароля",
                                                      "E:Поля - \"Пароль\" и \"Повтор пароля\" не совпадают.",
                                                      "E:Поля - \"Пароль\" и \"Повтор пароля\" не совпадают."}));
            // None of the three refused attempts may have reached the server.
            QCOMPARE(RequestsOf(*f.server, cmd).size(), 0);
            // Drops the three expected errors so that the comparison at the end sees just the box
            // of the successful save.
            m_messages->shown.clear();
        } else {
            QCOMPARE(d.cbPptZenk->currentData().toString(), QStringLiteral("100200300"));
            // The item's text joins number and name, while its data holds the bare number; the
            // data is what the request must carry as zenk.
            QCOMPARE(d.cbPptZenk->currentText(), QStringLiteral("100200300 - Основной"));
            // Quotes, an ampersand and Cyrillic letters would expose a missing escape in the
            // request; the same string is compared again after the save.
            d.edtPptNameTerm->setText(QStringLiteral("Новый \"угол\" & Ко"));
            d.edtPptLogin->setText(QStringLiteral("t-new"));
            // Filled for a terminal as well, although the group is hidden there. The name
            // comparison below then proves that hidden remote access data is not sent.
            d.edtAmmyLogin->setText(QStringLiteral("999"));
            d.edtAmmyPass->setText(QStringLiteral("ammy"));
        }
        // On registration this also fills the address, which is still blank; the name and login
        // typed above are kept.
        Passwords(d, QStringLiteral("Pw-1"), QStringLiteral("Pw-1"));
        d.gbSchedule->Edit(QStringLiteral("lunch_time"))->setText(QStringLiteral("без обеда"));
        // Unticked so that the request must say active=0, which a value left at the ticked state
        // would not give.
        d.chkActive->setChecked(false);
        d.btnOk->click();

        const auto sent = RequestsOf(*f.server, cmd);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].path, script);
        QStringList names = kSaveNames;
        // The two names belong to ATMs. A terminal's request must lack them altogether, not carry
        // them empty.
        if (!bankomat)
            names.removeAll(QStringLiteral("remote_id")), names.removeAll(QStringLiteral("remote_password"));
        if (!edit)
            names.removeAll(QStringLiteral("num_term"));
        // A list comparison, so a missing name, an extra one from kSaveNames and a changed order
        // each fail it.
        QCOMPARE(NamesAmong(sent[0], kSaveNames), names);
        QCOMPARE(sent[0].param(QStringLiteral("uid")), kOwnId);
        QCOMPARE(sent[0].param(QStringLiteral("term_password")), QStringLiteral("Pw-1"));
        QCOMPARE(sent[0].param(QStringLiteral("lunch_time")), QStringLiteral("без обеда"));
        QCOMPARE(sent[0].param(QStringLiteral("active")), QStringLiteral("0"));
        if (edit) {
            QCOMPARE(sent[0].param(QStringLiteral("num_term")), QStringLiteral("3001"));
            QCOMPARE(sent[0].param(QStringLiteral("zenk")), QStringLiteral("40817810000000000001"));
            // On editing the loaded work type goes back unchanged; a registration, where the test
            // chooses nothing, sends the dialog's initial one, as the other branch checks.
            QCOMPARE(sent[0].param(QStringLiteral("work_type")), QStringLiteral("Круглосуточный"));
        } else {
            QCOMPARE(sent[0].param(QStringLiteral("zenk")), QStringLiteral("100200300"));
            QCOMPARE(sent[0].param(QStringLiteral("name_point")), QStringLiteral("Новый \"угол\" & Ко"));
            QCOMPARE(sent[0].param(QStringLiteral("work_type")), QStringLiteral("Нормированный"));
        }
        QCOMPARE(Boxes(*m_messages), QStringList{done});
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // The middle row shows that having some codes is not enough: 1 and 643 leave the choice
    // disabled, while 1 and 810 enable it.
    void newAccountNeedsPassportCode810_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("others") << QStringList{"1", "643"} << false;
        QTest::newRow("810 among others") << QStringList{"1", "810"} << true;
    }
    // The codes reach the dialog through the login, so they must be given before Prepare, which
    // sets the radio button's state.
    void newAccountNeedsPassportCode810()
    {
        QFETCH(QStringList, codes);
        QFETCH(bool, enabled);
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, codes, why), qPrintable(why));
        Serve(*f.server);
        TfmRegPayterm d;
        d.Fid = kOwnId;
        QVERIFY(d.Prepare());
        QCOMPARE(d.rbPptZenkNew->isEnabled(), enabled);
        // Being allowed to open a new account does not preselect it: the existing one stays chosen
        // in the three rows.
        QVERIFY(d.rbPptZenk->isChecked());
        // The field is a display here, not an input. Its leading 20208 is what
        // aFailedSaveReusesTheNewAccount later finds as zenk in the creation request.
        QCOMPARE(d.edtPptZenkNew->text(), QStringLiteral("20208 - Денежные средства в банкоматах"));
        QVERIFY(!d.edtPptZenkNew->isEnabled());
    }

    // The first OK creates the account and is then refused at registration; the second must go
    // straight to registration with the account already made. Creating again would leave the
    // subdealer with two accounts for one device.
    void aFailedSaveReusesTheNewAccount()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {"810"}, why), qPrintable(why));
        Serve(*f.server, {"register_bankomat"});
        int calls = 0;
        // The first call is refused with code 41 and later ones succeed. The counter lives in the
        // test and is captured by reference, so it carries over between the two clicks.
        f.server->onCommand(QStringLiteral("register_bankomat"), [&calls](const standin::RecordedRequest&) {
            return ++calls == 1 ? standin::Answer::refusal(41, QStringLiteral("Логин занят"))
                                : standin::Answer::success();
        });
        TfmRegPayterm d;
        // FAct is left alone here, and the dialog then behaves as a registration: the command it
        // sends is register_bankomat.
        d.Fid = kSubId;
        d.FBankomat = true;
        QVERIFY(d.Prepare());
        d.rbPptZenkNew->setChecked(true);
        QVERIFY(!d.cbPptZenk->isEnabled());
        // Chosen before the first OK, so that the refill after the creation has a selection it
        // could lose.
        d.cbPptWorkType->setCurrentIndex(1);
        Passwords(d, QStringLiteral("x"), QStringLiteral("x"));
        d.btnOk->click();
        // Rejected is also a QDialog's result before it closes, so this says that the first
        // attempt did not accept the dialog.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The field now shows the created account's number in place of the 20208 caption, and both
        // registrations below must carry that number.
        QCOMPARE(d.edtPptZenkNew->text(), QStringLiteral("30233810720000000001"));
        // The refilled list keeps the chosen work type.
        QCOMPARE(d.cbPptWorkType->currentIndex(), 1);
        d.btnOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));

        const auto created = RequestsOf(*f.server, QStringLiteral("create_zenk_special"));
        // One creation against two registrations is the heart of this test.
        QCOMPARE(created.size(), 1);
        QCOMPARE(created[0].path, QStringLiteral("/semtra/zenk.py"));
        QCOMPARE(NamesAmong(created[0], {"uid", "zenk", "type"}), (QStringList{"uid", "zenk", "type"}));
        QCOMPARE(created[0].param(QStringLiteral("uid")), kSubId);
        QCOMPARE(created[0].param(QStringLiteral("zenk")), QStringLiteral("20208"));
        QCOMPARE(created[0].param(QStringLiteral("type")), QStringLiteral("16"));
        // One request from Prepare and one for the refill after the account was created; the
        // second OK adds none.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_zenk")).size(), 2);
        const auto sent = RequestsOf(*f.server, QStringLiteral("register_bankomat"));
        QCOMPARE(sent.size(), 2);
        for (const auto& r : sent) {
            QCOMPARE(r.param(QStringLiteral("zenk")), QStringLiteral("30233810720000000001"));
            QCOMPARE(r.param(QStringLiteral("uid")), kSubId);
        }
        // The handler's bare success ends in a general text, whereas the fixture for the same
        // command gives "Банкомат зарегистрирован." in whatEachModeSends.
        QCOMPARE(Boxes(*m_messages), (QStringList{"E:Логин занят", "I:Операция успешно завершена."}));
    }

    // Saving has two steps when a new account is chosen, and a refusal of the first must stop the
    // second. Otherwise the device would be registered without the account it was meant to get.
    void aRefusedAccountSendsNothingElse()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {"810"}, why), qPrintable(why));
        Serve(*f.server, {"create_zenk_special"});
        f.server->onCommand(QStringLiteral("create_zenk_special"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(12, QStringLiteral("Лимит счетов исчерпан"));
        });
        TfmRegPayterm d;
        d.Fid = kOwnId;
        QVERIFY(d.Prepare());
        d.rbPptZenkNew->setChecked(true);
        Passwords(d, QStringLiteral("x"), QStringLiteral("x"));
        d.btnOk->click();
        // The dialog puts its own words before the server's reason, so the user can tell a failed
        // account from a failed registration.
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Не удалось создать новый счет: Лимит счетов исчерпан"});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("register_payterm")).size(), 0);
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // Two owners meet in one request: uid names the subdealer, while zenk comes from the dealer's
    // own list.
    void theSubdealersAtmOnTheDealersAccount()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        Serve(*f.server);
        // Stands in for the address picker. With an unexpected flag or script it returns false and
        // fills nothing, and the address comparison after the click then fails.
        pickers::EntryPoints().GetAddressFromUser = [](QString& code, QString& full, QString& office, bool enable,
                                                       const QString& script, QWidget*) {
            if (!enable || script != QLatin1String("semtra/direct.py"))
                return false;
            code = QStringLiteral("77001");
            full = QStringLiteral("Москва, ул. Тверская, 1");
            office = QStringLiteral("12");
            return true;
        };
        TfmRegPayterm d;
        d.Fid = kSubId;
        d.FBankomat = true;
        QVERIFY(d.Prepare());
        // The fourth entry of the fixture list, 40817810000000000001, which differs from the
        // account 100200300 that a new registration starts with.
        d.cbPptZenk->setCurrentIndex(3);
        d.btnAddress->click();
        // The text is the full address, " / " and the office. Passwords leaves it alone since it
        // is no longer blank.
        QCOMPARE(d.ComboEditAddress->text(), QStringLiteral("Москва, ул. Тверская, 1 / 12"));
        Passwords(d, QStringLiteral("x"), QStringLiteral("x"));
        d.btnOk->click();
        const auto sent = RequestsOf(*f.server, QStringLiteral("register_bankomat"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("uid")), kSubId);
        QCOMPARE(sent[0].param(QStringLiteral("zenk")), QStringLiteral("40817810000000000001"));
        // The office is shown, not sent.
        QCOMPARE(sent[0].param(QStringLiteral("address")), QStringLiteral("77001"));
        QVERIFY(!sent[0].has(QStringLiteral("office")));
    }

    // If the device's account fell back to a listed one, pressing OK after an unrelated change
    // would silently move the device to 100200300.
    void theDevicesAccountStaysWhenTheListLacksIt()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        Serve(*f.server, {"getlist_zenk"});
        f.server->onCommand(QStringLiteral("getlist_zenk"), [](const standin::RecordedRequest&) {
            standin::Answer a = standin::Answer::success();
            // Table name, then the columns with their titles, then the rows. The single row leaves
            // out the account that the device's own fixture names.
            a.tables.append({QStringLiteral("zenks"), {{"zenk", "Счет"}, {"name", "Название"}},
                             {{"100200300", "Основной"}}});
            return a;
        });
        TfmRegPayterm d;
        d.FAct = TfmRegPayterm::ActEdit;
        d.FNumTerm = QStringLiteral("3001");
        QVERIFY(d.Prepare());
        QCOMPARE(d.cbPptZenk->currentData().toString(), QStringLiteral("40817810000000000001"));
        Passwords(d, QStringLiteral("x"), QStringLiteral("x"));
        d.btnOk->click();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setparams_payterm")).value(0).param(QStringLiteral("zenk")),
                 QStringLiteral("40817810000000000001"));
    }

    void aFailedLoadShowsNoDialog_data()
    {
        QTest::addColumn<bool>("bankomat");
        QTest::newRow("terminal") << false;
        QTest::newRow("ATM") << true;
    }
    // Goes through Execute, not Prepare, because Execute is the step that would hand the dialog to
    // the modal runner.
    void aFailedLoadShowsNoDialog()
    {
        QFETCH(bool, bankomat);
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        const QString load = bankomat ? QStringLiteral("getparams_bankomat") : QStringLiteral("getparams_payterm");
        Serve(*f.server, {load});
        f.server->onCommand(load, [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(30, QStringLiteral("Устройство не найдено"));
        });
        int shown = 0;
        // Answers Accepted, so a dialog shown by mistake would be counted and could also turn
        // Execute's result to true.
        SetModalRunner([&shown](QDialog&) {
            ++shown;
            return int(QDialog::Accepted);
        });
        TfmRegPayterm d;
        d.FAct = TfmRegPayterm::ActEdit;
        d.FNumTerm = QStringLiteral("9999");
        QVERIFY(!d.Execute(bankomat));
        QCOMPARE(shown, 0);
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Устройство не найдено"});
        for (const char* cmd : {"setparams_payterm", "setparams_bankomat"})
            QCOMPARE(RequestsOf(*f.server, QLatin1String(cmd)).size(), 0);
    }

    // The secrets pass the log in both directions: the old remote password arrives in the load's
    // answer, and the new one leaves with the device password in the save.
    void theLogKeepsNoDevicePassword()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        Serve(*f.server);
        {
            TfmRegPayterm d;
            d.FAct = TfmRegPayterm::ActEdit;
            d.FNumTerm = QStringLiteral("2001");
            d.FBankomat = true;
            QVERIFY(d.Prepare());
            // The remote password is loaded into its field, unlike the device's own password,
            // which has to be typed again.
            QCOMPARE(d.edtAmmyPass->text(), QStringLiteral("ammy-pass-1"));
            d.edtAmmyPass->setText(QStringLiteral("ammy-new-2"));
            Passwords(d, QStringLiteral("term-secret-9"), QStringLiteral("term-secret-9"));
            d.btnOk->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // Flushed before reading, so that the file holds what has been logged so far.
        f.api->Log()->Flush();
        QFile file(f.api->Log()->CurrentFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        // These checks come first because an empty log would also contain no secrets; the exchange
        // must be there before its absence of secrets means something.
        QVERIFY(log.contains(QStringLiteral("getparams_bankomat")));
        QVERIFY(log.contains(QStringLiteral("setparams_bankomat")));
        // The answer log too: the loaded remote password was in an answer row.
        QVERIFY(log.contains(QStringLiteral("Response:[")));
        for (const char* secret : {"ammy-pass-1", "ammy-new-2", "term-secret-9"})
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
        QVERIFY(log.contains(QStringLiteral("term_password=***")));
        QVERIFY(log.contains(QStringLiteral("remote_password=***")));
        // The masking must stay narrow: the remote identifier remains readable for support while
        // the password beside it is masked.
        QVERIFY(log.contains(QStringLiteral("remote_id=12345678")));
    }

    void screenshot()
    {
        // Without the variable the test ends at once and counts as passed, so an ordinary run
        // writes no files.
        if (!qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
            return;
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {"810"}, why), qPrintable(why));
        Serve(*f.server);
        TfmRegPayterm d;
        d.Fid = kOwnId;
        QVERIFY(d.Prepare());
        d.edtPptNameTerm->setText(QStringLiteral("Терминал ТЦ Орбита"));
        d.edtPptLogin->setText(QStringLiteral("term3005"));
        Passwords(d, QStringLiteral("secret"), QStringLiteral("secret"));
        // Set after Passwords, which has just put the widget's object name into the blank address.
        d.ComboEditAddress->setText(QStringLiteral("Москва, пр. Мира, 20 / 3"));
        d.show();
        // Runs the event loop for a moment so that the window is laid out and painted before it is
        // grabbed.
        QTest::qWait(50);
        // Saving a picture does not create its directory, so the directory must exist first.
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        QVERIFY(d.grab().save(QStringLiteral("/tmp/shots/terminal_dialog.png")));
        d.pcMain->setCurrentIndex(1);
        QTest::qWait(50);
        QVERIFY(d.grab().save(QStringLiteral("/tmp/shots/terminal_dialog_schedule.png")));
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestRegPayterm)

} // namespace tst_RegPayterm

#include "tst_RegPayterm.moc"
