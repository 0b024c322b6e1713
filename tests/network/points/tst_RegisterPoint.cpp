// The point dialog against the stand-in: what a registration and an edit send, the edited point's account
// applied only once the background list is there, the checks before saving, the openings that show no dialog,
// the wizard's presets and the secrets kept out of the log.
#include "core/ThreadLog.h"
#include "core/answers/LogRedaction.h"
#include "core/local/LangFile.h"
#include "network/points/MnPointList.h"
#include "network/points/RegisterPoint.h"
#include "shell/Openers.h"
#include "shell/dialogs/WorkSchedule.h"
#include "tests/network/points/PointTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RegisterPoint {

using pointtest::Env;

namespace {

// The expected order of a save. An edit sends the 21 names ending in num_point; a registration
// sends the first 20, since the point has no number yet.
const QStringList kSaveNames{"active",        "system",        "type_point",     "is_login",     "login_point",
                             "password_point", "name_point",   "zenk",           "address",      "type_object",
                             "tel",           "work_type",     "monday_time",    "tuesday_time", "wednesday_time",
                             "thursday_time", "friday_time",   "saturday_time",  "sunday_time",  "lunch_time",
                             "num_point"};

// Fills what a save requires apart from the account and the access data. Call it after
// CreationForm has filled the object list: on an empty list findData gives -1 and the object stays
// unchosen.
void FillValid(TfmRegisterPoint& d)
{
    d.edtName->setText(QStringLiteral("Касса на Арбате"));
    d.edtTel->setText(QStringLiteral("+7 495 200-00-02"));
    d.cbTypeObject->setCurrentIndex(d.cbTypeObject->findData(QStringLiteral("21")));
    // An address already loaded or picked is kept, because its text belongs to a code that typed
    // text would not have.
    if (d.edtAddress->text().isEmpty())
        d.edtAddress->setText(QStringLiteral("Москва, ул. Тверская, д. 1"));
}

// Gives an empty string when the file cannot be opened, so a caller should first look for
// something that must be in the log before it checks what must not be.
QString LogText(testsupport::ServiceFixture& f)
{
    f.api->Log()->Flush();
    QFile file(f.api->Log()->CurrentFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Each test has its own Env, which supplies the server, the login, the pickers and the message
// recorder. The account list arrives in the background after CreationForm or CreationFormForEdit
// returns, so tests that press OK wait for it first.
class TestRegisterPoint : public QObject
{
    Q_OBJECT
private slots:
    // RegisterPointOpeners fills a registry that outlives the test, so it is emptied after each
    // one.
    void cleanup() { Openers().Clear(); }

    // The request is compared as a full list of name=value pairs, so this test fixes the order as
    // well as how empty and unchecked inputs are written.
    void registrationSendsEveryFieldInOrder()
    {
        Env env;
        TfmRegisterPoint d;
        QVERIFY(d.CreationForm(1));
        QCOMPARE(env.Sent(QStringLiteral("getlist_additional_params")).first().param(QStringLiteral("type_point")),
                 QStringLiteral("1"));
        // Only the rows of the group "object", compared exactly.
        QStringList objects;
        for (int i = 0; i < d.cbTypeObject->count(); ++i)
            objects << d.cbTypeObject->itemText(i) + u'=' + d.cbTypeObject->itemData(i).toString();
        QCOMPARE(objects, (QStringList{"Магазин=21", "Офис продаж=22", "Касса предпроцессинга=26"}));
        // Until the list has arrived there is no account to send and OK is disabled, so the wait
        // must come before the click.
        QVERIFY(Env::WaitForAccounts());
        // With no point loaded the first account is chosen, and it turns up below as
        // zenk=100200300.
        QCOMPARE(d.cbZenk->currentIndex(), 0);
        QVERIFY(d.btnOK->isEnabled());

        FillValid(d);
        QVERIFY(!d.grpAutorize->isEnabled());
        // The picker replaces the address typed by FillValid. The field then shows kAddressText,
        // while the request must carry kAddressCode.
        d.btnAddressClick();
        QCOMPARE(env.asked, QStringList{"dialog  semtra/direct.py no office"});
        QCOMPARE(d.edtAddress->text(), pointtest::kAddressText);
        // One day is filled and the rest are left empty, to show that empty days are sent as empty
        // values and not dropped.
        d.Schedule->Edit(QStringLiteral("monday_time"))->setText(QStringLiteral("круглосуточно"));
        // Access off: login and password are not checked, but still sent.
        d.edtLogin->setText(QStringLiteral("kassa"));
        d.edtPassword->setText(QStringLiteral("One"));
        d.edtPasswordDuble->setText(QStringLiteral("Two"));
        d.btnOK->click();

        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(env.Boxes(), QStringList{"I:Точка зарегистрирована под номером 1004"});
        QCOMPARE(d.lblAccept->text(), QStringLiteral("Устанавливается после регистрации"));
        const auto sent = env.Sent(QStringLiteral("register_point"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/register.py"));
        // is_login=0 stands beside the differing passwords' first value, One: with access off the
        // repeat is neither compared nor sent. The work type is the language file's text, not a
        // code.
        QCOMPARE(pointtest::Sent(sent.first(), kSaveNames),
                 (QStringList{"active=1", "system=1", "type_point=1", "is_login=0", "login_point=kassa",
                              "password_point=One", "name_point=Касса на Арбате", "zenk=100200300",
                              "address=" + pointtest::kAddressCode, "type_object=21", "tel=+7 495 200-00-02",
                              "work_type=" + env.Lang(QStringLiteral("message347")), "monday_time=круглосуточно",
                              "tuesday_time=", "wednesday_time=", "thursday_time=", "friday_time=", "saturday_time=",
                              "sunday_time=", "lunch_time="}));
    }

    // The load of a point and the account list are separate requests. The test holds the list
    // back, checks the half-filled dialog, then releases the list and checks that the point's own
    // account was applied.
    void editWaitsForTheAccountList()
    {
        Env env({QStringLiteral("getlist_zenk")});
        env.HoldAccounts();
        TfmRegisterPoint d;
        // Starts with a leftover text, since a successful opening has to clear it.
        QString err = QStringLiteral("old");
        QVERIFY(d.CreationFormForEdit(1, QStringLiteral("1001"), err));
        QVERIFY(err.isEmpty());
        QCOMPARE(d.windowTitle(), env.Lang(QStringLiteral("message333")) + QStringLiteral("1001"));
        QCOMPARE(d.edtName->text(), QStringLiteral("Касса на Тверской"));
        QCOMPARE(d.cbTypeObject->currentText(), QStringLiteral("Офис продаж"));
        QCOMPARE(d.Schedule->Edit(QStringLiteral("sunday_time"))->text(), QStringLiteral("выходной"));
        // The server gives only the code 770000000001. The picker's text lookup turns it into an
        // address, and no picker dialog is opened for it.
        QCOMPARE(d.edtAddress->text(), QStringLiteral("Москва, ул. Тверская, д. 1 (770000000001)"));
        QCOMPARE(env.asked, QStringList{"text 770000000001 semtra/direct.py"});
        QVERIFY(d.chkActive->isChecked());
        QVERIFY(d.chkAutorize->isChecked());
        QVERIFY(d.grpAutorize->isEnabled());
        QCOMPARE(d.edtLogin->text(), QStringLiteral("kassa1001"));
        // The loaded password goes into the repeat field too, so a point can be saved without
        // typing it again.
        QCOMPARE(d.edtPasswordDuble->text(), QStringLiteral("Tv3rskaya-1001"));

        // Still loading: no account and no acceptance yet, and OK cannot send the wrong account.
        QCOMPARE(d.cbZenk->count(), 0);
        // Both ways in are closed: the button is disabled, and SavePoint refuses by itself when
        // called directly.
        QVERIFY(!d.btnOK->isEnabled());
        QVERIFY(!d.SavePoint());
        QCOMPARE(d.lblAccept->text(), QStringLiteral("Устанавливается после регистрации"));
        // Lets the held answer go. The wait that follows keeps the event loop running, which the
        // background result needs to reach the dialog.
        env.release = true;
        QTRY_VERIFY(d.AccountsReady());
        // 100200301 is not the account a new point starts with, 100200300, so merely taking the
        // first entry would fail here.
        QCOMPARE(d.cbZenk->currentData().toString(), QStringLiteral("100200301"));
        // The acceptance mark waits for the list as well; before that the label still has its text
        // for an unregistered point.
        QCOMPARE(d.lblAccept->text(), env.Lang(QStringLiteral("message335")));
        QVERIFY(d.lblAccept->styleSheet().contains(QStringLiteral("blue")));
        QVERIFY(d.btnOK->isEnabled());

        d.btnOK->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const auto sent = env.Sent(QStringLiteral("setparams_point"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(env.Sent(QStringLiteral("register_point")).isEmpty());
        const QStringList values = pointtest::Sent(sent.first(), kSaveNames);
        QCOMPARE(values.last(), QStringLiteral("num_point=1001"));
        // Untouched values must survive the round trip. The address goes back as the bare code
        // although the field shows the text with the code in brackets.
        for (const char* v : {"zenk=100200301", "is_login=1", "password_point=Tv3rskaya-1001", "type_object=22",
                              "address=770000000001", "lunch_time=13:00-14:00"})
            QVERIFY2(values.contains(QLatin1String(v)), v);
    }

    // The dealer's list may lack the point's account (closed, another owner): OK must not move the point to the
    // first listed account.
    void editKeepsAnAccountTheListLacks()
    {
        Env env({QStringLiteral("getlist_zenk"), QStringLiteral("getparams_point")});
        env.f.server->onCommand(QStringLiteral("getparams_point"), [](const standin::RecordedRequest&) {
            standin::Answer a = pointtest::PointAnswer(QStringLiteral("1"), QStringLiteral("22"));
            // The sixth value in the point's row is its account; it is replaced by a number that
            // the served list does not have.
            a.tables[0].rows[0][5] = QStringLiteral("999000111");
            return a;
        });
        env.f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
        TfmRegisterPoint d;
        QString err;
        QVERIFY(d.CreationFormForEdit(1, QStringLiteral("1001"), err));
        QTRY_VERIFY(d.AccountsReady());
        QCOMPARE(d.cbZenk->currentData().toString(), QStringLiteral("999000111"));
    }

    // The dialog is opened for type 1. An empty type, a word and 0 count as unknown and still
    // open; a different number, here 2, is refused.
    void editOpensByItsType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("opens");
        QTest::newRow("same type") << "1" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("not a number") << "касса" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("another type") << "2" << false;
    }
    void editOpensByItsType()
    {
        QFETCH(QString, type);
        QFETCH(bool, opens);
        Env env({QStringLiteral("getparams_point")});
        // The type is captured by value, so the handler does not depend on the test's local
        // variable.
        env.f.server->onCommand(QStringLiteral("getparams_point"),
                                [type](const standin::RecordedRequest&) { return pointtest::PointAnswer(type, "21"); });
        TfmRegisterPoint d;
        QString err;
        QCOMPARE(d.CreationFormForEdit(1, QStringLiteral("1001"), err), opens);
        // The type is judged before the object list is requested, so a refused opening sends no
        // getlist_additional_params.
        QCOMPARE(env.Sent(QStringLiteral("getlist_additional_params")).size(), opens ? 1 : 0);
        QCOMPARE(env.Boxes(), opens ? QStringList() : QStringList{"W:" + env.Lang(QStringLiteral("message334"))});
        if (!opens)
            QCOMPARE(env.messages->shown.first().title, env.Lang(QStringLiteral("message")));
    }

    // Two ways to get no point: the server refuses, or it reports success but its answer has no
    // table. The second must not open an empty form that could be saved over the point.
    void failedLoadShowsNoDialog_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused") << true;
        QTest::newRow("no table") << false;
    }
    void failedLoadShowsNoDialog()
    {
        QFETCH(bool, refused);
        Env env({QStringLiteral("getparams_point")});
        env.f.server->onCommand(QStringLiteral("getparams_point"), [refused](const standin::RecordedRequest&) {
            return refused ? standin::Answer::refusal(12, QStringLiteral("Точка не найдена"))
                           : standin::Answer::success();
        });
        // RunDialog finds dialogs by name, so the opener must be registered first.
        RegisterPointOpeners();
        int shown = 0;
        // Counts the showing and then returns Accepted: the comma expression yields its last
        // value.
        SetModalRunner([&](QDialog&) { return ++shown, int(QDialog::Accepted); });
        QVERIFY(!RunDialog(QStringLiteral("TfmRegisterPoint"),
                           {{QStringLiteral("CreationForm"), 1},
                            {QStringLiteral("NumPoint"), QStringLiteral("1001")}}));
        QCOMPARE(shown, 0);
        QVERIFY(env.Sent(QStringLiteral("setparams_point")).isEmpty());
        // Exactly one error box, so the failure is not reported twice. Its wording is fixed only
        // for the refusal, where it is the server's own text.
        QCOMPARE(env.Boxes().size(), 1);
        QVERIFY(env.Boxes().first().startsWith(QStringLiteral("E:")));
        if (refused)
            QCOMPARE(env.Boxes().first(), QStringLiteral("E:Точка не найдена"));
    }

    // The message column holds a caption, a language key starting with "message", or nothing when
    // the save should succeed. An empty tab means that the current tab must not change.
    void checksBeforeSaving_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");   // empty: sent
        QTest::addColumn<QString>("tab");
        QTest::newRow("no name") << "name" << "Название пункта" << "";
        QTest::newRow("no object") << "object" << "Тип объекта" << "tsCommon";
        QTest::newRow("no telephone") << "tel" << "Техническая поддержка" << "tsCommon";
        QTest::newRow("access, no login") << "login" << "Логин" << "tsAutorize";
        QTest::newRow("access, no password") << "password" << "Пароль" << "tsAutorize";
        QTest::newRow("access, repeat differs in case") << "case" << "message346" << "tsAutorize";
        QTest::newRow("access, all given") << "access" << "" << "";
    }
    void checksBeforeSaving()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, tab);
        Env env;
        TfmRegisterPoint d;
        QVERIFY(d.CreationForm(1));
        QVERIFY(Env::WaitForAccounts());
        FillValid(d);
        // Starts on the schedule tab, to which none of the checks leads, so a jump to the tab of
        // the faulty input can be seen.
        d.pcMain->setCurrentWidget(d.tsSchedule);
        // Access is switched on for the four rows that concern login and password. In the other
        // three it stays off, so those checks cannot hide the one being tested.
        const bool access = change == "login" || change == "password" || change == "case" || change == "access";
        d.chkAutorize->setChecked(access);
        d.edtLogin->setText(change == "login" ? QString() : QStringLiteral("kassa"));
        d.edtPassword->setText(change == "password" ? QString() : QStringLiteral("Secret"));
        // "Secret" against "secret": the passwords must be compared with regard to case.
        d.edtPasswordDuble->setText(change == "case" ? QStringLiteral("secret") : QStringLiteral("Secret"));
        if (change == "name")
            d.edtName->clear();
        // Index -1 leaves the list filled but nothing chosen.
        if (change == "object")
            d.cbTypeObject->setCurrentIndex(-1);
        if (change == "tel")
            d.edtTel->clear();
        d.btnOK->click();
        if (message.isEmpty()) {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(env.Sent(QStringLiteral("register_point")).first().param(QStringLiteral("is_login")),
                     QStringLiteral("1"));
            return;
        }
        // An empty input is refused by the kit naming its caption, differing passwords in the window's words.
        if (message.startsWith(QLatin1String("message")))
            QCOMPARE(env.Boxes(), QStringList{"E:" + env.Lang(message)});
        else
            QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Заполните поле \"%1\".").arg(message)});
        QVERIFY(env.Sent(QStringLiteral("register_point")).isEmpty());
        // A missing name leaves the schedule tab open; the other refusals bring up tsCommon or
        // tsAutorize.
        QCOMPARE(d.pcMain->currentWidget()->objectName(), tab.isEmpty() ? QStringLiteral("tsSchedule") : tab);
        QVERIFY(d.result() != QDialog::Accepted);
    }

    // The object code 99 is not in the list. The dialog opens without a choice instead of taking
    // the first object, so the user has to pick one before the point can be saved.
    void unknownObjectOpensUnchosen()
    {
        Env env({QStringLiteral("getparams_point")});
        env.f.server->onCommand(QStringLiteral("getparams_point"),
                                [](const standin::RecordedRequest&) { return pointtest::PointAnswer("1", "99"); });
        TfmRegisterPoint d;
        QString err;
        QVERIFY(d.CreationFormForEdit(1, QStringLiteral("1001"), err));
        QCOMPARE(d.cbTypeObject->currentIndex(), -1);
        QTRY_VERIFY(d.AccountsReady());
        // The opposite of the accepted point in editWaitsForTheAccountList: another text, and red
        // instead of blue.
        QCOMPARE(d.lblAccept->text(), env.Lang(QStringLiteral("message336")));
        QVERIFY(d.lblAccept->styleSheet().contains(QStringLiteral("red")));
        d.btnOK->click();
        QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Заполните поле \"Тип объекта\".")});
        QVERIFY(env.Sent(QStringLiteral("setparams_point")).isEmpty());
    }

    // A refused registration must leave the dialog unaccepted with its input intact, so the user
    // can correct it and press OK again.
    void refusedSaveKeepsTheDialog()
    {
        Env env({QStringLiteral("register_point")});
        env.f.server->onCommand(QStringLiteral("register_point"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(31, QStringLiteral("Неверный счет"));
        });
        TfmRegisterPoint d;
        QVERIFY(d.CreationForm(1));
        QVERIFY(Env::WaitForAccounts());
        FillValid(d);
        d.btnOK->click();
        QCOMPARE(env.Boxes(), QStringList{"E:Неверный счет"});
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(d.edtName->text(), QStringLiteral("Касса на Арбате"));
    }

    void wizardPresetsTheDialog()
    {
        Env env;
        RegisterPointOpeners();
        // Both start as true, so the checks for false fail if the runner is not called or the
        // presets are not applied.
        bool checked = true, enabled = true;
        QString object;
        SetModalRunner([&](QDialog& dialog) {
            // The cast relies on the name given to RunDialog below, which opens this dialog type.
            // The values are copied out here because the dialog belongs to the opener and may be
            // gone once RunDialog returns.
            auto& d = static_cast<TfmRegisterPoint&>(dialog);
            checked = d.chkAutorize->isChecked();
            enabled = d.chkAutorize->isEnabled();
            object = d.cbTypeObject->currentData().toString();
            return int(QDialog::Rejected);
        });
        // Rejected from the runner must come back as false. The object preset is matched by its
        // code: 26 selects the entry with that data.
        QVERIFY(!RunDialog(QStringLiteral("TfmRegisterPoint"),
                           {{QStringLiteral("CreationForm"), 1}, {QStringLiteral("chkAutorize"), false},
                            {QStringLiteral("chkAutorizeEnabled"), false}, {QStringLiteral("cbTypeObject"), "26"},
                            {QStringLiteral("RefreshPointList"), true}}));
        QVERIFY(!checked);
        QVERIFY(!enabled);
        QCOMPARE(object, QStringLiteral("26"));
    }

    void pointPasswordsStayOutOfTheLog()
    {
        {
            Env env;
            TfmRegisterPoint d;
            QString err;
            QVERIFY(d.CreationFormForEdit(1, QStringLiteral("1001"), err));
            QTRY_VERIFY(d.AccountsReady());
            // Changed from the loaded value, so the log has had the chance to catch two passwords:
            // the old one from the answer and the new one from the request.
            d.edtPassword->setText(QStringLiteral("N3w-point-pass"));
            d.edtPasswordDuble->setText(QStringLiteral("N3w-point-pass"));
            d.btnOK->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            const QString log = LogText(env.f);
            // Shows that the log was read and holds the save, without which the search for secrets
            // below would prove nothing.
            QVERIFY(log.contains(QStringLiteral("setparams_point")));
            QVERIFY(log.contains(QStringLiteral("password_point=***")));
            // The answer that brought the password in is logged too, masked.
            QVERIFY(log.contains(QStringLiteral("<password_point>***</password_point>")));
            for (const char* secret : {"Tv3rskaya-1001", "N3w-point-pass"})
                QVERIFY2(!log.contains(QLatin1String(secret)), secret);
        }
        // The device secrets of the terminal and ATM dialogs go the same way.
        for (const char* name : {"password_point", "term_password", "remote_password"}) {
            // The command name stays the same for the three parameters, password_point included,
            // so the masking has to go by the parameter's name. For term_password the result is
            // remote_id=123456789&term_password=***.
            auto bag = CreateHybridArray();
            bag->SetItems(QStringLiteral("remote_id"), QStringLiteral("123456789"));
            bag->SetItems(QLatin1String(name), QStringLiteral("s3"));
            QCOMPARE(LogRedaction::RedactedParams(bag, QStringLiteral("register_bankomat")),
                     QStringLiteral("remote_id=123456789&") + QLatin1String(name) + QStringLiteral("=***"));
            // The same marker stands in both tags, and arg replaces each occurrence, so the
            // element is closed properly.
            const QString answer =
                QStringLiteral("<response><advanced><%1>s3</%1></advanced></response>").arg(QLatin1String(name));
            QVERIFY2(!LogRedaction::RedactAnswer(answer, QStringLiteral("getparams_bankomat")).contains(u"s3"), name);
        }
    }

    // A lookup that gives back the key itself counts as a missing text. Both files are tested with
    // the same keys, so a text added to one language only is noticed.
    void everyTextIsInBothLanguages()
    {
        for (const char* file : {"ru.xml", "en.xml"}) {
            TLangMessages lang;
            QString err;
            // The directory macro is joined to the path as adjacent string literals, so the files
            // come from the source tree and not from an installed copy.
            QVERIFY2(lang.Load(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/LANG/") + QLatin1String(file), err),
                     qPrintable(err));
            for (const char* name : {"message", "message333", "message334", "message335", "message336", "message337",
                                     "message341", "message342", "message344", "message345", "message346",
                                     "message347", "input_error", "del_point_not_realized"})
                QVERIFY2(lang.GetMessage(QLatin1String(name)) != QLatin1String(name),
                         qPrintable(QLatin1String(file) + u' ' + QLatin1String(name)));
        }
    }

    void dialogShot()
    {
        // Unlike a plain return, this marks the test as skipped in the results.
        if (!qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
            QSKIP("screenshots only on request");
        Env env;
        TfmRegisterPoint d;
        QString err;
        QVERIFY(d.CreationFormForEdit(1, QStringLiteral("1001"), err));
        // Waits for the accounts so that the picture shows the chosen account and the acceptance
        // mark.
        QTRY_VERIFY(d.AccountsReady());
        d.show();
        // Handles the pending show and layout events before the grab, and again after the change
        // of tab.
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        d.grab().save(QStringLiteral("/tmp/shots/point_dialog.png"));
        d.pcMain->setCurrentWidget(d.tsSchedule);
        QApplication::processEvents();
        d.grab().save(QStringLiteral("/tmp/shots/point_dialog_schedule.png"));
    }
};

BREVANTO_QTEST(TestRegisterPoint)

} // namespace tst_RegisterPoint

#include "tst_RegisterPoint.moc"
