// The user pickers: the users list as a modal window for one user or several.
#include "platform/grid/Grid.h"
#include "tests/shell/WhenModal.h"
#include "tests/users/UsersListFixture.h"
#include "users/list/AdmListUsers.h"

#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_UserPickers {

using namespace userslist;
using standin::Step;

namespace {

// Runs the users list as a modal picker and checks what its callers get back: the flag, the ids
// joined by commas, and the names. The picker blocks its caller, so the actions on it are arranged
// through WhenModal beforehand and run once it is on screen. They fill the list with Refresh,
// choose rows and press btnSelect or close the window. The tests know the users by the ends of
// their ids, which are completed here with a common beginning.
QString U(const char* tail)
{
    return QStringLiteral("7100000000000") + QLatin1String(tail);
}

// Runs the picker with `work` done on it once it is shown.
bool Pick(bool many, QString& ids, QString& names, std::function<void(TfmAdmListUsers*)> work)
{
    // Tells a picker that was refused or closed from one that did not appear at all; the returned
    // flag alone could not.
    bool reached = false;
    WhenModal<TfmAdmListUsers>([&](TfmAdmListUsers* picker) {
        reached = true;
        work(picker);
    });
    // Returns only when the picker is closed, so the work has to be registered before this call.
    const bool ok = GetSubdialer(many, ids, names);
    if (!reached)
        qWarning("the picker never showed");
    return ok;
}

} // namespace

class TestUserPickers : public QObject
{
    Q_OBJECT

private slots:
    void oneUserPicksTheChildRow()
    {
        Fixture fx;
        // The old texts show that both outputs are really overwritten.
        QString ids = QStringLiteral("old"), names = QStringLiteral("old");
        // The checks are collected here and verified after the picker has closed. A failing
        // QVERIFY inside the lambda would leave only the lambda, with the picker still open.
        bool shape = false;
        const bool ok = Pick(false, ids, names, [&](TfmAdmListUsers* p) {
            shape = p->windowTitle() == QStringLiteral("Пользователи") && p->FormSelect() == stOne &&
                    !p->Grid()->CheckColumnVisible() && p->pnlSelect->isVisible() && !p->pnlSummary->isVisible() &&
                    !p->btnExport->isVisible() && !p->btnColumns->isVisible() && !p->pnlMany->isVisible() &&
                    !p->AsChild();
            p->Refresh();
            // No menu at any time, before and after a click in a cell.
            shape = shape && !p->CurrentPopup();
            // With one user to pick, the current row is the choice and no mark is needed.
            p->DataSet()->SetRecNo(p->FindRow(QStringLiteral("uid"), U("22")));
            p->UpdateMarks();
            Screenshot(p, QStringLiteral("user-picker"));
            shape = shape && !p->CurrentPopup();
            p->btnSelect->click();
        });
        QVERIFY(shape);
        QVERIFY(ok);
        QCOMPARE(ids, U("22"));
        QCOMPARE(names, QStringLiteral("Егоров Павел Андреевич"));
    }

    void severalUsersInRowOrder()
    {
        Fixture fx;
        QString ids, names = QStringLiteral("old");
        const bool ok = Pick(true, ids, names, [&](TfmAdmListUsers* p) {
            p->Refresh();
            // Marked in the order 22, 30, 11 but returned as 30, 11, 22: the order of the rows
            // decides, not that of the marking.
            for (const char* tail : {"22", "30", "11"})
                p->DataSet()->SetMarked(p->FindRow(QStringLiteral("uid"), U(tail)), true);
            p->btnSelect->click();
        });
        QVERIFY(ok);
        QCOMPARE(ids, U("30") + u',' + U("11") + u',' + U("22"));
        // Several users come back as ids only, and the old text in names is cleared.
        QVERIFY(names.isEmpty());

        // Nothing marked is a confirmed, empty choice.
        QVERIFY(Pick(true, ids, names, [](TfmAdmListUsers* p) {
            p->Refresh();
            p->btnSelect->click();
        }));
        QVERIFY(ids.isEmpty());
        QString only;
        // Pick calls GetSubdialer, so this other function gets its own WhenModal. Row 0 is the
        // user ending in 30, the first one in the order above.
        WhenModal<TfmAdmListUsers>([](TfmAdmListUsers* p) {
            p->Refresh();
            p->DataSet()->SetMarked(0, true);
            p->btnSelect->click();
        });
        QVERIFY(GetSubdialers(only));
        QCOMPARE(only, U("30"));
    }

    void closedWithoutChoice()
    {
        Fixture fx;
        QString ids = QStringLiteral("old"), names = QStringLiteral("old");
        int shownBefore = -1;
        bool stayed = false;
        const bool ok = Pick(false, ids, names, [&](TfmAdmListUsers* p) {
            // "Выбрать" before any list: a message, and the picker stays.
            p->btnSelect->click();
            shownBefore = int(fx.messages->shown.size());
            stayed = p->isVisible();
            p->Refresh();
            p->close();
        });
        // Closing clears both outputs instead of leaving "old", so a caller that wants to keep an
        // earlier choice must look at the flag before it takes them over.
        QVERIFY(!ok);
        QVERIFY(stayed);
        QCOMPARE(shownBefore, 1);
        QCOMPARE(fx.messages->shown[0].text, QStringLiteral("Отсутствуют значения для выбора"));
        QVERIFY(ids.isEmpty());
        QVERIFY(names.isEmpty());
    }

    void failedListKeepsThePickerOpen()
    {
        Fixture fx;
        // The first Refresh has to use up both failures, because the second one must already bring
        // rows for btnSelect to choose from.
        fx.f.server->script(QStringLiteral("sub_getlist_users"), {Step::http(500), Step::http(500)});
        QString ids, names;
        bool open = false;
        const bool ok = Pick(false, ids, names, [&](TfmAdmListUsers* p) {
            p->Refresh();
            open = p->isVisible();
            p->Refresh();
            p->btnSelect->click();
        });
        QVERIFY(open);
        QVERIFY(ok);
        QCOMPARE(fx.messages->shown.first().kind, ui::MessageKind::Error);
        // No row was set, so the picker returned the one that was current after the list had
        // loaded.
        QVERIFY(!ids.isEmpty());
    }
};

BREVANTO_QTEST(TestUserPickers)

} // namespace tst_UserPickers

#include "tst_UserPickers.moc"
