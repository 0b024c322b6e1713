// The unloading records list against the stand-in: the request as the filters build it, the ATM combo's
// refresh item, and the list fetched again after the rests editor saved.
#include "core/service/dmApi.h"
#include "network/incass/Incass2RestList.h"
#include "network/incass/IncassRest.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/DateField.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/SessionKit.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Incass2RestList {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Call this after LogIn and before the form is built, because loading the form already sends the
// list request. The general network handlers go in first, then the fixtures for the four commands
// of this list.
void Serve(standin::Server& server)
{
    standin::installNetworkHandlers(server);
    // Each command is answered from a file of its own name, so getlist_incass_atm_rest reads
    // standin/network/getlist_incass_atm_rest.xml. A command added here needs a fixture file with
    // the matching name.
    for (const char* cmd : {"getlist_incass_atm_rest", "getcounters_incass_atm_rest", "getparams_incass_atm_rest",
                            "add_incass_atm_rest"})
        server.onCommandFixture(QLatin1String(cmd),
                                QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

// Counts all list requests the server has received so far, the one from opening the form included,
// so callers compare it with a count taken earlier.
int ListRequests(const standin::Server& server)
{
    return RequestsOf(server, QStringLiteral("getlist_incass_atm_rest")).size();
}

} // namespace

// Each test builds its own server fixture, logs in, calls Serve and only then creates and loads
// the form. No test depends on requests or records left by another.
class TestIncass2RestList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function, so the boxes recorded by one test are not
    // counted in the next.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Runs after a failed check too, since QCOMPARE and QVERIFY only return from the test
    // function.
    void cleanup() { ui::setMessageService(nullptr); }

    void requestFollowsTheFilters()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2RestList s(nullptr);
        testsupport::Loaded(s);
        // Opened: today's days and all ATMs; the list is there.
        auto sent = RequestsOf(*f.server, QStringLiteral("getlist_incass_atm_rest"));
        QCOMPARE(sent.size(), 1);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(sent.last().path, QStringLiteral("/semtra/incass.py"));
        // Takes three names starting at date_fact_begin, so parameters sent before it do not
        // matter, while the order of these three does.
        QCOMPARE(sent.last().names().mid(sent.last().names().indexOf(QStringLiteral("date_fact_begin"))).mid(0, 3),
                 (QStringList{"date_fact_begin", "date_fact_end", "num_point"}));
        QCOMPARE(sent.last().param(QStringLiteral("date_fact_begin")), today);
        QCOMPARE(sent.last().param(QStringLiteral("date_fact_end")), today);
        QCOMPARE(sent.last().param(QStringLiteral("num_point")), QStringLiteral("-1"));
        QCOMPARE(s.DataSet()->RecordCount(), 4);

        // Times are dropped from the days.
        s.dtpBegin->setDateTime(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        s.dtpEnd->setDateTime(QDateTime(QDate(2024, 3, 12), QTime(18, 0)));
        // The ATM is picked by its item data, so the test does not depend on its place in the
        // combo.
        s.cbNumPoint->setCurrentIndex(s.cbNumPoint->findData(QStringLiteral("2002")));
        QVERIFY(s.Refresh());
        sent = RequestsOf(*f.server, QStringLiteral("getlist_incass_atm_rest"));
        QCOMPARE(sent.last().param(QStringLiteral("date_fact_begin")), QStringLiteral("2024-03-10"));
        QCOMPARE(sent.last().param(QStringLiteral("date_fact_end")), QStringLiteral("2024-03-12"));
        QCOMPARE(sent.last().param(QStringLiteral("num_point")), QStringLiteral("2002"));

        // Without the period only the ATM goes out.
        s.chkPeriod->setChecked(false);
        QVERIFY(s.Refresh());
        sent = RequestsOf(*f.server, QStringLiteral("getlist_incass_atm_rest"));
        // The period parameters must be absent altogether; sending them with an empty value would
        // fail here.
        QVERIFY(!sent.last().has(QStringLiteral("date_fact_begin")));
        QVERIFY(!sent.last().has(QStringLiteral("date_fact_end")));
        QCOMPARE(sent.last().param(QStringLiteral("num_point")), QStringLiteral("2002"));
        QCOMPARE(Boxes(*m_messages), QStringList());
    }

    void rowsAreColouredByTheirState()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2RestList s(nullptr);
        testsupport::Loaded(s);
        QTableView* view = s.Grid()->View();
        QVERIFY(s.DataSet()->RecordCount() >= 4);
        view->clearSelection();
        // Row 2 has to be current without being selected, and row 3 selected without being
        // current. selectRow(3) also moves the current index to row 3, so the current index is set
        // back to row 2 afterwards, with NoUpdate leaving the selection alone.
        view->selectionModel()->setCurrentIndex(view->model()->index(2, 1), QItemSelectionModel::NoUpdate);
        view->selectRow(3);
        view->selectionModel()->setCurrentIndex(view->model()->index(2, 1), QItemSelectionModel::NoUpdate);
        const auto background = [view](int row) {
            return view->model()->index(row, 1).data(Qt::BackgroundRole).value<QBrush>().color();
        };
        // Records count from one while rows count from zero: row 0 is record 1 and gets the odd
        // colour, row 1 is record 2 and stays white.
        QCOMPARE(background(0), QColor(0xF5, 0xF5, 0xFF));   // record 1: odd
        QCOMPARE(background(1), QColor(Qt::white));
        QCOMPARE(background(2), QColor(0xC0, 0xDC, 0xC0));   // current, not selected
        QCOMPARE(background(3), QColor(0xB0, 0xD4, 0xFA));   // selected
        QCOMPARE(view->model()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    }

    void refreshItemReloadsTheAtms()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2RestList s(nullptr);
        testsupport::Loaded(s);
        QCOMPARE(s.cbNumPoint->itemData(0).toString(), QStringLiteral("-1"));
        const int last = s.cbNumPoint->count() - 1;
        QCOMPARE(s.cbNumPoint->itemText(last), QStringLiteral("== Обновить список =="));
        QCOMPARE(s.cbNumPoint->itemData(last).toString(), QStringLiteral("-100"));
        // Opening the form may already have asked for the ATMs, so only the growth by one is
        // checked.
        const int before = RequestsOf(*f.server, QStringLiteral("getlist_point")).size();
        s.cbNumPoint->setCurrentIndex(last);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand to imitate picking the item.
        emit s.cbNumPoint->activated(last);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_point")).size(), before + 1);
        QCOMPARE(s.cbNumPoint->currentIndex(), 0);
        QCOMPARE(s.cbNumPoint->count(), last + 1);   // no item twice
    }

    void addIsSilentBeforeAFetch()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        // Scripted after Serve and before the form exists, so the fetch made on loading gets code
        // 3 and its text. The form must then report WasShow as false and show exactly one box.
        f.server->script(QStringLiteral("getlist_incass_atm_rest"), {standin::Step::retryCode(3, QStringLiteral("Нет доступа"))});
        TfmIncass2RestList s(nullptr);
        testsupport::Loaded(s);
        QVERIFY(!s.WasShow());
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().text, QStringLiteral("Нет доступа"));
        // Were the editor shown, this would close it; the timer dies with the test.
        bool opened = false;
        // The context object of the timer. It is declared after opened and so destroyed before it,
        // which means the lambda can't run with a dead reference.
        QObject scope;
        QTimer::singleShot(200, &scope, [&opened] {
            if (auto* d = qobject_cast<TfmIncass2Rest*>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        // A modal editor would hold click() in its own event loop, where the timer fires after 200
        // ms, sets opened and closes it. With no editor click() returns at once and opened stays
        // false.
        s.btnAdd->click();
        QVERIFY(!opened);
    }

    void saveInTheEditorRefreshes()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2RestList s(nullptr);
        testsupport::Loaded(s);
        QVERIFY(s.WasShow());
        const int before = ListRequests(*f.server);

        // A new record, saved: the list comes again.
        WhenModal<TfmIncass2Rest>([](TfmIncass2Rest* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Инкассационные остатки..."));
            QCOMPARE(d->Status, QStringLiteral("50"));
            QVERIFY(d->OrderNumber.isEmpty());
            QVERIFY(d->LoadOrderParams(QStringLiteral("2001")));
            if (testsupport::ScreenShotsWanted()) {
                d->show();
                testsupport::ScreenShot(QStringLiteral("incass-rests-caption"));
            }
            // The next case also ends with reject(), so the save is what makes the difference
            // between one more list request and none.
            d->SaveClick();
            d->reject();
        });
        s.btnAdd->click();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("add_incass_atm_rest")).size(), 1);
        QCOMPARE(ListRequests(*f.server), before + 1);

        // Closed without a save: nothing is fetched.
        WhenModal<TfmIncass2Rest>([](TfmIncass2Rest* d) { d->reject(); });
        s.btnAdd->click();
        QCOMPARE(ListRequests(*f.server), before + 1);

        // An existing record opened from the pop-up and saved again.
        s.Grid()->setFocus();
        WhenModal<TfmIncass2Rest>([](TfmIncass2Rest* d) {
            QCOMPARE(d->OrderNumber, QStringLiteral("701"));
            d->SaveClick();
            d->reject();
        });
        s.EditClick();
        const auto records = RequestsOf(*f.server, QStringLiteral("getparams_incass_atm_rest"));
        // Exactly one in the whole test: the two editors opened for a new record asked for no
        // parameters.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.last().param(QStringLiteral("code_rest")), QStringLiteral("701"));
        // The sum of the three cases: one fetch for the saved new record, none for the closed
        // editor, one for saved record 701.
        QCOMPARE(ListRequests(*f.server), before + 2);
    }

private:
    // Shared with the global message service and kept here so that tests can read the recorded
    // boxes.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestIncass2RestList)

} // namespace tst_Incass2RestList

#include "tst_Incass2RestList.moc"
