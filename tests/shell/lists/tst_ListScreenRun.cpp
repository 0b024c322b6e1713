// A run over the marked rows of a list screen: what it locks while it goes, its stop, and that no fetch
// can hand it a replaced table; the list comes from the stand-in server.
#include "core/local/ConfigKRV.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/lists/ListScreen.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ListScreenRun {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;
using testsupport::ServiceFixture;

namespace {

// Runs RunMarked over four fixed rows and judges each run from three things: its result, the uids
// its callback saw and the marks it left. Every test first fetches the list with Refresh, because
// there is nothing to mark before that, then marks rows by uid and disturbs or inspects the screen
// from inside the callback. The list class adds a filter, two buttons and a bottom panel, so that
// what the run locks and gives back can be read from them.
class TPeople : public TListScreen
{
public:
    TPeople() : TListScreen(nullptr) { build(); }
    TPeople(QWidget* owner, QWidget* sheet) : TListScreen(owner, sheet) { build(); }

    // Only the filter and the panel are registered by name, with WatchFilter and LockWhileRunning;
    // btnExport is merely placed in the button area and is still expected to be locked.
    void build()
    {
        edtName = new QLineEdit(FilterArea());
        WatchFilter(edtName);
        btnExport = new QPushButton(QStringLiteral("Экспорт"), this);
        ButtonArea()->addWidget(btnExport);
        btnOff = new QPushButton(QStringLiteral("Выключена"), this);
        btnOff->setEnabled(false);
        ButtonArea()->addWidget(btnOff);
        pnlMany = new QWidget(this);
        BottomArea()->addWidget(pnlMany);
        LockWhileRunning(pnlMany);
    }

    QLineEdit* edtName;
    QPushButton* btnExport;
    QPushButton* btnOff;   // disabled before any run: stays so
    QWidget* pnlMany;

protected:
    // The command has to be the one TServer answers and Fetches counts.
    bool BuildRequest(TListRequest& request) override
    {
        request.Title = QStringLiteral("Список");
        request.Cmd = QStringLiteral("getlist_people");
        request.Script = QStringLiteral("semtra/admin.py");
        return true;
    }
};

// Tests create it before the screen, so a screen on the stack is destroyed first and the server
// outlives it.
struct TServer
{
    ServiceFixture f;
    TServer()
    {
        f.LogIn();
        // The rows are the same for every fetch, so a change in marks or order comes from the
        // screen and not from the data.
        f.server->onCommand(QStringLiteral("getlist_people"), [](const RecordedRequest&) {
            AnswerTable t;
            t.name = QStringLiteral("people");
            t.columns = {{QStringLiteral("uid"), QStringLiteral("UID")}, {QStringLiteral("name"), QStringLiteral("NAME")}};
            t.rows = {{"1", "Анна"}, {"2", "Борис"}, {"3", "Вера"}, {"4", "Глеб"}};
            Answer a;
            a.tables = {t};
            return a;
        });
    }
    // Counts what reached the server, so a Refresh refused on the client side adds nothing.
    int Fetches() const
    {
        int n = 0;
        for (const RecordedRequest& r : f.server->requests())
            n += r.cmd() == QLatin1String("getlist_people") ? 1 : 0;
        return n;
    }
};

// Rows are looked up by uid at the moment of marking, which holds under any sort. The uids must be
// in the loaded list, since the row found is used unchecked.
void Mark(TListScreen& list, const QStringList& uids)
{
    for (const QString& uid : uids)
        list.DataSet()->SetMarked(list.FindRow(QStringLiteral("uid"), uid), true);
}

QStringList MarkedUids(const TListScreen& list)
{
    QStringList out;
    for (int row : list.DataSet()->MarkedRows())
        out << list.Value(row, QStringLiteral("uid"));
    return out;
}

} // namespace

class TestListScreenRun : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;

