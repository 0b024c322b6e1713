// The acceptance of agents' points, terminals and ATMs against the stand-in: the request as the filters
// build it (the agent as typed, the region kept under "all" countries, the period off), and the acceptance
// set and withdrawn on the current row only after the question.
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "network/points/AdmAcceptPoints.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Pickers.h"
#include "shell/dialogs/DateField.h"
#include "tests/standin/AnswerWriter.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmAcceptPoints {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

struct Session
{
    ServiceFixture f;
    // `list`: the list's file is served (else the test answers it).
    explicit Session(bool list = true)
    {
        f.LogIn();
        for (const char* cmd : {"getlist_countries", "getlist_regions"})
            f.server->onCommandFixture(QLatin1String(cmd),
                                       QStringLiteral("standin/dictionaries/") + QLatin1String(cmd) + QStringLiteral(".xml"));
        // With `list` false no file is registered for the list command, because a fixture would
        // take precedence over the handler the test adds later.
        if (list)
            f.server->onCommandFixture(QStringLiteral("adm_getlist_accepted_points"),
                                       QStringLiteral("standin/network/adm_getlist_accepted_points.xml"));
        f.server->onCommandFixture(QStringLiteral("adm_set_accept_point"),
                                   QStringLiteral("standin/network/adm_set_accept_point.xml"));
        // The || stops at the first failure, so err holds the reason of the load that failed.
        // qFatal ends the process, so no test goes on with half-filled dictionaries.
        QString err;
        if (!TLocalData::UpdateCountries(err) || !TLocalData::UpdateRegions(err))
            qFatal("%s", qPrintable(err));
    }
    // The newest list request. last() needs a non-empty list, so call it only after the form has
    // loaded or refreshed at least once.
    standin::RecordedRequest Last() const
    {
        return RequestsOf(*f.server, QStringLiteral("adm_getlist_accepted_points")).last();
    }
};

} // namespace

