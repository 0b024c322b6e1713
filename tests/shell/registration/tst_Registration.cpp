// New-user registration and key generation against the stand-in, which issues real keys signed by its CA:
// the key file a dialog writes must open and log in to a server that requires client certificates.
#include "core/ThreadLog.h"
#include "core/channel/OlderCMD.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/login/Authorization.h"
#include "shell/registration/RegCommands.h"
#include "shell/registration/RegKeyGeneration.h"
#include "shell/registration/RegSubdealer.h"
#include "shell/registration/RegistrationOpeners.h"
#include "tests/shell/DialogScript.h"
#include "tests/standin/RegistrationHandlers.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Registration {

using standin::Answer;
using standin::RecordedRequest;
using standin::Step;

namespace {

const QString Password = QStringLiteral("Pa55-Word!x");
const QString FullName = QStringLiteral("ООО «Ромашка»");

int FileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

constexpr qint64 MinKeyFile = TParamsFileKey::Size + TKeyFileWriter::MinPadding;
constexpr qint64 MaxKeyFile = TParamsFileKey::Size + TKeyFileWriter::MaxPadding;

} // namespace

class TestRegistration : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> messages;
    std::unique_ptr<testsupport::ServiceFixture> f;
    // Registration needs no client certificate; the fixture's own server (which requires one) is the
    // session server the new keys log in to.
    std::unique_ptr<standin::Server> reg;
    standin::RegistrationDeskPtr desk;
    std::unique_ptr<QTemporaryDir> dir;

    QString RegAddress() const { return reg->address(); }

    // The last "Выслать"/"reg" letter for an e-mail address.
    standin::RegistrationLetter LetterFor(const QString& email) const
    {
        standin::RegistrationLetter found;
        for (const standin::RegistrationLetter& l : desk->letters())
            if (l.email == email)
                found = l;
        return found;
    }

    QList<RecordedRequest> RequestsOf(const QString& cmd) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : reg->requests())
            if (r.cmd() == cmd)
                out.append(r);
        return out;
    }

    void FillFirstStep(TfmRegSubdealer& form, const QString& email, int status = 0)
    {
        form.rbStatus->setItemIndex(status);
        form.edtPassword->setText(Password);
        form.edtPassword2->setText(Password);
        form.edtFullName->setText(FullName);
        form.edtEmail->setText(email);
    }

    void FillLetter(TfmRegSubdealer& form, const standin::RegistrationLetter& letter)
    {
        // Blanks around the letter's values, as they come when copied from a mail.
        form.edtNum->setText(QStringLiteral(" ") + letter.certificateNumber + QStringLiteral(" "));
        form.edtControlCode->setText(letter.controlCode + QStringLiteral("\t"));
        form.edtUID->setText(QStringLiteral(" ") + letter.uid);
    }

    // Opens the key file as the login does and sends the login command on a channel with its certificate
    // to the session server; the server records the certificate's subject.
    void LogInWith(const QString& keyFile, const QString& login, const QString& uid)
    {
        const IUserKeyPtr key = CreateUserKey(TUserKeyEnvironment{dir->path() + QStringLiteral("/data/"), nullptr, {}});
        QString reason;
        QVERIFY2(key->Open(keyFile, reason), qPrintable(reason));
        QCOMPARE(key->GetID(), uid);
        QCOMPARE(key->GetUserName(), FullName);
        f->server->addUser(login, Password);
        const standin::RegistrationDeskPtr issued = desk;
        f->server->onCommand(QStringLiteral("krv_authorize"), [issued](const RecordedRequest& r) {
            return issued->isIssuedKey(r.param(QStringLiteral("id")), r.param(QStringLiteral("p_key")))
                       ? Answer::success()
                       : Answer::refusal(1, QStringLiteral("Ключ пользователя не зарегистрирован"));
        });
        const ICMDPtr session = CreateCMD(f->server->address(), f->api->Log(), QStringLiteral("global"),
                                          key->GetCrtFile(), login, Password, true);
        const IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("id"), key->GetID());
        params->SetItems(QStringLiteral("p_key"), key->GetpKey());
        IResultCMDPtr answer;
        QString err;
        QVERIFY2(session->SendCMD(QStringLiteral("krv_authorize"), QStringLiteral("semtra/krv.py"), params, 1, 0,
                                  answer, err, session->GetExtTransact()),
                 qPrintable(err));
        QCOMPARE(answer->GetResult(), 0);
        QVERIFY(f->server->requests().last().clientSubject.startsWith(QStringLiteral("CN=") + uid + QLatin1Char(',')));
    }

    // "reg" through the dialog's own road; the letter it brought.
    standin::RegistrationLetter RegisterFirstStep(const QString& email)
    {
        const ICMDPtr channel = CreateRegCMD(RegAddress(), false);
        const IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("email"), email);
        params->SetItems(QStringLiteral("password"), Password);
        params->SetItems(QStringLiteral("full_name"), FullName);
        params->SetItems(QStringLiteral("usertype"), 2);
        IResultCMDPtr answer;
        QString err;
        if (!SendRegCMD(channel, QStringLiteral("reg"), QStringLiteral("reg"), RegScript, params, 1, 0, answer, err))
            qFatal("reg: %s", qPrintable(err));
        return LetterFor(email);
    }

    QString LogText() const
    {
        f->api->Log()->Flush();
        return QString::fromUtf8(ReadAll(f->api->Log()->CurrentFilePath()));
    }

