// Another subsystem's screen picks users through the typed entry points that the users subsystem sets at
// start; the screen's library links the shell only. The users list answers from the stand-in server.
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "tests/entrypoints/client/UserIdField.h"
#include "tests/shell/WhenModal.h"
#include "tests/users/UsersListFixture.h"
#include "users/UsersListOpeners.h"
#include "users/list/AdmListUsers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_EntryPoints {

using namespace userslist;

namespace {

// Builds a full user ID from its last digits: U("22") is "710000000000022".
QString U(const char* tail)
{
    return QStringLiteral("7100000000000") + QLatin1String(tail);
}

} // namespace

// The tests share one process-wide table, pickers::EntryPoints(). Each test sets the table to the
// state it needs, empty or filled by RegisterUserPickers(), and drives the calls or a TUserIdField
// against it.
class TestEntryPoints : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test, a failed one too, so entry points registered by one test
    // do not stay set for the next.
    void cleanup() { pickers::EntryPoints() = {}; }

    void unsetEntryPointsSayTheScreenIsNotThereYet()
    {
        Fixture fx;
        pickers::EntryPoints() = {};
        // Each lambda gives true when something went wrong. The two address calls also compare
        // their in-out text with its starting value, so a call that returns false but overwrites
        // "17" or "old" is caught as well.
        const QList<std::pair<const char*, std::function<bool()>>> calls = {
            {"GetSubdialer", [] { QString ids = QStringLiteral("x"), names; return pickers::GetSubdialer(false, ids, names); }},
            {"GetSubdialers", [] { QString ids; return pickers::GetSubdialers(ids); }},
            {"SelectField", [] { QString n, m; return pickers::SelectField(n, m); }},
            {"GetAddressFromUser",
             [] {
                 QString code = QStringLiteral("17"), full, home;
                 const bool ok = pickers::GetAddressFromUser(code, full, home, true, QStringLiteral("semtra/direct.py"));
                 return ok || code != QLatin1String("17");
             }},
            {"GetFastFullAddress",
             [] {
                 QString full = QStringLiteral("old");
                 const bool ok = pickers::GetFastFullAddress(QStringLiteral("17"), QStringLiteral("semtra/direct.py"), full);
                 return ok || full != QLatin1String("old");
             }},
            {"SetLevelTrust", [] { return pickers::SetLevelTrust({U("22")}); }},
            {"SetUsersDigitalParssport several", [] { return pickers::SetUsersDigitalParssport(true, {U("22")}); }},
            {"SetUsersDigitalParssport one",
             [] { return pickers::SetUsersDigitalParssport(U("22"), QString(), QStringLiteral("Егоров")); }},
        };
        for (const auto& [name, call] : calls) {
            // Cleared on each pass, so the size of one below counts the message of this call
            // alone.
            fx.messages->shown.clear();
            // The name is the failure message; without it a failure in the loop would not tell
            // which entry point it was.
            QVERIFY2(!call(), name);
            QCOMPARE(fx.messages->shown.size(), 1);
            QCOMPARE(fx.messages->shown.first().kind, ui::MessageKind::Information);
            QCOMPARE(fx.messages->shown.first().text, NotYetAvailableHint());
        }
        QCOMPARE(fx.f.server->requestCount(), 0);

        // The field of the other subsystem keeps what it had.
        TUserIdField field(false);
        field.edtId->setText(QStringLiteral("5"));
        // click() runs btnSearchClick() before it returns, so the text can be compared on the next
        // line.
        field.btnSearch->click();
        QCOMPARE(field.edtId->text(), QStringLiteral("5"));
    }

    void theUsersSubsystemSetsEveryEntryPoint()
    {
        RegisterUserPickers();
        const pickers::TEntryPoints& p = pickers::EntryPoints();
        // Each entry point is tested as a bool, so a single one left unset fails the whole check.
        QVERIFY(p.GetSubdialer && p.SelectField && p.GetAddressFromUser && p.GetFastFullAddress && p.SetLevelTrust
                && p.SetUsersDigitalParssport && p.SetUserDigitalParssport);
    }

    void aScreenOfAnotherSubsystemPicksOneUser()
    {
        Fixture fx;
        fx.f.api->UserKey->SetAccessComands({73401});   // the users list's right, which its picker takes
        RegisterUserPickers();
        QWidget window;
        // The window is the field's parent and deletes it; the field must not be deleted
        // separately.
        auto* field = new TUserIdField(false, &window);
        window.show();
        // The result is carried out of the lambda and checked after the click, because a QVERIFY
        // inside would only return from the lambda and let the test run on.
        bool owned = false;
        // Must be set up before the click, which does not return until the picker has closed.
        WhenModal<TfmAdmListUsers>([&](TfmAdmListUsers* picker) {
            owned = picker->parentWidget() == field && picker->FormSelect() == stOne;
            picker->Refresh();
            // The row is looked up by its uid, so the test does not depend on where the list puts
            // this user.
            picker->DataSet()->SetRecNo(picker->FindRow(QStringLiteral("uid"), U("22")));
            picker->btnSelect->click();
        });
        field->btnSearch->click();
        QVERIFY(owned);
        QCOMPARE(field->edtId->text(), U("22"));
        QCOMPARE(field->lblName->text(), QStringLiteral("Егоров Павел Андреевич"));
        // One list request in total, although the picker was both opened and refreshed.
        QCOMPARE(fx.Requests(QStringLiteral("sub_getlist_users")).size(), 1);

        // Closed without a choice: the field keeps its user.
        WhenModal<TfmAdmListUsers>([](TfmAdmListUsers* picker) { picker->close(); });
        // GetSubdialer returns false this time, so btnSearchClick() leaves before it touches
        // either text.
        field->btnSearch->click();
        QCOMPARE(field->edtId->text(), U("22"));
    }

    void severalUsersComeBackInRowOrder()
    {
        Fixture fx;
        fx.f.api->UserKey->SetAccessComands({73401});   // the users list's right, which its picker takes
        RegisterUserPickers();
        TUserIdField field(true);
        WhenModal<TfmAdmListUsers>([](TfmAdmListUsers* picker) {
            picker->Refresh();
            // Marked in the reverse of the row order on purpose: 22 first, then 11. The result
            // "…11,…22" therefore shows that the order of marking has no influence.
            for (const char* tail : {"22", "11"})
                picker->DataSet()->SetMarked(picker->FindRow(QStringLiteral("uid"), U(tail)), true);
            picker->btnSelect->click();
        });
        field.btnSearch->click();
        QCOMPARE(field.edtId->text(), U("11") + u',' + U("22"));
        // With several users only the IDs come back; the names stay empty, and the label with
        // them.
        QVERIFY(field.lblName->text().isEmpty());

        // The starting "old" shows that a confirmed pick replaces the text and does not append to
        // it.
        QString ids = QStringLiteral("old");
        WhenModal<TfmAdmListUsers>([](TfmAdmListUsers* picker) {
            picker->Refresh();
            // Row 0 holds the user whose ID ends in 30, which is the ID expected below.
            picker->DataSet()->SetMarked(0, true);
            picker->btnSelect->click();
        });
        QVERIFY(pickers::GetSubdialers(ids));
        QCOMPARE(ids, U("30"));
    }
};

BREVANTO_QTEST(TestEntryPoints)

} // namespace tst_EntryPoints

#include "tst_EntryPoints.moc"
