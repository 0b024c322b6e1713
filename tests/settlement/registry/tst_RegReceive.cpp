// Receiving a registry through the incoming step: a verified registry is stored with its description and
// status 3; a signature that fails, a declined overwrite or a damaged archive leave storage as it was; a
// damaged archive makes the error-status offer; a missing description table is told and the rest goes on.
#include "RegTesting.h"

#include "platform/IniFile.h"
#include "settlement/registry/FmEdRegExchangeIn.h"
#include "settlement/registry/FmShowDialog.h"
#include "settlement/registry/RegExchangeUtils.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RegReceive {

using namespace regtest;

namespace {

// The tests expect this day in three spellings: 2024-01-15 in the folder and the request, 20240115
// in the archive name, and 15.01.2024 in the text given to the dialog.
const QDate kDay(2024, 1, 15);

// The three files kept for one received registry, read as bytes so that one comparison before and
// after a step covers them together.
struct Stored
{
    QByteArray zip, sign, ini;
    // QByteArray treats a null and an empty array as equal, so Stored{} serves as "nothing is
    // stored". A missing file and an empty one can't be told apart here.
    bool operator==(const Stored& o) const { return zip == o.zip && sign == o.sign && ini == o.ini; }
};

// Only the step varies; the direction is fixed to incoming and the day to kDay. The default "3"
// matches the step that Dialog() gives its form.
Stored Read(Session& s, const char* step = "3")
{
    const QString st = QLatin1String(step);
    return {ReadBytes(s.Stored(st, TExchangeDirection::edIn, TMessagePartType::mptArchive, kDay)),
            ReadBytes(s.Stored(st, TExchangeDirection::edIn, TMessagePartType::mptSign, kDay)),
            ReadBytes(s.Stored(st, TExchangeDirection::edIn, TMessagePartType::mptIni, kDay))};
}

// Builds the form for step 3 and sets the status before handing it out, because the buttons that
// the tests look at follow the status.
std::unique_ptr<TFmEdRegExchangeIn> Dialog(int status)
{
    auto d = std::make_unique<TFmEdRegExchangeIn>(QStringLiteral("3"), QStringLiteral("Реестр зачислений банка"),
                                                  QStringLiteral("none"), QStringLiteral("15.01.2024 10:32:40"),
                                                  QStringLiteral("10:30:00"), kDay);
    d->SetStatus(status, true);
    return d;
}

} // namespace

class TestRegReceive : public QObject
{
    Q_OBJECT
private slots:
    void aVerifiedRegistryIsStoredAndTakesStatus3()
    {
        // Session is declared ahead of the dialog, so C++ destroys it after the dialog, and the
        // form never outlives the setup it works with.
        Session s;
        auto d = Dialog(2);
        // Status 2 means only the download is open: there is nothing to view yet and no result to
        // report, so those controls stay locked until the registry arrives.
        QVERIFY(d->btnDownload->isEnabled());
        QVERIFY(!d->btnOpen->isEnabled());
        QVERIFY(!d->rbSuccess->isEnabled());
        testsupport::DialogScript dialogs;
        QString shown;
        // The handler has to be in place before DownloadClick, because the result dialog is raised
        // and answered inside that call.
        dialogs.then([&](QDialog& dlg) {
            shown = static_cast<TFmShowDialog&>(dlg).lblText->text();
            return int(QDialog::Accepted);
        });
        d->DownloadClick();
        QCOMPARE(dialogs.shown, QStringList{"FmShowDialog"});
        const QString zip = s.Stored("3", TExchangeDirection::edIn, TMessagePartType::mptArchive, kDay);
        // The path is the storage root, the ISO day, "archive", then the step, the direction and
        // the compact day. Step 3 incoming gives R-3-IN~20240115.zip.
        QCOMPARE(zip, s.storage + QStringLiteral("/2024-01-15/archive/R-3-IN~20240115.zip"));
        QCOMPARE(shown, QStringLiteral("Файл скачен. Цифровая подпись корректна.\n") + zip);
        // The download itself moves the status from 2 to 3, and that move unlocks the result
        // buttons, the comment and the viewing buttons checked next.
        QCOMPARE(d->Status(), 3);
        QVERIFY(d->rbSuccess->isEnabled() && d->rbErrors->isEnabled() && d->memComment->isEnabled());
        QVERIFY(d->btnOpen->isEnabled() && d->btnShowInFolder->isEnabled());
        QVERIFY(d->btnRegenerate->isEnabled());
        QCOMPARE(d->lblStatus->text(), QStringLiteral("Получен корреспондентом"));

        const auto sent = s.Sent(QStringLiteral("get_registry"));
        QCOMPARE(sent.size(), 1);
        // QStringList compares element by element, so this fixes the order of the parameters as
        // well as their values.
        QCOMPARE(OwnParams(sent[0]), QStringList({"date=2024-01-15", "step=3", "sign_flag=0"}));
        const Stored stored = Read(s);
        // A zip file with entries opens with the bytes "PK", so this shows that the decoded
        // archive was stored and not its Base64 text.
        QVERIFY(stored.zip.startsWith("PK"));
        QVERIFY(!stored.sign.isEmpty());
        TIniFile ini(s.Stored("3", TExchangeDirection::edIn, TMessagePartType::mptIni, kDay));
        QCOMPARE(ini.ReadString("File_0", "file_name", ""), QStringLiteral("payments.csv"));
        QCOMPARE(ini.ReadString("File_1", "file_rows_count", ""), QStringLiteral("2"));
        QCOMPARE(ini.ReadString("File_2", "file_name_for_interface", ""), QStringLiteral("Пояснение"));
        // Sections are numbered from 0, so File_0 to File_2 present and File_3 absent means that
        // exactly three files are described.
        QVERIFY(!ini.SectionExists("File_3"));
        // The working copies made while receiving must be gone after a success too, not only after
        // a failure.
        QCOMPARE(QDir(PathTemporary()).entryList({"Registry-In*"}, QDir::Files), QStringList());
        Shot(*d, QStringLiteral("registry-incoming.png"));

        // The same registry again asks before it overwrites.
        s.demo.messages->answers.enqueue(ui::Answer::Ok);
        // Each successful download raises one result dialog, so the second one needs its own
        // handler. The overwrite question is a message box and takes its answer from the other
        // queue.
        dialogs.then([](QDialog&) { return int(QDialog::Accepted); });
        d->DownloadClick();
        QVERIFY(s.Boxes().last().startsWith(QStringLiteral("C:Файл ") + zip + QStringLiteral(" существует.")));
        QCOMPARE(Read(s), stored);
    }

