// Operating rooms and their operator terminals against the stand-in: the room list and its choice, the
// terminal grid without secrets and with its status rules, the room dialog's own account, the terminal
// dialog's password check and refusals.
#include "core/ThreadLog.h"
#include "core/dictionaries/LoadDB.h"
#include "core/service/dmApi.h"
#include "network/points/OperRoom.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OperRoom {

using standin::RecordedRequest;
using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Answers each command from the fixture file of the same name. A command passed as skip gets no
// fixture, which leaves it to the test to supply its own answer.
void Serve(standin::Server& server, const QString& skip = QString())
{
    for (const char* cmd : {"getlist_oper_room", "getlist_oper_term", "getparams_oper_room", "add_oper_room",
                            "setparams_oper_room", "del_oper_room", "add_oper_term", "setparams_oper_term",
                            "del_oper_term"})
        if (skip != QLatin1String(cmd))
            server.onCommandFixture(QLatin1String(cmd),
                                QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
    server.onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
}

// The headings are ordinary cells in row 0, so they are read as items. Column 0 is passed over,
// and a cell without an item gives an empty string, which keeps the positions right.
QStringList Titles(const QTableWidget& grid)
{
    QStringList out;
    for (int c = 1; c < grid.columnCount(); ++c)
        out << (grid.item(0, c) ? grid.item(0, c)->text() : QString());
    return out;
}

// The grid row of the terminal with that name.
int RowOf(const QTableWidget& grid, const QString& name)
{
    // Starts below the heading row and past column 0. The text must match a whole cell, in
    // whichever column it stands, and the first such row wins.
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 1; c < grid.columnCount(); ++c)
            if (grid.item(r, c) && grid.item(r, c)->text() == name)
                return r;
    // Not found. As a row for setCurrentCell this chooses no terminal, so a misspelt name shows up
    // in the checks that follow.
    return -1;
}

} // namespace

// Each test starts its own service, so request counts begin at zero, while the message recorder is
// renewed by init. Clicks are made by calling the form's handlers directly, and dialogs go to a
// runner set by the test.
class TestOperRoom : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> messages;

