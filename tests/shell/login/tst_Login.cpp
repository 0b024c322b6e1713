#include "core/channel/OlderCMD.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/FileTypes.h"
#include "shell/login/Authorization.h"
#include "shell/login/LoginTemplates.h"
#include "tests/shell/LoginFixture.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

#include <sys/stat.h>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Login {

using testsupport::LoginFixture;

namespace {

// Commands sent after an accepted login request. A successful login is expected to send each of
// them once, and a refused one none of them.
const QStringList PostLoginCommands = {QStringLiteral("getlist_program_update"),
                                       QStringLiteral("getlist_semtra_cmd_params"),
                                       QStringLiteral("getlist_keywords"), QStringLiteral("getlist_files_info")};

// The demo login answer, with changes.
standin::Answer DemoLoginAnswer(const standin::DemoUser& user)
{
    // Carries the values of a normal demo login so that a handler can alter one part, such as the
    // date, and leave the rest valid.
    return standin::Answer::success()
        .value(QStringLiteral("access_comands"), user.accessCommands)
        .value(QStringLiteral("passport_serial"), user.passportSerial)
        .value(QStringLiteral("passport_code"), user.passportCode)
        .value(QStringLiteral("form_pay_agent_personification"), QStringLiteral("1"));
}

// Samples, on the user-interface thread while a login runs, whether the service object still holds the
// session it held at the start.
class SessionWatch
{
public:
    // The session at construction is the baseline, so create the watch after the old session is
    // set up and before the click. Ticks arrive only while the event loop of this thread runs, so
    // a growing sample count also shows that the login keeps processing events.
    SessionWatch()
        : FChannel(dmApi->CMD()), FKey(dmApi->UserKey), FPathUser(dmApi->PathUser)
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            ++samples;
            if (dmApi->CMD() != FChannel || dmApi->UserKey != FKey || dmApi->PathUser != FPathUser)
                ++changed;
        });
        FTimer.start(5);
    }
    int samples = 0;
    int changed = 0;

private:
    ICMDPtr FChannel;
    IUserKeyPtr FKey;
    QString FPathUser;
    // Declared last and therefore destroyed first, so no tick can reach the members above once
    // they are gone.
    QTimer FTimer;
};

