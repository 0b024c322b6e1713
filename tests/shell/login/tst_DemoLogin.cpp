// The demo run as scripts/run makes it: the stand-in program in demo mode prepares the data folder (key file,
// server entry, login template), and the login dialog logs in with what it finds there.
#include "core/service/dmApi.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/login/Authorization.h"
#include "tests/support/ServiceFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DemoLogin {

class TestDemoLogin : public QObject
{
    Q_OBJECT

private slots:
    // Nothing is typed into the dialog here: every field must already be filled from the prepared
    // folder when the constructor returns, so the single click is enough to log in.
    void demoTemplateLogsInAtOnce()
    {
        // The program is looked up relative to the test executable, so the check does not depend
        // on the working directory.
        const QString program = QDir(QCoreApplication::applicationDirPath())
                                    .absoluteFilePath(QStringLiteral("../standin/brevanto-standin"));
        if (!QFile::exists(program))
            QFAIL(qPrintable(QStringLiteral("brevanto-standin is missing: build it first (") + program + u')'));

        testsupport::ServiceFixture f;
        QTemporaryDir work;
        const QString certs = QDir(work.path()).filePath(QStringLiteral("certs"));
        const QString key = QDir(work.path()).filePath(QStringLiteral("keys/demo.dat"));
        QProcess standin;
        // The fixture has to exist first, because its settings folder is what the process fills.
        // The certificates and the key go to a temporary folder declared before the process, so
        // the folder outlives it.
        standin.start(program, {QStringLiteral("--demo"), QStringLiteral("--certs"), certs, QStringLiteral("--prepare"),
                                f.api->PathSettings, QStringLiteral("--key-file"), key});
        QVERIFY(standin.waitForStarted());
        QString out;
        // The condition is evaluated again on every poll, and each pass appends the newly read
        // output, so text that arrives in pieces is still matched. The wait lasts up to 30
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(standin.readAllStandardOutput())).contains("certificates"),
                                 30000);
        QVERIFY2(out.contains(QStringLiteral("key ") + key), qPrintable(out));

        // The demo's CA takes the place of the fixture's beside the program.
        const QString ca = f.ProgramFolder() + QStringLiteral("ca.crt");
        // QFile::copy refuses to overwrite an existing file, so the fixture's one is removed
        // first.
        QFile::remove(ca);
        QVERIFY(QFile::copy(QDir(certs).filePath(QStringLiteral("ca.crt")), ca));

        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        {
            TfmAuthorization dlg;
            dlg.FCMDName = QStringLiteral("krv_authorize");
            dlg.FCMDCaption = QStringLiteral("Авторизация в Oruma");
            // These values are compared before the click, so they come from the template alone.
            QCOMPARE(dlg.cbTemplate->currentIndex(), 1);
            QCOMPARE(dlg.edtLogin->text(), QStringLiteral("demo"));
            QCOMPARE(dlg.edtPassword->text(), QStringLiteral("demo"));
            QCOMPARE(dlg.edtKeyFileName->text(), key);
            QCOMPARE(dlg.lblUserName->text(), QStringLiteral("Демо Пользователь"));
            QVERIFY(dlg.cbServerName->currentData().toString().startsWith(QStringLiteral("127.0.0.1:")));
            dlg.btnAuthorizate->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY2(messages->shown.isEmpty(), qPrintable(messages->lastText()));
            QVERIFY(dmApi->UserKey->HasAccess(73401));
        }
        // The inner scope has already destroyed the dialog, so it is gone before the message
        // service is taken away and the server stops.
        ui::setMessageService(nullptr);
        standin.terminate();
        QVERIFY(standin.waitForFinished(10000));
    }
};

BREVANTO_QTEST(TestDemoLogin)

} // namespace tst_DemoLogin

#include "tst_DemoLogin.moc"
