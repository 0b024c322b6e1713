// Password, login and payment-password changes, and IP access, against the stand-in server.
#include "core/ThreadLog.h"
#include "core/local/ConfigKRV.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "tests/shell/DialogScript.h"
#include "tests/shell/WhenModal.h"
#include "tests/users/UserDialogTesting.h"
#include "users/UserCommandOpeners.h"
#include "users/operations/SecChangePassword.h"
#include "users/operations/SecIp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SecDialogs {

using namespace usertest;
using standin::Step;
using testsupport::ServiceFixture;

namespace {

// Lets one data-driven test run over the three change dialogs, which share the base
// TSecChangeDialog.
enum class TKind { Password, Login, PayPassword };

// The caller owns the dialog and works with it through the base class, whose edtValue, edtReValue
// and btnOkClick serve all three kinds.
std::unique_ptr<TSecChangeDialog> MakeDialog(TKind kind)
{
    switch (kind) {
    case TKind::Password:
        return std::make_unique<TfmSecChangePassword>();
    case TKind::Login:
        return std::make_unique<TfmSecChangeLogin>();
    // Leaves the switch for the return below it, which also gives the function a result on every
    // path.
    case TKind::PayPassword:
        break;
    }
    return std::make_unique<TfmSecChangePayPassword>();
}

// Reads one field as text from all rows in table order, so a single comparison checks values,
// order and row count together.
QStringList Column(const TMemTable& table, const QString& field)
{
    QStringList out;
    for (int row = 0; row < table.RecordCount(); ++row)
        out.append(table.Cell(row, table.FieldByName(field)).toString());
    return out;
}

QString ReadLog(ServiceFixture& f)
{
    // Flushed before reading, so that lines still waiting to be written are in the file. If the
    // file cannot be opened the result is an empty string.
    f.api->Log()->Flush();
    QFile file(f.api->Log()->CurrentFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Answer IpStatus(const QString& status, const QString& ip)
{
    return Answer::success()
        .value(QStringLiteral("status"), status)
        .value(QStringLiteral("user_ip"), QStringLiteral("10.1.1.1"))
        .value(QStringLiteral("ip"), ip);
}

} // namespace

} // namespace tst_SecDialogs

// The macro specialises a template in the global namespace, so the test namespace is closed before
// it and opened again after it. It must come before the test class, where QFETCH and addColumn use
// TKind.
Q_DECLARE_METATYPE(tst_SecDialogs::TKind)

namespace tst_SecDialogs {

class TestSecDialogs : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;

private slots:
    // Called by Qt Test before each test function and before each data row, so every row starts
    // with an empty list of boxes.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    // ---- Password, login and payment password

