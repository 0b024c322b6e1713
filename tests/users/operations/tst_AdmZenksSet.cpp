// A user's accounts against the stand-in server: the management dialog's block operations, rename, copy and
// the windows it opens; the reason dialog; the account picker.
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/lists/ChildForm.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"
#include "users/operations/AdmZenksSet.h"
#include "users/operations/CommentWithBlockAccount.h"
#include "users/operations/UserAccounts.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmZenksSet {

using namespace standin;
using namespace usertest;
using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

// The tests give this id to the dialogs and expect it back as the single own parameter, uid, of
// the account list request.
const QString kUid = QStringLiteral("100000000000042");
const QString kIn = QStringLiteral("40817810000000000001");    // input blocked, output open
const QString kOut = QStringLiteral("40817810000000000002");   // input open, output blocked

// Holds the accounts as data that can change and answers from it, so a test can edit rows after
// Serve and see the effect on the next fetch. The handlers keep a pointer to this object, so it
// has to live as long as requests can still arrive.
struct TZenkServer
{
    // The values follow the column order given in Serve: zenk, name, summ, date_create, instat,
    // outstat, curr_text. In the two status columns "1" means open and "0" blocked, so kIn with
    // "0", "1" has its input blocked. One date has a time and the other does not, which gives the
    // picker both forms to read.
    QList<QStringList> rows{{kIn, "Основной", "1500.00", "2021-03-04 10:11:12", "0", "1", "RUB"},
                            {kOut, "Резерв", "20.50", "2022-11-30", "1", "0", "RUB"}};

    // With reasons set to false the reasons command gets no handler here, which leaves the test
    // free to script a failure for it.
    void Serve(ServiceFixture& f, bool reasons = true)
    {
        if (reasons)
            f.server->onCommand(QStringLiteral("getlist_fin_reasons_blocking"), [](const RecordedRequest&) {
                return WithTables({Table(QStringLiteral("fin_reasons_blocking"), {"code", "name"},
                                         {{"21", "Арест"}, {"22", "Проверка"}})});
            });
        // The rows are read when the request comes in, not when the handler is set.
        f.server->onCommand(QStringLiteral("adm_getlist_zenk"), [this](const RecordedRequest&) {
            return WithTables({Table(QStringLiteral("zenk_list"),
                                     {"zenk", "name", "summ", "date_create", "instat", "outstat", "curr_text"}, rows)});
        });
        // The new name is written into the rows, so a list fetched afterwards already carries it.
        // An unknown account changes nothing and is still answered with success.
        f.server->onCommand(QStringLiteral("rename_zenk"), [this](const RecordedRequest& r) {
            for (QStringList& row : rows)
                if (row[0] == r.param(QStringLiteral("zenk")))
                    row[1] = r.param(QStringLiteral("name"));
            return Answer::success();
        });
    }
};

// The reason dialog's step: choose the reason, type the comment, press "Ок".
DialogScript::Step Confirm(int reason, const QString& comment)
{
    // The arguments are captured by value because the step runs later, when the dialog opens and
    // this call has long returned.
    return [=](QDialog& d) {
        // The cast is unchecked, so this step may only be queued where the next dialog to open is
        // the reason dialog.
        auto& dialog = static_cast<TfmCommentWithBlockAccount&>(d);
        // This is a position in the list, not a reason code: with the reasons from Serve, position
        // 1 is sent as cause 22.
        dialog.cbReason->setCurrentIndex(reason);
        dialog.mComment->setPlainText(comment);
        dialog.btnOk->click();
        // The result comes from the dialog's own handling of the click. A fixed Accepted would
        // hide a check in the dialog that turned the input down.
        return dialog.result();
    };
}

// Finds a row by account number, so the tests do not depend on the order of rows in the table. It
// gives -1 when the account is absent, and callers pass the result on unchecked, so the account
// must be in the list.
int RowOf(const TMemTable& table, const QString& zenk)
{
    for (int r = 0; r < table.RecordCount(); ++r)
        if (table.Cell(r, table.FieldByName(QStringLiteral("zenk"))).toString() == zenk)
            return r;
    return -1;
}

