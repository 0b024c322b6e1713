// The ATM list against the stand-in: the list's request, the actions on the current row and the silence of
// every action on an empty list, the acceptance toggle by the exact yes word, the owner of a commission,
// the remote-desktop start with its arguments apart, the counters dialog, the prints rendered to PDF, and
// the secrets of points, terminals and ATMs kept out of the logs.
#include "core/answers/LogRedaction.h"
#include "core/local/ConfigKRV.h"
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "network/NetworkOpeners.h"
#include "network/points/InfoBankomat.h"
#include "network/points/ListBankomat.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/PickListSupport.h"
#include "tests/support/FormLoad.h"
#include "tests/support/PdfText.h"
#include "tests/standin/AnswerWriter.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ListBankomat {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// `list`: the ATMs come from the handler the test installs instead of the demo's file.
void Serve(standin::Server& server, const std::function<standin::Answer()>& list = {})
{
    // The common handlers go in first, then the commands these tests depend on. A test that needs
    // another answer adds or scripts it after calling Serve.
    standin::installNetworkHandlers(server);
    // An empty std::function is false, so the default argument selects the file. The handler is
    // captured by value because it runs long after Serve has returned, once for each request.
    if (list)
        server.onCommand(QStringLiteral("getlist_bankomat"), [list](const standin::RecordedRequest&) { return list(); });
    else
        server.onCommandFixture(QStringLiteral("getlist_bankomat"), QStringLiteral("standin/network/getlist_bankomat.xml"));
    // The command name is also the name of its file: delete_bankomat is answered from
    // standin/network/delete_bankomat.xml.
    for (const char* cmd : {"delete_bankomat", "sub_setaccept_object", "getlist_bankomat_counters"})
        server.onCommandFixture(QLatin1String(cmd),
                                QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
    // Its answer lies in the operations folder, so it cannot join the loop above.
    server.onCommandFixture(QStringLiteral("sub_getlist_id"), QStringLiteral("standin/operations/sub_getlist_id.xml"));
}

// Each row needs three cells in the order of the columns: number, owner, acceptance, as in
// {"2003", "200300400500600", ""}. No rows still gives a successful answer with an empty table,
// not a refusal.
standin::Answer ListOf(const QList<QStringList>& rows)
{
    standin::AnswerTable table;
    table.name = QStringLiteral("bankomat");
    table.columns = {{QStringLiteral("num_point"), QStringLiteral("Номер точки")},
                     {QStringLiteral("id"), QStringLiteral("ID владельца")},
                     {QStringLiteral("accept"), QStringLiteral("Акцептован")}};
    table.rows = rows;
    standin::Answer a = standin::Answer::success();
    a.tables.append(table);
    return a;
}

// Finds the ATM by its number, so a test does not depend on row positions. The last comparison
// makes sure that moving the view also moved the record the actions read. A failed check leaves
// this helper only; the calling test runs on.
void Select(TfmListBankomat& s, const QString& point)
{
    const int row = s.FindRow(QStringLiteral("num_point"), point);
    QVERIFY(row >= 0);
    s.Grid()->View()->setCurrentIndex(s.Grid()->Model()->index(row, 1));
    QCOMPARE(s.CurrentValue(QStringLiteral("num_point")), point);
}

// The dialogs an action opens, recorded with their arguments; each answers `result`.
struct OpenedDialogs
{
    QList<QPair<QString, TOpenArgs>> opened;
    // Read through `this` at each opening, so a test can switch between saved and cancelled
    // dialogs from one click to the next.
    bool result = true;

    // The registered openers keep a pointer to this object, so it must stay in place while they
    // are registered. The registry is global and is emptied first, to leave only these two names
    // in it.
    OpenedDialogs()
    {
        Openers().Clear();
        for (const QString& name : QStringList{QStringLiteral("TfmRegPayterm"), QStringLiteral("TfmPointComiss")})
            Openers().RegisterDialog(name, [this, name](QWidget*, const TOpenArgs& args) {
                opened.append({name, args});
                return result;
            });
    }
    // Takes the openers out before the list they write to is destroyed.
    ~OpenedDialogs() { Openers().Clear(); }
};

} // namespace