private slots:
    // Qt Test calls this before each test function, so a check of the shown messages sees those of
    // its own test only.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void controlsAreLockedWhileTheRunGoes()
    {
        TServer s;
        TPeople list;
        // The screen must be shown, because isVisible() of the stop button is false inside a
        // hidden window.
        list.show();
        QVERIFY(list.Refresh());
        Mark(list, {"2", "4"});
        // The current row is uid 3, which is not marked; the run over 2 and 4 must not leave the
        // cursor on a row it visited.
        list.DataSet()->SetRecNo(list.FindRow(QStringLiteral("uid"), QStringLiteral("3")));
        // Spying starts after the fetch, so only signals from the run are counted.
        QSignalSpy canChange(&list, &TChildForm::canChangeChanged);
        QStringList seen, states;
        const bool done = list.RunMarked([&](int row) {
            seen << list.Value(row, QStringLiteral("uid"));
            // One digit per control or answer, in the order below. "0000100" means that only the
            // fifth, the stop button, is available: the filter, buttons and panel are off,
            // CanChange() is false and ExportToXls() returns false.
            states << QStringLiteral("%1%2%3%4%5%6%7")
                          .arg(int(list.btnShow->isEnabled()))
                          .arg(int(list.edtName->isEnabled()))
                          .arg(int(list.btnExport->isEnabled()))
                          .arg(int(list.pnlMany->isEnabled()))
                          .arg(int(list.btnStop->isVisible() && list.btnStop->isEnabled()))
                          .arg(int(list.CanChange()))
                          .arg(int(list.ExportToXls()));
        });
        QVERIFY(done);
        QCOMPARE(seen, (QStringList{"2", "4"}));
        QCOMPARE(states, (QStringList{"0000100", "0000100"}));
        QVERIFY(MarkedUids(list).isEmpty());
        QCOMPARE(list.CurrentValue(QStringLiteral("uid")), QStringLiteral("3"));
        // Everything as it was, the button that was off before included.
        QVERIFY(list.btnShow->isEnabled() && list.edtName->isEnabledTo(&list) && list.btnExport->isEnabled());
        // btnOff must still be off: the run has to restore earlier states and not simply enable
        // everything.
        QVERIFY(list.pnlMany->isEnabled() && !list.btnOff->isEnabled() && !list.btnStop->isVisible());
        QVERIFY(list.CanChange() && !list.Running());
        // CanChange() goes false for the run and true again after it, which makes two signals.
        QCOMPARE(canChange.size(), 2);
        // No file dialog was asked for during the run.
        QVERIFY(m_messages->shown.isEmpty());
    }

    void stopEndsTheRunAfterTheCurrentRow()
    {
        TServer s;
        TPeople list;
        QVERIFY(list.Refresh());
        Mark(list, {"1", "2", "3"});
        QStringList seen;
        const bool done = list.RunMarked([&](int row) {
            seen << list.Value(row, QStringLiteral("uid"));
            if (seen.size() == 1)
                list.btnStop->click();
        });
        QVERIFY(!done);
        QCOMPARE(seen, QStringList{"1"});
        // Row 1 completed its step and lost its mark; 2 and 3 keep theirs, so the next run picks
        // up exactly what was left.
        QCOMPARE(MarkedUids(list), (QStringList{"2", "3"}));
        QVERIFY(!list.Running() && list.btnShow->isEnabled());

        // The next run starts afresh, and a stop asked for outside a run is no stop.
        list.StopRun();
        seen.clear();
        QVERIFY(list.RunMarked([&](int row) { seen << list.Value(row, QStringLiteral("uid")); }));
        QCOMPARE(seen, (QStringList{"2", "3"}));
    }

    void noFetchReplacesTheRowsOfARun()
    {
        TServer s;
        TPeople list;
        QVERIFY(list.Refresh());
        Mark(list, {"1", "3"});
        // A fetch asked for during the run is refused: nothing is sent, the run keeps its rows.
        QStringList seen;
        // Turns false at the first refused Refresh; after that the && no longer calls it in later
        // steps.
        bool refreshed = true;
        QVERIFY(list.RunMarked([&](int row) {
            seen << list.Value(row, QStringLiteral("uid"));
            refreshed = refreshed && list.Refresh();
        }));
        QVERIFY(!refreshed);
        QCOMPARE(seen, (QStringList{"1", "3"}));
        QCOMPARE(s.Fetches(), 1);
        // After the run the list is fetched again as usual.
        QVERIFY(list.Refresh());
        QCOMPARE(s.Fetches(), 2);

        // A run cannot start while a fetch is on its way (a timer firing behind the wait window).
        Mark(list, {"2"});
        // Three outcomes: -1 the timer never fired, 0 the run was refused, 1 it ran. Expecting 0
        // thus also proves that the timer fired while Refresh was waiting.
        int started = -1;
        QTimer::singleShot(0, &list, [&] { started = list.RunMarked([](int) {}) ? 1 : 0; });
        QVERIFY(list.Refresh());
        QCOMPARE(started, 0);
        QCOMPARE(MarkedUids(list), QStringList{});   // the fetch's new table has no marks

        // Rows dropped under the run by other means end it without touching another row.
        Mark(list, {"1", "2", "4"});
        seen.clear();
        // The first step closes the table, so the run returns false and rows 2 and 4 are never
        // handed to the callback.
        QVERIFY(!list.RunMarked([&](int row) {
            seen << list.Value(row, QStringLiteral("uid"));
            list.DataSet()->Close();
        }));
        QCOMPARE(seen, QStringList{"1"});
        QVERIFY(!list.Running());
    }

    void theRunKeepsItsOrderWhenTheGridIsSorted()
    {
        TServer s;
        TPeople list;
        QVERIFY(list.Refresh());
        Mark(list, {"1", "2", "4"});
        QStringList seen;
        QVERIFY(list.RunMarked(
            [&](int row) {
                seen << list.Value(row, QStringLiteral("uid"));
                // Sorting in the first step can move the rows still to come. The callback reads
                // the uid through the row number it is given, so that number must follow the row
                // to its new place for 2 and 4 to come next.
                if (seen.size() == 1)
                    list.DataSet()->SortByField(list.DataSet()->FindField(QStringLiteral("uid")), false);
            },
            true));
        QCOMPARE(seen, (QStringList{"1", "2", "4"}));
        QVERIFY(MarkedUids(list).isEmpty());
        // Whatever the run did to the table's controls, they must be enabled again at its end.
        QVERIFY(!list.DataSet()->ControlsDisabled());
    }

    void aScreenDestroyedDuringTheRunEndsIt()
    {
        TServer s;
        // The QPointer turns null when the screen is deleted, which makes a second delete from a
        // later timer harmless.
        QPointer<TPeople> list = new TPeople;
        QVERIFY(list->Refresh());
        Mark(*list, {"1", "2"});
        int steps = 0;
        TPeople* raw = list.data();
        const bool done = raw->RunMarked([&](int) {
            ++steps;
            // The delete waits for the event loop, so it happens after the callback has returned,
            // when the run lets events through before the second row. The timer has no context
            // object and does not depend on the screen.
            QTimer::singleShot(0, [list] { delete list.data(); });
        });
        QVERIFY(!done);
        QCOMPARE(steps, 1);
        QVERIFY(list.isNull());
    }

    void theMainWindowKeepsTheTabOfARunningScreen()
    {
        TServer s;
        // The registry is shared by the whole process, so it is emptied before the test registers
        // its screen and again at the end.
        Openers().Clear();
        Openers().RegisterScreen(QStringLiteral("TfmAdmListUsers"),
                                 [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                     return new TPeople(owner, sheet);
                                 });
        TfmMain w;
        // Supplies the login without a dialog: writes a key file, opens it, sets its access
        // commands and only then gives the key to the api. It returns false if the file cannot be
        // written or opened.
        w.Authorize = [&s](QString& server) {
            const QString keyFile = s.f.api->PathSettings + QStringLiteral("demo.dat");
            testkey::KeyFields fields;
            IUserKeyPtr key = CreateUserKey();
            QString reason;
            if (!testkey::WriteKeyFile(keyFile, fields) || !key->Open(keyFile, reason))
                return false;
            key->SetAccessComands({73401, 73402, 73311});
            s.f.api->UserKey = key;
            s.f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Демо-сервер");
            return true;
        };
        w.show();
        w.mMnInputClick();
        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
        auto* list = dynamic_cast<TPeople*>(w.Screen(QStringLiteral("TfmAdmListUsers")));
        QVERIFY(list);
        QVERIFY(list->Refresh());
        Mark(*list, {"1", "2"});
        QWidget* sheet = w.Sheet(QStringLiteral("tsAdmListUsers"));
        const int tab = w.pgCtrlMain->indexOf(sheet);
        // The style decides on which side of the tab the close button sits, so both are tried.
        auto closeButton = [&] {
            QTabBar* bar = w.pgCtrlMain->tabBar();
            QWidget* b = bar->tabButton(tab, QTabBar::RightSide);
            return b ? b : bar->tabButton(tab, QTabBar::LeftSide);
        };
        QVERIFY(closeButton() && closeButton()->isEnabled());
        QStringList during;
        // Each step adds two entries: the close button's state, then whether the sheet is still
        // visible after a close. Calling pgCtrlMainClose directly bypasses the disabled button, so
        // the handler itself must refuse. Two rows give 0, 1, 0, 1.
        QVERIFY(list->RunMarked([&](int) {
            during << QString::number(int(closeButton()->isEnabled()));
            w.pgCtrlMainClose(tab);
            during << QString::number(int(w.pgCtrlMain->IsSheetVisible(sheet)));
        }));
        QCOMPARE(during, (QStringList{"0", "1", "0", "1"}));
        QVERIFY(closeButton()->isEnabled());
        // The same call that was refused during the run now closes the sheet and its screen.
        w.pgCtrlMainClose(tab);
        QVERIFY(!w.pgCtrlMain->IsSheetVisible(sheet));
        QVERIFY(!w.Screen(QStringLiteral("TfmAdmListUsers")));
        Openers().Clear();
    }

    void aWindowClosedDuringTheRunStaysAndStops()
    {
        TServer s;
        TPeople list;
        list.show();
        QVERIFY(list.Refresh());
        Mark(list, {"1", "2", "3"});
        int steps = 0;
        // The refused close also asks the run to stop, so one step is made of three and the result
        // is false. A failing QVERIFY in the callback leaves only the callback, but the failure is
        // still recorded.
        QVERIFY(!list.RunMarked([&](int) {
            if (++steps == 1)
                QVERIFY(!list.close());
        }));
        QCOMPARE(steps, 1);
        QVERIFY(list.isVisible());
        QVERIFY(list.close());
    }
};

BREVANTO_QTEST(TestListScreenRun)

} // namespace tst_ListScreenRun

#include "tst_ListScreenRun.moc"
