// The users list's direct commands and the password changes of marked users, on a list screen filled from
// the stand-in server.
#include "platform/MemTable.h"
#include "shell/lists/ListScreen.h"
#include "tests/shell/DialogScript.h"
#include "tests/users/UserDialogTesting.h"
#include "users/operations/SecChangePassword.h"
#include "users/operations/UserCommands.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <mutex>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_UserCommands {

using namespace usertest;
using standin::Step;
using testsupport::ServiceFixture;

namespace {

// A list screen of users as the users list fetches them.
class TUsers : public TListScreen
{
public:
    // Rows are identified by uid, the column that TServerUsers fills with a different value for
    // each user.
    TUsers() : TListScreen(nullptr) { SetRowKeyField(QStringLiteral("uid")); }

protected:
    bool BuildRequest(TListRequest& request) override
    {
        request.Title = QStringLiteral("Получение списка пользователей");
        // This name has to match the command that TServerUsers::Install answers; otherwise Refresh
        // would not receive the rows kept there.
        request.Cmd = QStringLiteral("sub_getlist_users");
        request.Script = QStringLiteral("semtra/subdealer.py");
        return true;
    }
};

// The server's users, changed by the commands the tests send.
struct TServerUsers
{
    // Both handlers hold it while they touch rows, so a fetch cannot read the list in the middle
    // of a deletion.
    std::mutex lock;
    // The columns are uid, uid_main and name, in the order the table is answered with. The
    // deletion compares row[0], so uid must stay first.
    QList<QStringList> rows{{"1", "", "Альфа"}, {"2", "1", "Бета"}, {"3", "1", "Гамма"}};

    // The handlers capture this object by pointer, so it must stay alive and in place for as long
    // as the server may call them.
    void Install(standin::Server& server)
    {
        server.onCommand(QStringLiteral("sub_getlist_users"), [this](const RecordedRequest&) {
            std::lock_guard g(lock);
            return WithTables({Table(QStringLiteral("users"), {"uid", "uid_main", "name"}, rows)});
        });
        server.onCommand(QStringLiteral("sub_delete_user"), [this](const RecordedRequest& r) {
            std::lock_guard g(lock);
            // Removing the row here is what makes a second fetch differ from the first: after
            // id_user=2, only users 1 and 3 are left to answer with.
            rows.removeIf([&r](const QStringList& row) { return row[0] == r.param(QStringLiteral("id_user")); });
            // Code 0 means success even though the answer is built with refusal(); that call is
            // used to attach a text, which DeleteUser then shows as information.
            return Answer::refusal(0, QStringLiteral("Пользователь удален"));
        });
    }
};

// Reads the uids in row order, so a comparison with its result checks the number of rows and their
// order at once.
QStringList Uids(const TListScreen& list)
{
    QStringList out;
    for (int row = 0; row < list.DataSet()->RecordCount(); ++row)
        out.append(list.Value(row, QStringLiteral("uid")));
    return out;
}

int Row(const TListScreen& list, const QString& uid)
{
    // The index is zero-based, as SetRecNo and SetMarked are given it: with all three users
    // listed, "2" is row 1. An unknown uid gives -1, which callers do not check.
    return int(Uids(list).indexOf(uid));
}

} // namespace

} // namespace tst_UserCommands

// QTest::addColumn and QFETCH need the enum as a known metatype. The macro specializes a template
// of the global namespace, so the test namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(TUserCommand)

namespace tst_UserCommands {

class TestUserCommands : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;

    // Replaces the queue of prompt answers instead of adding to it, so an answer left unused by an
    // earlier scenario cannot slip into the next. Giving fewer values than there are prompts plays
    // a cancelled prompt.
    void SetInputs(const QStringList& values)
    {
        m_messages->inputs.clear();
        for (const QString& v : values)
            m_messages->inputs.enqueue(v);
    }

private slots:
    // Qt Test calls this before every test function and every data row, so each starts with an
    // empty record of messages and prompts.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // The message service is global. Taking the recorder out keeps later test classes in the same
    // program from writing into it.
    void cleanup() { ui::setMessageService(nullptr); }