    void aSignatureThatFailsOrADeclinedOverwriteLeavesStorageAsItWas()
    {
        Session s;
        auto d = Dialog(2);
        testsupport::DialogScript dialogs;
        dialogs.then([](QDialog&) { return int(QDialog::Accepted); });
        d->DownloadClick();
        const Stored good = Read(s);
        // Guards the comparisons below: if the first download had stored nothing, "unchanged"
        // would hold for empty files and prove nothing.
        QVERIFY(!good.zip.isEmpty());

        // A registry whose signature does not verify replaces nothing, after the overwrite was allowed.
        s.Answer(QStringLiteral("get_registry"), QStringLiteral("get_registry_bad_sign"));
        // A new form at status 2 is needed because the first has already moved on; only from 2 can
        // the test see that a failed download doesn't advance the status.
        auto again = Dialog(2);
        s.demo.messages->shown.clear();
        s.demo.messages->answers.enqueue(ui::Answer::Ok);
        again->DownloadClick();
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Sign not valid"));
        QCOMPARE(again->Status(), 2);
        QCOMPARE(Read(s), good);

        // Declining the overwrite keeps even the description of the stored archive.
        s.Answer(QStringLiteral("get_registry"), QStringLiteral("get_registry_no_table"));
        s.demo.messages->shown.clear();
        // (the missing description table is told first)
        s.demo.messages->answers << ui::Answer::Ok << ui::Answer::Cancel;
        again->DownloadClick();
        // This answer carries no description table. Had the description been written or removed
        // before the overwrite question, the ini part would now differ from the good copy.
        QCOMPARE(Read(s), good);
        QCOMPARE(again->Status(), 2);

        // And a first registry that fails leaves nothing at all.
        s.Answer(QStringLiteral("get_registry"), QStringLiteral("get_registry_bad_sign"));
        QString reason;
        // Nothing is stored for step 4, so no overwrite question comes and no answer is queued.
        // The call bypasses the form and reports its outcome by return value.
        QCOMPARE(regexchange::ReceiveRegistry(QStringLiteral("4"), kDay, TExchangeDirection::edIn, reason),
                 regexchange::TReceiveResult::Failed);
        QCOMPARE(Read(s, "4"), Stored{});
    }

    void aDamagedArchiveMakesTheErrorStatusOffer()
    {
        Session s;
        s.Answer(QStringLiteral("get_registry"), QStringLiteral("get_registry_broken"));
        auto d = Dialog(3);
        d->show();
        // Earlier requests are dropped so that the later count of set_registry_status covers this
        // download alone.
        s.demo.f.server->clearRequests();
        s.demo.messages->answers.enqueue(ui::Answer::Ok);
        d->DownloadClick();
        const QString offer = s.Boxes().last();
        // The detail between the fixed opening and the closing question is left unchecked; it is
        // only shown if the test fails.
        QVERIFY2(offer.startsWith(QStringLiteral("E?:Контейнер реестров поврежден: ")), qPrintable(offer));
        QVERIFY(offer.endsWith(QStringLiteral(".\nУстановить как ошибочный статус?")));
        // Accepting the offer only fills in the form: status 5, the reason as the comment and the
        // error result checked. Nothing goes to the server at this point, as the empty list of
        // requests below shows.
        QCOMPARE(d->Status(), 5);
        QVERIFY(d->memComment->toPlainText().startsWith(QStringLiteral("Контейнер реестров поврежден")));
        QVERIFY(d->rbErrors->isChecked());
        QVERIFY(!d->btnSaveStatus->isEnabled());
        QCOMPARE(s.Sent(QStringLiteral("set_registry_status")).size(), 0);
        QCOMPARE(Read(s), Stored{});

        // Declining the offer keeps the status.
        auto other = Dialog(3);
        // The server answer set above still holds, so this second form meets the same damaged
        // archive.
        s.demo.messages->answers.enqueue(ui::Answer::Cancel);
        other->DownloadClick();
        QCOMPARE(other->Status(), 3);
    }