    void invalidInputSendsNothing_data()
    {
        // The values streamed into each row below must follow these columns in number, order and
        // type, since Qt Test checks them only at run time.
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        // Blanks alone count as no value, even though both fields match. The message column holds
        // either the text itself or a key such as message391 that the test looks up in the
        // language table.
        QTest::newRow("password of blanks") << TKind::Password << "   " << "   " << "Введите пароль";
        // Repeats are compared exactly, for every kind: a different letter case is a different secret.
        QTest::newRow("password repeat in other case")
            << TKind::Password << "Secret7" << "secret7" << "Введенные пароли не совпадают";
        QTest::newRow("empty login") << TKind::Login << "" << "" << "message391";
        QTest::newRow("login repeat in other case") << TKind::Login << "Ivan" << "ivan" << "message392";
        QTest::newRow("payment password of blanks") << TKind::PayPassword << " " << " " << "message395";
        QTest::newRow("payment repeat in other case") << TKind::PayPassword << "Pay1" << "pAY1" << "message396";
    }
    void invalidInputSendsNothing()
    {
        QFETCH(TKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        ServiceFixture f;
        f.LogIn();
        auto dialog = MakeDialog(kind);
        // admin together with a uid selects a change for another user. The uid is filled in so
        // that nothing but the two values can cause the refusal.
        dialog->admin = true;
        dialog->uid = QStringLiteral("42");
        dialog->edtValue->setText(value);
        dialog->edtReValue->setText(repeat);
        dialog->btnOkClick();
        // Keys are resolved through the fixture's language; other texts are compared as written.
        const QString expected = message.startsWith(QLatin1String("message")) ? Lang(f, qPrintable(message)) : message;
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:") + expected});
        // Compared with zero directly, because logging in through the fixture leaves this count at
        // 0.
        QCOMPARE(f.server->requestCount(), 0);
        QCOMPARE(dialog->result(), 0);
        // The typed value stays in the field, so the user can correct it without starting over.
        QCOMPARE(dialog->edtValue->text(), value);
    }

    void anotherUsersChangeAndItsRefusal_data()
    {
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("name");
        // Password and payment password share the parameter name new_password; the command alone
        // tells them apart.
        QTest::newRow("password") << TKind::Password << "sub_change_password" << "new_password";
        QTest::newRow("login") << TKind::Login << "sub_change_login" << "new_login";
        QTest::newRow("payment password") << TKind::PayPassword << "sub_change_pay_password" << "new_password";
    }
    void anotherUsersChangeAndItsRefusal()
    {
        QFETCH(TKind, kind);
        QFETCH(QString, cmd);
        QFETCH(QString, name);
        ServiceFixture f;
        f.LogIn();
        const ICMDPtr session = f.api->CMD();
        // The handler captures this flag by reference and reads it at each request, so a single
        // registration serves the refused click and the accepted one.
        bool refuse = true;
        // Both answers are built with refusal. Code 61 is an error, while code 0 means success
        // with a text, which the dialog shows as an information box before it closes.
        f.server->onCommand(cmd, [&refuse](const RecordedRequest&) {
            return refuse ? Answer::refusal(61, QStringLiteral("Пользователь не найден"))
                          : Answer::refusal(0, QStringLiteral("Данные изменены"));
        });
        auto dialog = MakeDialog(kind);
        dialog->admin = true;
        dialog->uid = QStringLiteral("100000000000042");
        // The hyphen and the inner blank have to reach the server unchanged, as the parameter
        // check further down confirms.
        dialog->edtValue->setText(QStringLiteral("Nov-Value 1"));
        dialog->edtReValue->setText(QStringLiteral("Nov-Value 1"));

        dialog->btnOkClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Пользователь не найден"});
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(dialog->edtValue->text(), QStringLiteral("Nov-Value 1"));

        refuse = false;
        // The same dialog is used again after the refusal without retyping, which works because
        // the fields kept their values.
        dialog->btnOkClick();
        QCOMPARE(Boxes(*m_messages).last(), QStringLiteral("I:Данные изменены"));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const RecordedRequest r = f.server->requests().last();
        QCOMPARE(r.path, QStringLiteral("/semtra/subdealer.py"));
        QCOMPARE(r.cmd(), cmd);
        QCOMPARE(OwnSessionParams(r), (QStringList{name + "=Nov-Value 1", "uid=100000000000042"}));
        // Another user's change leaves the own session alone.
        QCOMPARE(f.api->CMD(), session);
        QCOMPARE(f.api->UserKey->GetPassword(), ServiceFixture::Password);
        QCOMPARE(f.api->UserKey->GetLogin(), ServiceFixture::Login);
    }

    // Changing one's own password has to replace it everywhere at once: in the session object, in
    // the user key and in the stored authorization. The last part sends an ordinary command to
    // show that the renewed session works.
    void ownPasswordChangeRenewsTheSession()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        const QString fresh = QStringLiteral("N3w-Pa55word");
        f.server->onCommand(QStringLiteral("change_password"), [&f, fresh](const RecordedRequest&) {
            f.server->addUser(ServiceFixture::Login, fresh);
            return Answer::refusal(0, QStringLiteral("Пароль изменен"));
        });
        // Kept to show later that the session object was replaced and not merely altered.
        const ICMDPtr before = f.api->CMD();

        // The registry is shared by the whole program, so it is emptied before registering and
        // again after use. This way other openers cannot affect the test, nor these openers later
        // tests.
        Openers().Clear();
        RegisterUserCommandOpeners();
        for (const char* name : {"TfmSecChangePassword", "TfmSecChangeLogin", "TfmSecChangePayPassword", "TfmSecIp"})
            QVERIFY2(Openers().HasDialog(QLatin1String(name)), name);
        testsupport::DialogScript script;
        // The step runs in place of the user when the dialog opens, and its return value becomes
        // the dialog's result. The cast is valid only because the opener called below creates a
        // TfmSecChangePassword.
        script.then([fresh](QDialog& d) {
            auto& dialog = static_cast<TfmSecChangePassword&>(d);
            dialog.edtPassword->setText(fresh);
            dialog.edtRePassword->setText(fresh);
            dialog.btnOk->click();
            return dialog.result();
        });
        // admin is false, so the dialog changes the current user's password: the command goes to
        // security.py and carries no uid.
        QVERIFY(Openers().Dialog(QStringLiteral("TfmSecChangePassword"))(nullptr, {{QStringLiteral("admin"), false}}));
        Openers().Clear();

        // The change is still the last request listed although the session has been renewed since,
        // so the renewal leaves no entry after it.
        const RecordedRequest change = f.server->requests().last();
        QCOMPARE(change.path, QStringLiteral("/semtra/security.py"));
        QCOMPARE(OwnSessionParams(change), QStringList{"new_password=" + fresh});
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Пароль изменен"});
        QVERIFY(f.api->CMD() && f.api->CMD() != before);
        QCOMPARE(f.api->UserKey->GetPassword(), fresh);
        QCOMPARE(f.api->ConfigKRV->Authorization->Password(), fresh);

        // The next request of any screen is signed with the new password.
        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QStringLiteral("Проверка"), QStringLiteral("getlist_anything"),
                                  QStringLiteral("semtra/krv.py"), CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
        const RecordedRequest next = f.server->requests().last();
        QVERIFY(next.passwordChecked && next.passwordOk);
        QCOMPARE(next.param(QStringLiteral("lang")), f.api->ConfigKRV->Main->Lang());
        QVERIFY(next.has(QStringLiteral("mac_address")));
        // The new password must not appear in the log, neither from the change nor from the
        // command signed with it. The log is read last so that both are covered.
        QVERIFY(!ReadLog(f).contains(fresh));
    }