class TestListBankomat : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup()
    {
        // The runners capture a test's locals by reference, so none may outlive its test, even one
        // that failed halfway.
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }

    void listRequestAndRegistration()
    {
        ServiceFixture f;
        QString reason;
        // The tests that expect the dealer's own number 100200 log in with the key file; the
        // others use the plain login.
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        Serve(*f.server);
        OpenedDialogs dialogs;
        TfmListBankomat s(nullptr);
        testsupport::Loaded(s);
        auto sent = RequestsOf(*f.server, QStringLiteral("getlist_bankomat"));
        // Loading the screen sends the list request exactly once, a baseline for the later counts.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/bankomat.py"));
        // With no filter set, uids goes out empty and active_only as "0", so the whole list comes.
        QCOMPARE(sent.first().param(QStringLiteral("uids")), QString());
        QCOMPARE(sent.first().param(QStringLiteral("active_only")), QStringLiteral("0"));
        QCOMPARE(s.DataSet()->RecordCount(), 3);
        // Filters never mark the refresh button here.
        s.edtId->setText(QStringLiteral("5"));
        s.cbActiveOnly->setChecked(true);
        QVERIFY(!s.ShowMarked());
        // Changing the filters alone sends nothing the test relies on; the explicit Refresh
        // carries both new values.
        QVERIFY(s.Refresh());
        sent = RequestsOf(*f.server, QStringLiteral("getlist_bankomat"));
        QCOMPARE(sent.last().param(QStringLiteral("uids")), QStringLiteral("5"));
        QCOMPARE(sent.last().param(QStringLiteral("active_only")), QStringLiteral("1"));
        s.cbActiveOnly->setChecked(false);

        // The filter's button (with the list's own number only: the users picker takes none): the chosen
        // subdealers replace the filter, and the list follows.
        f.api->UserKey->SetAccessComands({11421});
        // Answers with numbers only when asked for many subdealers. A call for a single one would
        // give an empty text and fail the comparison with the filter below.
        pickers::EntryPoints().GetSubdialer = [](bool many, QString& ids, QString&, QWidget*) {
            ids = many ? QStringLiteral("100000000000101,100000000000103") : QString();
            return true;
        };
        s.btnFindSubdealers->click();
        // These entry points are global and cleanup does not touch them, so they are reset as soon
        // as the click is done.
        pickers::EntryPoints() = {};
        QCOMPARE(s.edtId->text(), QStringLiteral("100000000000101,100000000000103"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).last().param(QStringLiteral("uids")),
                 QStringLiteral("100000000000101,100000000000103"));
        s.edtId->clear();

        // Own registration: the logged-in dealer owns it; a cancelled dialog fetches nothing.
        int lists = RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).size();
        // The recorded dialogs now report that nothing was saved.
        dialogs.result = false;
        s.RegisterOwnClick();
        QCOMPARE(dialogs.opened.size(), 1);
        QCOMPARE(dialogs.opened.last().first, QStringLiteral("TfmRegPayterm"));
        // FAct tells the dialog what to do: registration opens it with 4, editing an ATM with 5.
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("FAct")).toInt(), 4);
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("Fid")).toString(), QStringLiteral("100200"));
        QVERIFY(dialogs.opened.last().second.value(QStringLiteral("FBankomat")).toBool());
        // The list is fetched again only after a saved dialog: the count stays the same here and
        // grows by one after the edit below.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).size(), lists);

        // Editing the current ATM; saved, the list is fetched again.
        dialogs.result = true;
        Select(s, QStringLiteral("2002"));
        s.EditClick();
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("FAct")).toInt(), 5);
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("FNumTerm")).toString(), QStringLiteral("2002"));
        QVERIFY(dialogs.opened.last().second.value(QStringLiteral("FBankomat")).toBool());
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).size(), lists + 1);

        // A subdealer's registration: the picker's subdealer owns it and becomes the filter.
        SetModalRunner([](QDialog& d) {
            // The runner is handed whatever modal dialog opens, so the cast picks out the expected
            // one and any other is rejected.
            auto* picker = qobject_cast<TfmDlgSelectSubdealerOne*>(&d);
            if (!picker)
                return int(QDialog::Rejected);
            // Chosen by the stored number and not by position, so the order of the picker's list
            // does not matter.
            picker->cbId->setCurrentIndex(picker->cbId->findData(QStringLiteral("100000000000102")));
            // Takes the choice over as the OK button does; returning Accepted alone would not run
            // the button's code.
            picker->btnOkClick();
            return int(QDialog::Accepted);
        });
        s.RegisterSubdealerClick();
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("Fid")).toString(), QStringLiteral("100000000000102"));
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("FAct")).toInt(), 4);
        QCOMPARE(s.edtId->text(), QStringLiteral("100000000000102"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).last().param(QStringLiteral("uids")),
                 QStringLiteral("100000000000102"));
        // Picker closed without a choice: nothing opens.
        const int opened = dialogs.opened.size();
        SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
        s.RegisterSubdealerClick();
        QCOMPARE(dialogs.opened.size(), opened);
        // The picker is shared beyond this screen, so it is dropped before this test's fixture and
        // server go away.
        DropSharedSubdealerPicker();
    }

    void emptyListActionsAreSilent()
    {
        ServiceFixture f;
        f.LogIn();
        // A successful answer without rows. The load thus completes, and the silence below comes
        // from the empty list, not from a failed request.
        Serve(*f.server, [] { return ListOf({}); });
        OpenedDialogs dialogs;
        TfmListBankomat s(nullptr);
        testsupport::Loaded(s);
        QVERIFY(s.WasShow());
        QVERIFY(!s.HasRows());
        // Counted after the load and over all commands, so a request of any kind from the actions
        // below would show.
        const int before = f.server->requestCount();
        f.api->Print->ShowReport = [](TReport&, QString&) {
            // Stops the whole run at once if a print starts. The return after it only gives the
            // lambda its bool type.
            qFatal("no print on an empty list");
            return false;
        };
        s.EditClick();
        s.CountersClick();
        s.CommissionClick();
        s.AcceptClick();
        s.DeleteClick();
        s.RemoteControlClick();
        s.PrintClick(true);
        s.PrintClick(false);
        s.PrintGridClick();
        // Put back before the fixture goes, so no later print can reach the aborting hook.
        f.api->Print->ShowReport = nullptr;
        QCOMPARE(f.server->requestCount(), before);
        QCOMPARE(dialogs.opened.size(), 0);
        QCOMPARE(Boxes(*m_messages), QStringList());
    }

    void acceptanceByTheExactYesWord()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, [] {
            // Five spellings: the exact word, lower case, a trailing blank, the opposite word and
            // nothing. Only the first may count as accepted.
            return ListOf({{"1", "", "Да"}, {"2", "", "да"}, {"3", "", "Да "}, {"4", "", "Нет"}, {"5", "", ""}});
        });
        QCOMPARE(f.api->yes_text, QStringLiteral("Да"));
        TfmListBankomat s(nullptr);
        testsupport::Loaded(s);
        // The request carries the opposite of the current state. "Да" reads as accepted and sends
        // 0; the other four read as not accepted and send 1.
        const QStringList expected = {"0", "1", "1", "1", "1"};
        for (int i = 0; i < expected.size(); ++i) {
            const QString point = QString::number(i + 1);
            Select(s, point);
            s.AcceptClick();
            const auto sent = RequestsOf(*f.server, QStringLiteral("sub_setaccept_object"));
            // The running count proves that each click sends exactly one request.
            QCOMPARE(sent.size(), i + 1);
            QCOMPARE(sent.last().path, QStringLiteral("/semtra/subdealer.py"));
            QStringList names = sent.last().names();
            // Takes two names from terminal_num on, so accept must follow it directly, while
            // fields sent before them do not matter.
            QCOMPARE(names.mid(names.indexOf(QStringLiteral("terminal_num")), 2), (QStringList{"terminal_num", "accept"}));
            QCOMPARE(sent.last().param(QStringLiteral("terminal_num")), point);
            QCOMPARE(sent.last().param(QStringLiteral("accept")), expected.at(i));
        }
        QCOMPARE(Boxes(*m_messages).first(), QStringLiteral("I:Акцепт объекта изменен."));

        // A refusal shows the server's text in the error box and fetches nothing.
        const int lists = RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).size();
        // The scripted step replaces the answer that would otherwise come from the file, and the
        // list count was taken just above to show that nothing is fetched after it.
        f.server->script(QStringLiteral("sub_setaccept_object"), {standin::Step::retryCode(5, QStringLiteral("Нет прав"))});
        // Drops the boxes of the five successful toggles, so that the refusal must be the only one
        // left.
        m_messages->shown.clear();
        s.AcceptClick();
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:Нет прав")});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).size(), lists);
    }

    void commissionOwnerAndDeletion()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        Serve(*f.server, [] {
            // One ATM of the logged-in dealer, one of another owner and one numbered "-1", to
            // cover the three ways the commission action goes.
            return ListOf({{"2001", "100200", "Да"}, {"2003", "200300400500600", ""}, {"-1", "100200", ""}});
        });
        OpenedDialogs dialogs;
        TfmListBankomat s(nullptr);
        testsupport::Loaded(s);
        const int lists = RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).size();

        Select(s, QStringLiteral("2001"));
        s.CommissionClick();
        QCOMPARE(dialogs.opened.last().first, QStringLiteral("TfmPointComiss"));
        // For the dealer's own ATM the owner is passed empty; for someone else's, the owner's
        // number goes along, as checked below.
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("id")).toString(), QString());
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("point")).toString(), QStringLiteral("2001"));
        Select(s, QStringLiteral("2003"));
        s.CommissionClick();
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("id")).toString(), QStringLiteral("200300400500600"));
        QCOMPARE(dialogs.opened.last().second.value(QStringLiteral("point")).toString(), QStringLiteral("2003"));
        // A row numbered -1 can be selected, but its commission opens nothing: the count stays at
        // the two dialogs opened before.
        Select(s, QStringLiteral("-1"));
        s.CommissionClick();
        QCOMPARE(dialogs.opened.size(), 2);
        // The commission never fetches the list again.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).size(), lists);

        // Deletion asks first; cancelled, nothing is sent.
        Select(s, QStringLiteral("2003"));
        // Queued ahead of the click, since the question is answered while DeleteClick is still
        // running.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        s.DeleteClick();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("delete_bankomat")).size(), 0);
        const QString question = Boxes(*m_messages).last();
        // The question ends with the number of the ATM, so the user sees which one is about to go.
        QCOMPARE(question, QStringLiteral("C:") + picklists::LangText(QStringLiteral("message725")) + QStringLiteral("2003?"));
        // The queue is empty now, and the recorder's default answer lets the deletion through.
        s.DeleteClick();
        const auto deleted = RequestsOf(*f.server, QStringLiteral("delete_bankomat"));
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.last().path, QStringLiteral("/semtra/bankomat.py"));
        QCOMPARE(deleted.last().param(QStringLiteral("num_term")), QStringLiteral("2003"));
        QCOMPARE(Boxes(*m_messages).last(), QStringLiteral("I:Банкомат удален."));
        // One more list request than before: a completed deletion refreshes the list, the
        // cancelled one did not.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_bankomat")).size(), lists + 1);
    }

    void remoteControl()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        // The handler below reads both by reference, so each step of the test changes what the
        // server will answer next. The password holds a quote and a blank, which would break if
        // the arguments were joined into one command line.
        QString remoteId = QStringLiteral("123456789"), remotePassword = QStringLiteral("s3cr\"et pw");
        f.server->onCommand(QStringLiteral("getparams_bankomat"), [&](const standin::RecordedRequest&) {
            standin::AnswerTable table;
            table.name = QStringLiteral("bankomat");
            table.columns = {{QStringLiteral("remote_id"), QStringLiteral("ID")},
                             {QStringLiteral("remote_password"), QStringLiteral("Пароль")}};
            table.rows = {{remoteId, remotePassword}};
            standin::Answer a = standin::Answer::success();
            a.tables.append(table);
            return a;
        });
        TfmListBankomat s(nullptr);
        testsupport::Loaded(s);
        Select(s, QStringLiteral("2002"));

        // A stand-in for the remote-desktop program: it writes the arguments it got, one a line. Made under the
        // working folder, which may run programs where the system's temporary folder may not.
        QTemporaryDir dir(QDir::current().filePath(QStringLiteral("ammy-XXXXXX")));
        // The blank in the name checks that the program's path, too, is started as one piece.
        const QString program = dir.filePath(QStringLiteral("AA v3.sh"));
        const QString record = dir.filePath(QStringLiteral("args.txt"));
        {
            // The inner block closes the file, and so writes it out, before anything tries to run
            // it.
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The script writes to a .part file and renames it at the end. Whoever sees the record
            // under its final name therefore finds it complete.
            script.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toUtf8()
                          + ".part'\nmv '" + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n"));
        }
        // A newly written file has no execute right, and without it the program could not be
        // started.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Follows the program's choice of settings file: the one ConfigKRV names if there is one,
        // else Options.ini in the settings folder.
        const QString ini = f.api->ConfigKRV ? f.api->ConfigKRV->ConfigFileName
                                             : f.api->PathSettings + QStringLiteral("Options.ini");
        // Opens the file anew at every call, so it reads what is stored on disk at that moment and
        // not an earlier copy.
        const auto storedPath = [&] {
            return TIniFile(ini).ReadString(QStringLiteral("AmmyProgram"), QStringLiteral("path"), QString());
        };

        // No path yet and the question cancelled.
        int asked = 0;
        bool fileButton = true;
        QString answer;
        SetModalRunner([&](QDialog& d) {
            auto* input = qobject_cast<TFmInput*>(&d);
            if (!input)
                return int(QDialog::Rejected);
            ++asked;
            // Gathered over all openings: a single dialog without the file button leaves this
            // false for good.
            fileButton = fileButton && input->FileButtonVisible();
            // An empty answer plays a user who cancels; any other text is typed in and accepted.
            if (answer.isEmpty())
                return int(QDialog::Rejected);
            input->edtInput->setText(answer);
            return int(QDialog::Accepted);
        });
        s.RemoteControlClick();
        QCOMPARE(asked, 1);
        QVERIFY(fileButton);
        // Cancelled, the question leaves no path, so the message ends after its colon and nothing
        // is stored.
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:AmmyProgram not found:")});
        QCOMPARE(storedPath(), QString());
        // The connection parameters are asked for by the number of the current ATM, even in this
        // round where no program could be started.
        const auto params = RequestsOf(*f.server, QStringLiteral("getparams_bankomat"));
        QCOMPARE(params.last().path, QStringLiteral("/semtra/bankomat.py"));
        QCOMPARE(params.last().param(QStringLiteral("num_term")), QStringLiteral("2002"));

        // Given, it is stored and the program gets its arguments apart, the password's quote and blank kept.
        m_messages->shown.clear();
        // From here on the runner types this path, so the second click gets through to the start.
        answer = program;
        s.RemoteControlClick();
        QCOMPARE(asked, 2);
        QCOMPARE(storedPath(), program);
        QCOMPARE(Boxes(*m_messages), QStringList());
        // The program runs in a process of its own and finishes some time after the click returns,
        // hence the polling.
        QTRY_VERIFY(QFile::exists(record));
        {
            QFile got(record);
            QVERIFY(got.open(QIODevice::ReadOnly));
            // Splitting on line ends gives exactly four arguments. Had the password been split at
            // its blank there would be five, and with its quote lost the last would differ.
            QCOMPARE(QString::fromUtf8(got.readAll()).split(u'\n', Qt::SkipEmptyParts),
                     (QStringList{"-connect", "123456789", "-password", "s3cr\"et pw"}));
        }
        // Removed so that the later checks can prove by its absence that nothing was started
        // again.
        QFile::remove(record);

        // Stored, it is not asked again; an ID that is not digits starts nothing.
        for (const QString& bad : {QStringLiteral("12 34"), QStringLiteral("1; rm -rf x"), QStringLiteral("-9")}) {
            // A blank inside, shell text and a leading minus, which the program could take for an
            // option: none consists of digits only, so each ends in one error box.
            remoteId = bad;
            m_messages->shown.clear();
            s.RemoteControlClick();
            QCOMPARE(m_messages->shown.size(), 1);
            QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
        }
        QCOMPARE(asked, 2);
        // An absence cannot be polled for, so a wrongly started program gets a moment to leave its
        // record before the check.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(record));

        // Without the ID the message masks a present password and never shows it.
        remoteId.clear();
        m_messages->shown.clear();
        s.RemoteControlClick();
        // Three stars for a present password and nothing between the quotes for a missing one, so
        // the message still tells which of the two is absent.
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral(
                     "E:Отсутствует ID или пароль к удаленному банкомату.\r(AmmyID: \"\", AmmyPass: \"***\")")});
        remoteId = QStringLiteral("42");
        // The opposite case: the ID is there and is shown as it is, while the empty password
        // leaves its quotes empty.
        remotePassword.clear();
        m_messages->shown.clear();
        s.RemoteControlClick();
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral(
                     "E:Отсутствует ID или пароль к удаленному банкомату.\r(AmmyID: \"42\", AmmyPass: \"\")")});

        // A stored path that names no file.
        QString why;
        // Written straight into the settings file, past the question, to act like a program that
        // was moved away after its path had been stored.
        QVERIFY(TIniFile(ini).WriteString(QStringLiteral("AmmyProgram"), QStringLiteral("path"),
                                          dir.filePath(QStringLiteral("gone.exe")), why));
        // Both values must be present again, or the message about a missing ID or password would
        // be shown instead.
        remotePassword = QStringLiteral("pw");
        m_messages->shown.clear();
        s.RemoteControlClick();
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:AmmyProgram not found:") + dir.filePath(QStringLiteral("gone.exe"))});
        // A stored path that no longer fits is reported with its name; the user is not asked for
        // another one.
        QCOMPARE(asked, 2);
        QVERIFY(!QFile::exists(record));
    }

    void countersDialog()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmListBankomat s(nullptr);
        testsupport::Loaded(s);
        int shown = 0;
        QStringList rows;
        QColor total, odd, even;
        QStringList edits;
        bool retractSumHidden = false;
        int currentRow = -1;
        // Runs while the dialog is open and copies what it shows into the variables above. The
        // checks wait until the click has returned, because QCOMPARE returns without a value and
        // cannot stand in a lambda that returns int.
        SetModalRunner([&](QDialog& d) {
            auto* dialog = qobject_cast<TfrmInfoBankomat*>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            ++shown;
            QTableWidget* g = dialog->grdCassettes;
            rows.clear();
            for (int r = 0; r < g->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < g->columnCount(); ++c)
                    cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
                rows << cells.join(u'|');
            }
            // Rows 0 and 1 stand for the two alternating colours, and the last row is the total
            // with a colour of its own.
            even = g->item(0, 1)->background().color();
            odd = g->item(1, 1)->background().color();
            total = g->item(g->rowCount() - 1, 1)->background().color();
            if (shown == 1) {
                // The picture is a by-product: its result is not checked, so a missing folder
                // fails nothing.
                d.grab().save(QStringLiteral("/tmp/shots/atm_counters.png"));
                // Read before another ATM is chosen below, because that choice loads new counters
                // into the same fields.
                edits = QStringList{dialog->edtRejectCount->text(), dialog->edtRejectSum->text(),
                                    dialog->edtRetractCount->text(), dialog->edtCashCount->text(),
                                    dialog->edtCashSum->text(), dialog->edtLastCardCount->text(),
                                    dialog->edtRejectCardCount->text()};
                retractSumHidden = dialog->edtRetractSum->isHidden();
                currentRow = g->currentRow();
                // Another ATM chosen: its counters are fetched.
                dialog->cbNumPoint->setCurrentIndex(dialog->cbNumPoint->findData(QStringLiteral("2002")));
            }
            return int(QDialog::Rejected);
        });
        Select(s, QStringLiteral("2003"));
        s.CountersClick();
        QCOMPARE(shown, 1);
        const auto counters = RequestsOf(*f.server, QStringLiteral("getlist_bankomat_counters"));
        // One request on opening, for the ATM selected in the list, and one after the other ATM
        // was chosen inside the dialog.
        QCOMPARE(counters.size(), 2);
        QCOMPARE(counters.at(0).path, QStringLiteral("/semtra/bankomat.py"));
        QCOMPARE(counters.at(0).param(QStringLiteral("num_point")), QStringLiteral("2003"));
        QCOMPARE(counters.at(1).param(QStringLiteral("num_point")), QStringLiteral("2002"));
        QCOMPARE(edits, (QStringList{"12", "6\u00A0500,00", "2", "140", "98\u00A0000,00", "35", "3"}));
        QVERIFY(retractSumHidden);
        QCOMPARE(currentRow, 0);
        // Four cassettes and the total row.
        QCOMPARE(rows.size(), 5);
        // The sums are value times count: 100 × 2000 is 200 000 and 100 × 1520 is 152 000.
        QCOMPARE(rows.at(0), QStringLiteral("1|100|2000|200\u00A0000|1520|152\u00A0000|2001.01"));
        // 5000 × 200 is 1 000 000 and 5000 × 145 is 725 000, which shows the grouping of thousands
        // in longer numbers.
        QCOMPARE(rows.at(3), QStringLiteral("4|5000|200|1\u00A0000\u00A0000|145|725\u00A0000|2001.04"));
        // Only the two sum columns are totalled. The number, the value, the counts and the last
        // column stay empty.
        QCOMPARE(rows.at(4), QStringLiteral("|Итого||2\u00A0950\u00A0000||1\u00A0977\u00A0000|"));
        QCOMPARE(even, QColor(Qt::white));
        QCOMPARE(odd, QColor(0xDC, 0xFF, 0xDC));
        QCOMPARE(total, QColor(0xFF, 0xEF, 0xEF));

        // A failed load shows the reason and no dialog.
        f.server->script(QStringLiteral("getlist_bankomat_counters"), {standin::Step::retryCode(4, QStringLiteral("Нет связи"))});
        m_messages->shown.clear();
        TfrmInfoBankomat dialog;
        // Called directly, without the list screen. The load fails, so the runner is never reached
        // and the counter of shown dialogs stays at 1.
        QVERIFY(!dialog.Execute(QStringLiteral("2001")));
        QCOMPARE(shown, 1);
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:Нет связи")});
        // Without cassettes one row says so; the ATM list holds the user's ATMs, accepted or not.
        QCOMPARE(dialog.grdCassettes->rowCount(), 1);
        QCOMPARE(dialog.grdCassettes->item(0, 1)->text(), QStringLiteral("Нет данных"));
        const auto points = RequestsOf(*f.server, QStringLiteral("getlist_point"));
        QCOMPARE(points.last().param(QStringLiteral("type_point")), QStringLiteral("6"));
        QCOMPARE(points.last().param(QStringLiteral("accept")), QStringLiteral("-1"));
        // The number is stored as the item's data, which is also how the runner above finds an ATM
        // to switch to.
        QCOMPARE(dialog.cbNumPoint->itemData(0).toString(), QStringLiteral("2001"));
    }

    void prints()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmListBankomat s(nullptr);
        testsupport::Loaded(s);
        // The flag selects the print: true gives the balances, false the list, each with a data
        // source under its own name.
        auto balances = s.PrintSources(true);
        QCOMPARE(balances.size(), 1);
        QCOMPARE(balances.first()->Name(), QStringLiteral("frxUserDataSet"));
        QCOMPARE(balances.first()->RowCount(), 3);
        // mPP numbers the rows from 1 while the source counts them from 0, so row 2 prints as 3.
        QCOMPARE(balances.first()->Value(2, QStringLiteral("mPP")).toInt(), 3);
        QCOMPARE(balances.first()->Value(2, QStringLiteral("mID")).toString(), QStringLiteral("200300400500600"));
        QCOMPARE(balances.first()->Value(0, QStringLiteral("mBalance")).toString(), QStringLiteral("1\u00A0250\u00A0000,00"));
        auto list = s.PrintSources(false);
        QCOMPARE(list.first()->Name(), QStringLiteral("frxUserDataSetList"));
        QCOMPARE(list.first()->Value(2, QStringLiteral("mAgent")).toString(), QStringLiteral("ИП Субдилеров"));
        // A value the ATM does not have comes out as empty text.
        QCOMPARE(list.first()->Value(2, QStringLiteral("mMap")).toString(), QString());

        QTemporaryDir out;
        int printed = 0;
        // Replaces the preview by an export to PDF. The files are numbered in the order of the
        // prints, so 1.pdf, 2.pdf and 3.pdf below depend on the order of the three clicks.
        f.api->Print->ShowReport = [&](TReport& report, QString& err) {
            ++printed;
            return report.ExportToPdf(out.filePath(QString::number(printed) + QStringLiteral(".pdf")), err);
        };
        const QString money = f.api->PathReport + QStringLiteral("BankomatMoney.fr3");
        // An earlier run may have left the template in place, and the missing file is what this
        // step needs.
        QFile::remove(money);
        s.PrintClick(true);
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:Файл не найден: ") + money});
        // The missing template is noticed before the report is shown, so the hook has not run at
        // all.
        QCOMPARE(printed, 0);

        QDir().mkpath(f.api->PathReport);
        for (const char* name : {"BankomatMoney.fr3", "AtmList.fr3"}) {
            // QFile::copy never overwrites, so an existing copy has to go first or the copy fails.
            QFile::remove(f.api->PathReport + QLatin1String(name));
            QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/") + QLatin1String(name),
                                f.api->PathReport + QLatin1String(name)));
        }
        m_messages->shown.clear();
        // The order matters: balances become file 1, the list file 2 and the grid file 3.
        s.PrintClick(true);
        s.PrintClick(false);
        s.PrintGridClick();
        QCOMPARE(Boxes(*m_messages), QStringList());
        QCOMPARE(printed, 3);
        const QString moneyText = testsupport::PdfLayoutText(out.filePath(QStringLiteral("1.pdf")));
        // Checked first, so that a missing tool is reported as such and not as a text missing from
        // the report.
        QVERIFY2(!moneyText.isEmpty(), "pdftotext is missing or failed");
        QVERIFY(moneyText.contains(QStringLiteral("БАЛАНСЫ БАНКОМАТОВ")));
        // The balance in the program's form; the PDF reader may give its no-break blanks as plain ones.
        QVERIFY(QString(moneyText).replace(QChar(0x00A0), u' ').contains(QStringLiteral("1 250 000,00")));
        QVERIFY(moneyText.contains(QStringLiteral("Банкомат Химки")));
        QVERIFY(moneyText.contains(QStringLiteral("Страница 1 из 1")));
        const QString listText = testsupport::PdfLayoutText(out.filePath(QStringLiteral("2.pdf")));
        QVERIFY(listText.contains(QStringLiteral("СПИСОК БАНКОМАТОВ")));
        QVERIFY(listText.contains(QStringLiteral("ИП Субдилеров")));
        QVERIFY(listText.contains(QStringLiteral("RUB01000000000000002")));
        const QString gridText = testsupport::PdfLayoutText(out.filePath(QStringLiteral("3.pdf")));
        QVERIFY(gridText.contains(QStringLiteral("Банкомат на Тверской")));
        // Removed for the same reason as the templates: copying does not replace an older file.
        QFile::remove(QStringLiteral("/tmp/shots/atm_balances.pdf"));
        QFile::copy(out.filePath(QStringLiteral("1.pdf")), QStringLiteral("/tmp/shots/atm_balances.pdf"));
        // The hook holds references to the folder and the counter of this test, so it is taken out
        // once the prints are done.
        f.api->Print->ShowReport = nullptr;

        // The screen as the demo shows it.
        s.resize(1300, 600);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        // Leaves time for the first painting before the picture is taken.
        QTest::qWait(50);
        s.grab().save(QStringLiteral("/tmp/shots/atm_list.png"));
    }

    void openersAndAcceptItemByRight()
    {
        // Emptied first, so the two screens found below can only come from RegisterNetworkOpeners.
        Openers().Clear();
        RegisterNetworkOpeners();
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmListBankomat")));
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmAdmAcceptPoints")));
        // The registry is global; leaving it full would let this test influence the ones after it.
        Openers().Clear();

        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        {
            // The first screen is loaded without the right and destroyed at the end of the block;
            // a new one is then built with the right in place.
            TfmListBankomat s(nullptr);
            testsupport::Loaded(s);
            QVERIFY(!s.miAccept->isVisible());
        }
        f.api->UserKey->SetAccessComands({TfmListBankomat::AcceptCommand, 11421});   // and the list's own
        TfmListBankomat s(nullptr);
        testsupport::Loaded(s);
        QVERIFY(s.miAccept->isVisible());
        QCOMPARE(s.miRemote->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    }

    void secretsStayOutOfTheLogs()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getparams_bankomat"), [](const standin::RecordedRequest&) {
            standin::Answer a = standin::Answer::success();
            // The answer carries secrets in two shapes, as a single value here and as table cells
            // below, because both must be masked in the log.
            a.value(QStringLiteral("password_point"), QStringLiteral("ANSWER-POINT-PW"));
            a.tables.append({QStringLiteral("bankomat"),
                             {{QStringLiteral("remote_id"), QStringLiteral("ID")},
                              {QStringLiteral("remote_password"), QStringLiteral("Пароль")},
                              {QStringLiteral("term_password"), QStringLiteral("Пароль терминала")}},
                             {{QStringLiteral("424242"), QStringLiteral("ANSWER-REMOTE-PW"), QStringLiteral("ANSWER-TERM-PW")}}});
            return a;
        });
        // The request sends the same three names as the answer. The values differ by SENT and
        // ANSWER, so a failure names the direction that leaked.
        auto params = CreateHybridArray();
        params->SetItems(QStringLiteral("num_term"), QStringLiteral("2001"));
        params->SetItems(QStringLiteral("password_point"), QStringLiteral("SENT-POINT-PW"));
        params->SetItems(QStringLiteral("term_password"), QStringLiteral("SENT-TERM-PW"));
        params->SetItems(QStringLiteral("remote_password"), QStringLiteral("SENT-REMOTE-PW"));
        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QStringLiteral("Получение параметров банкомата"), QStringLiteral("getparams_bankomat"),
                                  QStringLiteral("semtra/bankomat.py"), params, 1, 0, res, err),
                 qPrintable(err));
        // The log is read back from its file, so everything still waiting to be written has to be
        // there first.
        f.api->Log()->Flush();
        QFile file(f.api->Log()->CurrentFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        // An ordinary field of the request and one of the answer must stay readable. They also
        // prove that the exchange was logged at all, without which the missing secrets would mean
        // nothing.
        QVERIFY(log.contains(QStringLiteral("num_term=2001")));
        QVERIFY(log.contains(QStringLiteral("<remote_id>424242</remote_id>")));
        for (const char* secret : {"SENT-POINT-PW", "SENT-TERM-PW", "SENT-REMOTE-PW", "ANSWER-POINT-PW",
                                   "ANSWER-REMOTE-PW", "ANSWER-TERM-PW"})
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
        // The names stay in the log with three stars in place of the value, and the rule that
        // decides this must know each of them.
        for (const char* name : {"password_point", "term_password", "remote_password"}) {
            QVERIFY2(log.contains(QLatin1String(name) + QStringLiteral("=***")), name);
            QVERIFY2(LogRedaction::IsSecretName(QLatin1String(name)), name);
        }
        // The answer itself keeps its values.
        QCOMPARE(res->GetAnswerValue(QStringLiteral("password_point")), QStringLiteral("ANSWER-POINT-PW"));
    }

private:
    // Shared with the message service, so a test can read and clear the boxes while the screen
    // goes on showing new ones.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestListBankomat)

} // namespace tst_ListBankomat

#include "tst_ListBankomat.moc"