// A stand-in of the account-entries screen of another subsystem.
class TFakeTransacts : public TChildForm
{
public:
    TFakeTransacts(QWidget* owner, QWidget* sheet, const TOpenArgs& args) : TChildForm(owner, sheet), Args(args)
    {
        // No test presses this button, yet one press is expected after opening, so it has to come
        // from the code that opens the screen. The object name lets that code find the button
        // without knowing this class.
        auto* show = new QPushButton(QStringLiteral("Показать"), this);
        show->setObjectName(QStringLiteral("btnShow"));
        connect(show, &QPushButton::clicked, this, [this] { ++Shows; });
    }
    // Kept as a copy so that the test can look at the arguments after the opening call has
    // returned.
    TOpenArgs Args;
    int Shows = 0;
};

} // namespace

// Runs the account dialogs against scripted answers and judges them by the requests sent, the
// messages recorded and the state of the widgets. Except for the reason dialog's own checks, a
// test logs in and sets up the server first and only then builds a dialog, because the management
// dialog already requests the blocking reasons in its constructor. Dialogs that block their caller
// are driven by steps queued in a DialogScript beforehand; with no step queued they end without
// being accepted. The message recorder is the one member the tests share, and init replaces it for
// each run.
class TestAdmZenksSet : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init before each test function and each data row, so message counts start
        // from zero every time.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup()
    {
        // The service is global, so it is detached here to keep one test's recorder from receiving
        // the messages of later code.
        ui::setMessageService(nullptr);
        // The openers registered in copyHistoryAndEntries hold references to that test's local
        // variables and must not remain after it ends.
        Openers().Clear();
    }

    void listAndButtons()
    {
        ServiceFixture f;
        f.LogIn();
        TZenkServer server;
        server.Serve(f);
        TfmAdmZenksSet dialog;
        // The reasons are already loaded at this point, before the dialog has a user or is shown.
        QVERIFY(dialog.FTable);
        dialog.FUId = kUid;
        QVERIFY(!dialog.btnBlocks->isEnabled());
        dialog.show();   // the list is fetched when shown
        const RecordedRequest r = RequestsOf(*f.server, QStringLiteral("adm_getlist_zenk")).last();
        QCOMPARE(r.path, QStringLiteral("/semtra/admin.py"));
        // The whole parameter list is compared, so an additional parameter fails the test just as
        // a wrong one does.
        QCOMPARE(OwnParams(r), QStringList{"uid=" + kUid});
        QVERIFY(dialog.FWasShow);
        QCOMPARE(dialog.DataSet()->RecordCount(), 2);
        QVERIFY(dialog.btnBlocks->isEnabled());
        QVERIFY(dialog.btnHistory->isEnabled());
        Screenshot(dialog, QStringLiteral("user-accounts"));

        // The current row survives a refresh; an empty list disables both buttons.
        dialog.DataSet()->SetRecNo(1);
        // Rows count from zero, so row 1 is the second account. A refresh that fell back to the
        // first row would give 0 here.
        QVERIFY(dialog.Refresh());
        QCOMPARE(dialog.DataSet()->RecNo(), 1);
        server.rows.clear();
        // An empty list is a successful refresh, not an error; only the buttons react to it.
        QVERIFY(dialog.Refresh());
        QVERIFY(!dialog.btnBlocks->isEnabled());
        QVERIFY(!dialog.btnHistory->isEnabled());
    }

    void blockActions_data()
    {
        // Covers both accounts with all four actions, and each account has one side blocked and
        // one open, so half of the rows are refusals. In the accepted ones the side being changed
        // is sent as 1 and the other as -1; whether it is blocked or unblocked is told by the
        // command alone.
        QTest::addColumn<QString>("zenk");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("refusal");   // empty: the command is sent
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("blockIn");
        QTest::addColumn<QString>("blockOut");

        using A = TfmAdmZenksSet::TBlockAction;
        // The last three columns stay empty in refused rows because blockActions returns before it
        // uses them.
        QTest::newRow("block input, already blocked") << kIn << int(A::BlockIn) << "Ввод средств на счет заблокирован"
                                                      << "" << "" << "";
        // kIn has its input blocked, so the action is accepted and sent as adm_unblock_zenk with
        // block_in=1 and block_out=-1.
        QTest::newRow("unblock input") << kIn << int(A::UnblockIn) << "" << "adm_unblock_zenk" << "1" << "-1";
        QTest::newRow("block output") << kIn << int(A::BlockOut) << "" << "adm_block_zenk" << "-1" << "1";
        QTest::newRow("unblock output, open") << kIn << int(A::UnblockOut) << "Вывод средств со счета разблокирован"
                                              << "" << "" << "";
        QTest::newRow("block input") << kOut << int(A::BlockIn) << "" << "adm_block_zenk" << "1" << "-1";
        QTest::newRow("unblock input, open") << kOut << int(A::UnblockIn) << "Ввод средств на счет разблокирован"
                                             << "" << "" << "";
        QTest::newRow("block output, already blocked") << kOut << int(A::BlockOut)
                                                       << "Вывод средств со счета заблокирован" << "" << "" << "";
        QTest::newRow("unblock output") << kOut << int(A::UnblockOut) << "" << "adm_unblock_zenk" << "-1" << "1";
    }

    void blockActions()
    {
        QFETCH(QString, zenk);
        QFETCH(int, action);
        QFETCH(QString, refusal);
        QFETCH(QString, cmd);
        QFETCH(QString, blockIn);
        QFETCH(QString, blockOut);

        ServiceFixture f;
        f.LogIn();
        TZenkServer server;
        server.Serve(f);
        TfmAdmZenksSet dialog;
        dialog.FUId = kUid;
        dialog.show();
        // The block actions work on the current row, so it has to be chosen before the menu is
        // updated or an action is run.
        dialog.DataSet()->SetRecNo(RowOf(*dialog.DataSet(), zenk));

        // Menu visibility follows the row: the allowed action of each side is shown, its opposite hidden.
        dialog.UpdateBlockActions();
        // Taken from the two accounts' fixed states. For kIn this gives inOpen false and outOpen
        // true, so "unblock input" and "block output" are the visible pair.
        const bool inOpen = zenk == kOut, outOpen = zenk == kIn;
        QCOMPARE(dialog.actBlockIn->isVisible(), inOpen);
        QCOMPARE(dialog.actUnblockIn->isVisible(), !inOpen);
        QCOMPARE(dialog.actBlockOut->isVisible(), outOpen);
        QCOMPARE(dialog.actUnblockOut->isVisible(), !outOpen);

        DialogScript script;
        // The step is queued for refused rows too; there it must stay unused, which the empty list
        // of shown dialogs proves.
        script.then(Confirm(1, QStringLiteral("по решению суда")));
        // Counted after show has made its own fetch, so the later difference belongs to the action
        // alone.
        const int fetches = RequestsOf(*f.server, QStringLiteral("adm_getlist_zenk")).size();
        // Called directly and not through the menu, so the refusal inside is reached even for
        // actions the menu hides.
        dialog.RunBlockAction(TfmAdmZenksSet::TBlockAction(action));
        if (!refusal.isEmpty()) {
            QCOMPARE(m_messages->lastText(), refusal);
            QVERIFY(script.shown.isEmpty());
            // Both commands are checked because cmd is empty in a refused row and cannot say which
            // one to look for.
            QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_block_zenk")).isEmpty());
            QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_unblock_zenk")).isEmpty());
            return;
        }
        QCOMPARE(script.shown, QStringList{"fmCommentWithBlockAccount"});
        const RecordedRequest sent = RequestsOf(*f.server, cmd).last();
        QCOMPARE(sent.path, QStringLiteral("/semtra/admin.py"));
        // Position 1 in the reason list becomes cause=22, the code and not the name. The -1 for
        // the other side keeps a change of input from touching output.
        QCOMPARE(OwnParams(sent), (QStringList{"comment=по решению суда", "cause=22", "zenk=" + zenk,
                                               "block_in=" + blockIn, "block_out=" + blockOut}));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Information);
        // Success reloads the list exactly once.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_getlist_zenk")).size(), fetches + 1);
    }

    void blockAbandonedOrRefused()
    {
        ServiceFixture f;
        f.LogIn();
        TZenkServer server;
        server.Serve(f);
        // Any block request is refused here, so the first half of the test must not reach the
        // server and the second half must.
        f.server->onCommand(QStringLiteral("adm_block_zenk"), [](const RecordedRequest&) {
            return Answer::refusal(8, QStringLiteral("Счет не найден"));
        });
        TfmAdmZenksSet dialog;
        dialog.FUId = kUid;
        dialog.show();
        dialog.DataSet()->SetRecNo(RowOf(*dialog.DataSet(), kOut));
        const int fetches = RequestsOf(*f.server, QStringLiteral("adm_getlist_zenk")).size();

        DialogScript script;   // the reason dialog closed without "Ок"
        dialog.RunBlockAction(TfmAdmZenksSet::TBlockAction::BlockIn);
        // The dialog did open, so the absence of a request comes from its being closed and not
        // from an earlier refusal.
        QCOMPARE(script.shown.size(), 1);
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_block_zenk")).isEmpty());

        script.then(Confirm(0, QStringLiteral("x")));
        dialog.RunBlockAction(TfmAdmZenksSet::TBlockAction::BlockIn);
        QCOMPARE(m_messages->lastText(), QStringLiteral("Счет не найден"));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        // The count is still the one taken before both attempts: neither giving up nor a refusal
        // reloads the list.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_getlist_zenk")).size(), fetches);
    }

    void withoutReasonsNothingIsAsked()
    {
        ServiceFixture f;
        f.LogIn();
        TZenkServer server;
        server.Serve(f, false);
        f.server->script(QStringLiteral("getlist_fin_reasons_blocking"), {Step::http(500)});
        TfmAdmZenksSet dialog;
        // The constructor reports the failed request once and the dialog remains usable, so the
        // accounts can still be listed below.
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(!dialog.FTable);
        dialog.FUId = kUid;
        dialog.show();
        dialog.DataSet()->SetRecNo(RowOf(*dialog.DataSet(), kOut));
        DialogScript script;
        dialog.RunBlockAction(TfmAdmZenksSet::TBlockAction::BlockIn);
        // The input of kOut is open, so the action itself would be allowed; it stops only because
        // there are no reasons to offer.
        QVERIFY(script.shown.isEmpty());
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_block_zenk")).isEmpty());
    }

    void reasonDialogChecks()
    {
        IDataSetPtr reasons = CreateDataSet(2, 2, QStringLiteral("fin_reasons_blocking"));
        reasons->AddColumn(QStringLiteral("code"), ctNone, true, QStringLiteral("str"));
        reasons->AddColumn(QStringLiteral("name"), ctNone, true, QStringLiteral("str"));
        reasons->AddRow(TArrayOfVariant{QStringLiteral("5"), QStringLiteral("Арест")});

        QString comment, reason;
        // No DialogScript exists yet, so a dialog opened here would have nothing to close it.
        // Without a data set the call has to return false straight away.
        QVERIFY(!GetCommentAndBlockReasons(nullptr, comment, reason));

        TfmCommentWithBlockAccount dialog(reasons);
        dialog.show();
        // No reason is chosen in advance, so the user cannot confirm one by accident.
        QCOMPARE(dialog.cbReason->currentIndex(), -1);
        // Only the reason is lacking here and only the comment further down, so each check is seen
        // on its own.
        dialog.mComment->setPlainText(QStringLiteral("текст"));
        dialog.btnOk->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Необходимо выбрать причину блокировки"));
        dialog.cbReason->setCurrentIndex(0);
        dialog.mComment->clear();
        dialog.btnOk->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Заполните поле \"Комментарий\"."));
        QVERIFY(dialog.isVisible());

        DialogScript script;
        script.then(Confirm(0, QStringLiteral("готово")));
        // The chosen position 0 is turned into the code "5"; the name is for display only.
        QVERIFY(GetCommentAndBlockReasons(reasons, comment, reason));
        QCOMPARE(comment, QStringLiteral("готово"));
        QCOMPARE(reason, QStringLiteral("5"));
    }

    void renameShowsNewName()
    {
        ServiceFixture f;
        f.LogIn();
        TZenkServer server;
        server.Serve(f);
        TfmAdmZenksSet dialog;
        dialog.FUId = kUid;
        dialog.show();
        dialog.DataSet()->SetRecNo(RowOf(*dialog.DataSet(), kOut));
        QString oldShown, label;
        DialogScript script;
        // The references are valid because Rename returns only after the dialog has closed, while
        // the locals still exist.
        script.then([&](QDialog& d) {
            auto& input = static_cast<TFmInput&>(d);
            oldShown = input.edtInput->text();
            label = input.lblInput->text();
            input.edtInput->setText(QStringLiteral("Накопительный"));
            // Accepts the dialog by its return value, without pressing a button.
            return int(QDialog::Accepted);
        });
        dialog.Rename();
        QCOMPARE(oldShown, QStringLiteral("Резерв"));
        QCOMPARE(label, QStringLiteral("Новое название счета:"));
        const RecordedRequest sent = RequestsOf(*f.server, QStringLiteral("rename_zenk")).last();
        QCOMPARE(sent.path, QStringLiteral("/semtra/zenk.py"));
        QCOMPARE(OwnParams(sent), (QStringList{"hide=1", "zenk=" + kOut, "name=Накопительный"}));
        const TMemTable& table = *dialog.DataSet();
        // The row is looked up again because its position after the rename is not to be relied on.
        QCOMPARE(table.Cell(RowOf(table, kOut), table.FieldByName(QStringLiteral("name"))).toString(),
                 QStringLiteral("Накопительный"));

        // Cancelled: nothing is sent.
        dialog.Rename();
        // No step was queued for the second call, so the one request is still that of the first
        // rename.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("rename_zenk")).size(), 1);
    }

    void copyHistoryAndEntries()
    {
        ServiceFixture f;
        f.LogIn();
        f.api->UserKey->SetAccessComands({42172});   // the balance history's right
        TZenkServer server;
        server.Serve(f);
        QString historyAccount;
        Openers().RegisterDialog(QStringLiteral("ViewHistoryBalance"), [&](QWidget*, const TOpenArgs& args) {
            historyAccount = args.value(QStringLiteral("edtAccount")).toString();
            return false;
        });
        // A QPointer turns null when its object is destroyed, so it can show both that the window
        // survives and that it is deleted later.
        QPointer<TFakeTransacts> entries;
        Openers().RegisterScreen(QStringLiteral("TfmZenkTransacts"),
                                 [&](QWidget* owner, QWidget* sheet, const TOpenArgs& args) -> TChildForm* {
                                     entries = new TFakeTransacts(owner, sheet, args);
                                     return entries;
                                 });
        {
            // The inner block destroys the dialog while the entries window is still open.
            TfmAdmZenksSet dialog;
            dialog.FUId = kUid;
            dialog.show();
            dialog.DataSet()->SetRecNo(RowOf(*dialog.DataSet(), kIn));

            // The sum is copied as the server sent it, "1500.00", without the grouping and decimal
            // comma that the picker displays.
            const std::pair<QAction*, QString> copies[] = {{dialog.actCopyZenk, kIn},
                                                           {dialog.actCopySumm, "1500.00"},
                                                           {dialog.actCopyDate, "2021-03-04 10:11:12"}};
            for (const auto& [action, text] : copies) {
                action->trigger();
                QCOMPARE(QGuiApplication::clipboard()->text(), text);
            }

            dialog.btnHistory->click();
            QCOMPARE(historyAccount, kIn);

            dialog.actTransacts->trigger();
            QVERIFY(entries);
            QCOMPARE(entries->Args.value(QStringLiteral("edtAccount")).toString(), kIn);
            const QDateTime begin = entries->Args.value(QStringLiteral("dtpBegin")).toDateTime();
            const QDateTime end = entries->Args.value(QStringLiteral("dtpEnd")).toDateTime();
            // Only the length of the period is checked, 604800 seconds, so the test does not
            // depend on the day it runs.
            QCOMPARE(begin.secsTo(end), qint64(7 * 24 * 3600));
            QCOMPARE(entries->Shows, 1);
            // The entries must have a top-level window of their own, or they would go away
            // together with the dialog.
            QVERIFY(entries->window() != &dialog);
        }
        // The entries window outlives the dialog.
        QVERIFY(entries);
        QVERIFY(entries->window()->isVisible());
        entries->window()->close();
        // No event loop runs here, so the deletion that closing has postponed must be carried out
        // by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!entries);
    }

    // ---- The account picker

    void picker()
    {
        ServiceFixture f;
        f.LogIn();
        TZenkServer server;
        // The third account has a text that is no date, which lets the list load but makes the
        // choice of this account fail.
        server.rows.append({"40817810000000000003", "Без даты", "0.00", "не дата", "1", "1", "USD"});
        server.Serve(f);
        TFmUserAccounts picker(kUid);
        QVERIFY(picker.Load());
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_getlist_zenk")).last()),
                 QStringList{"uid=" + kUid});
        QCOMPARE(picker.cbAccounts->count(), 3);
        // The label is built as currency, number, sum in brackets and name. The sum 1500.00
        // appears with a non-breaking space between the thousands and a comma before the decimals.
        QCOMPARE(picker.cbAccounts->itemText(0), QStringLiteral("RUB ") + kIn + QStringLiteral(" (1\u00A0500,00) Основной"));
        QCOMPARE(picker.cbAccounts->currentIndex(), -1);
        picker.show();
        picker.btnSelect->click();   // nothing chosen: nothing happens
        QVERIFY(picker.isVisible());
        QVERIFY(m_messages->shown.isEmpty());

        picker.cbAccounts->setCurrentIndex(2);
        picker.btnSelect->click();
        QCOMPARE(m_messages->lastText(),
                 QStringLiteral("Не удалось получить дату создания счета: \"40817810000000000003\"."));
        // The picker stays open after the error so that another account can be chosen.
        QVERIFY(picker.isVisible());

        struct TCase
        {
            int index;
            QString account, date;
        };
        // The first date comes with a time and the second without; both have to end up as day,
        // month and year.
        for (const TCase& c : {TCase{0, kIn, "04.03.2021"}, TCase{1, kOut, "30.11.2022"}}) {
            DialogScript script;
            script.then([&c](QDialog& d) {
                auto& p = static_cast<TFmUserAccounts&>(d);
                p.cbAccounts->setCurrentIndex(c.index);
                p.btnSelect->click();
                return p.result();
            });
            // Starts with another value to show that a successful choice overwrites it.
            QString account = QStringLiteral("old"), date;
            QVERIFY(CheckedAccount(kUid, account, date));
            QCOMPARE(account, c.account);
            QCOMPARE(date, c.date);
        }
        DialogScript cancelled;
        QString account, date;
        QVERIFY(!CheckedAccount(kUid, account, date));
        // A cancelled choice leaves the caller's account as it was, here empty.
        QVERIFY(account.isEmpty());
    }

    void pickerWithoutAccounts()
    {
        ServiceFixture f;
        f.LogIn();
        TZenkServer server;
        server.rows.clear();
        server.Serve(f);
        DialogScript script;
        QString account, date;
        QVERIFY(!CheckedAccount(kUid, account, date));
        QVERIFY(script.shown.isEmpty());   // the picker does not open
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QCOMPARE(m_messages->lastText(),
                 QStringLiteral("У пользователя \"") + kUid + QStringLiteral("\" отсутствуют счета."));

        // An answer without the accounts table is an error too.
        f.server->onCommand(QStringLiteral("adm_getlist_zenk"), [](const RecordedRequest&) {
            // The answer is well formed but holds a different table, so it must not be taken for a
            // user without accounts.
            return WithTables({Table(QStringLiteral("other"), {"zenk"}, {{"1"}})});
        });
        // Emptied so that the count below covers the second call alone.
        m_messages->shown.clear();
        QVERIFY(!CheckedAccount(kUid, account, date));
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(m_messages->lastText().contains(QStringLiteral("zenk_list")));
    }

private:
    // Writes a picture only when the environment variable is set, so ordinary runs leave no files
    // behind.
    static void Screenshot(QWidget& w, const QString& name)
    {
        if (!qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
            return;
        w.show();
        // Lets the pending layout and paint events run before the window is captured.
        QApplication::processEvents();
        w.grab().save(QStringLiteral("/tmp/shot-") + name + QStringLiteral(".png"));
    }

    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestAdmZenksSet)

} // namespace tst_AdmZenksSet

#include "tst_AdmZenksSet.moc"
