// Sending an outgoing registry: the files packed and signed, "add_registry" with Base64 parts, the archive,
// signature and description stored only once the server took them; the checks before anything is sent; a
// signer or server failure leaves storage alone; a store that fails after acceptance is reported as sent.
#include "RegTesting.h"

#include "core/local/FileSignature.h"
#include "platform/IniFile.h"
#include "platform/ui/ProcessRunner.h"
#include "settlement/registry/FmEdRegExchangeOut.h"
#include "settlement/registry/FmRegPreviewFiles.h"
#include "settlement/registry/FormRegSendFiles.h"
#include "settlement/registry/RegArchive.h"
#include "settlement/registry/RegExchangeUtils.h"
#include "settlement/registry/RegOpen.h"

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RegSend {

using namespace regtest;

namespace {

const QDate kDay(2024, 1, 15);

// Builds the form for step 1 on kDay. The description passed here, "Реестр платежей за ночь", is
// the text that the preview later shows as its window title.
std::unique_ptr<TFmEdRegExchangeOut> Dialog(int status)
{
    auto d = std::make_unique<TFmEdRegExchangeOut>(QStringLiteral("Исходящий реестр"), QStringLiteral("1"),
                                                   QStringLiteral("15.01.2024 9:00:00"), QStringLiteral("00:30:00"),
                                                   QStringLiteral("Не сформирован"),
                                                   QStringLiteral("Реестр платежей за ночь"), kDay,
                                                   QStringLiteral("Документы (*.csv *.txt)"));
    d->SetStatus(status);
    return d;
}

// The parts read through this are Base64, which is plain ASCII, so the conversion to Latin-1 loses
// nothing.
QByteArray Param(const RecordedRequest& r, const char* name)
{
    return r.param(QLatin1String(name)).toLatin1();
}

} // namespace

class TestRegSend : public QObject
{
    Q_OBJECT
private slots:
    void oneFileIsPackedSignedSentAndStored()
    {
        Session s;
        const QString file = s.folders.filePath(QStringLiteral("out/payments.csv"));
        QVERIFY(WriteBytes(file, "account\tsum\n1\t10.50\n"));
        auto d = Dialog(1);
        QVERIFY(d->btnFiles->isEnabled());
        QVERIFY(!d->btnOpenSent->isEnabled());
        Shot(*d, QStringLiteral("registry-outgoing.png"));
        // The chosen file is queued before the click because OneFileClick asks for it, packs,
        // signs and sends within the one call.
        s.demo.messages->files.enqueue(file);
        d->OneFileClick();
        QCOMPARE(s.Boxes(), QStringList{"I:Реестр успешно подписан и отправлен"});
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The folder of the chosen file is remembered in the signing settings, so that a later
        // choice can start there.
        QCOMPARE(Session::Sign().LoadDir(), QFileInfo(file).absolutePath());

        const auto sent = s.Sent(QStringLiteral("add_registry"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("date")), QStringLiteral("2024-01-15"));
        QCOMPARE(sent[0].param(QStringLiteral("step")), QStringLiteral("1"));
        QCOMPARE(sent[0].param(QStringLiteral("sign_flag")), QStringLiteral("0"));
        // The archive and signature are taken from the request itself, so the checks below apply
        // to what the server received and not to a local copy.
        const QByteArray zip = QByteArray::fromBase64(Param(sent[0], "registry"));
        const QByteArray sign = QByteArray::fromBase64(Param(sent[0], "sign"));
        QString reason;
        TDigitalSignatureHashFunction check(s.signKey, QString(), &Md5Digest, TDigitalSignatureEncodeType::dsetPEM);
        // The signature covers the decoded zip bytes, not the Base64 text and not the files inside
        // one by one.
        QVERIFY2(check.VerifyBuffer(zip, sign, reason, standin::demoRegistrySigningKey()), qPrintable(reason));

        const QString stored = s.Stored("1", TExchangeDirection::edOut, TMessagePartType::mptArchive, kDay);
        QCOMPARE(stored, s.storage + QStringLiteral("/2024-01-15/archive/R-1-OUT~20240115.zip"));
        // Storage must hold the very bytes that were sent. Packing again for storage could give a
        // different zip, and the signature stored beside it would no longer fit.
        QCOMPARE(ReadBytes(stored), zip);
        QCOMPARE(ReadBytes(s.Stored("1", TExchangeDirection::edOut, TMessagePartType::mptSign, kDay)), sign);
        QStringList names;
        QVERIFY(regarchive::EntryNames(stored, regarchive::TArchiveLimits{}, names, reason));
        // The entry inside the archive has the bare file name, while the description read next
        // keeps the full path of the file on this workstation.
        QCOMPARE(names, QStringList{"payments.csv"});
        TIniFile ini(s.Stored("1", TExchangeDirection::edOut, TMessagePartType::mptIni, kDay));
        QCOMPARE(ini.ReadString("File_0", "file_name", ""), file);
        QCOMPARE(QDir(PathTemporary()).entryList({"Registry-Out*"}, QDir::Files), QStringList());

        // What was sent opens under the registry's name, and its print names the user who signed it here.
        const QString signer = dmApi->UserKey->GetUserName();
        // An empty user name would let the trailer check below pass on padding alone, so the name
        // is required first.
        QVERIFY(!signer.isEmpty());
        auto sentDialog = Dialog(3);
        testsupport::DialogScript dialogs;
        QString title;
        QStringList trailer;
        dialogs.then([&](QDialog& shown) {
            // The cast gives null for a dialog of another class; the title and trailer then stay
            // empty and the comparisons fail without a crash.
            auto* p = qobject_cast<TFmPreviewFiles*>(&shown);
            if (p) {
                // The values are copied out while the preview is open, because the dialog can't be
                // relied on once the handler has returned.
                title = p->windowTitle();
                trailer = p->PrintTrailer();
            }
            return int(QDialog::Accepted);
        });
        // The slot is called directly, so it runs whatever the state of its button, which is
        // disabled at status 3.
        sentDialog->OpenSentClick();
        QCOMPARE(dialogs.shown, QStringList{"FmPreviewFiles"});
        QCOMPARE(title, QStringLiteral("Реестр платежей за ночь"));
        QCOMPARE(trailer.size(), 5);
        QCOMPARE(trailer.last(), QStringLiteral("         ") + signer + QStringLiteral("             "));
    }

    // The print names a signer only where this workstation's sending kept one: not for an outgoing registry
    // received from the server because another workstation sent it, nor once such a one replaced what was sent
    // here.
    void aRegistryThisWorkstationDidNotSendNamesNoSigner()
    {
        Session s;
        const QString placeholder = QStringLiteral("         ФИО             ");
        // Opens the stored outgoing registry for step 1 and returns the fifth line of its print
        // trailer, where the signer stands. A failure to open comes back as text, so the
        // comparison that fails shows the reason.
        const auto signerLine = [] {
            testsupport::DialogScript dialogs;
            QStringList trailer;
            dialogs.then([&](QDialog& shown) {
                if (auto* p = qobject_cast<TFmPreviewFiles*>(&shown))
                    trailer = p->PrintTrailer();
                return int(QDialog::Accepted);
            });
            QString reason;
            if (OpenStoredRegistry(QStringLiteral("1"), QString(), kDay, TExchangeDirection::edOut, reason)
                != TOpenResult::Opened)
                return QStringLiteral("not opened: ") + reason;
            // value(4) gives an empty string when the trailer is shorter than five lines, where
            // plain indexing would be out of range.
            return trailer.value(4);
        };
        // Receives step 1 as an outgoing registry, so the server's copy lands on the same stored
        // files that sending writes.
        const auto receive = [&s] {
            s.Answer(QStringLiteral("get_registry"), QStringLiteral("get_registry_single_csv"));
            testsupport::DialogScript dialogs;
            dialogs.then([](QDialog&) { return int(QDialog::Accepted); });
            QString reason;
            return regexchange::ReceiveRegistry(QStringLiteral("1"), kDay, TExchangeDirection::edOut, reason);
        };
        // First state: the registry is here but was never sent from here, so the print keeps its
        // placeholder in place of a name.
        QCOMPARE(receive(), regexchange::TReceiveResult::Received);
        QCOMPARE(signerLine(), placeholder);

        const QString file = s.folders.filePath(QStringLiteral("out/payments.csv"));
        QVERIFY(WriteBytes(file, "account\tsum\n1\t10.50\n"));
        auto d = Dialog(1);
        s.demo.messages->files.enqueue(file);
        d->OneFileClick();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // Second state: after a send from this workstation the signer line holds the current
        // user's name with the same padding.
        QCOMPARE(signerLine(), QStringLiteral("         ") + dmApi->UserKey->GetUserName() + QStringLiteral("             "));

        s.demo.messages->answers << ui::Answer::Ok;   // the stored files are overwritten
        QCOMPARE(receive(), regexchange::TReceiveResult::Received);
        // Third state: the received copy has replaced the sent one, and the kept name must go with
        // it. If it stayed, the print would credit this user with a registry signed elsewhere.
        QCOMPARE(signerLine(), placeholder);
    }

    void severalFilesAreDescribedLastChosenFirst()
    {
        Session s;
        const QString a = s.folders.filePath(QStringLiteral("out/a.csv")), b = s.folders.filePath(QStringLiteral("out/b.txt"));
        QVERIFY(WriteBytes(a, "x\n1\n"));
        QVERIFY(WriteBytes(b, "y\n"));
        TFormSendFiles chooser(QStringLiteral("Документы (*.csv *.txt)"), QString());
        // One choice of two files, then one that repeats a listed file beside nothing new.
        s.demo.messages->fileLists << QStringList{a, b} << QStringList{b};
        chooser.AddClick();
        chooser.AddClick();
        chooser.AddClick();   // cancelled
        // The list keeps the order of choosing and holds b once, and the visible list must agree
        // with it.
        QCOMPARE(chooser.Files(), QStringList({a, b}));
        QCOMPARE(chooser.lbFiles->count(), 2);
        // A file of a listed name from another folder would become the same archive entry: refused.
        const QString otherA = s.folders.filePath(QStringLiteral("elsewhere/a.csv"));
        QVERIFY(WriteBytes(otherA, "z\n"));
        chooser.AddFiles({otherA});
        QCOMPARE(chooser.Files(), QStringList({a, b}));
        // The message gives the path of the file already listed, not of the refused one, so the
        // user can see what the name collides with.
        QCOMPARE(s.Boxes(), QStringList{QStringLiteral("E:Файл с именем a.csv уже выбран: ") + a});
        chooser.lbFiles->setCurrentRow(0);
        chooser.DeleteClick();
        // After the first deletion the remaining file moves up to row 0, so the same row is
        // selected again.
        chooser.lbFiles->setCurrentRow(0);
        chooser.DeleteClick();
        // With the list empty there is nothing to send or delete, so both buttons must be off.
        QVERIFY(!chooser.btnSend->isEnabled() && !chooser.btnDelete->isEnabled());

        auto d = Dialog(1);
        QString reason;
        // The list goes straight to SendRegistry, which reports through its return value and
        // reason instead of a box.
        QVERIFY2(d->SendRegistry({a, b}, reason), qPrintable(reason));
        TIniFile ini(s.Stored("1", TExchangeDirection::edOut, TMessagePartType::mptIni, kDay));
        // The description runs backwards through the list: for {a, b}, File_0 is b and File_1 is
        // a.
        QCOMPARE(ini.ReadString("File_0", "file_name", ""), b);
        QCOMPARE(ini.ReadString("File_1", "file_name", ""), a);
        // The default "-" would come back if the key were missing. An empty string therefore shows
        // that the key is written for b.txt, with no row count.
        QCOMPARE(ini.ReadString("File_0", "file_rows_count", "-"), QString());
    }

    void filesAreCheckedBeforeAnythingIsSent()
    {
        Session s;
        const QString empty = s.folders.filePath(QStringLiteral("out/empty.csv"));
        QVERIFY(WriteBytes(empty, QByteArray()));
        const QString missing = s.folders.filePath(QStringLiteral("out/missing.csv"));
        // The two files differ in folder and content but share the name r.csv, and both would need
        // the same entry in the archive.
        const QString one = s.folders.filePath(QStringLiteral("out/r.csv")), two = s.folders.filePath(QStringLiteral("old/r.csv"));
        QVERIFY(WriteBytes(one, "a\n1\n") && WriteBytes(two, "a\n2\n"));
        // Each case pairs a list of files with the exact reason expected. The cases share one
        // form, so a refused send must leave it able to take the next.
        const QList<std::pair<QStringList, QString>> cases = {
            {{one, two}, QStringLiteral("Два файла с одним именем: r.csv")},
            {{}, QStringLiteral("Перечень файлов на отправку пуст")},
            {{missing}, QStringLiteral("Файл не найден: ") + missing},
            {{empty}, QStringLiteral("Файл пуст: ") + empty},
        };
        auto d = Dialog(1);
        for (const auto& [files, text] : cases) {
            // A fresh string in each pass keeps the text of the previous case from satisfying this
            // one.
            QString reason;
            QVERIFY(!d->SendRegistry(files, reason));
            QCOMPARE(reason, text);
        }
        QCOMPARE(s.Sent(QStringLiteral("add_registry")).size(), 0);
        // The description is checked as well as the requests, because a refused list must not
        // leave one behind for a registry that was never sent.
        QVERIFY(!QFile::exists(s.Stored("1", TExchangeDirection::edOut, TMessagePartType::mptIni, kDay)));
    }

    void aSignerOrServerFailureStoresNothing()
    {
        Session s;
        const QString file = s.folders.filePath(QStringLiteral("out/payments.csv"));
        QVERIFY(WriteBytes(file, "a\n1\n"));
        auto d = Dialog(1);

        // The outside signing tool: a script that records its arguments and ends with the code of a file.
        const QString tool = s.folders.filePath(QStringLiteral("mespro.sh"));
        const QString args = s.folders.filePath(QStringLiteral("args.txt"));
        const QString code = s.folders.filePath(QStringLiteral("code.txt"));
        // Arguments are appended to one file and the exit code is read from another, so a code
        // file holding 3 makes the tool end with 3. The single quotes keep paths with spaces
        // whole.
        QVERIFY(WriteBytes(tool, QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexit $(cat '%2')\n").arg(args, code).toUtf8()));
        // Without the execute right the script couldn't start, and the failure would no longer be
        // the tool's own code 3.
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(WriteBytes(code, "3\n"));
        Session::Sign().SetSignType(QStringLiteral("SignalCom"));
        Session::Sign().SetParamMesPro(tool);
        const QString cert = s.folders.filePath(QStringLiteral("mespro/cert.pem"));
        QVERIFY(WriteBytes(cert, "cert"));
        // The script opens neither the certificate nor these folders; they are created so that the
        // settings below point at paths that exist.
        for (const char* sub : {"ca", "crl", "key", "pse"})
            QDir().mkpath(s.folders.filePath(QStringLiteral("mespro/") + QLatin1String(sub)));
        Session::Sign().SetParamCert(cert);
        Session::Sign().SetParamCa(s.folders.filePath(QStringLiteral("mespro/ca")));
        Session::Sign().SetParamCrl(s.folders.filePath(QStringLiteral("mespro/crl")));
        Session::Sign().SetParamKey(s.folders.filePath(QStringLiteral("mespro/key")));
        Session::Sign().SetParamPse(s.folders.filePath(QStringLiteral("mespro/pse")));
        QString reason;
        QVERIFY(!d->SendRegistry({file}, reason));
        QCOMPARE(reason, MessageProErrortoText(3));
        // Recorded arguments prove that the script did run, so the failure came from its exit code
        // and not from a tool that never started.
        QVERIFY(ReadBytes(args).size() > 0);
        // Signing comes before sending, so a signer that fails means the server hears nothing.
        QCOMPARE(s.Sent(QStringLiteral("add_registry")).size(), 0);

        // The server refuses: its text, and nothing stored.
        Session::Sign().SetSignType(QStringLiteral("SimpleHash"));
        // The key setting was pointed at the mespro/key folder for the outside tool, so it must go
        // back to the signing key before SimpleHash can sign. This attempt has to reach the server
        // to be refused there.
        Session::Sign().SetParamKey(s.signKey);
        s.Answer(QStringLiteral("add_registry"), QStringLiteral("add_registry_refused"));
        QVERIFY(!d->SendRegistry({file}, reason));
        // The user sees the server's own wording, passed on unchanged.
        QCOMPARE(reason, QStringLiteral("Реестр за этот день уже принят"));
        QVERIFY(!QFile::exists(s.Stored("1", TExchangeDirection::edOut, TMessagePartType::mptArchive, kDay)));
        QVERIFY(!QFile::exists(s.Stored("1", TExchangeDirection::edOut, TMessagePartType::mptIni, kDay)));
    }

    void aStoreThatFailsAfterAcceptanceIsReportedAsSent()
    {
        Session s;
        const QString file = s.folders.filePath(QStringLiteral("out/payments.csv"));
        QVERIFY(WriteBytes(file, "a\n1\n"));
        // A folder where the archive should go makes the store fail.
        QVERIFY(QDir().mkpath(s.Stored("1", TExchangeDirection::edOut, TMessagePartType::mptArchive, kDay)));
        auto d = Dialog(1);
        s.demo.messages->files.enqueue(file);
        d->OneFileClick();
        QCOMPARE(s.Sent(QStringLiteral("add_registry")).size(), 1);
        // A single box comes up: the error replaces the success message instead of following it.
        QCOMPARE(s.Boxes().size(), 1);
        QVERIFY2(s.Boxes().first().startsWith(QStringLiteral("E:Реестр подписан и отправлен, но не сохранен")),
                 qPrintable(s.Boxes().first()));
        // The server has the registry, so the form closes as accepted with status 3, where
        // choosing files is disabled. Staying at 1 would invite the user to send the same registry
        // twice.
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(d->Status(), 3);
    }

    void buttonsFollowTheStatus()
    {
        Session s;
        // Files can be chosen at 1 and again at 5, and what was sent can be opened at 4 and 5.
        // Skipping and marking as bad stay possible at each of the five statuses.
        struct Case
        {
            int status;
            bool files, open;
        } cases[] = {{1, true, false}, {2, false, false}, {3, false, false}, {4, false, true}, {5, true, true}};
        for (const Case& c : cases) {
            auto d = Dialog(c.status);
            QCOMPARE(d->btnFiles->isEnabled(), c.files);
            QCOMPARE(d->btnOpenSent->isEnabled(), c.open);
            QCOMPARE(d->btnShowSent->isEnabled(), c.open);
            QVERIFY(d->btnSkip->isEnabled() && d->btnBadRegistry->isEnabled());
        }
        auto accepted = Dialog(4);
        // Status 4 holds: a later SetStatus(1) is ignored, so a stale update can't reopen an
        // accepted registry for sending.
        accepted->SetStatus(1);
        QCOMPARE(accepted->Status(), 4);

        // A bad registry needs a comment; spaces are sent as given.
        auto d = Dialog(2);
        // No input is queued for this click, so there is no comment and the form refuses with a
        // message.
        d->BadRegistryClick();
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Необходимо указать комментарий!"));
        // Two spaces count as a comment and reach the server untrimmed, as "comment=  " below
        // shows.
        s.demo.messages->inputs.enqueue(QStringLiteral("  "));
        d->BadRegistryClick();
        const auto sent = s.Sent(QStringLiteral("set_registry_status"));
        // One request after two clicks means that the first click, without a comment, sent
        // nothing.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"date=2024-01-15", "step=1", "status=5", "comment=  "}));
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }
};

BREVANTO_QTEST(TestRegSend)

} // namespace tst_RegSend

#include "tst_RegSend.moc"