private slots:
    void init()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        f = std::make_unique<testsupport::ServiceFixture>();
        standin::ServerOptions options;
        options.requireClientCert = false;
        reg = std::make_unique<standin::Server>(testsupport::SharedCertificates(), options);
        desk = standin::installRegistration(*reg, testsupport::SharedCertificates());
        QString err;
        QVERIFY2(reg->start(&err), qPrintable(err));
        dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(dir->path() + QStringLiteral("/data"));

        TIniFile ini(f->api->ConfigKRV->ConfigFileName);
        QVERIFY(ini.WriteString(QStringLiteral("Servers"), QStringLiteral("Server_01"),
                                RegAddress() + QStringLiteral(";Регистрация"), err));
        QVERIFY(ini.WriteString(QStringLiteral("Servers"), QStringLiteral("Server_02"),
                                f->server->address() + QStringLiteral(";Основной"), err));
        f->api->ConfigKRV->Main->SetSEMTRAVer(QStringLiteral("1.124.5.6"));
    }

    void cleanup()
    {
        SetRegisteredUser({});
        SetModalRunner({});
        Openers().Clear();
        desk.reset();
        reg.reset();
        f.reset();
        dir.reset();
        ui::setMessageService(nullptr);
    }

    void registrationWritesAKeyFileThatLogsIn()
    {
        const QString email = QStringLiteral("romashka@example.org");
        TfmRegSubdealer form;
        form.FRegServer = RegAddress();
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Регистрация нового пользователя"));
        QCOMPARE(form.cbServerName->currentData().toString(), RegAddress());
        QVERIFY(!form.grpEnd->isVisible());
        QVERIFY(!form.btnEnd->isVisible());

        FillFirstStep(form, email);
        form.btnFirstRegClick();
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(messages->shown[0].kind, ui::MessageKind::Information);
        QVERIFY(messages->lastText().contains(email));
        QVERIFY(form.grpEnd->isVisible());
        QVERIFY(form.btnEnd->isVisible());
        QVERIFY(form.height() >= 595);

        const RecordedRequest first = RequestsOf(QStringLiteral("reg")).value(0);
        QCOMPARE(first.path, QStringLiteral("/qm/reg.py"));
        QCOMPARE(first.clientSubject, QString());
        QCOMPARE(first.param(QStringLiteral("password")), Password);
        QCOMPARE(first.param(QStringLiteral("full_name")), FullName);
        QCOMPARE(first.param(QStringLiteral("usertype")), QStringLiteral("2"));
        QCOMPARE(first.param(QStringLiteral("program")), QStringLiteral("10016"));
        QCOMPARE(first.param(QStringLiteral("semtra_protocol_version")), QStringLiteral("1.124.5.6"));
        for (const char* absent : {"name", "id_owner", "login"})
            QVERIFY2(!first.has(QString::fromLatin1(absent)), absent);

        const standin::RegistrationLetter letter = LetterFor(email);
        QVERIFY(!letter.uid.isEmpty());
        FillLetter(form, letter);
        // Without an extension the key file gets ".dat".
        messages->files.enqueue(dir->filePath(QStringLiteral("romashka")));
        form.btnEndClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(messages->shown.last().kind, ui::MessageKind::Information);
        QVERIFY(messages->lastText().startsWith(QStringLiteral("Регистрация завершена")));

        const RecordedRequest end = RequestsOf(QStringLiteral("end")).value(0);
        QCOMPARE(end.param(QStringLiteral("num")), letter.certificateNumber);
        QCOMPARE(end.param(QStringLiteral("control_code")), letter.controlCode);
        QCOMPARE(end.param(QStringLiteral("uid")), letter.uid);
        QCOMPARE(end.param(QStringLiteral("lang")), f->api->ConfigKRV->Main->Lang());

        const QString keyFile = dir->filePath(QStringLiteral("romashka.dat"));
        QVERIFY(messages->lastText().endsWith(QStringLiteral("Файл ключа сохранён: ") + keyFile));
        // The next login dialog (the login that follows the registration) opens for the new user.
        {
            TfmAuthorization login;
            QCOMPARE(login.edtLogin->text(), email);
            QCOMPARE(login.edtKeyFileName->text(), keyFile);
            QCOMPARE(login.cbServerName->currentData().toString(), RegAddress());
            QCOMPARE(login.lblUserName->text(), FullName);
        }
        QVERIFY(TfmAuthorization().edtLogin->text().isEmpty());   // once
        const QByteArray bytes = ReadAll(keyFile);
        QVERIFY2(bytes.size() >= MinKeyFile && bytes.size() <= MaxKeyFile, qPrintable(QString::number(bytes.size())));
        QVERIFY(!bytes.mid(TParamsFileKey::Size).contains(char(255)));
        QCOMPARE(FileMode(keyFile), 0600);

        LogInWith(keyFile, email, letter.uid);

        // None of the key material or the letter's data reaches the log; the steps do.
        const QString log = LogText();
        QVERIFY(log.contains(QStringLiteral(">>> Data File (Step 3): ")));
        QVERIFY(log.contains(QStringLiteral("qm/reg.py")));
        TParamsFileKey record;
        QVERIFY(record.FromBytes(bytes));
        const IUserKeyPtr reader = CreateUserKey();
        const QString crt = reader->GetCRT(record).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        const QString key = reader->GetKEY(record).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        const QString pfx = reader->GetPFX(record).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        const QString dekey = QString::fromLatin1(reader->GetDEKEY(record).toBase64());
        const QStringList secrets = {Password, letter.certificateNumber, letter.controlCode, crt.mid(100, 40),
                                     key.mid(100, 40), pfx.mid(100, 40), dekey.left(20)};
        for (const QString& secret : secrets)
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }

    void statusOwnerAndPasswordRepeat()
    {
        // Logged in on the registration server with a key of ID 100200.
        f->LogIn();
        const QString ownKey = dir->filePath(QStringLiteral("own.dat"));
        QVERIFY(testkey::WriteKeyFile(ownKey, testkey::KeyFields()));
        const IUserKeyPtr own = CreateUserKey(TUserKeyEnvironment{dir->path() + QStringLiteral("/data/"), nullptr, {}});
        QString reason;
        QVERIFY2(own->Open(ownKey, reason), qPrintable(reason));
        f->api->UserKey = own;
        f->api->ConfigKRV->Authorization->SetHost(RegAddress().toUpper());
        // Another registration server, not the session's.
        standin::ServerOptions options;
        options.requireClientCert = false;
        standin::Server other(testsupport::SharedCertificates(), options);
        QVERIFY2(other.start(&reason), qPrintable(reason));
        TIniFile ini(f->api->ConfigKRV->ConfigFileName);
        QVERIFY(ini.WriteString(QStringLiteral("Servers"), QStringLiteral("Server_03"),
                                other.address() + QStringLiteral(";Другой"), reason));

        struct Case
        {
            const char* name;
            int status;
            QString server;
            QString repeat;
            bool sent;
        };
        const QList<Case> cases = {
            {"entrepreneur on the session's server", 1, RegAddress(), Password, true},
            {"legal entity on another server", 0, other.address(), Password, true},
            {"repeat differing in letter case", 0, RegAddress(), Password.toLower(), false},
            {"repeat differing by a blank", 0, RegAddress(), Password + QStringLiteral(" "), false},
        };
        for (const Case& c : cases) {
            reg->clearRequests();
            other.clearRequests();
            messages->shown.clear();
            TfmRegSubdealer form;
            form.FRegServer = c.server;
            form.show();
            FillFirstStep(form, QStringLiteral("%1@example.org").arg(QString::fromLatin1(c.name).left(5)), c.status);
            form.edtPassword2->setText(c.repeat);
            form.btnFirstRegClick();
            const QList<RecordedRequest> sent = reg->requests() + other.requests();
            QCOMPARE(sent.size(), c.sent ? 1 : 0);
            if (!c.sent) {
                QCOMPARE(messages->shown.value(0).kind, ui::MessageKind::Error);
                QCOMPARE(messages->lastText(), QStringLiteral("Пароль и повтор пароля не совпадают."));
                continue;
            }
            const RecordedRequest& r = sent[0];
            QCOMPARE(r.param(QStringLiteral("usertype")), c.status == 1 ? QStringLiteral("3") : QStringLiteral("2"));
            QCOMPARE(r.has(QStringLiteral("name")), c.status == 1);
            QCOMPARE(r.has(QStringLiteral("full_name")), c.status == 0);
            QCOMPARE(r.has(QStringLiteral("id_owner")), c.server == RegAddress());
            if (c.server == RegAddress())
                QCOMPARE(r.param(QStringLiteral("id_owner")), QStringLiteral("100200"));
        }
    }

    void refusalsKeepTheDialogOpenWithItsInput()
    {
        TfmRegSubdealer form;
        form.FRegServer = RegAddress();
        form.show();

        // First step: the server's refusal and a failed transfer (two tries).
        FillFirstStep(form, QStringLiteral("no-at-sign"));
        form.btnFirstRegClick();
        QCOMPARE(messages->shown.last().kind, ui::MessageKind::Error);
        QCOMPARE(messages->lastText(), QStringLiteral("Неверный адрес электронной почты"));
        QVERIFY(!form.grpEnd->isVisible());

        reg->script(QStringLiteral("reg"), {Step::http(503), Step::http(503)});
        FillFirstStep(form, QStringLiteral("lily@example.org"));
        form.btnFirstRegClick();
        QCOMPARE(messages->shown.last().kind, ui::MessageKind::Error);
        QVERIFY(!messages->lastText().isEmpty());
        QCOMPARE(RequestsOf(QStringLiteral("reg")).size(), 3);
        QVERIFY(!form.grpEnd->isVisible());

        form.btnFirstRegClick();
        QVERIFY(form.grpEnd->isVisible());
        const standin::RegistrationLetter letter = LetterFor(QStringLiteral("lily@example.org"));

        // Second step: each refusal is shown, nothing is saved and the dialog stays open.
        struct Case
        {
            const char* name;
            QString controlCode;
            QList<Step> steps;
            QString text;
        };
        const auto answerOf = [](Answer a) { return QList<Step>{Step::raw(standin::writeAnswer(a))}; };
        const QList<Case> cases = {
            {"wrong control code", QStringLiteral("WRONG"), {},
             QStringLiteral("7:Неверный номер сертификата, контрольный код или ID")},
            {"answer without the key text", letter.controlCode,
             answerOf(Answer::success().value(QStringLiteral("crt"), QStringLiteral("QUJD"))
                          .value(QStringLiteral("key"), QStringLiteral("QUJD"))),
             QStringLiteral("В ответе сервера нет данных ключа: dekey")},
            {"certificate that is not Base64", letter.controlCode,
             answerOf(Answer::success().value(QStringLiteral("dekey"), QStringLiteral("QUJD"))
                          .value(QStringLiteral("crt"), QStringLiteral("not base64!"))
                          .value(QStringLiteral("key"), QStringLiteral("QUJD"))),
             QStringLiteral("Данные ключа в ответе сервера повреждены: crt")},
            {"transfer failure", letter.controlCode, {Step::reset()}, QString()},
        };
        messages->files.enqueue(dir->filePath(QStringLiteral("never.dat")));
        for (const Case& c : cases) {
            FillLetter(form, letter);
            form.edtControlCode->setText(c.controlCode);
            if (!c.steps.isEmpty())
                reg->script(QStringLiteral("end"), c.steps);
            form.btnEndClick();
            QVERIFY2(messages->shown.last().kind == ui::MessageKind::Error, c.name);
            if (!c.text.isEmpty())
                QCOMPARE(messages->lastText(), c.text);
            QVERIFY2(form.result() != QDialog::Accepted, c.name);
            QCOMPARE(form.edtUID->text(), QStringLiteral(" ") + letter.uid);
        }
        QCOMPARE(messages->files.size(), 1);
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("never.dat"))));

        // The same dialog completes once the data are right.
        FillLetter(form, letter);
        form.btnEndClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(dir->filePath(QStringLiteral("never.dat"))));
    }

    void cancellingTheSaveWritesNothingAndStillCompletes()
    {
        const QString email = QStringLiteral("tulip@example.org");
        TfmRegSubdealer form;
        form.FRegServer = RegAddress();
        form.FRandom = [](quint32 bound) { return bound - 1; };
        form.show();
        FillFirstStep(form, email);
        form.btnFirstRegClick();
        FillLetter(form, LetterFor(email));
        const QStringList before = QDir(PathProgram()).entryList(QDir::Files);
        form.btnEndClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(messages->shown.last().kind, ui::MessageKind::Information);
        QCOMPARE(QDir(PathProgram()).entryList(QDir::Files), before);
        QVERIFY(QDir(dir->path()).entryList(QDir::Files).isEmpty());
        QVERIFY(messages->lastText().endsWith(QStringLiteral("Файл ключа не сохранён.")));
        TfmAuthorization login;
        QCOMPARE(login.edtLogin->text(), email);
        QVERIFY(login.edtKeyFileName->text().isEmpty());
        QCOMPARE(login.lblUserName->text(), QStringLiteral("<>"));
    }

    // "Регистрация" of the login dialog: once the registration is complete the dialog holds the new user's
    // login, key file and server, and its own entries of another user are gone.
    void registrationFromTheLoginDialogFillsItIn()
    {
        InstallRegistrationOpeners();
        const QString email = QStringLiteral("aster@example.org");
        const QString keyFile = dir->filePath(QStringLiteral("aster.dat"));
        TfmAuthorization login;
        login.edtLogin->setText(QStringLiteral("someone.else"));
        login.edtPassword->setText(QStringLiteral("their password"));
        login.edtKeyFileName->setText(dir->filePath(QStringLiteral("theirs.dat")));
        QCOMPARE(login.cbServerName->currentData().toString(), RegAddress());

        testsupport::DialogScript dialogs;
        QString heading;
        dialogs.then([&](QDialog& d) {
            auto& form = static_cast<TfmRegSubdealer&>(d);
            heading = form.lblCaption->text();
            form.FormShow();
            FillFirstStep(form, email);
            form.btnFirstRegClick();
            FillLetter(form, LetterFor(email));
            messages->files.enqueue(keyFile);
            form.btnEndClick();
            return form.result();
        });
        login.btnRegister->click();
        QCOMPARE(dialogs.shown, QStringList{QStringLiteral("fmRegSubdealer")});
        QCOMPARE(heading, f->api->LangMsg.GetMessage(QStringLiteral("reg_user")));
        QVERIFY(messages->lastText().endsWith(QStringLiteral("Файл ключа сохранён: ") + keyFile));
        QCOMPARE(login.edtLogin->text(), email);
        QVERIFY(login.edtPassword->text().isEmpty());
        QCOMPARE(login.edtKeyFileName->text(), keyFile);
        QCOMPARE(login.cbServerName->currentData().toString(), RegAddress());
        QCOMPARE(login.lblUserName->text(), FullName);
        QCOMPARE(login.cbTemplate->currentIndex(), 0);

        // A registration that is not completed leaves the dialog as it is.
        dialogs.then([](QDialog& d) { return d.result(); });
        login.btnRegister->click();
        QCOMPARE(login.edtLogin->text(), email);
        QCOMPARE(login.edtKeyFileName->text(), keyFile);
    }

    void keyGenerationWritesThreeFilesAndLogsIn()
    {
        const QString email = QStringLiteral("iris@example.org");
        const standin::RegistrationLetter letter = RegisterFirstStep(email);
        const IUserKeyPtr sessionKey = f->api->UserKey;

        TfmRegKeyGeneration form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Генерация ключа"));
        QCOMPARE(form.cbServerName->currentIndex(), -1);
        QCOMPARE(form.edtId->maxLength(), 15);
        form.cbServerName->setCurrentIndex(form.cbServerName->findData(RegAddress()));
        form.edtId->setText(letter.uid);
        form.edtNum->setText(letter.certificateNumber);
        form.edtControlCode->setText(letter.controlCode);
        form.FRandom = [](quint32) { return 0u; };
        messages->files.enqueue(dir->filePath(QStringLiteral("iris.dat")));
        form.btnOkClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));

        const QString base = dir->path() + QStringLiteral("/iris");
        const QStringList files = {base + QStringLiteral(".dat"), base + QStringLiteral(".key"),
                                   base + QStringLiteral(".crt")};
        QCOMPARE(form.SavedFiles(), files);
        const QString lineBreak = QStringLiteral("\n\r");
        QCOMPARE(messages->lastText(), QStringLiteral("Ключ сгенерирован. Прежний ключ больше не действует.") + lineBreak
                                           + files.join(lineBreak));
        QCOMPARE(ReadAll(files[0]).size(), MinKeyFile);
        QVERIFY(ReadAll(files[1]).startsWith("-----BEGIN PRIVATE KEY-----"));
        QVERIFY(ReadAll(files[2]).startsWith("-----BEGIN CERTIFICATE-----"));
        for (const QString& file : files)
            QCOMPARE(FileMode(file), 0600);

        const RecordedRequest r = RequestsOf(QStringLiteral("key_generation")).value(0);
        QCOMPARE(r.path, QStringLiteral("/qm/keygeneration.py"));
        QCOMPARE(r.clientSubject, QString());
        QCOMPARE(r.param(QStringLiteral("id")), letter.uid);
        QCOMPARE(r.param(QStringLiteral("program")), QStringLiteral("10016"));
        QVERIFY(!r.has(QStringLiteral("login")) && !r.has(QStringLiteral("password")));

        QCOMPARE(f->api->UserKey, sessionKey);
        QCOMPARE(f->api->CMD_()->ServerName, RegAddress());
        // "end" never ran: the login is made known here for the session server.
        LogInWith(files[0], email, letter.uid);

        const QString log = LogText();
        for (const QString& secret : {letter.certificateNumber, letter.controlCode})
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }

    void keyGenerationChecksResendsAndCancels()
    {
        const standin::RegistrationLetter letter = RegisterFirstStep(QStringLiteral("rose@example.org"));
        TfmRegKeyGeneration form;
        form.show();

        // Without a server the request cannot be made.
        form.edtId->setText(letter.uid);
        form.btnSendClick();
        QCOMPARE(messages->shown.last().kind, ui::MessageKind::Error);
        QCOMPARE(messages->lastText(), QStringLiteral("Empty host."));

        form.cbServerName->setCurrentIndex(form.cbServerName->findData(RegAddress()));
        const int letters = desk->letters().size();
        form.btnSendClick();
        QCOMPARE(messages->shown.last().kind, ui::MessageKind::Information);
        QVERIFY(messages->lastText().startsWith(QStringLiteral("Данные для генерации ключа отправлены")));
        QCOMPARE(desk->letters().size(), letters + 1);
        QCOMPARE(RequestsOf(QStringLiteral("sending_information_to_generate")).value(0).param(QStringLiteral("uid")),
                 letter.uid);

        // A refusal of the resend is information too.
        form.edtId->setText(QStringLiteral("999"));
        form.btnSendClick();
        QCOMPARE(messages->shown.last().kind, ui::MessageKind::Information);
        QCOMPARE(messages->lastText(), QStringLiteral("Пользователь с таким ID не найден"));

        struct Case
        {
            QString num, code, text;
        };
        const QList<Case> checks = {
            {QString(), letter.controlCode, QStringLiteral("Заполните поле \"Номер сертификата\".")},
            {letter.certificateNumber, QString(), QStringLiteral("Заполните поле \"Контрольный код\".")},
        };
        const int before = reg->requestCount();
        for (const Case& c : checks) {
            form.edtNum->setText(c.num);
            form.edtControlCode->setText(c.code);
            form.btnOkClick();
            QCOMPARE(messages->shown.last().kind, ui::MessageKind::Error);
            QCOMPARE(messages->lastText(), c.text);
        }
        QCOMPARE(reg->requestCount(), before);

        // Cancelling the save dialog keeps the dialog open and writes nothing.
        form.edtId->setText(letter.uid);
        form.edtNum->setText(letter.certificateNumber);
        form.edtControlCode->setText(letter.controlCode);
        const int shown = messages->shown.size();
        form.btnOkClick();
        QCOMPARE(messages->shown.size(), shown);
        QVERIFY(form.isVisible());
        QVERIFY(form.result() != QDialog::Accepted);
        QVERIFY(QDir(dir->path()).entryList(QDir::Files).isEmpty());
    }

    // Every text fits its control in both stages; BREVANTO_SCREENSHOTS=<folder> also saves the pictures as
    // shot-registration.png and shot-key-generation.png.
    void dialogsShowTheirTextsWhole()
    {
        const QString folder = qEnvironmentVariable("BREVANTO_SCREENSHOTS");
        const auto check = [&](QDialog& dialog, const QString& shotName) {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            for (QLabel* label : dialog.findChildren<QLabel*>())
                if (label->isVisible() && !label->wordWrap())
                    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->isVisible())
                    QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
            const QImage shot = dialog.grab().toImage();
            QVERIFY(!shot.isNull());
            if (!folder.isEmpty() && !shotName.isEmpty())
                QVERIFY(shot.save(QDir(folder).filePath(shotName)));
        };
        TfmRegSubdealer form;
        form.FRegServer = RegAddress();
        form.show();
        check(form, QString());
        FillFirstStep(form, QStringLiteral("daisy@example.org"));
        form.btnFirstRegClick();
        QVERIFY(form.grpEnd->isVisible());
        FillLetter(form, LetterFor(QStringLiteral("daisy@example.org")));
        check(form, QStringLiteral("shot-registration.png"));

        TfmRegKeyGeneration keys;
        keys.cbServerName->setCurrentIndex(0);
        keys.show();
        check(keys, QStringLiteral("shot-key-generation.png"));
    }

    void openersShowTheDialogsWithTheirArguments()
    {
        InstallRegistrationOpeners();
        QVERIFY(Openers().HasDialog(QStringLiteral("TfmRegSubdealer")));
        QVERIFY(Openers().HasDialog(QStringLiteral("TfmRegKeyGeneration")));

        QString title, heading, server;
        SetModalRunner([&](QDialog& dialog) {
            dialog.show();
            auto* form = qobject_cast<TfmRegSubdealer*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            title = form->windowTitle();
            heading = form->lblCaption->text();
            server = form->cbServerName->currentData().toString();
            return int(QDialog::Accepted);
        });
        const TOpenArgs args = {{QStringLiteral("FRegServer"), RegAddress()},
                                {QStringLiteral("FSubdealer"), true},
                                {QStringLiteral("Caption"), QStringLiteral("Регистрация пользователя Ulvenor")},
                                {QStringLiteral("lblCaption"), QStringLiteral("Новый субдилер")}};
        QVERIFY(Openers().Dialog(QStringLiteral("TfmRegSubdealer"))(nullptr, args));
        QCOMPARE(title, QStringLiteral("Регистрация нового пользователя"));
        QCOMPARE(heading, QStringLiteral("Новый субдилер"));
        QCOMPARE(server, RegAddress());

        // An address that is not in the list selects nothing.
        QVERIFY(ShowRegistration(QStringLiteral("elsewhere:1"), QString()));
        QCOMPARE(server, QString());
        QCOMPARE(heading, QStringLiteral("Регистрация нового пользователя"));
    }
};

BREVANTO_QTEST(TestRegistration)

} // namespace tst_Registration

#include "tst_Registration.moc"