class TestAdmAcceptPoints : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new recorder per test, so that neither shown boxes nor queued answers carry over from
        // the previous one.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // QtTest runs this after a failed test too, so the recorder does not stay installed when a
    // check returns early.
    void cleanup() { ui::setMessageService(nullptr); }

    // Takes one form through a series of filter states. Refresh sends a request and Last reads it
    // back. The state adds up from step to step, so reordering the steps changes what the later
    // requests contain.
    void requestFollowsTheFilters()
    {
        Session ss;
        TfmAdmAcceptPoints s(nullptr);
        testsupport::Loaded(s);
        // Loading must cost exactly one list request: filling the combos and setting the first
        // values may not trigger others.
        QCOMPARE(RequestsOf(*ss.f.server, QStringLiteral("adm_getlist_accepted_points")).size(), 1);
        standin::RecordedRequest r = ss.Last();
        QCOMPARE(r.path, QStringLiteral("/semtra/admin.py"));
        QStringList names = r.names();
        // The slice of six names starting at agent_id checks both the order on the wire and that
        // nothing stands between them.
        QCOMPARE(names.mid(names.indexOf(QStringLiteral("agent_id")), 6),
                 (QStringList{"agent_id", "country", "region", "device_type", "date_start", "date_end"}));
        // "-1" is the value for "no restriction", and an untouched form sends it in all six
        // parameters.
        for (const char* name : {"agent_id", "country", "region", "device_type", "date_start", "date_end"})
            QCOMPARE(r.param(QLatin1String(name)), QStringLiteral("-1"));
        QCOMPARE(s.DataSet()->RecordCount(), 4);
        // The regions of Russia with "all" first.
        QCOMPARE(s.cbRegion->count(), 4);
        QCOMPARE(s.cbRegion->itemData(0).toString(), QStringLiteral("-1"));
        QCOMPARE(s.cbDeviceType->count(), 4);
        QVERIFY(!s.dtpBegin->isEnabled());

        // Blanks alone mean any agent; an ID goes out as its digits, the blanks around it left out.
        s.edtAgentID->setText(QStringLiteral("   "));
        QVERIFY(s.Refresh());
        QCOMPARE(ss.Last().param(QStringLiteral("agent_id")), QStringLiteral("-1"));
        s.edtAgentID->setText(QStringLiteral(" 100200 "));
        QVERIFY(!s.ShowMarked());
        QVERIFY(s.Refresh());
        QCOMPARE(ss.Last().param(QStringLiteral("agent_id")), QStringLiteral("100200"));

        // A region chosen under a country stays chosen and sent when the country becomes "all".
        ComboSetValue(s.cbCountry, QStringLiteral("643"));
        // The country has to be set first, since it decides which regions the combo holds; 78 can
        // be chosen only while it is listed.
        ComboSetValue(s.cbRegion, QStringLiteral("78"));
        ComboSetValue(s.cbCountry, QStringLiteral("-1"));
        // If the refill under "all" lost the selection, this would read "-1" instead of "78".
        QCOMPARE(ComboGetValue(s.cbRegion), QStringLiteral("78"));
        ComboSetValue(s.cbDeviceType, QStringLiteral("30"));
        QVERIFY(s.Refresh());
        r = ss.Last();
        QCOMPARE(r.param(QStringLiteral("country")), QStringLiteral("-1"));
        QCOMPARE(r.param(QStringLiteral("region")), QStringLiteral("78"));
        QCOMPARE(r.param(QStringLiteral("device_type")), QStringLiteral("30"));
        // Another country lists its own regions; one it does not hold falls back to "all".
        ComboSetValue(s.cbCountry, QStringLiteral("398"));
        // Two rows: "all" and one region. 78 is not among them, so the selection moves to "-1".
        QCOMPARE(s.cbRegion->count(), 2);
        QCOMPARE(ComboGetValue(s.cbRegion), QStringLiteral("-1"));

        // The period: sent only while ticked, whatever the dates show.
        s.dtpBegin->setDate(QDate(2024, 1, 2));
        // Both dates are set while the fields are disabled. The next request must still carry "-1"
        // twice, which shows that the tick decides and not the contents.
        s.dtpEnd->setDate(QDate(2024, 2, 3));
        QVERIFY(s.Refresh());
        QCOMPARE(ss.Last().param(QStringLiteral("date_start")), QStringLiteral("-1"));
        QCOMPARE(ss.Last().param(QStringLiteral("date_end")), QStringLiteral("-1"));
        // Ticking only enables the fields. The dates set above are kept, and 2 January 2024 goes
        // out as 2024-01-02, year first.
        s.chkDate->setChecked(true);
        QVERIFY(s.dtpBegin->isEnabled() && s.dtpEnd->isEnabled());
        QVERIFY(s.Refresh());
        QCOMPARE(ss.Last().param(QStringLiteral("date_start")), QStringLiteral("2024-01-02"));
        QCOMPARE(ss.Last().param(QStringLiteral("date_end")), QStringLiteral("2024-02-03"));
        s.chkDate->setChecked(false);
        QVERIFY(!s.dtpBegin->isEnabled());

        // The agent button (with the list's own number only: the users picker takes none): the one chosen user
        // replaces the field and the list follows.
        ss.f.api->UserKey->SetAccessComands({78648});
        // Stands in for the users picker. It gives an ID only when asked for a single user; if the
        // form asked for many, ids would be empty and the checks below would fail.
        pickers::EntryPoints().GetSubdialer = [](bool many, QString& ids, QString& names, QWidget*) {
            ids = many ? QString() : QStringLiteral("100000000000102");
            names = QStringLiteral("Бета ИП");
            return true;
        };
        s.btnFindUser->click();
        // The entry points are global. They are cleared before the checks, because a failing
        // QCOMPARE leaves the method at once and the stub would remain for later tests.
        pickers::EntryPoints() = {};
        QCOMPARE(s.edtAgentID->text(), QStringLiteral("100000000000102"));
        // No Refresh is called here, so this request can only come from the click itself.
        QCOMPARE(ss.Last().param(QStringLiteral("agent_id")), QStringLiteral("100000000000102"));
        QCOMPARE(Boxes(*m_messages), QStringList());
    }

    // Cancel is queued only for the first attempt. With nothing queued the recorder lets the
    // question through as confirmed, which is why the later triggers send their requests.
    void acceptAndWithdraw()
    {
        Session ss;
        TfmAdmAcceptPoints s(nullptr);
        testsupport::Loaded(s);
        QVERIFY(s.miAccept->isEnabled() && s.miWithdraw->isEnabled());
        // The row is found by its point number and not by a fixed index, so the order of rows in
        // the fixture does not matter.
        s.Grid()->View()->setCurrentIndex(s.Grid()->Model()->index(s.FindRow(QStringLiteral("num_point"), QStringLiteral("1002")), 1));
        // Refetches are measured against this count: a confirmed acceptance must add exactly one.
        const int lists = RequestsOf(*ss.f.server, QStringLiteral("adm_getlist_accepted_points")).size();

        // Not confirmed: nothing sent.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        s.miAccept->trigger();
        QCOMPARE(RequestsOf(*ss.f.server, QStringLiteral("adm_set_accept_point")).size(), 0);
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("W?:Вы Уверены, что хотите акцептовать точку ?")});

        // Drops the cancelled question, so that the comparison below sees only the boxes of this
        // attempt.
        m_messages->shown.clear();
        s.miAccept->trigger();
        auto set = RequestsOf(*ss.f.server, QStringLiteral("adm_set_accept_point"));
        QCOMPARE(set.size(), 1);
        QCOMPARE(set.last().path, QStringLiteral("/semtra/admin.py"));
        QStringList names = set.last().names();
        QCOMPARE(names.mid(names.indexOf(QStringLiteral("accept")), 2), (QStringList{"accept", "num_point"}));
        // The same command serves both actions: accept is 1 to set the acceptance and 0 to
        // withdraw it.
        QCOMPARE(set.last().param(QStringLiteral("accept")), QStringLiteral("1"));
        QCOMPARE(set.last().param(QStringLiteral("num_point")), QStringLiteral("1002"));
        QCOMPARE(RequestsOf(*ss.f.server, QStringLiteral("adm_getlist_accepted_points")).size(), lists + 1);
        QCOMPARE(Boxes(*m_messages), (QStringList{QStringLiteral("W?:Вы Уверены, что хотите акцептовать точку ?"),
                                                  QStringLiteral("I:Акцепт точки установлен.")}));
        // The list came back on the same row.
        QCOMPARE(s.CurrentValue(QStringLiteral("num_point")), QStringLiteral("1002"));

        m_messages->shown.clear();
        s.miWithdraw->trigger();
        set = RequestsOf(*ss.f.server, QStringLiteral("adm_set_accept_point"));
        QCOMPARE(set.last().param(QStringLiteral("accept")), QStringLiteral("0"));
        QCOMPARE(Boxes(*m_messages).first(), QStringLiteral("W?:Вы Уверены, что хотите снять акцепт с точки ?"));

        // A refusal: the error box, the list stays.
        ss.f.server->script(QStringLiteral("adm_set_accept_point"), {standin::Step::retryCode(7, QStringLiteral("Точка не найдена"))});
        m_messages->shown.clear();
        // Counted after the successful withdrawal, so a refetch made by that one is not mistaken
        // for one caused by the refusal.
        const int before = RequestsOf(*ss.f.server, QStringLiteral("adm_getlist_accepted_points")).size();
        s.miWithdraw->trigger();
        // The question is shown first, so the refusal's text is looked for in the last box.
        QCOMPARE(Boxes(*m_messages).last(), QStringLiteral("E:Точка не найдена"));
        QCOMPARE(RequestsOf(*ss.f.server, QStringLiteral("adm_getlist_accepted_points")).size(), before);

        // The picture comes last and is no check: the result of save() is ignored, so a folder
        // that does not exist fails nothing.
        s.resize(1300, 500);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QTest::qWait(50);
        s.grab().save(QStringLiteral("/tmp/shots/acceptance.png"));
    }

    void actionsDisabledOnAnEmptyList()
    {
        Session ss(false);
        // Must be registered before the form loads, since loading asks for the list. The answer
        // succeeds and has a column but no rows.
        ss.f.server->onCommand(QStringLiteral("adm_getlist_accepted_points"), [](const standin::RecordedRequest&) {
            standin::AnswerTable t;
            t.name = QStringLiteral("points");
            t.columns = {{QStringLiteral("num_point"), QStringLiteral("Номер")}};
            standin::Answer a = standin::Answer::success();
            a.tables.append(t);
            return a;
        });
        TfmAdmAcceptPoints s(nullptr);
        testsupport::Loaded(s);
        QVERIFY(s.WasShow());
        QVERIFY(!s.miAccept->isEnabled());
        QVERIFY(!s.miWithdraw->isEnabled());
        // Called directly, past the disabled actions, to show that the handler itself stops
        // without a current row: no request goes out and not even the question appears.
        s.SetAcceptClick(true);
        QCOMPARE(RequestsOf(*ss.f.server, QStringLiteral("adm_set_accept_point")).size(), 0);
        QCOMPARE(Boxes(*m_messages), QStringList());
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestAdmAcceptPoints)

} // namespace tst_AdmAcceptPoints

#include "tst_AdmAcceptPoints.moc"
