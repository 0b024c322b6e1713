// The status change of an incassation order against the stand-in: the preselected status, an empty
// dictionary, the change sent and a refusal that keeps the dialog.
#include "core/service/dmApi.h"
#include "network/incass/Incass2ChangeStatus.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ChangeStatus {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Answers both commands of the dialog from fixture files whose names come from the command itself,
// so "getlist_incass_status" reads standin/network/getlist_incass_status.xml. It has to run before
// the dialog is constructed, because the constructor already asks for the status list.
void Serve(standin::Server& server)
{
    for (const char* cmd : {"getlist_incass_status", "setparams_incass_atm_order_status"})
        server.onCommandFixture(QLatin1String(cmd),
                                QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

} // namespace

// Each test builds its own ServiceFixture, signs in and sets the server's answers, and then drives
// the dialog through Prepare and ApplyClick without a modal loop.
class TestChangeStatus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh recorder for each test keeps the boxes of one test out of the next one's
        // comparison.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void preselection_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("row");
        QTest::newRow("known") << "30" << 2;
        QTest::newRow("unknown keeps the first") << "37" << 0;
        // The code "30" starts with "3", so a lookup by prefix would land on row 2 instead of
        // falling back to row 0.
        QTest::newRow("prefix is not a match") << "3" << 0;
    }
    void preselection()
    {
        QFETCH(QString, status);
        QFETCH(int, row);
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncassChangeStatus d;
        // Prepare has not run yet: the ten rows come from the constructor, and Prepare just picks
        // one of them.
        QCOMPARE(d.lbStatus->count(), 10);
        QCOMPARE(d.lbStatus->item(2)->text(), QStringLiteral("Передана инкассаторам"));
        d.Prepare(status, QStringLiteral("501"));
        QCOMPARE(d.lbStatus->currentRow(), row);
        QVERIFY(d.btnApply->isEnabled());
    }

    void emptyDictionaryDisablesApply()
    {
        ServiceFixture f;
        f.LogIn();
        standin::Answer empty = standin::Answer::success();
        // The table has its two columns but no rows, so this is a valid answer with nothing in it
        // and not a failed request.
        empty.tables.append({QStringLiteral("incass_status"), {{"code", "Код"}, {"name", "Статус"}}, {}});
        f.server->onCommand(QStringLiteral("getlist_incass_status"), [empty](const standin::RecordedRequest&) { return empty; });
        TfmIncassChangeStatus d;
        d.Prepare(QStringLiteral("10"), QStringLiteral("501"));
        QCOMPARE(d.lbStatus->count(), 0);
        QVERIFY(!d.btnApply->isEnabled());
        // The direct call goes past the disabled button, so the handler itself must refuse to send
        // when there is no status to pick.
        d.ApplyClick();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setparams_incass_atm_order_status")).size(), 0);
    }

    void changeSentAndConfirmed()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncassChangeStatus d;
        d.Prepare(QStringLiteral("10"), QStringLiteral("501"));
        // Moves off the preselected "10" to the row of code "40", so the request below must carry
        // the new choice and not the one handed to Prepare.
        d.lbStatus->setCurrentRow(3);
        QCOMPARE(d.GetStatus(), QStringLiteral("40"));
        d.ApplyClick();
        const auto sent = RequestsOf(*f.server, QStringLiteral("setparams_incass_atm_order_status"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("incass_atm")), QStringLiteral("501"));
        QCOMPARE(sent.first().param(QStringLiteral("group_status")), QStringLiteral("40"));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Статус заявки изменен"});
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void refusalKeepsTheDialog()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        // Set after Serve, so that the change meets this refusal while the status list still comes
        // from its fixture.
        f.server->script(QStringLiteral("setparams_incass_atm_order_status"),
                         {standin::Step::retryCode(3, QStringLiteral("Заявка уже исполнена"))});
        TfmIncassChangeStatus d;
        d.Prepare(QStringLiteral("30"), QStringLiteral("501"));
        // The dialog must be on screen first, since one that was never shown would fail the
        // visibility check below whatever ApplyClick did.
        d.show();
        d.ApplyClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Заявка уже исполнена"});
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), 0);
        QCOMPARE(d.lbStatus->currentRow(), 2);
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestChangeStatus)

} // namespace tst_ChangeStatus

#include "tst_ChangeStatus.moc"
