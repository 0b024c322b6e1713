/*
 * Runs the update window against a local HTTPS server and checks what the user is told, what is
 * requested, what is left on disk and whether the installer is started. The server, its files and
 * the two signing keys are made once for the class, while the message and process recorders and
 * the data folder are new for each test. A test builds the form from offer and source, shows it
 * and calls btnUpdateClick, which returns when the update has ended, so results can be read on the
 * next line. The last test compares version numbers without a window.
 */
#include "core/service/UpdateDialog.h"

#include "platform/ui/ProcessRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/ui/RecordingProcessRunner.h"
#include "tests/standin/StandinServer.h"
#include "tests/standin/TestCertificates.h"
#include "tests/support/UpdateSigning.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_UpdateDialog {

namespace {

using testsupport::PKey;

} // namespace

class TestUpdateDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<standin::TestCertificates> certs;
    // Declared after certs and so destroyed before it, as the server is built from those
    // certificates.
    std::unique_ptr<standin::Server> server;
    // Both recorders are shared with the ui hooks: the form reaches them there, and the tests read
    // here what it showed and started.
    std::shared_ptr<ui::RecordingMessageService> messages;
    std::shared_ptr<ui::RecordingProcessRunner> runner;
    std::unique_ptr<QTemporaryDir> dataDir;
    // The form is given only this key's public half. The stranger's signatures are well made too,
    // but must not be accepted.
    PKey publisher{nullptr, &EVP_PKEY_free};
    PKey stranger{nullptr, &EVP_PKEY_free};
    QByteArray installer;

    // Needs a started server, since the address is taken from it. Tests must therefore build
    // addresses after initTestCase.
    QString url(const QString& path, const QString& scheme = QStringLiteral("https")) const
    {
        return scheme + QStringLiteral("://") + server->address() + path;
    }

    // A source with which an update succeeds; tests change one field of their copy to bring about
    // the case they are after.
    TUpdateSource source() const
    {
        TUpdateSource s;
        s.DataFolder = dataDir->path();
        s.CAFile = certs->caFile();
        s.PublicKey = testsupport::PublicPem(publisher.get());
        return s;
    }

    RUpdateData offer(const QString& address) const
    {
        RUpdateData d;
        d.Code = 7;
        d.Active = true;
        d.Version = QStringLiteral("1.3.0.900");
        d.Description = QStringLiteral("Исправления и новые отчёты");
        d.URL = address;
        return d;
    }

    // Hidden files count too, so a partial download left under a dotted name would also be
    // noticed.
    QStringList dataFiles() const { return QDir(dataDir->path()).entryList(QDir::Files | QDir::Hidden); }