    // Two entries of one name would unpack into one file: such an archive is refused as a damaged one, before
    // anything is stored.
    void anArchiveWithARepeatedNameIsRefused()
    {
        Session s;
        s.Answer(QStringLiteral("get_registry"), QStringLiteral("get_registry_same_names"));
        auto d = Dialog(3);
        // Cancel refuses the error status, which is why the form is still at 3 at the end.
        s.demo.messages->answers.enqueue(ui::Answer::Cancel);
        d->DownloadClick();
        QCOMPARE(s.Boxes().last(), QStringLiteral("E?:В контейнере реестров несколько файлов с именем payments.csv.\n"
                                                  "Установить как ошибочный статус?"));
        QCOMPARE(s.demo.messages->shown.last().title, QStringLiteral("Ошибка"));
        QCOMPARE(d->Status(), 3);
        QCOMPARE(Read(s), Stored{});
    }

    void aMissingDescriptionTableIsToldAndTheRegistryStillStored()
    {
        Session s;
        s.Answer(QStringLiteral("get_registry"), QStringLiteral("get_registry_no_table"));
        testsupport::DialogScript dialogs;
        dialogs.then([](QDialog&) { return int(QDialog::Accepted); });
        QString reason;
        QCOMPARE(regexchange::ReceiveRegistry(QStringLiteral("3"), kDay, TExchangeDirection::edIn, reason),
                 regexchange::TReceiveResult::Received);
        // One box and no queued answer: the notice doesn't decide anything. The declined overwrite
        // test queues an Ok for it only so that its Cancel reaches the next question.
        QCOMPARE(s.Boxes().size(), 1);
        QVERIFY(s.Boxes().first().startsWith(QStringLiteral("E:")));
        const Stored stored = Read(s);
        QVERIFY(!stored.zip.isEmpty());
        // The archive is kept without a description, so code that reads a stored registry must
        // cope with an empty or absent ini.
        QVERIFY(stored.ini.isEmpty());
    }

    void aStepThatIsNotANumberIsRefusedBeforeAnythingIsSent()
    {
        Session s;
        s.demo.f.server->clearRequests();
        QString reason;
        // The step becomes part of a file name, so it must be a number as a whole. "3/../x" starts
        // with a digit, and a check of the beginning alone would let it through to climb out of
        // the folder.
        QCOMPARE(regexchange::ReceiveRegistry(QStringLiteral("3/../x"), kDay, TExchangeDirection::edIn, reason),
                 regexchange::TReceiveResult::Failed);
        QCOMPARE(s.Boxes(), QStringList{"E:Неверный номер реестра: 3/../x"});
        QCOMPARE(s.demo.f.server->requestCount(), 0);
        // Either outcome is right: the storage folder was never made, or it exists and is empty.
        // Without NoDotAndDotDot the entries "." and ".." would make an empty folder look filled.
        QVERIFY(!QDir(s.storage).exists() || QDir(s.storage).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void savingTheResult()
    {
        Session s;
        auto d = Dialog(3);
        d->show();
        // Typing with no result chosen picks "Найдены ошибки" without enabling "Сохранить статус".
        d->memComment->setPlainText(QStringLiteral("x"));
        QVERIFY(d->rbErrors->isChecked());
        QVERIFY(!d->btnSaveStatus->isEnabled());
        d->memComment->clear();
        // click() acts as the user does and emits clicked(), unlike a check set from code.
        // Choosing the result this way enables saving, which typing a comment did not.
        d->rbErrors->click();
        QVERIFY(d->btnSaveStatus->isEnabled());
        d->SaveStatusClick();
        // An error result without a comment is turned down on the workstation, so no request is
        // made and the form stays open for the next try.
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Укажите подробную информацию об ошибке"));
        QCOMPARE(s.Sent(QStringLiteral("set_registry_status")).size(), 0);
        d->memComment->setPlainText(QStringLiteral("Строка 12"));
        d->SaveStatusClick();
        const auto sent = s.Sent(QStringLiteral("set_registry_status"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"date=2024-01-15", "step=3", "status=5", "comment=Строка 12"}));
        QCOMPARE(d->Status(), 5);
        // The form closes as accepted once the status has been sent, so its caller can tell a
        // saved result from a cancelled one.
        QCOMPARE(d->result(), int(QDialog::Accepted));

        // Status 6 cannot be downloaded; status 4 shows its result checked and disabled.
        auto skipped = Dialog(6);
        QVERIFY(!skipped->btnDownload->isEnabled());
        auto accepted = Dialog(4);
        QVERIFY(accepted->rbSuccess->isChecked() && !accepted->rbSuccess->isEnabled());
    }
};

BREVANTO_QTEST(TestRegReceive)

} // namespace tst_RegReceive

#include "tst_RegReceive.moc"