    void directCommands_data()
    {
        QTest::addColumn<TUserCommand>("command");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("shown");
        QTest::newRow("login password by SMS") << TUserCommand::SmsLoginPassword << "adm_set_user_password"
                                               << "I:Результат";
        QTest::newRow("payment password by SMS") << TUserCommand::SmsPayPassword << "adm_set_user_paypassword"
                                                 << "I:Результат";
        QTest::newRow("registration letter") << TUserCommand::RepeatRegistration << "adm_reg_email_iteration"
                                             << "I:Результат";
        // The confirmation tells the answer's status text.
        QTest::newRow("confirm registration") << TUserCommand::ConfirmRegistration << "user_auth_login_confirm"
                                              << "I:Статус";
    }
    // Each row goes through three answers in turn: accepted, refused with code 7, and a broken
    // connection. The command must return true for the first only.
    void directCommands()
    {
        QFETCH(TUserCommand, command);
        QFETCH(QString, cmd);
        QFETCH(QString, shown);
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(cmd, [](const RecordedRequest&) {
            // The result text and the status text differ on purpose: the box then shows which of
            // the two the command took from the answer.
            Answer a = Answer::refusal(0, QStringLiteral("Результат"));
            a.statusText = QStringLiteral("Статус");
            return a;
        });
        QVERIFY(SendUserCommand(command, QStringLiteral("100000000000042")));
        const RecordedRequest r = f.server->requests().last();
        QCOMPARE(r.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(r.cmd(), cmd);
        QCOMPARE(OwnSessionParams(r), QStringList{"uid=100000000000042"});
        QCOMPARE(Boxes(*m_messages), QStringList{shown});

        // Refused and unreachable: the error box, with the server's or the channel's text; one try only.
        m_messages->shown.clear();
        // Registering the command again replaces the handler above, so the same command is now
        // refused.
        f.server->onCommand(cmd, [](const RecordedRequest&) { return Answer::refusal(7, QStringLiteral("Запрещено")); });
        QVERIFY(!SendUserCommand(command, QStringLiteral("1")));
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Запрещено"});
        m_messages->shown.clear();
        // The reset is followed by a normal step as a trap: a command that tried again would
        // succeed and return true. The false result and the count of before + 1 together show a
        // single try.
        f.server->script(cmd, {Step::reset(), Step::normal()});
        const int before = RequestsOf(*f.server, cmd).size();
        QVERIFY(!SendUserCommand(command, QStringLiteral("1")));
        QCOMPARE(RequestsOf(*f.server, cmd).size(), before + 1);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
        // The wording of a channel error is not set by this test, so only its kind and its not
        // being empty are checked.
        QVERIFY(!m_messages->lastText().isEmpty());
    }

    void deleteUserFetchesTheListAgain()
    {
        ServiceFixture f;
        f.LogIn();
        TServerUsers users;
        users.Install(*f.server);
        TUsers list;
        QVERIFY(list.Refresh());
        // DeleteUser takes its user from the current row, so the row of user 2 is made current
        // first.
        list.DataSet()->SetRecNo(Row(list, "2"));
        QVERIFY(DeleteUser(list));
        const auto deletes = RequestsOf(*f.server, QStringLiteral("sub_delete_user"));
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().path, QStringLiteral("/semtra/subdealer.py"));
        QCOMPARE(OwnSessionParams(deletes.first()), QStringList{"id_user=2"});
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Пользователь удален"});
        // One fetch comes from Refresh above, the other from DeleteUser itself, which must reload
        // the list after the server has confirmed.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("sub_getlist_users")).size(), 2);
        QCOMPARE(Uids(list), (QStringList{"1", "3"}));
        QVERIFY(list.ShowButton()->isEnabled());
    }

    void simplePersonificationKeepsTheUserCurrent()
    {
        ServiceFixture f;
        f.LogIn();
        TServerUsers users;
        users.Install(*f.server);
        TUsers list;
        // Nothing before the list has rows.
        QVERIFY(!SimplePersonification(list));
        // Without rows there is no current user, so the command must give up before it sends
        // anything.
        QCOMPARE(f.server->requestCount(), 0);

        QVERIFY(list.Refresh());
        // User 3 stands in the last row. If the reload fell back to the first row, the current uid
        // would be "1" and the final check would fail.
        list.DataSet()->SetRecNo(Row(list, "3"));
        QVERIFY(SimplePersonification(list));
        const auto sent = RequestsOf(*f.server, QStringLiteral("simple_personification"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/rights.py"));
        QCOMPARE(OwnSessionParams(sent.first()), QStringList{"uid=3"});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("sub_getlist_users")).size(), 2);
        QCOMPARE(list.CurrentValue(QStringLiteral("uid")), QStringLiteral("3"));
    }