private slots:
    void initTestCase()
    {
        certs = std::make_unique<standin::TestCertificates>();
        QVERIFY2(certs->isValid(), qPrintable(certs->errorString()));
        standin::ServerOptions options;
        // The form is given a CA file but no client certificate, so the server must not ask for
        // one.
        options.requireClientCert = false;
        server = std::make_unique<standin::Server>(*certs, options);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        publisher = testsupport::NewSigningKey();
        stranger = testsupport::NewSigningKey();
        QVERIFY(publisher && stranger);

        // 13 bytes of text and 300000 of filler, 300013 in all, well under the 1 MB limit that one
        // of the tests sets.
        installer = QByteArray("MZ installer ") + QByteArray(300000, 'x');
        server->serveFile("/upd/Setup.exe", installer);
        server->serveFile("/upd/Setup.exe.sig", testsupport::Sign(publisher.get(), installer));
        server->serveFile("/bad/Setup.exe", installer);
        // A genuine signature by the right key, but over longer content. It fails because of the
        // bytes, whereas the one under /alien fails because of the key.
        server->serveFile("/bad/Setup.exe.sig", testsupport::Sign(publisher.get(), installer + "tampered"));
        server->serveFile("/alien/Setup.exe", installer);
        server->serveFile("/alien/Setup.exe.sig", testsupport::Sign(stranger.get(), installer));
        server->serveFile("/nosig/Setup.exe", installer);
        server->serveFile("/chunked/Setup.exe", installer, standin::Step::Framing::Chunked);
        server->serveFile("/chunked/Setup.exe.sig", testsupport::Sign(publisher.get(), installer));
        // 1536 KB and 7 bytes, about 1.5 MB: above a limit of 1 MB, yet small enough to be served
        // quickly. It is properly signed, so nothing but its size can be the reason for a refusal.
        const QByteArray big = QByteArray("MZ big ") + QByteArray(1536 * 1024, 'y');
        for (const auto framing : {standin::Step::Framing::Length, standin::Step::Framing::Chunked}) {
            const QString dir = framing == standin::Step::Framing::Length ? "/big" : "/bigchunked";
            server->serveFile(dir + "/Setup.exe", big, framing);
            server->serveFile(dir + "/Setup.exe.sig", testsupport::Sign(publisher.get(), big));
        }
    }

    // Qt Test calls this before each data row as well as each plain test. Replacing dataDir
    // deletes the previous folder with its files, and the request log is cleared because the
    // server lives on from test to test.
    void init()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        runner = std::make_shared<ui::RecordingProcessRunner>();
        ui::setProcessRunner(runner);
        dataDir = std::make_unique<QTemporaryDir>();
        server->clearRequests();
    }

    void cleanupTestCase()
    {
        // Takes the recorders out of the ui hooks, so that they do not stay in place after this
        // class has finished.
        ui::setMessageService(nullptr);
        ui::setProcessRunner(nullptr);
    }

    void offeredState()
    {
        TfmUpdateForm form(offer(url("/upd/Setup.exe")), source());
        form.show();
        QCOMPARE(form.windowTitle(), QString("Обновление программного обеспечения..."));
        QCOMPARE(form.edtVersion->text(), QString("1.3.0.900"));
        QVERIFY(form.edtVersion->isReadOnly());
        QCOMPARE(form.mDescription->toPlainText(), QString("Исправления и новые отчёты"));
        QVERIFY(form.btnUpdate->isEnabled() && form.btnCancel->isEnabled() && form.btnUpdate->isDefault());
        // A child widget counts as visible only when its window is shown, so these two checks say
        // something only after show().
        QVERIFY(!form.lblUpdate->isVisible() && !form.ProgressBar->isVisible());
        // The widgets must be found by object name as well as through the form's members.
        for (const char* name : {"edtVersion", "mDescription", "lblUpdate", "ProgressBar", "btnUpdate", "btnCancel"})
            QVERIFY2(form.findChild<QWidget*>(name), name);
        // Saves a picture of the window when the variable names a file; with the variable unset
        // the test does nothing extra.
        if (!qEnvironmentVariableIsEmpty("BREVANTO_UPDATE_SHOT"))
            form.grab().save(qEnvironmentVariable("BREVANTO_UPDATE_SHOT"));
        form.btnCancelClick();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(runner->started.isEmpty());
    }

    void goodDownloadStartsInstaller_data()
    {
        QTest::addColumn<bool>("joinedKey");
        QTest::addColumn<bool>("staleInstaller");
        QTest::newRow("PEM key") << false << false;
        QTest::newRow("key on one line, old installer replaced") << true << true;
    }

    void goodDownloadStartsInstaller()
    {
        QFETCH(bool, joinedKey);
        QFETCH(bool, staleInstaller);
        TUpdateSource s = source();
        // Without its line breaks the PEM text is one long line, as a key kept in a single
        // settings value would be. It has to work just like the usual form.
        if (joinedKey)
            s.PublicKey.replace('\n', "");
        // The name on disk is fixed and does not follow the address, which ends in Setup.exe. This
        // is why an older download can already be lying there.
        const QString target = QDir(dataDir->path()).filePath("Setup-update.exe");
        if (staleInstaller) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        TfmUpdateForm form(offer(url("/upd/Setup.exe")), s);
        form.show();
        form.btnUpdateClick();

        QVERIFY2(messages->shown.isEmpty(), qPrintable(messages->lastText()));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(runner->started.size(), 1);
        QCOMPARE(runner->started[0].program, target);
        QCOMPARE(runner->started[0].arguments, QStringList());
        QCOMPARE(runner->started[0].workingFolder, dataDir->path());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // With the old installer in place this also shows that it was replaced as a whole, not
        // added to or kept.
        QCOMPARE(f.readAll(), installer);
        // Without the owner's execute permission a Unix system would refuse to start the file.
        QVERIFY(f.permissions() & QFile::ExeOwner);
        // The installer is the only file left: neither the signature nor a partial download stays
        // beside it.
        QCOMPARE(dataFiles(), QStringList{"Setup-update.exe"});
        // The size request gives the bar its end; the body's bytes move it there.
        QCOMPARE(form.ProgressBar->maximum(), int(installer.size()));
        QCOMPARE(form.Downloaded(), qint64(installer.size()));
        QVERIFY(!form.ProgressBar->isVisible() && !form.lblUpdate->isVisible());

        QStringList seen;
        for (const auto& r : server->requests())
            seen << r.path;
        // The order is part of the check: the size request, the body from the same path, then the
        // signature. A form that skipped the signature would be caught here even though the
        // installer is good.
        QCOMPARE(seen, (QStringList{"/upd/Setup.exe", "/upd/Setup.exe", "/upd/Setup.exe.sig"}));
    }

    // With chunked framing no length is stated, so the end of the body has to be found from the
    // chunks. Comparing all the bytes shows that none were lost and that no chunk marks got into
    // the file.
    void chunkedInstallerGoesToDiskWhole()
    {
        TfmUpdateForm form(offer(url("/chunked/Setup.exe")), source());
        form.show();
        form.btnUpdateClick();
        QVERIFY2(messages->shown.isEmpty(), qPrintable(messages->lastText()));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QFile f(QDir(dataDir->path()).filePath("Setup-update.exe"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), installer);
        QCOMPARE(form.Downloaded(), qint64(installer.size()));
    }

    void installerOverItsLimitIsRefused_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QStringList>("requests");
        // A stated length refuses it before the body is asked for; without one, the transfer stops at the limit.
        QTest::newRow("stated length") << "/big" << QStringList{"/big/Setup.exe"};
        // Two requests here: the size request brings no length to judge by, so the body is asked
        // for and then broken off. In neither case is the signature fetched.
        QTest::newRow("chunked") << "/bigchunked" << QStringList{"/bigchunked/Setup.exe", "/bigchunked/Setup.exe"};
    }

    void installerOverItsLimitIsRefused()
    {
        QFETCH(QString, dir);
        QFETCH(QStringList, requests);
        TUpdateSource s = source();
        s.MaxInstallerMB = 1;
        const QString address = url(dir + "/Setup.exe");
        TfmUpdateForm form(offer(address), s);
        form.show();
        form.btnUpdateClick();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(messages->lastText(),
                 "Файл обновления больше 1 МБ, он не загружен (настройка [Main] MaxInstallerMB): " + address);
        QVERIFY(runner->started.isEmpty());
        // For the chunked case this means that the part already written was removed when the
        // transfer stopped.
        QVERIFY2(dataFiles().isEmpty(), qPrintable(dataFiles().join(',')));
        QStringList seen;
        for (const auto& r : server->requests())
            seen << r.path;
        QCOMPARE(seen, requests);
        // The default leaves room for an installer larger than any answer.
        QCOMPARE(TUpdateSource{}.MaxInstallerMB, 2048);
    }

    // The one message has to carry the address and the HTTP status with its reason, parted by a
    // carriage return. After it nothing may be started, left on disk or still shown as progress.
    void missingFileGivesHttpError()
    {
        const QString address = url("/upd/Missing.exe");
        TfmUpdateForm form(offer(address), source());
        form.show();
        form.btnUpdateClick();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(messages->shown[0].text,
                 QString("Не удалось получить файл: ") + address + "\rОшибка: 404 - Not Found");
        QVERIFY(runner->started.isEmpty());
        QVERIFY(dataFiles().isEmpty());
        QVERIFY(!form.ProgressBar->isVisible());
        // A failed size request leaves a bar without progress.
        QCOMPARE(form.ProgressBar->maximum(), 0);
    }

    // All three files arrive complete, so the refusal can come only from the signature step. Wrong
    // bytes and a wrong key give the same message; a signature that could not be fetched gives one
    // of its own.
    void refusedInstallerIsRemoved_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("signature of other bytes") << "/bad/Setup.exe" << "Подпись файла обновления неверна";
        QTest::newRow("signed by another key") << "/alien/Setup.exe" << "Подпись файла обновления неверна";
        QTest::newRow("no signature") << "/nosig/Setup.exe" << "Подпись файла обновления не получена";
    }

    void refusedInstallerIsRemoved()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        TfmUpdateForm form(offer(url(path)), source());
        form.show();
        form.btnUpdateClick();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(messages->shown.size(), 1);
        QVERIFY2(messages->lastText().startsWith(message), qPrintable(messages->lastText()));
        QVERIFY(runner->started.isEmpty());
        // An installer that was not verified must not stay on disk, where it could be started
        // later by hand.
        QVERIFY2(dataFiles().isEmpty(), qPrintable(dataFiles().join(',')));
    }

    void refusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("message");
        QTest::newRow("http address") << "http://127.0.0.1:1/upd/Setup.exe" << true
                                      << "Файл обновления принимается только по адресу https: ";
        QTest::newRow("file address") << "file:///tmp/Setup.exe" << true
                                      << "Файл обновления принимается только по адресу https: ";
        // An empty address stands for the server's good one. With everything else in order, the
        // missing key is the only possible reason for the refusal.
        QTest::newRow("no publisher key") << "" << false << "Не задан открытый ключ издателя обновлений";
    }

    void refusedBeforeAnyRequest()
    {
        QFETCH(QString, address);
        QFETCH(bool, withKey);
        QFETCH(QString, message);
        TUpdateSource s = source();
        if (!withKey)
            s.PublicKey.clear();
        TfmUpdateForm form(offer(address.isEmpty() ? url("/upd/Setup.exe") : address), s);
        form.show();
        form.btnUpdateClick();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(messages->shown.size(), 1);
        QVERIFY2(messages->lastText().startsWith(message), qPrintable(messages->lastText()));
        // Shows that the checks come before the network, and not just that the update failed. For
        // the no-key row it is the main proof, since its address would have answered.
        QCOMPARE(server->requestCount(), 0);
        QVERIFY(runner->started.isEmpty());
        QVERIFY(dataFiles().isEmpty());
    }

    void failedStartEndsWithCancel()
    {
        // Download and signature succeed, and only the start of the program is refused. The window
        // must then end as rejected although the file itself was good.
        runner->succeed = false;
        TfmUpdateForm form(offer(url("/upd/Setup.exe")), source());
        form.show();
        form.btnUpdateClick();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(messages->shown.size(), 1);
        QVERIFY2(messages->lastText().contains(QStringLiteral("программа не запускается")), qPrintable(messages->lastText()));
        // The verified file stays; the next update check removes it.
        QCOMPARE(dataFiles(), QStringList{"Setup-update.exe"});
    }

    void closingTheWindowStopsTheDownload()
    {
        TfmUpdateForm form(offer(url("/upd/Setup.exe")), source());
        form.show();
        // Delivered by the first pass of pending messages, while the download is under way.
        QTimer::singleShot(0, &form, &TfmUpdateForm::reject);
        form.btnUpdateClick();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // Closing the window is the user's own choice and no failure, so no message appears, and
        // what was received is removed.
        QVERIFY(messages->shown.isEmpty());
        QVERIFY(runner->started.isEmpty());
        QVERIFY(dataFiles().isEmpty());
    }

    // Parts are compared from the left and the first difference decides. In "fourth greater,
    // second smaller" 1 against 2 settles it before 900 and 831 are looked at.
    void versionComparison_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("newer");
        QTest::newRow("fourth greater") << "1.2.18.831" << "1.2.18.900" << true;
        QTest::newRow("second greater, fourth smaller") << "1.2.18.831" << "1.3.0.900" << true;
        QTest::newRow("first greater") << "1.2.18.831" << "2.0.0.1" << true;
        QTest::newRow("fourth greater, second smaller") << "1.2.18.831" << "1.1.18.900" << false;
        QTest::newRow("equal") << "1.2.18.831" << "1.2.18.831" << false;
        QTest::newRow("older") << "1.2.18.831" << "1.2.17.999" << false;
        // As text "10" would sort before "9"; as numbers 10 is greater, so the offer is newer.
        QTest::newRow("numbers, not text") << "1.2.9.0" << "1.2.10.0" << true;
        // The third parts are both taken as 0, so the fourth decides: 6 is greater than 5.
        QTest::newRow("non-number counts 0") << "1.2.x.5" << "1.2.0.6" << true;
        QTest::newRow("missing parts count 0") << "1.2" << "1.2.0.1" << true;
        // An empty offer counts as older, so a missing version never sets off an update.
        QTest::newRow("empty offer") << "1.2.18.831" << "" << false;
    }

    void versionComparison()
    {
        QFETCH(QString, program);
        QFETCH(QString, offered);
        QFETCH(bool, newer);
        // True means that the program, the first argument, is older than the offer. Equal versions
        // give false, so swapping the arguments would break the rows where they differ but not the
        // equal one.
        QCOMPARE(IsOldVersion(program, offered), newer);
    }
};

BREVANTO_QTEST(TestUpdateDialog)

} // namespace tst_UpdateDialog

#include "tst_UpdateDialog.moc"