// Gives the permission bits without the file type, so a directory with mode 040700 yields 0700. A
// path that cannot be examined yields -1, which equals no real mode.
int FileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    // Follows one successful login from end to end: the state left in the service object, then the
    // values kept in memory, then the requests as the server recorded them.
    void loginKeepsTheSessionAndItsDictionaries()
    {
        LoginFixture t;
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        t.messages->answers.enqueue(ui::Answer::Cancel);   // "Сохранить шаблон?"
        dlg->btnAuthorizate->click();

        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // The template question is the only message of a smooth login; any warning or error would
        // lengthen this list.
        QCOMPARE(t.shownTexts(), QStringList{QStringLiteral("Сохранить шаблон?")});
        TdmApi& api = *dmApi;
        QVERIFY(api.CMD());
        QCOMPARE(api.CMD()->GetServerName(), t.address());
        QCOMPARE(api.CMD_()->ServerName, t.address());
        QVERIFY(api.UserKey);
        QCOMPARE(api.UserKey->GetID(), t.user.keyId);
        QCOMPARE(api.UserKey->GetLogin(), QStringLiteral("demo"));
        QCOMPARE(api.UserKey->GetPassword(), QStringLiteral("demo"));
        QVERIFY(api.UserKey->HasAccess(75700));
        QVERIFY(api.UserKey->HasAccess(89021));
        // 75701 is next to the granted 75700, so this shows that access goes by the exact number.
        QVERIFY(!api.UserKey->HasAccess(75701));
        QCOMPARE(api.UserKey->GetPassports(), QStringList({"DP01", "DP02"}));
        QCOMPARE(api.UserKey->GetPassportsCode(), QStringList({"1", "2"}));
        QCOMPARE(api.PathUser, api.PathSettings + QStringLiteral("users_cms/") + t.user.keyId + u'/');
        // The difference is counted in days, so 60.0 / 86400 allows one minute for the time the
        // login itself takes.
        QVERIFY(std::abs(api.TimeDifference) < 60.0 / 86400);
        QVERIFY(api.Keywords && api.KeywordsVal && api.CheckParam && api.FilesInfo());
        QCOMPARE(SessionFilesInfo().Filter(QStringLiteral("register_user"), QStringLiteral("scan_passport")),
                 QStringLiteral("*.pdf;*.png;*.jpg"));
        QVERIFY(api.ConfigKRV->UserOpt);
        QCOMPARE(api.ConfigKRV->UserOpt->SectionName, t.user.keyId);

        // The entered values are kept in memory only.
        const TAuthorization& auth = *api.ConfigKRV->Authorization;
        QVERIFY(auth.IsAuth());
        QCOMPARE(auth.Host(), t.address());
        QCOMPARE(auth.Login(), QStringLiteral("demo"));
        QCOMPARE(auth.Password(), QStringLiteral("demo"));
        QCOMPARE(auth.KeyFile(), t.keyFile);
        // The options file on disk must not gain a section with the login and password.
        QVERIFY(!TIniFile(t.optionsFile).SectionExists(QStringLiteral("Authorization")));

        const auto login = t.requestsOf(QStringLiteral("krv_authorize"));
        QCOMPARE(login.size(), 1);
        QCOMPARE(login[0].path, QStringLiteral("/semtra/krv.py"));
        QCOMPARE(login[0].param(QStringLiteral("id")), t.user.keyId);
        QCOMPARE(login[0].param(QStringLiteral("p_key")), t.user.keyValue);
        QVERIFY(login[0].passwordOk);
        // The one-time password parameter is sent only after the server asks for it, so a plain
        // login must not contain it.
        QVERIFY(!login[0].has(QStringLiteral("one_key")));
        QCOMPARE(login[0].param(QStringLiteral("program")), QStringLiteral("10016"));
        // Only the presence of these parameters is checked, not their values.
        for (const char* name : {"lang", "semtra_protocol_version", "mac_address"})
            QVERIFY2(login[0].has(QString::fromLatin1(name)), name);
        QCOMPARE(login[0].clientSubject.contains(standin::TestCertificates::clientCommonName()), true);

        for (const QString& cmd : PostLoginCommands)
            QVERIFY2(t.requestsOf(cmd).size() == 1, qPrintable(cmd));
        QCOMPARE(t.requestsOf(QStringLiteral("getlist_program_update"))[0].param(QStringLiteral("version")).isEmpty(),
                 false);
        // "qm/" scripts go without login and password; the others with them.
        const auto keywords = t.requestsOf(QStringLiteral("getlist_keywords"))[0];
        QVERIFY(!keywords.has(QStringLiteral("login")) && !keywords.has(QStringLiteral("password")));
        QVERIFY(t.requestsOf(QStringLiteral("getlist_files_info"))[0].passwordOk);
    }

    // Pins the sign as well as the unit: a server clock that is behind gives a positive
    // difference. With the answer dated 3600 seconds ago, the result must be about 1/24 of a day,
    // or 0.0417, give or take a minute.
    void answerDateOneHourBehindGivesOneHourOfDifference()
    {
        LoginFixture t;
        t.f.server->onCommand(QStringLiteral("krv_authorize"), [&](const standin::RecordedRequest&) {
            standin::Answer a = DemoLoginAnswer(t.user);
            // The server's date is written as local time in fourteen digits, without separators or
            // a time zone.
            a.date = QDateTime::currentDateTime().addSecs(-3600).toString(QStringLiteral("yyyyMMddhhmmss"));
            return a;
        });
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        t.messages->answers.enqueue(ui::Answer::Cancel);
        dlg->btnAuthorizate->click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY2(std::abs(dmApi->TimeDifference - 1.0 / 24) < 60.0 / 86400, qPrintable(QString::number(dmApi->TimeDifference)));
    }

    // Each row leaves out exactly one of the three inputs and names the message identifier
    // expected for it, so a row fails if another check answers first.
    void missingInputIsReportedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("login") << QString() << "demo" << true << "set_login";
        QTest::newRow("password") << "demo" << QString() << true << "set_password";
        QTest::newRow("key file") << "demo" << "demo" << false << "select_key_file";
    }
    void missingInputIsReportedBeforeAnythingIsSent()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, key);
        QFETCH(QString, message);
        LoginFixture t;
        auto dlg = t.dialog();
        t.fill(*dlg, login, password, key ? t.keyFile : QString());
        dlg->btnAuthorizate->click();
        // The text is looked up by its identifier at run time, so the comparison follows the
        // loaded language instead of a fixed wording.
        QCOMPARE(t.shownTexts(), QStringList{dmApi->LangMsg.GetMessage(message)});
        QCOMPARE(t.messages->shown[0].title, QStringLiteral("Ошибка"));
        // A count of zero covers every command, so the inputs must be checked before the first
        // contact with the server.
        QCOMPARE(t.f.server->requestCount(), 0);
        QVERIFY(dlg->result() != QDialog::Accepted);
        QVERIFY(!dmApi->CMD());
    }

    // One row fails on the password with the registered key, the other on the key with the correct
    // password. An empty key ID means that the fixture's own key file is used.
    void refusalsShowTheServersTextAndOpenNoSession_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << "wrong" << QString() << "Неверный логин или пароль";
        QTest::newRow("unknown key") << "demo" << "710000000000009" << "Ключ пользователя не зарегистрирован";
    }
    void refusalsShowTheServersTextAndOpenNoSession()
    {
        QFETCH(QString, password);
        QFETCH(QString, keyId);
        QFETCH(QString, text);
        LoginFixture t;
        QString key = t.keyFile;
        if (!keyId.isEmpty()) {
            key = QDir(t.f.appDataDir.path()).filePath(QStringLiteral("keys/other.dat"));
            // The file itself is well formed, so reading it succeeds and the refusal has to come
            // from the server.
            QVERIFY(t.writeKey(key, keyId));
        }
        auto dlg = t.dialog();
        t.fill(*dlg, QStringLiteral("demo"), password, key);
        dlg->btnAuthorizate->click();

        // The list must hold the server's text alone, unchanged and without a second, general
        // message after it.
        QCOMPARE(t.shownTexts(), QStringList{text});
        QVERIFY(dlg->result() != QDialog::Accepted);
        QCOMPARE(dlg->edtPassword->text(), password);   // everything entered stays
        QVERIFY(!dmApi->CMD());
        QVERIFY(!dmApi->UserKey);
        for (const QString& cmd : PostLoginCommands)
            QVERIFY(t.requestsOf(cmd).isEmpty());
    }

    // The path differs from the real key file only by its suffix. The dialog accepts it as
    // entered, and opening it at login fails with one message that names the file, before any
    // request goes out.
    void keyFileThatCannotBeOpenedSendsNothing()
    {
        LoginFixture t;
        auto dlg = t.dialog();
        t.fill(*dlg, QStringLiteral("demo"), QStringLiteral("demo"), t.keyFile + QStringLiteral(".missing"));
        dlg->btnAuthorizate->click();
        QCOMPARE(t.messages->shown.size(), 1);
        QVERIFY(t.messages->lastText().contains(QStringLiteral(".missing")));
        QCOMPARE(t.f.server->requestCount(), 0);
    }

    void noServerSelected()
    {
        // Passing false leaves the dialog with nothing selected in the server list, while fillDemo
        // still supplies login, password and key. The server is thus the only input left out.
        LoginFixture t(false);
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        QCOMPARE(dlg->cbServerName->currentIndex(), -1);
        dlg->btnAuthorizate->click();
        QCOMPARE(t.shownTexts(), QStringList{QStringLiteral("Необходимо выбрать сервер!")});
        QCOMPARE(t.f.server->requestCount(), 0);
    }

    // Both answer codes must lead to the same prompt and the same repeated request.
    void oneTimePasswordIsAskedAndSent_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("6085") << 6085;
        QTest::newRow("6088") << 6088;
    }
    void oneTimePasswordIsAskedAndSent()
    {
        QFETCH(int, code);
        LoginFixture t;
        testsupport::DialogScript dialogs;
        // Only the first request is scripted to ask for the password; the repeated one gets the
        // server's usual answer.
        t.f.server->script(QStringLiteral("krv_authorize"), {standin::Step::retryCode(code, "Нужен одноразовый пароль")});
        t.messages->inputs.enqueue(QStringLiteral("654321"));
        t.messages->answers.enqueue(ui::Answer::Cancel);   // "Сохранить шаблон?"
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        dlg->btnAuthorizate->click();

        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(dialogs.shown, QStringList{QStringLiteral("FmInput")});
        // Message 0 is the input prompt, as it appears during the login; the question about saving
        // a template comes after it.
        QCOMPARE(t.messages->shown[0].title, QStringLiteral("Введите одноразовый пароль"));
        QCOMPARE(t.messages->shown[0].text, QStringLiteral("Одноразовый пароль"));
        const auto login = t.requestsOf(QStringLiteral("krv_authorize"));
        // The second request is a complete login again: it repeats the key ID and key value and
        // adds the one-time password.
        QCOMPARE(login.size(), 2);
        QVERIFY(!login[0].has(QStringLiteral("one_key")));
        QCOMPARE(login[1].param(QStringLiteral("one_key")), QStringLiteral("654321"));
        QCOMPARE(login[1].param(QStringLiteral("id")), t.user.keyId);
        QCOMPARE(login[1].param(QStringLiteral("p_key")), t.user.keyValue);
        QVERIFY(dmApi->CMD());
    }

    // No input is queued, and the prompt then ends as cancelled. The login must stop there: no
    // repeated request, no channel, and a message saying that the user cancelled.
    void cancelledOneTimePasswordOpensNoSession()
    {
        LoginFixture t;
        testsupport::DialogScript dialogs;
        t.f.server->script(QStringLiteral("krv_authorize"), {standin::Step::retryCode(6085, "Нужен одноразовый пароль")});
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        dlg->btnAuthorizate->click();
        QVERIFY(dlg->result() != QDialog::Accepted);
        QCOMPARE(t.messages->lastText(), QStringLiteral("Отменено пользователем."));
        QCOMPARE(t.requestsOf(QStringLiteral("krv_authorize")).size(), 1);
        QVERIFY(!dmApi->CMD());
    }

    // The answer is a success that carries no values at all. The gap is reported in an error box,
    // yet the login goes on, with access to number 0 and not to the usually granted 75700.
    void loginWithoutGrantedNumbersStillLogsIn()
    {
        LoginFixture t;
        t.f.server->onCommand(QStringLiteral("krv_authorize"),
                              [](const standin::RecordedRequest&) { return standin::Answer::success(); });
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        // Answers are taken in the order queued, so the reply to the error box has to come before
        // the reply to the template question.
        t.messages->answers.enqueue(ui::Answer::Ok);       // the error box
        t.messages->answers.enqueue(ui::Answer::Cancel);   // "Сохранить шаблон?"
        dlg->btnAuthorizate->click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(t.messages->shown[0].kind, ui::MessageKind::Error);
        QVERIFY(t.messages->shown[0].text.contains(QStringLiteral("access_comands")));
        QVERIFY(dmApi->UserKey->HasAccess(0));
        QVERIFY(!dmApi->UserKey->HasAccess(75700));
    }

    // A step after the login request that fails leaves the session that was there before whole.
    void failedPostLoginStepKeepsThePreviousSession_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no file types table") << "getlist_files_info" << standin::writeAnswer(standin::Answer::success());
        QTest::newRow("keywords refused")
            << "getlist_keywords" << standin::writeAnswer(standin::Answer::refusal(12, "Нет доступа"));
    }
    void failedPostLoginStepKeepsThePreviousSession()
    {
        QFETCH(QString, cmd);
        QFETCH(QByteArray, answer);
        LoginFixture t;
        // Opens the earlier session through the fixture, with a login name different from the one
        // entered in the dialog, so the last request below can tell the two sessions apart.
        t.f.LogIn();
        TdmApi& api = *dmApi;
        const ICMDPtr oldChannel = api.CMD();
        const IUserKeyPtr oldKey = api.UserKey;
        const QString oldPath = api.PathUser;
        // These three values are markers that a real login would not produce: a data set of its
        // own, a difference of a quarter of a day and an invented server name. If a failed login
        // touched any of them, the comparisons below would show it.
        const IDataSetPtr oldKeywords = CreateDataSet(1, 1, QStringLiteral("keywords_group"));
        api.Keywords = oldKeywords;
        api.TimeDifference = 0.25;
        api.CMD_()->ServerName = QStringLiteral("old.example");

        t.f.server->script(cmd, {standin::Step::raw(answer)});
        // The batch takes a while, so the watch sees the service object while the steps run.
        t.f.server->script(QStringLiteral("getlist_program_update"), {standin::Step::stall(300)});
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        // Built after the markers and right before the click, so only changes made by this login
        // are counted.
        SessionWatch watch;
        dlg->btnAuthorizate->click();
        // Guards the next check, since zero changes mean nothing if the timer hardly ran. A 300 ms
        // stall with a tick every 5 ms leaves room for up to about 60 samples, so more than 10 is
        // a modest demand.
        QVERIFY2(watch.samples > 10, qPrintable(QString::number(watch.samples)));
        QCOMPARE(watch.changed, 0);

        QVERIFY(dlg->result() != QDialog::Accepted);
        // A step that was answered, even badly, is not asked again; compare the test below, where
        // no answer arrives at all.
        QCOMPARE(t.requestsOf(cmd).size(), 1);
        QCOMPARE(t.messages->shown.size(), 1);   // the step's own reason, nothing more
        QCOMPARE(t.messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(api.CMD(), oldChannel);
        QCOMPARE(api.UserKey, oldKey);
        QCOMPARE(api.PathUser, oldPath);
        QCOMPARE(api.Keywords, oldKeywords);
        QCOMPARE(api.TimeDifference, 0.25);
        QCOMPARE(api.CMD_()->ServerName, QStringLiteral("old.example"));
        QVERIFY(api.UserConnected);
        // The values entered in the failed attempt must not be remembered as an authorization.
        QVERIFY(!api.ConfigKRV->Authorization->IsAuth());

        // The old channel still carries the old credentials and its progress handlers.
        QVERIFY(bool(oldChannel->GetOnWorkStart()));
        IResultCMDPtr res;
        QString err;
        // Sends a real command over the surviving channel, because equal pointers alone would not
        // show that its credentials were left untouched.
        QVERIFY2(api.SendCMDUI("t", "getlist_two", "semtra/direct.py", CreateHybridArray(), 1, 0, res, err), qPrintable(err));
        QCOMPARE(t.f.server->requests().last().param(QStringLiteral("login")), testsupport::ServiceFixture::Login);
    }

    // A post-login command the batch got no answer for is asked again on the new session's channel (there is
    // no session before the first login to ask on).
    void aStepWithoutAnswerIsAskedAgainOnTheNewSession()
    {
        LoginFixture t;
        // Both scripted resets are used up before the server's usual answer is reached, hence the
        // three recorded requests below: 2 without an answer and 1 with.
        t.f.server->script(QStringLiteral("getlist_semtra_cmd_params"), {standin::Step::reset(), standin::Step::reset()});
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        t.messages->answers.enqueue(ui::Answer::Cancel);   // "Сохранить шаблон?"
        dlg->btnAuthorizate->click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(t.shownTexts(), QStringList{QStringLiteral("Сохранить шаблон?")});
        const auto asked = t.requestsOf(QStringLiteral("getlist_semtra_cmd_params"));
        QCOMPARE(asked.size(), 3);
        // The last request carries the login just entered, which shows that it was sent with the
        // new session's credentials.
        QCOMPARE(asked.last().param(QStringLiteral("login")), QStringLiteral("demo"));
        QVERIFY(asked.last().passwordOk);
        QVERIFY(dmApi->CheckParam);
    }

    // The running session stays in the service object until every step after the login request is done;
    // only then the new one replaces it, whole.
    void theRunningSessionStaysUntilTheLoginSucceeded()
    {
        LoginFixture t;
        t.f.LogIn();
        const ICMDPtr oldChannel = dmApi->CMD();
        t.f.server->script(QStringLiteral("getlist_keywords"), {standin::Step::stall(300)});
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        t.messages->answers.enqueue(ui::Answer::Cancel);   // "Сохранить шаблон?"
        // Filled from inside the accepted signal, since the replacement of the session is expected
        // by the end of the click and a later tick would count it as a change.
        int changedWhileRunning = 0, samples = 0;
        {
            SessionWatch watch;
            // The handler refers to the watch, which ends with this scope while the dialog lives
            // on, so the dialog must not be accepted again after the closing brace.
            QObject::connect(dlg.get(), &QDialog::accepted, [&] {
                changedWhileRunning = watch.changed;
                samples = watch.samples;
            });
            dlg->btnAuthorizate->click();
        }
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(samples > 10);
        QCOMPARE(changedWhileRunning, 0);
        QVERIFY(dmApi->CMD() != oldChannel);
        // After the login the key's certificate path lies in the permanent folder of the user, not
        // in the temporary one used during the attempt.
        QCOMPARE(dmApi->UserKey->GetCrtFile(),
                 dmApi->PathSettings + QStringLiteral("users_cms/") + t.user.keyId + QStringLiteral("/global.crt"));
        IResultCMDPtr res;
        QString err;
        QVERIFY2(dmApi->SendCMDUI("t", "getlist_two", "semtra/direct.py", CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
        QCOMPARE(t.f.server->requests().last().param(QStringLiteral("login")), QStringLiteral("demo"));
    }

    // Two key files of one ID: choosing the other one (through a template, the browse button or a failed
    // login) and cancelling leaves the running session's certificate in place.
    void anotherKeyOfTheSameIdLeavesTheLiveCertificate()
    {
        // The first login installs the certificate of the original key. The inner scope closes
        // that dialog, so the second dialog starts afresh against a running session.
        LoginFixture t;
        {
            auto first = t.dialog();
            t.fillDemo(*first);
            t.messages->answers.enqueue(ui::Answer::Cancel);   // "Сохранить шаблон?"
            first->btnAuthorizate->click();
            QCOMPARE(first->result(), int(QDialog::Accepted));
        }
        const QString userFolder = dmApi->PathSettings + QStringLiteral("users_cms/") + t.user.keyId + u'/';
        // Contents are remembered rather than paths, because both keys share one ID and hence one
        // user folder; a file overwritten there would keep its path.
        const QByteArray liveCertificate = testsupport::FileBytes(userFolder + QStringLiteral("global.crt"));
        const QByteArray liveKey = testsupport::FileBytes(userFolder + QStringLiteral("global.key"));
        QCOMPARE(liveCertificate, testsupport::FileBytes(testsupport::SharedCertificates().clientCertFile()));
        const ICMDPtr liveChannel = dmApi->CMD();
        const QString livePathUser = dmApi->PathUser;

        // The second key: same ID, a certificate of its own.
        QTemporaryDir certs;
        QString err;
        QVERIFY2(testsupport::SharedCertificates().issueClientCertificate(certs.path(), QStringLiteral("other"),
                                                                          QStringLiteral("other-user"), &err),
                 qPrintable(err));
        // ID and key value are those of the first key, while the number, user name and certificate
        // differ. The certificate's own subject, other-user, later tells which key a request was
        // made with.
        testkey::KeyFields fields;
        fields.id = t.user.keyId.toLatin1();
        fields.number = "2";
        fields.userName = QStringLiteral("Второй ключ");
        fields.keyValue = t.user.keyValue.toLatin1();
        fields.certificate = testsupport::FileBytes(certs.filePath(QStringLiteral("other.crt")));
        fields.privateKey = testsupport::FileBytes(certs.filePath(QStringLiteral("other.key")));
        const QString secondKey = QDir(t.f.appDataDir.path()).filePath(QStringLiteral("keys/second.dat"));
        QVERIFY(testkey::WriteKeyFile(secondKey, fields));
        {
            // The template has to be in the options file before the dialog is created, since the
            // dialog reads the template's key while it is being set up.
            TIniFile ini(t.optionsFile);
            TLoginTemplate tpl;
            QVERIFY(GetTemplateValue(ini, tpl.Id, err));
            tpl.Name = QStringLiteral("Второй");
            tpl.User = t.user.login;
            tpl.Password = t.user.password;
            tpl.Key = secondKey;
            tpl.Server = t.address();
            QVERIFY(WriteTemplate(ini, tpl, err));
        }

        // The attempt's certificate lives in a private folder while the request runs.
        struct Seen
        {
            QString subject, folder;
            // Both modes start at -1, so if the handler never finds the folder, the comparisons
            // below fail instead of passing by chance.
            int folderMode = -1, keyMode = -1;
        } seen;
        // The folder exists only during the attempt, so it has to be examined from inside the
        // request handler. It is recognised by the contents of its certificate, as the temporary
        // directory may hold other folders with the same prefix.
        t.f.server->onCommand(QStringLiteral("krv_authorize"), [&](const standin::RecordedRequest& r) {
            seen.subject = r.clientSubject;
            const QDir temp(QDir::tempPath());
            for (const QString& name : temp.entryList({QStringLiteral("brevanto-login-*")}, QDir::Dirs)) {
                const QString folder = temp.filePath(name);
                if (testsupport::FileBytes(folder + QStringLiteral("/global.crt")) == fields.certificate) {
                    seen.folder = folder;
                    seen.folderMode = FileMode(folder);
                    seen.keyMode = FileMode(folder + QStringLiteral("/global.key"));
                }
            }
            return standin::Answer::refusal(1, QStringLiteral("Ключ пользователя не зарегистрирован"));
        });

        // Drops the messages of the first login, so that index 0 below is the message shown for
        // the chosen key file.
        t.messages->shown.clear();
        auto dlg = t.dialog();
        QCOMPARE(dlg->lblUserName->text(), QStringLiteral("Второй ключ"));   // the template's key was read
        // Queues the file that the browse action will receive, which covers the second way of
        // choosing a key after the template.
        t.messages->files.enqueue(secondKey);
        dlg->actKeyFile->trigger();
        QCOMPARE(t.messages->shown.value(0).kind, ui::MessageKind::Information);
        dlg->btnAuthorizate->click();
        QCOMPARE(t.messages->lastText(), QStringLiteral("Ключ пользователя не зарегистрирован"));
        // The attempt must present the second key's certificate, even though the running session
        // still uses the first.
        QVERIFY(seen.subject.contains(QStringLiteral("other-user")));
        QVERIFY(!seen.folder.isEmpty());
        QCOMPARE(seen.folderMode, 0700);
        QCOMPARE(seen.keyMode, 0600);
        // The temporary folder with the private key must be gone once the attempt ends, also when
        // the server refused it.
        QVERIFY(!QFileInfo::exists(seen.folder));
        dlg->reject();

        QCOMPARE(testsupport::FileBytes(userFolder + QStringLiteral("global.crt")), liveCertificate);
        QCOMPARE(testsupport::FileBytes(userFolder + QStringLiteral("global.key")), liveKey);
        QCOMPARE(dmApi->CMD(), liveChannel);
        QCOMPARE(dmApi->PathUser, livePathUser);
        IResultCMDPtr res;
        QVERIFY2(dmApi->SendCMDUI("t", "getlist_two", "semtra/direct.py", CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
        // The running channel must still present the original certificate when it sends a request
        // after the cancelled attempt.
        QVERIFY(t.f.server->requests().last().clientSubject.contains(standin::TestCertificates::clientCommonName()));
    }

    // Covers both outcomes of the function that opens the dialog itself: acceptance gives true and
    // the name of the chosen server, cancelling gives false and an empty name.
    void userAuthorizationHandsBackTheServerName()
    {
        LoginFixture t;
        testsupport::DialogScript dialogs;
        // The function blocks while its dialog is open, so the steps are registered beforehand and
        // run on the dialog when it appears. The cast holds because the dialog opened by this call
        // is the login dialog.
        dialogs.then([&](QDialog& d) {
            auto& dlg = static_cast<TfmAuthorization&>(d);
            t.fillDemo(dlg);
            t.messages->answers.enqueue(ui::Answer::Cancel);
            dlg.btnAuthorizate->click();
            return dlg.result();
        });
        // Starts with a leftover value, so the check shows that the output is written and not
        // merely left alone.
        QString server = QStringLiteral("stale");
        QVERIFY(UserAuthorization(QStringLiteral("Авторизация в Oruma"), QStringLiteral("krv_authorize"), true, server));
        QCOMPARE(server, LoginFixture::ServerName);
        QVERIFY(dmApi->UserConnected);
        QCOMPARE(t.requestsOf(QStringLiteral("krv_authorize")).size(), 1);

        dialogs.then([](QDialog& d) {
            d.reject();
            return d.result();
        });
        QVERIFY(!UserAuthorization(QStringLiteral("Авторизация в Oruma"), QStringLiteral("krv_authorize"), true, server));
        QVERIFY(server.isEmpty());
    }

    void registrationNeedsItsOpenerAndAServer()
    {
        LoginFixture t;
        testsupport::DialogScript dialogs;
        // Starts as true, and each expected state below is the opposite of the one before it:
        // false, true, false. A probe that did not run would therefore be noticed every time.
        bool enabled = true;
        // Reads the button while the dialog is open, then closes it as rejected, so no login takes
        // place.
        auto probe = [&](QDialog& d) {
            enabled = static_cast<TfmAuthorization&>(d).btnRegister->isEnabled();
            return int(QDialog::Rejected);
        };
        QString server;
        dialogs.then(probe);
        UserAuthorization("c", "krv_authorize", true, server);
        QVERIFY(!enabled);   // no registration screen yet

        QString openedFor, heading;
        SetRegistrationOpener([&](const QString& s, const QString& h, QWidget*) {
            openedFor = s;
            heading = h;
        });
        dialogs.then(probe);
        UserAuthorization("c", "krv_authorize", true, server);
        QVERIFY(enabled);
        dialogs.then(probe);
        // With the opener still set, the false argument alone has to disable the button.
        // Registration needs both the opener and this flag.
        UserAuthorization("c", "krv_authorize", false, server);
        QVERIFY(!enabled);

        auto dlg = t.dialog();
        dlg->btnRegister->click();
        QCOMPARE(openedFor, t.address());
        QCOMPARE(heading, dmApi->LangMsg.GetMessage(QStringLiteral("reg_user")));
        dlg->cbServerName->setCurrentIndex(-1);
        // Cleared so that a call to the opener from the second click would be visible; without a
        // server the click must show only the message.
        openedFor.clear();
        dlg->btnRegister->click();
        QVERIFY(openedFor.isEmpty());
        QCOMPARE(t.messages->shown.last().kind, ui::MessageKind::Information);
        QCOMPARE(t.messages->lastText(), QStringLiteral("Необходимо выбрать сервер!"));
        // The opener stays registered beyond this function and refers to local variables, so it is
        // removed before they go out of scope.
        SetRegistrationOpener({});
    }

    // Every text fits its control; BREVANTO_SCREENSHOTS=<folder> also saves the picture as shot-login.png.
    void dialogShowsItsTextsWhole()
    {
        LoginFixture t;
        // Set before the dialog is created so that its label can show it, and cleared at the end
        // because the application version is shared by the whole process.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        dlg->lblUserName->setText(t.user.userName);
        dlg->show();
        QCOMPARE(dlg->lblVersion->text(), QStringLiteral("v1.0.0.1"));
        QCOMPARE(dlg->Version(), QStringLiteral("v1.0.0.1"));
        // The window must be on screen before widths are compared and the picture is taken, as the
        // layout gives the controls their sizes when the dialog is shown.
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        // A control narrower than its size hint would cut its text, so every label and button is
        // compared with its own hint and named on failure.
        for (QLabel* label : dlg->findChildren<QLabel*>())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        for (QPushButton* button : dlg->findChildren<QPushButton*>())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
        const QImage shot = dlg->grab().toImage();
        QVERIFY(!shot.isNull());
        const QString folder = qEnvironmentVariable("BREVANTO_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("shot-login.png"))));
        QCoreApplication::setApplicationVersion(QString());
    }

    void versionAndAppLabels()
    {
        QCOMPARE(FormatVersionLabel(QStringLiteral("Версия __v__"), QStringLiteral("1.2.3.45")),
                 QStringLiteral("Версия 1.2.3 (Сборка:45)"));
        QCOMPARE(FormatVersionLabel(QStringLiteral("__v__"), QString()), QStringLiteral("0.0.0 (Сборка:0)"));
        // Entries that are empty or not numeric are skipped without ending the list, spaces around
        // a number are ignored, and negative numbers are kept. Five entries thus give three
        // numbers.
        QCOMPARE(ParseAccessCommands(QStringLiteral("75700, 89021,,x,-1")), QList<int32_t>({75700, 89021, -1}));
        LoginFixture t;
        auto dlg = t.dialog();
        QVERIFY(dlg->lblAppName->text().endsWith(QStringLiteral(". Brevanto")));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Вход пользователя"));
        QVERIFY(dlg->btnAuthorizate->isDefault());
        QCOMPARE(dlg->edtPassword->echoMode(), QLineEdit::Password);
    }
};

BREVANTO_QTEST(TestLogin)

} // namespace tst_Login

#include "tst_Login.moc"