private slots:
    void init()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    void cleanup()
    {
        // The runners hold references to variables of the test that set them, so the runner must
        // be cleared before the next test could call it.
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }

    void roomsAndTheirTerminals()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmOperRoom screen;
        testsupport::Loaded(screen);
        QCOMPARE(screen.listRoom->count(), 2);
        QCOMPARE(screen.listRoom->item(0)->text(), QStringLiteral("3: Зал на Тверской"));
        // Right after loading no room is chosen: deletion is off and the label asks for a choice.
        QVERIFY(!screen.btnDelRoom->isEnabled());
        QCOMPARE(screen.lblRoom->text(), QStringLiteral("Выберите слева операционный зал !"));

        screen.RoomClick(0);
        QCOMPARE(screen.lblRoom->text(), QStringLiteral("3: Зал на Тверской"));
        QVERIFY(screen.btnDelRoom->isEnabled());
        auto terms = RequestsOf(*f.server, QStringLiteral("getlist_oper_term"));
        QCOMPARE(terms.size(), 1);
        // The click takes the row of the list, but the request carries the room's code: row 0
        // stands for room 3.
        QCOMPARE(terms.first().param(QStringLiteral("room")), QStringLiteral("3"));
        // "only_fields" names the password too: it is never shown.
        QCOMPARE(Titles(*screen.sgTerm), (QStringList{"Код", "Название", "Логин", "Состояние"}));
        // Goes through the whole grid, including the headings and column 0 that Titles leaves out.
        // The fixture passwords contain "-pass", so a single leaked one would be found. Cells
        // without an item count as empty.
        for (int r = 0; r < screen.sgTerm->rowCount(); ++r)
            for (int c = 0; c < screen.sgTerm->columnCount(); ++c)
                QVERIFY(!screen.sgTerm->item(r, c) || !screen.sgTerm->item(r, c)->text().contains("-pass"));

        // The room already shown is not fetched again.
        screen.RoomClick(0);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_oper_term")).size(), 1);
        screen.RoomClick(1);
        // Another room does cause a request, which proves that the unchanged count above comes
        // from the repeated choice and not from a dead click.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_oper_term")).last().param("room"), QStringLiteral("5"));

        // A refresh chooses the same line again.
        screen.RefreshRooms();
        QCOMPARE(screen.listRoom->currentRow(), 1);
        QVERIFY(screen.btnDelRoom->isEnabled());
    }

    // One terminal for each status in the fixture. Working and new ones can be changed; blocked
    // and removed ones cannot.
    void statusDecidesWhatCanBeEdited_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editable");
        QTest::newRow("working") << "Касса 1" << true;
        QTest::newRow("new") << "Касса 2" << true;
        QTest::newRow("blocked") << "Касса 3" << false;
        QTest::newRow("removed") << "Касса 4" << false;
    }
    void statusDecidesWhatCanBeEdited()
    {
        QFETCH(QString, name);
        QFETCH(bool, editable);
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmOperRoom screen;
        testsupport::Loaded(screen);
        screen.RoomClick(0);
        // Making the row current is what updates the buttons and the menu actions, so all four are
        // checked straight after it.
        screen.sgTerm->setCurrentCell(RowOf(*screen.sgTerm, name), 1);
        QCOMPARE(screen.btnEditTerm->isEnabled(), editable);
        QCOMPARE(screen.btnDelTerm->isEnabled(), editable);
        QCOMPARE(screen.miEditTerm->isEnabled(), editable);
        QCOMPARE(screen.miDelTerm->isEnabled(), editable);
        int shown = 0;
        SetModalRunner([&](QDialog&) {
            ++shown;
            return int(QDialog::Rejected);
        });
        // The consent for the deletion is queued beforehand. For a terminal that cannot be edited
        // no question should use it up.
        messages->answers.enqueue(ui::Answer::Ok);
        // The handlers are called directly, past the disabled buttons, so they have to refuse by
        // themselves. For a blocked terminal both the dialogs and the deletions stay at 0; for a
        // working one each is 1.
        screen.EditTermClick();
        screen.DeleteTermClick();
        QCOMPARE(shown, editable ? 1 : 0);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("del_oper_term")).size(), editable ? 1 : 0);
    }

    void editedTerminalTakesTheRowsValues()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmOperRoom screen;
        testsupport::Loaded(screen);
        screen.RoomClick(0);
        screen.sgTerm->setCurrentCell(RowOf(*screen.sgTerm, "Касса 1"), 1);
        // Compares the dialog with the values of the row before saving. On a difference it returns
        // without pressing OK, so no setparams_oper_term is sent and the count below fails. The
        // QCOMPARE macro cannot be used here, because its plain return does not fit a lambda
        // returning int.
        SetModalRunner([](QDialog& d) {
            auto& t = static_cast<TfmOperTermCreate&>(d);
            if (t.edtPassword->text() != QLatin1String("k1-pass") || t.edtPassword2->text() != QLatin1String("k1-pass")
                || t.edtLogin->text() != QLatin1String("kassa1") || !t.chkRecreate->isChecked()
                || t.chkMulticheck->isChecked() || !t.chkOtheractive->isChecked()
                || t.cbRoom->currentData().toString() != QLatin1String("3")
                || t.btnOk->text() != QStringLiteral("Сохранить"))
                return -1;
            t.OkClick();
            return t.result();
        });
        screen.EditTermClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("setparams_oper_term"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param("code"), QStringLiteral("11"));
        QCOMPARE(sent.first().param("term_password"), QStringLiteral("k1-pass"));
        // The first request came from choosing the room, the second from the refresh after the
        // save.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_oper_term")).size(), 2);

        // The passwords of the rows and of the save never reach the log.
        f.api->Log()->Flush();
        QFile file(f.api->Log()->CurrentFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        // The command must be in the log first; without that, the missing password would prove
        // nothing. The value is replaced by stars while the parameter's name stays readable.
        QVERIFY(log.contains(QStringLiteral("setparams_oper_term")));
        QVERIFY(log.contains(QStringLiteral("term_password=***")));
        QVERIFY(!log.contains(QStringLiteral("-pass")));
    }

    void terminalDialogChecksThePasswordAndKeepsARefusal()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmOperRoom screen;
        testsupport::Loaded(screen);
        screen.RoomClick(1);
        // The second argument is the row in the room list, not a code: row 1 is the room with code
        // 5. The code of the terminal stays at 0, which marks a new one.
        TfmOperTermCreate d(screen.Rooms(), 1);
        QCOMPARE(d.cbRoom->currentText(), QStringLiteral("Зал у вокзала"));
        QCOMPARE(d.code, QStringLiteral("0"));
        d.edtName->setText(QStringLiteral("Касса 9"));
        d.edtLogin->setText(QStringLiteral("k9"));
        d.edtPassword->setText(QStringLiteral("a"));
        d.edtPassword2->setText(QStringLiteral("b"));
        // Two different passwords are stopped in the dialog itself, with one error box and no
        // request.
        d.OkClick();
        QCOMPARE(Boxes(*messages), QStringList{"E:Пароль и его повтор не совпадают"});
        QVERIFY(RequestsOf(*f.server, QStringLiteral("add_oper_term")).isEmpty());

        // An empty password and repeat go out as an empty password.
        d.edtPassword->clear();
        d.edtPassword2->clear();
        d.chkMulticheck->setChecked(false);
        // The script holds a single refusal. The first OK uses it up, and the next one gets the
        // ordinary fixture answer.
        f.server->script(QStringLiteral("add_oper_term"), {standin::Step::retryCode(5, QStringLiteral("Логин занят"))});
        d.OkClick();
        QCOMPARE(Boxes(*messages).last(), QStringLiteral("E:Логин занят"));
        // After the refusal the dialog is not accepted and the typed name is still there, so the
        // user can correct the entry and try again.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.edtName->text(), QStringLiteral("Касса 9"));

        // Nothing is typed again before this second try, so its request also proves that the
        // fields survived the refusal.
        d.OkClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("add_oper_term"));
        QCOMPARE(sent.size(), 2);
        QStringList own;
        // Keeps the parameters from name onwards and drops those placed before it, so the
        // comparison covers the order as well as the values.
        for (const auto& [name, value] : sent.last().params)
            if (sent.last().names().indexOf(name) >= sent.last().names().indexOf("name"))
                own << name + u'=' + value;
        // Only the first seven are compared; later ones are left open. The box cleared above goes
        // out as 0, and the two untouched ones as 1.
        QCOMPARE(own.mid(0, 7), (QStringList{"name=Касса 9", "room=5", "term_login=k9", "term_password=",
                                             "disable_recreate=1", "disable_multicheck=0", "disable_otheractive=1"}));
        // The inner code 0 of a new terminal is left out of the request altogether.
        QVERIFY(!sent.last().has("code"));
        QCOMPARE(Boxes(*messages).last(), QStringLiteral("I:Терминал добавлен"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void editedRoomKeepsItsOwnAccount_data()
    {
        QTest::addColumn<bool>("withZenk");
        QTest::newRow("the room's account") << true;
        QTest::newRow("none in the answer") << false;
    }
    void editedRoomKeepsItsOwnAccount()
    {
        QFETCH(bool, withZenk);
        ServiceFixture f;
        QString why;
        QVERIFY2(f.LogInWithKeyFile(why), qPrintable(why));
        // When the room is to come without an account, its fixture is skipped and the handler
        // below answers with a table that has no zenk column.
        Serve(*f.server, withZenk ? QString() : QStringLiteral("getparams_oper_room"));
        if (!withZenk)
            f.server->onCommand(QStringLiteral("getparams_oper_room"), [](const RecordedRequest&) {
                standin::Answer a;
                a.tables.append({QStringLiteral("room"),
                                 {{"code", "Код"}, {"name", "Название"}, {"address", "Адрес"}},
                                 {{"3", "Зал на Тверской", "Москва"}}});
                return a;
            });
        TfmOperRoomCreate d;
        // Nothing is saved before the accounts are there.
        QVERIFY(!d.btnOk->isEnabled());
        d.SetCode(QStringLiteral("3"));
        // The name is there as soon as SetCode returns, while the accounts come later. This is why
        // the next check waits and this one does not.
        QCOMPARE(d.edtName->text(), QStringLiteral("Зал на Тверской"));
        QTRY_VERIFY(d.btnOk->isEnabled());
        QCOMPARE(d.cbZenk->count(), 6);
        if (withZenk) {
            QCOMPARE(d.cbZenk->currentData().toString(), QStringLiteral("100200302"));
        } else {
            // With no account in the answer nothing is chosen for the user, not even the first
            // entry. The test has to pick one, here index 3, before it can save.
            QCOMPARE(d.cbZenk->currentIndex(), -1);
            d.cbZenk->setCurrentIndex(3);
        }
        d.OkClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("setparams_oper_room"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/operroom.py"));
        QCOMPARE(sent.first().param("code"), QStringLiteral("3"));
        // The saved account is either the one the room came with or the one picked by hand. If the
        // form fell back to the first account, both rows would fail here.
        QCOMPARE(sent.first().param("zenk"), withZenk ? QStringLiteral("100200302") : QStringLiteral("40817810000000000001"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(Boxes(*messages).last(), QStringLiteral("I:Параметры операционного зала изменены"));
    }

    void newRoomStartsAtTheFirstAccountAndKeepsARefusal()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(f.LogInWithKeyFile(why), qPrintable(why));
        Serve(*f.server);
        f.server->script(QStringLiteral("add_oper_room"), {standin::Step::retryCode(4, QStringLiteral("Нет адреса"))});
        TfmOperRoomCreate d;
        // Code 0 opens the dialog for a new room. There is nothing to load, so no
        // getparams_oper_room may be sent, as checked below.
        d.SetCode(QStringLiteral("0"));
        QTRY_VERIFY(d.btnOk->isEnabled());
        // Unlike an edited room without an account, a new one starts with the first account
        // chosen.
        QCOMPARE(d.cbZenk->currentData().toString(), QStringLiteral("100200300"));
        d.edtName->setText(QStringLiteral("Новый зал"));
        d.OkClick();
        QCOMPARE(Boxes(*messages).last(), QStringLiteral("E:Нет адреса"));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.edtName->text(), QStringLiteral("Новый зал"));
        QVERIFY(RequestsOf(*f.server, QStringLiteral("getparams_oper_room")).isEmpty());
        const auto sent = RequestsOf(*f.server, QStringLiteral("add_oper_room"));
        QCOMPARE(sent.size(), 1);
        // As with terminals, a new room is sent without a code.
        QVERIFY(!sent.first().has("code"));
    }

    void deletingARoomAsksAndRefreshes()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmOperRoom screen;
        testsupport::Loaded(screen);
        screen.RoomClick(1);
        // The answers are used in the order they are queued. The first question is cancelled and
        // must send nothing; the second gets Ok.
        messages->answers.enqueue(ui::Answer::Cancel);
        screen.DeleteRoomClick();
        QVERIFY(RequestsOf(*f.server, QStringLiteral("del_oper_room")).isEmpty());
        messages->answers.enqueue(ui::Answer::Ok);
        screen.DeleteRoomClick();
        // Both questions are recorded, the cancelled one at index 0 and the confirmed one at index
        // 1. The text names the room by code and name, as the list does.
        QCOMPARE(Boxes(*messages).at(1), QStringLiteral("C:Вы действительно хотите удалить операционный зал 5: Зал у вокзала"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("del_oper_room")).first().param("code"), QStringLiteral("5"));
        QCOMPARE(Boxes(*messages).last(), QStringLiteral("I:Операционный зал удален"));
        // One request comes from loading and one from the refresh after the deletion. The
        // cancelled try adds none.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_oper_room")).size(), 2);
        screen.resize(900, 420);
        Screenshot(&screen, QStringLiteral("operating_rooms"));
    }
};

BREVANTO_QTEST(TestOperRoom)

} // namespace tst_OperRoom

#include "tst_OperRoom.moc"