    void ownLoginChangeRenewsTheSession()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        const QString fresh = QStringLiteral("alice.new");
        f.server->onCommand(QStringLiteral("change_login"), [&f, fresh](const RecordedRequest&) {
            f.server->addUser(fresh, ServiceFixture::Password);
            return Answer::success();
        });
        // admin and uid keep their defaults here, which is the case of one's own login: new_login
        // is sent alone.
        TfmSecChangeLogin dialog;
        dialog.edtLogin->setText(fresh);
        dialog.edtReLogin->setText(fresh);
        dialog.btnOkClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(OwnSessionParams(f.server->requests().last()), QStringList{"new_login=" + fresh});
        QCOMPARE(f.api->UserKey->GetLogin(), fresh);
        QCOMPARE(f.api->ConfigKRV->Authorization->Login(), fresh);

        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QString(), QStringLiteral("getlist_anything"), QStringLiteral("semtra/krv.py"),
                                  CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
        const RecordedRequest next = f.server->requests().last();
        // Signing with the old login would still find a known user on the server, so the name
        // itself is compared as well as the password flag.
        QCOMPARE(next.param(QStringLiteral("login")), fresh);
        QVERIFY(next.passwordOk);
    }

    // With admin set and uid empty, Execute opens the picker first and its own dialog only after a
    // choice was made. Script steps are consumed in the order in which the dialogs open.
    void subdealerIsPickedFirstWhenNoUserIsGiven()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("sub_getlist_id"), [](const RecordedRequest&) {
            return WithTables({Table(QStringLiteral("subdealers"), {"id", "name"},
                                     {{"100000000000007", "Альфа"}, {"100000000000008", "Бета"}})});
        });
        testsupport::DialogScript script;
        // Cancelling the picker closes the dialog before anything is sent.
        script.then([](QDialog&) { return int(QDialog::Rejected); });
        TfmSecChangePassword cancelled;
        cancelled.admin = true;
        QVERIFY(!cancelled.Execute());
        // Just the picker is listed: the password dialog itself did not open after the cancel.
        QCOMPARE(script.shown, QStringList{"fmDlgSelectSubdealerOne"});
        QVERIFY(RequestsOf(*f.server, QStringLiteral("sub_change_password")).isEmpty());

        // The list must be refreshed before an index can be chosen. Index 1 is the second
        // subdealer, the ID ending in 8, so the box has no empty entry in front.
        script.then([](QDialog& d) {
            auto& picker = static_cast<TfmDlgSelectSubdealerOne&>(d);
            picker.btnRefreshClick();
            picker.cbId->setCurrentIndex(1);
            picker.btnOkClick();
            return picker.result();
        });
        script.then([](QDialog& d) {
            auto& dialog = static_cast<TfmSecChangePassword&>(d);
            dialog.edtPassword->setText(QStringLiteral("x1"));
            dialog.edtRePassword->setText(QStringLiteral("x1"));
            dialog.btnOkClick();
            return dialog.result();
        });
        TfmSecChangePassword picked;
        picked.admin = true;
        QVERIFY(picked.Execute());
        QCOMPARE(picked.uid, QStringLiteral("100000000000008"));
        // value(0) returns an empty request when none was sent, so the comparison fails with a
        // readable message instead of indexing past the end of the list.
        QCOMPARE(OwnSessionParams(RequestsOf(*f.server, QStringLiteral("sub_change_password")).value(0)),
                 (QStringList{"new_password=x1", "uid=100000000000008"}));
        Screenshot(&picked, QStringLiteral("sec-change-password"));
    }

    // ---- IP access

    void ipListWireFormat_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QStringList>("rows");   // first, last, allow
        QTest::addColumn<QString>("written");
        QTest::newRow("address and block") << "10.0.0.1:1;10.0.0.5-10.0.0.9:0"
                                           << QStringList{"10.0.0.1 10.0.0.1 1", "10.0.0.5 10.0.0.9 0"}
                                           << "10.0.0.1:1;10.0.0.5-10.0.0.9:0";
        QTest::newRow("empty") << "" << QStringList{} << "";
        QTest::newRow("block of one address") << "10.0.0.3-10.0.0.3:1" << QStringList{"10.0.0.3 10.0.0.3 1"}
                                              << "10.0.0.3:1";
        // A missing flag is read as 0, the stricter choice, and is written out explicitly.
        QTest::newRow("entry without flag blocks") << "10.0.0.7" << QStringList{"10.0.0.7 10.0.0.7 0"}
                                                   << "10.0.0.7:0";
        QTest::newRow("empty entries skipped") << "10.0.0.1:1;;" << QStringList{"10.0.0.1 10.0.0.1 1"}
                                               << "10.0.0.1:1";
    }
    void ipListWireFormat()
    {
        QFETCH(QString, wire);
        QFETCH(QStringList, rows);
        QFETCH(QString, written);
        const QList<TIpAccessEntry> entries = ParseIpAccess(wire);
        QStringList got;
        // Allow becomes 1 or 0, so each entry fits into one comparable string of first address,
        // last address and flag.
        for (const TIpAccessEntry& e : entries)
            got.append(e.First + ' ' + e.Last + ' ' + (e.Allow ? '1' : '0'));
        QCOMPARE(got, rows);
        QCOMPARE(FormatIpAccess(entries), written);
    }

    void ipAddressReading()
    {
        const QList<QPair<QString, QString>> cases{{"010.0.0.1", "10.0.0.1"}, {"192.168.1.254", "192.168.1.254"},
                                                   {"", "0.0.0.0"},           {"10.0.0", "0.0.0.0"},
                                                   {"256.1.1.1", "0.0.0.0"},  {"1..2.3", "0.0.0.0"}};
        for (const auto& [text, expected] : cases)
            QCOMPARE(NormalizeIpAddress(text), expected);
    }

    void ipListIsShownAndSavedBack()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("get_access_ip_status"),
                                   QStringLiteral("standin/users/get_access_ip_status.xml"));
        TfmSecIp dialog;
        // Despite its name this field holds the user's ID, not an address; it is sent as uid in
        // both the read and the save.
        dialog.FUserIP = QStringLiteral("100000000000042");
        dialog.LoadStatus();
        const RecordedRequest get = f.server->requests().last();
        QCOMPARE(get.path, QStringLiteral("/semtra/security.py"));
        QCOMPARE(OwnSessionParams(get), QStringList{"uid=100000000000042"});
        QVERIFY(dialog.swEdit->isChecked());
        QVERIFY(!dialog.lblOn->isHidden() && dialog.lblOff->isHidden());
        QCOMPARE(dialog.lblIp->text(), QStringLiteral("192.168.10.25"));
        const TMemTable& table = *dialog.DataSet();
        QCOMPARE(Column(table, "num"), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(table, "ip_to"), (QStringList{"192.168.10.25", "10.20.0.255", "172.16.5.9"}));
        const QString allow = Lang(f, "message399"), block = Lang(f, "message400");
        QCOMPARE(Column(table, "access"), (QStringList{allow, allow, block}));
        Screenshot(&dialog, QStringLiteral("sec-ip"));

        // Saved without any edit, so the request must give back the loaded list entry by entry,
        // with the switch sent as status=1.
        dialog.btnSaveClick();
        const RecordedRequest set = f.server->requests().last();
        QCOMPARE(set.cmd(), QStringLiteral("set_access_ip_status"));
        QCOMPARE(OwnSessionParams(set), (QStringList{"uid=100000000000042",
                                              "ip_access=192.168.10.25:1;10.20.0.1-10.20.0.255:1;172.16.5.9:0",
                                              "status=1"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Операция успешно завершена."});
    }

    void ipRestrictionOffShowsNoListAndSavesNone()
    {
        ServiceFixture f;
        f.LogIn();
        // The answer carries an entry although its status is 0. This shows that the dialog goes by
        // the status and does not take over the list.
        f.server->onCommand(QStringLiteral("get_access_ip_status"),
                            [](const RecordedRequest&) { return IpStatus("0", "10.0.0.1:1"); });
        TfmSecIp dialog;
        dialog.LoadStatus();
        // FUserIP was left empty, so no uid is sent at all, neither here nor with the save.
        QCOMPARE(OwnSessionParams(f.server->requests().last()), QStringList{});
        QVERIFY(!dialog.swEdit->isChecked());
        QVERIFY(dialog.lblOn->isHidden() && !dialog.lblOff->isHidden());
        QCOMPARE(dialog.DataSet()->RecordCount(), 0);
        dialog.btnSaveClick();
        // ip_access is still sent, but empty: the entry received from the server is not passed
        // back while the restriction is off.
        QCOMPARE(OwnSessionParams(f.server->requests().last()), (QStringList{"ip_access=", "status=0"}));
    }

    void ipAddingDeletingAndChanging()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("get_access_ip_status"), [](const RecordedRequest&) {
            return IpStatus("1", "10.0.0.1:1;10.0.0.5-10.0.0.9:0");
        });
        TfmSecIp dialog;
        dialog.LoadStatus();
        // A duplicate is reported as information and a missing address as an error, hence the
        // different prefixes.
        const QString duplicate = QStringLiteral("I:") + Lang(f, "message401");
        const QString noAddress = QStringLiteral("E:") + Lang(f, "message402");
        // One attempt to add: either a single address or the two ends of a block, and the box
        // expected in reply.
        struct TAdd
        {
            QString single, from, to, box;
        };
        const QList<TAdd> refused{
            {"10.0.0.1", "", "", duplicate},           // same first address
            {"", "10.0.0.2", "10.0.0.9", duplicate},   // same last address
            {"", "", "", noAddress},                   // no address
            {"0.0.0.0", "", "", noAddress},
            {"", "", "10.0.0.3", noAddress},           // block without its first address
            {"", "10.0.0.3", "", noAddress},           // ... or its last
            {"", "10.0.1.10", "10.0.1.1", "E:Первый адрес блока (10.0.1.10) больше последнего (10.0.1.1)."},
        };
        for (const TAdd& a : refused) {
            m_messages->shown.clear();
            const bool single = !a.single.isEmpty() || (a.from.isEmpty() && a.to.isEmpty());
            (single ? dialog.rbIp : dialog.rbRange)->setChecked(true);
            // All three fields are written in every round, so no text is left over from the
            // attempt before.
            dialog.edtIp1->setText(a.single);
            dialog.edtIpFrom->setText(a.from);
            dialog.edtIpTo->setText(a.to);
            (single ? dialog.btnAddIp : dialog.btnAddRange)->click();
            QCOMPARE(Boxes(*m_messages), QStringList{a.box});
            // The two rows that were loaded are still the only ones, so a refused address adds
            // nothing.
            QCOMPARE(dialog.DataSet()->RecordCount(), 2);
        }

        dialog.rbRange->setChecked(true);
        // Choosing one kind of entry disables the fields of the other.
        QVERIFY(dialog.edtIpFrom->isEnabled() && !dialog.edtIp1->isEnabled());
        dialog.edtIpFrom->setText(QStringLiteral("10.0.0.20"));
        dialog.edtIpTo->setText(QStringLiteral("10.0.0.20"));
        dialog.btnAddRangeClick();
        dialog.btnAddCurrentIpClick();
        QCOMPARE(Column(*dialog.DataSet(), "num"), (QStringList{"1", "2", "3", "4"}));

        // Row 1 goes; the others keep their numbers and a new row takes the next free count.
        dialog.DBGridEh1->View()->selectRow(0);
        dialog.btnDeleteClick();
        QCOMPARE(Column(*dialog.DataSet(), "num"), (QStringList{"2", "3", "4"}));
        dialog.rbIp->setChecked(true);
        dialog.edtIp1->setText(QStringLiteral("10.9.9.9"));
        dialog.btnAddIpClick();
        // The new number is the row count after adding, 3 + 1 = 4, so 4 occurs twice. Numbers are
        // for display and cannot identify a row after a deletion.
        QCOMPARE(Column(*dialog.DataSet(), "num"), (QStringList{"2", "3", "4", "4"}));

        // The argument is a row index, not the number shown: row 1 is the entry numbered 3,
        // 10.0.0.20. It goes out as 0, while the other two added addresses keep the allow flag
        // that new rows start with.
        dialog.SetRowAccess(1, false);
        dialog.btnSaveClick();
        QCOMPARE(f.server->requests().last().param(QStringLiteral("ip_access")),
                 QStringLiteral("10.0.0.5-10.0.0.9:0;10.0.0.20:0;10.1.1.1:1;10.9.9.9:1"));
    }

    // A lost read and a refused save on the same dialog. After the failed read the list is empty
    // but can still be edited, and the refused save neither closes the dialog nor drops the row
    // typed in.
    void ipFailuresKeepTheDialogOpen()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->script(QStringLiteral("get_access_ip_status"), {Step::reset()});
        f.server->onCommand(QStringLiteral("set_access_ip_status"), [](const RecordedRequest&) {
            return Answer::refusal(12, QStringLiteral("Список не сохранен"));
        });
        TfmSecIp dialog;
        dialog.LoadStatus();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
        QCOMPARE(dialog.DataSet()->RecordCount(), 0);
        // Without an answer the current address is unknown, and the label says so.
        QCOMPARE(dialog.lblIp->text(), QStringLiteral("Не определен"));

        dialog.edtIp1->setText(QStringLiteral("10.0.0.1"));
        dialog.btnAddIpClick();
        dialog.btnSaveClick();
        QCOMPARE(Boxes(*m_messages).last(), QStringLiteral("E:Список не сохранен"));
        QCOMPARE(dialog.result(), 0);
        // The added address is still in the table, so saving can be tried again without entering
        // it anew.
        QCOMPARE(dialog.DataSet()->RecordCount(), 1);
    }
};

BREVANTO_QTEST(TestSecDialogs)

} // namespace tst_SecDialogs

#include "tst_SecDialogs.moc"
