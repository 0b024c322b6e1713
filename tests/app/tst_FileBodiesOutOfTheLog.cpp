// The screens that send or receive file bodies, each on its own road against the demo stand-in with the log on:
// registries with their signatures, the user's documents, printed forms, notices and the free report reach
// the server and the screen whole, and neither the log nor any other file of the log folder holds them.
#include "core/ThreadLog.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "operations/actions/FmGetTransactNotice.h"
#include "operations/reports/ReportFree.h"
#include "platform/MemTable.h"
#include "settlement/registry/FmEdRegExchangeIn.h"
#include "settlement/registry/FmEdRegExchangeOut.h"
#include "shell/ModalRunner.h"
#include "tests/settlement/registry/RegTesting.h"
#include "users/list/AdmListUsers.h"
#include "users/operations/GetListDocumentPrintType.h"
#include "users/operations/UserAccounts.h"
#include "users/regdata/FmRegData.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FileBodiesOutOfTheLog {

using namespace regtest;

namespace {

// Both registry dialogs are opened on this day, and the date-time texts handed to them spell the
// same 15.01.2024.
const QDate kDay(2024, 1, 15);

// The Base64 contents of an element of a demo answer.
QString FixtureElement(const QString& file, const QString& element)
{
    const QString text = QString::fromUtf8(ReadBytes(standin::Server::fixturesFolder() + QStringLiteral("/standin/") + file));
    // Matches only an element written without attributes and holding plain text; of several, the
    // first is taken. Without a match the result is empty, and the test's length check then fails
    // instead of searching the log for nothing.
    const QRegularExpression re(QStringLiteral("<") + element + QStringLiteral(">([^<]+)</") + element + u'>');
    return re.match(text).captured(1);
}

// Everything the log folder holds, every file of it.
QString LogFolderText()
{
    // Lines still waiting in the log's buffer would be missed by the reading below, and a body
    // among them would go unseen.
    dmApi->Log()->Flush();
    QString all;
    QDirIterator it(dmApi->LogDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += QString::fromUtf8(ReadBytes(it.next()));
    return all;
}

// The file types the login leaves, which the save dialogs offer.
void LoadFileTypes()
{
    // A file that can't be read is passed over without a word here: the file types are then simply
    // not set.
    IResultCMDPtr res;
    QString err;
    if (TLocalData::ReadDirect(standin::Server::fixturesFolder() + QStringLiteral("/standin/demo/getlist_files_info.xml"),
                               res, err))
        dmApi->SetFilesInfo(res->GetTables()->GetItemByName(QStringLiteral("type_files_info")));
}

// A piece long enough to tell the body, short enough to be found in a log line.
QString Piece(const QString& body) { return body.mid(body.size() / 3, 24); }

// Opens the user's registration data as an administrator and saves it unchanged.
void SaveUserDataUnchanged(const QString& uid)
{
    // The save is clicked only when both the user list and the data have loaded; the result of
    // loading the passports is not looked at. After a failed load nothing is saved, and the
    // callers notice it by the missing sub_set_user_info request.
    TFmRegData form;
    form.SetUser(uid, true);
    if (form.GetListUserZenk(uid)) {
        form.GetPassports(uid);
        if (form.GetData(uid))
            form.btnSave->click();
    }
}

// Makes the free report of the form file `name` holding `body`.
void MakeFreeReport(Session& s, QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    // The reason for a failed dictionary load is dropped; what the callers check is the request
    // that reaches the server.
    QString why;
    s.demo.LoadSessionDictionaries(why);
    const QString form = dir.filePath(name);
    WriteBytes(form, body);
    // Any dialog the report brings up is rejected at once, so the click below can't wait for a
    // user. The runner stays set on return, and the caller takes it off.
    SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
    // The form is one shared instance: its lists are refilled once the dictionaries are there, and
    // it is released at the end so that the next report starts with a new one.
    TfmFormReportFree* d = TfmFormReportFree::Instance();
    d->RefillLists();
    d->edtFile->setText(form);
    d->cbCurr->setCurrentIndex(0);
    d->btnMakeReport->click();
    TfmFormReportFree::ReleaseInstance();
}

// One screen's way to the server, with the commands that prove it was taken. The bodies come from
// the fixture when the server sends them, and from the recorded request when the screen does.
struct Road
{
    // Several commands are parted by a comma and a space. Each must have been sent, and the first
    // is the one looked up in the log.
    const char* cmd;
    // Drives the screen; returns the bodies that went to or came from the server.
    std::function<QStringList(Session&, QTemporaryDir&)> drive;
};

} // namespace

class TestFileBodiesOutOfTheLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InitGSxBigInt(); }
    // Qt Test calls this after each test function, also after one that a failed check ended early,
    // so no road's runner outlives its test.
    void cleanup() { SetModalRunner({}); }

    // Each road runs in a session of its own. Its commands must have been sent and its first
    // command logged before its bodies are searched for, since a road that did nothing would leave
    // a log without bodies too.
    void noScreenWritesAFileBodyIntoTheLog()
    {
        const QList<Road> roads = {
            {"get_registry",
             [](Session&, QTemporaryDir&) {
                 TFmEdRegExchangeIn d(QStringLiteral("3"), QStringLiteral("Реестр зачислений банка"), QStringLiteral("none"),
                                      QStringLiteral("15.01.2024 10:32:40"), QStringLiteral("10:30:00"), kDay);
                 d.SetStatus(2, true);
                 // The script has to be in place before the download click, whose dialog it
                 // accepts.
                 testsupport::DialogScript dialogs;
                 dialogs.then([](QDialog&) { return int(QDialog::Accepted); });
                 d.DownloadClick();
                 return QStringList{FixtureElement(QStringLiteral("settlement/get_registry.xml"), QStringLiteral("registry")),
                                    FixtureElement(QStringLiteral("settlement/get_registry.xml"), QStringLiteral("sign"))};
             }},
            {"add_registry",
             [](Session& s, QTemporaryDir& dir) {
                 const QString file = dir.filePath(QStringLiteral("out/payments.csv"));
                 WriteBytes(file, "account\tsum\n40817810000000000042\t10.50\n40817810000000000043\t20.00\n");
                 TFmEdRegExchangeOut d(QStringLiteral("Исходящий реестр"), QStringLiteral("1"),
                                       QStringLiteral("15.01.2024 9:00:00"), QStringLiteral("00:30:00"),
                                       QStringLiteral("Не сформирован"), QStringLiteral("Реестр платежей за ночь"), kDay,
                                       QStringLiteral("Документы (*.csv *.txt)"));
                 d.SetStatus(1);
                 // The screen asks for the file during the click, so the answer is queued first.
                 s.demo.messages->files.enqueue(file);
                 d.OneFileClick();
                 const standin::RecordedRequest r = s.Sent(QStringLiteral("add_registry")).value(0);
                 return QStringList{r.param(QStringLiteral("registry")), r.param(QStringLiteral("sign"))};
             }},
            {"sub_get_user_info, sub_set_user_info",
             [](Session& s, QTemporaryDir&) {
                 // A passport scan of a real size, as the server keeps it: the screen sends it back on saving.
                 const QString scan = QString::fromLatin1(QByteArray("%PDF-1.4 passport scan ").repeated(12).toBase64());
                 QByteArray answer = ReadBytes(standin::Server::fixturesFolder() + QStringLiteral("/standin/users/user_data.xml"));
                 // The fixture's own scan is 12 characters, under the 40 the test asks of a body.
                 // The new one encodes 12 times 23 bytes, 276 in all, as 368 characters. The colon
                 // is matched and put back, so what follows the scan in the field stays as it was.
                 answer.replace("JVBERi0xLjQ=:", scan.toLatin1() + ':');
                 s.demo.f.server->script(QStringLiteral("sub_get_user_info"), {standin::Step::raw(answer)});
                 SaveUserDataUnchanged(QStringLiteral("U00000000000042"));
                 const QString sent = s.Sent(QStringLiteral("sub_set_user_info")).value(0).param(QStringLiteral("scans"));
                 // Base64 has no colon, so the cut at the first one gives the whole scan as sent.
                 // The received and the sent copy are both searched for.
                 return QStringList{scan, sent.section(u':', 0, 0)};
             }},
            {"document_print",
             [](Session& s, QTemporaryDir& dir) {
                 TFmGetListDocumentPrintType d;
                 d.FUId = QStringLiteral("100000000000042");
                 // The entry at index 1 is picked, so the list needs two at least. With fewer
                 // nothing is requested, and the check for document_print fails.
                 if (d.LoadDocuments() && d.cbDocuments->count() > 1) {
                     s.demo.messages->files.enqueue(dir.filePath(QStringLiteral("anketa.pdf")));
                     s.demo.messages->answers.enqueue(ui::Answer::No);
                     d.cbDocuments->setCurrentIndex(1);
                     d.btnSaveClick();
                 }
                 return QStringList{FixtureElement(QStringLiteral("users/document_print.xml"), QStringLiteral("file_body"))};
             }},
            {"get_zenk_notice",
             [](Session& s, QTemporaryDir& dir) {
                 // Stands in for the user in the account picker: takes the first account and
                 // returns the result the select click leaves. Any other dialog, or a picker
                 // without accounts, is rejected.
                 SetModalRunner([](QDialog& d) {
                     auto* picker = qobject_cast<TFmUserAccounts*>(&d);
                     if (!picker || picker->cbAccounts->count() == 0)
                         return int(QDialog::Rejected);
                     picker->cbAccounts->setCurrentIndex(0);
                     picker->btnSelectClick();
                     return picker->result();
                 });
                 QWidget sheet;
                 auto* list = new TfmAdmListUsers(&sheet, &sheet);
                 if (list->Refresh() && list->DataSet()->RecordCount() > 0) {
                     list->DataSet()->SetRecNo(1);
                     // A folder is queued here, not a file name as on the document road.
                     s.demo.messages->files.enqueue(dir.path());
                     list->miFnsNoticeClick();
                 }
                 return QStringList{FixtureElement(QStringLiteral("users/get_zenk_notice.xml"), QStringLiteral("body"))};
             }},
            {"get_transact_notice",
             [](Session& s, QTemporaryDir&) {
                 QString why;
                 s.demo.LoadSessionDictionaries(why);
                 // The fixture's notice in place of the demo's, made of the request, so the body is known here.
                 s.demo.f.server->onCommandFixture(QStringLiteral("get_transact_notice"),
                                                   QStringLiteral("standin/operations/get_transact_notice.xml"));
                 TFmGetTransactNotice w;
                 w.InitForm();
                 w.edtTransactNum->setText(QStringLiteral("1000000000000102"));
                 w.btnOkClick();
                 return QStringList{
                     FixtureElement(QStringLiteral("operations/get_transact_notice.xml"), QStringLiteral("body"))};
             }},
            {"free_report",
             [](Session& s, QTemporaryDir& dir) {
                 MakeFreeReport(s, dir, QStringLiteral("форма.xml"), "<report name=\"Обороты\"><column>sum</column></report>");
                 // Only the report that comes back is searched for here; the form sent up is the
                 // next test's matter.
                 return QStringList{FixtureElement(QStringLiteral("operations/free_report.xml"), QStringLiteral("file"))};
             }},
        };
        // Leaks are gathered over all the roads and shown together, while a road that didn't run
        // properly stops the test at once.
        QStringList leaks;
        for (const Road& road : roads) {
            Session s;
            LoadFileTypes();
            QTemporaryDir dir;
            // Requests made while the session was set up are forgotten, so what is found
            // afterwards was sent by the screen.
            s.demo.f.server->clearRequests();
            const QStringList bodies = road.drive(s, dir);
            SetModalRunner({});
            const QStringList cmds = QString::fromLatin1(road.cmd).split(QStringLiteral(", "));
            for (const QString& cmd : cmds)
                QVERIFY2(!s.Sent(cmd).isEmpty(), qPrintable(cmd + QStringLiteral(" was not sent; boxes: ")
                                                             + s.Boxes().join(u'|')));
            const QString log = LogFolderText();
            // Shows that the log was on and that the text read covers this road; an empty log
            // would otherwise pass.
            QVERIFY2(log.contains(QStringLiteral("Post param buffer:[\r\tcmd=") + cmds.first()), road.cmd);
            for (const QString& body : bodies) {
                // Keeps the piece whole: a body of 40 characters gives the 24 from position 13 on.
                // It also stops an empty body, whose empty piece would be found in any text.
                QVERIFY2(body.size() >= 40, qPrintable(road.cmd + QStringLiteral(": body ") + body));
                if (log.contains(Piece(body)))
                    leaks << road.cmd + QStringLiteral(": ") + Piece(body);
            }
        }
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
    }

    // A body too short to look like one is told by its parameter: the user's document field by its FILE type, the
    // free report's form by its command. The server still gets it whole.
    void shortFileValuesOfRequestsGoAsTheirSize()
    {
        // A request whose file value is known beforehand, so its drive has nothing to return.
        struct Short
        {
            const char* cmd;
            const char* param;
            // What the sent parameter must begin with. Both bodies, 29 and 37 characters long, are
            // under the 40 asked for in the test above.
            QString body;
            std::function<void(Session&, QTemporaryDir&)> drive;
        };
        const QList<Short> roads = {
            {"sub_set_user_info", "scans", QStringLiteral("JVBERi0xLjQ=:7+Dx7+7w8i5wZGY="),
             [](Session&, QTemporaryDir&) { SaveUserDataUnchanged(QStringLiteral("U00000000000042")); }},
            {"free_report", "file", QStringLiteral("<report><column>sum</column></report>"),
             [](Session& s, QTemporaryDir& dir) {
                 // The same text as the body of this entry; the two must be changed together.
                 MakeFreeReport(s, dir, QStringLiteral("form.xml"), "<report><column>sum</column></report>");
             }},
        };
        for (const Short& road : roads) {
            Session s;
            LoadFileTypes();
            QTemporaryDir dir;
            s.demo.f.server->clearRequests();
            road.drive(s, dir);
            SetModalRunner({});
            const QString sent = s.Sent(QLatin1String(road.cmd)).value(0).param(QLatin1String(road.param));
            // Compared by its beginning, so the field may carry more after the body.
            QVERIFY2(sent.startsWith(road.body), qPrintable(QLatin1String(road.cmd) + QStringLiteral(": ") + sent
                                                            + QStringLiteral("; boxes: ") + s.Boxes().join(u'|')));
            const QString log = LogFolderText();
            QVERIFY2(log.contains(QStringLiteral("Post param buffer:[\r\tcmd=") + QLatin1String(road.cmd)), road.cmd);
            // Twelve characters are the whole scan up to its colon, and the form as far as
            // "<report><col".
            QVERIFY2(!log.contains(road.body.left(12)), road.cmd);
            // The parameter is still logged by name, with a value opening with "<". The form opens
            // with that sign as well, so for free_report it is the check above that tells the two
            // apart.
            QVERIFY2(log.contains(QLatin1String(road.param) + QStringLiteral("=<")), road.cmd);
        }
    }
};

BREVANTO_QTEST(TestFileBodiesOutOfTheLog)

} // namespace tst_FileBodiesOutOfTheLog

#include "tst_FileBodiesOutOfTheLog.moc"