    void loginPasswordOfTheMarkedUsersOnly()
    {
        ServiceFixture f;
        f.LogIn();
        TServerUsers users;
        users.Install(*f.server);
        TUsers list;
        QVERIFY(list.Refresh());
        list.DataSet()->SetRecNo(Row(list, "1"));
        // The current user and the marked one differ, so a request for uid 1 would reveal that the
        // marks had been ignored.
        list.DataSet()->SetMarked(Row(list, "3"), true);
        testsupport::DialogScript script;
        SetInputs({QStringLiteral("Pw-7"), QStringLiteral("Pw-7")});
        ChangeLoginPasswords(list);
        // One prompt asks for the password and one for its repetition, both before the first
        // request goes out.
        QCOMPARE(script.shown, (QStringList{"FmInput", "FmInput"}));
        QCOMPARE(m_messages->shown[0].title, QStringLiteral("Создание нового пароля"));
        QCOMPARE(m_messages->shown[1].title, QStringLiteral("Подтверждение пароля"));
        const auto sent = RequestsOf(*f.server, QStringLiteral("sub_change_password"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnSessionParams(sent.first()), (QStringList{"new_password=Pw-7", "uid=3"}));
        // A successful change takes the mark off its row, and the walk puts the current row back
        // where it was, on user 1.
        QCOMPARE(list.DataSet()->MarkedCount(), 0);
        QCOMPARE(list.CurrentValue(QStringLiteral("uid")), QStringLiteral("1"));
        QCOMPARE(m_messages->shown.size(), 2);   // success shows nothing

        // Different texts, or a cancelled prompt: nothing is sent and the marks stay.
        list.DataSet()->SetMarked(0, true);
        m_messages->shown.clear();
        // The two texts differ only in the case of the first letter, so the comparison has to be
        // case-sensitive.
        SetInputs({QStringLiteral("Pw-7"), QStringLiteral("pw-7")});
        ChangeLoginPasswords(list);
        QCOMPARE(m_messages->lastText(), QStringLiteral("Введенные пароли не совпадают!"));
        // One value for two prompts: the second finds the queue empty and counts as cancelled.
        SetInputs({QStringLiteral("Pw-7")});
        ChangeLoginPasswords(list);
        // The single request is the one from the first part of the test; neither later attempt has
        // added another.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("sub_change_password")).size(), 1);
        QCOMPARE(list.DataSet()->MarkedCount(), 1);
    }

    void bulkPasswordChangeRunsLockedAndStopsAfterTheCurrentRow()
    {
        ServiceFixture f;
        f.LogIn();
        TServerUsers users;
        users.Install(*f.server);
        TUsers list;
        QVERIFY(list.Refresh());
        for (const char* uid : {"1", "2", "3"})
            list.DataSet()->SetMarked(Row(list, uid), true);
        // Once the run has begun the operator finds the list locked and presses "Остановить" while the first
        // request is on its way.
        QString during;
        connect(&list, &TListScreen::runningChanged, &list, [&](bool running) {
            // The signal also comes when the run ends; only its start is of interest here.
            if (!running)
                return;
            // The zero timer puts the check off until the event loop turns again. By then the code
            // that emitted the signal has finished locking the list, and the run is waiting for
            // its first answer.
            QTimer::singleShot(0, &list, [&] {
                // The three states go into one string, so a failure shows them together. The list
                // is never shown in this test, and isVisible() would be false for its button in
                // any case; isHidden() tells the button's own setting.
                during = QStringLiteral("show %1, stop %2, close %3")
                             .arg(int(list.ShowButton()->isEnabled()))
                             .arg(int(!list.btnStop->isHidden() && list.btnStop->isEnabled()))
                             .arg(int(list.CanChange()));
                list.btnStop->click();
            });
        });
        testsupport::DialogScript script;
        SetInputs({QStringLiteral("Pw-7"), QStringLiteral("Pw-7")});
        ChangeLoginPasswords(list);
        QCOMPARE(during, QStringLiteral("show 0, stop 1, close 0"));
        const auto sent = RequestsOf(*f.server, QStringLiteral("sub_change_password"));
        // Stopping does not break off the request under way: user 1 is finished and loses the
        // mark, while users 2 and 3 are not sent and keep theirs, which leaves a MarkedCount of 2.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnSessionParams(sent.first()), (QStringList{"new_password=Pw-7", "uid=1"}));
        QVERIFY(!list.DataSet()->IsMarked(Row(list, "1")));
        QCOMPARE(list.DataSet()->MarkedCount(), 2);
        // The lock has to be lifted after a stopped run too, or the list could be neither fetched
        // again nor closed.
        QVERIFY(list.ShowButton()->isEnabled() && list.CanChange() && !list.Running());
    }

    void withoutMarksTheDialogsOpenForTheCurrentUser()
    {
        ServiceFixture f;
        f.LogIn();
        TServerUsers users;
        users.Install(*f.server);
        TUsers list;
        // The payment password waits for a fetched list.
        testsupport::DialogScript script;
        // No list has been fetched yet, so there is no current user and no dialog may open.
        ChangePayPasswords(list);
        QCOMPARE(script.shown, QStringList{});

        QVERIFY(list.Refresh());
        list.DataSet()->SetRecNo(Row(list, "2"));
        QStringList seen;
        auto capture = [&seen, &list](QDialog& d) {
            // The cast is unchecked and relies on both password dialogs deriving from
            // TSecChangeDialog. A dialog of another type reaching this handler would be undefined
            // behaviour.
            auto& dialog = static_cast<TSecChangeDialog&>(d);
            seen.append(dialog.objectName() + ' ' + dialog.uid + (dialog.admin ? " admin" : "")
                        + (dialog.parentWidget() == &list ? " owned" : ""));
            // Rejecting closes the dialog without a password change, so no message is expected
            // either.
            return int(QDialog::Rejected);
        };
        // The script uses up one handler per dialog, so it is queued twice: for the login password
        // and for the payment password.
        script.then(capture);
        script.then(capture);
        ChangeLoginPasswords(list);
        ChangePayPasswords(list);
        QCOMPARE(seen, (QStringList{"fmSecChangePassword 2 admin owned", "fmSecChangePayPassword 2 admin owned"}));
        QCOMPARE(m_messages->shown.size(), 0);
    }

    void paymentPasswordWalkGoesOnAfterAFailure()
    {
        ServiceFixture f;
        f.LogIn();
        TServerUsers users;
        users.Install(*f.server);
        // User 1 is refused and all others are accepted, so the failure falls on the first marked
        // row and the walk still has a row to go to.
        f.server->onCommand(QStringLiteral("sub_change_pay_password"), [](const RecordedRequest& r) {
            return r.param(QStringLiteral("uid")) == QLatin1String("1")
                       ? Answer::refusal(3, QStringLiteral("Пользователь заблокирован"))
                       : Answer::success();
        });
        TUsers list;
        QVERIFY(list.Refresh());
        // The current user lies between the two marked ones and is not marked itself. It must get
        // no request and must be current again at the end.
        list.DataSet()->SetRecNo(Row(list, "2"));
        list.DataSet()->SetMarked(Row(list, "1"), true);
        list.DataSet()->SetMarked(Row(list, "3"), true);
        testsupport::DialogScript script;
        SetInputs({QStringLiteral("1234"), QStringLiteral("1234")});
        ChangePayPasswords(list);
        QCOMPARE(m_messages->shown[0].title, QStringLiteral("Создание нового платежного пароля"));
        QCOMPARE(m_messages->shown[1].title, QStringLiteral("Подтверждение платежного пароля"));
        const auto sent = RequestsOf(*f.server, QStringLiteral("sub_change_pay_password"));
        // The refusal for user 1 does not end the walk; user 3 is still sent, with the same
        // password and without a new prompt.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].path, QStringLiteral("/semtra/subdealer.py"));
        QCOMPARE(OwnSessionParams(sent[0]), (QStringList{"new_password=1234", "uid=1"}));
        QCOMPARE(OwnSessionParams(sent[1]), (QStringList{"new_password=1234", "uid=3"}));
        // The first two recorded entries are the password prompts, so mid(2) leaves what the walk
        // itself has shown: one error for user 1 and nothing for user 3.
        QCOMPARE(Boxes(*m_messages).mid(2), QStringList{"E:Пользователь заблокирован"});
        // Here the refused row loses its mark as well, so the marks left after a walk do not tell
        // which users failed.
        QCOMPARE(list.DataSet()->MarkedCount(), 0);
        QCOMPARE(list.CurrentValue(QStringLiteral("uid")), QStringLiteral("2"));
        // The walk switches the data set's controls off while it moves through the rows; a failure
        // on the way must not leave them off.
        QVERIFY(!list.DataSet()->ControlsDisabled());
    }

    void setNewPasswordTellsARefusalAsInformation()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("sub_change_password"), [](const RecordedRequest&) {
            return Answer::refusal(15, QStringLiteral("Пароль слишком простой"));
        });
        // A refusal by the server comes back as false but is shown as information, unlike the
        // direct commands above, which show theirs as an error.
        QVERIFY(!SetNewPassword(QStringLiteral("1"), QStringLiteral("5")));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Пароль слишком простой"});
        m_messages->shown.clear();
        // An HTTP failure is no answer from the service, so it is shown as an error.
        f.server->script(QStringLiteral("sub_change_password"), {Step::http(500)});
        QVERIFY(!SetNewPassword(QStringLiteral("1"), QStringLiteral("5")));
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
    }
};

BREVANTO_QTEST(TestUserCommands)

} // namespace tst_UserCommands

#include "tst_UserCommands.moc"
