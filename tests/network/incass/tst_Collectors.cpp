// The collectors directory against the stand-in on the older command path: the IDs handed in, removed
// collectors, the removal question, refused changes, picking and the plain directory.
#include "core/service/dmApi.h"
#include "network/NetworkOpeners.h"
#include "network/incass/Incass2CollectorsList.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Collectors {

using standin::RecordedRequest;
using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// The fixture's rows: 7 Петров, 9 Сидоров (removed), 12 Иванов, 15 Кузнецова.
void Serve(standin::Server& server)
{
    // The add and change commands need answers too, because a change that succeeds is followed by
    // a new fetch of the list.
    for (const char* cmd : {"getlist_collectors", "add_collector", "setparams_collector"})
        server.onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/network/") + QLatin1String(cmd)
                                                        + QStringLiteral(".xml"));
}

// Returns the IDs from column 1 of the rows whose box in column 0 is checked. They come in list
// order and not in the order of the IDs handed in, so "12,7" reads back as 7, 12.
QStringList Checked(const TfmIncass2CollectorsList& d)
{
    QStringList rows;
    for (int r = 0; r < d.lvList->topLevelItemCount(); ++r)
        if (d.lvList->topLevelItem(r)->checkState(0) == Qt::Checked)
            rows.append(d.lvList->topLevelItem(r)->text(1));
    return rows;
}

// Leaves out the parameters that belong to the channel and returns the command's own as
// "name=value" in the order sent. Comparing the whole list makes a test fail on an extra, missing
// or reordered parameter and not just on a wrong value.
QStringList Own(const RecordedRequest& r)
{
    static const QStringList channel{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                     "lang", "program",      "mac_address",        "semtra_protocol_version"};
    QStringList out;
    for (const auto& [name, value] : r.params)
        if (!channel.contains(name))
            out.append(name + QLatin1Char('=') + value);
    return out;
}

} // namespace

// A test that opens the list signs in and registers the answers first, since opening it costs one
// getlist_collectors request. The request counts below start from that one and grow by one with
// each refresh.
class TestCollectors : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void idsHandedIn_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("two") << "12,7" << QStringList{"7", "12"};
        // Reading stops at the empty piece between the commas, so 12 is checked and 7, which
        // follows it, is not.
        QTest::newRow("empty piece ends the list") << "12,,7" << QStringList{"12"};
        // Collector 9 is marked as removed in the fixture, so handing in its ID leaves its box
        // empty while 15 is still checked.
        QTest::newRow("removed one is never checked") << "9,15" << QStringList{"15"};
        QTest::newRow("none") << "" << QStringList{};
    }
    void idsHandedIn()
    {
        QFETCH(QString, ids);
        QFETCH(QStringList, checked);
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2CollectorsList d;
        d.Prepare(ids);
        QCOMPARE(d.lvList->topLevelItemCount(), 4);
        // "only_fields" names the columns after the row number.
        QCOMPARE(d.lvList->headerItem()->text(0), QStringLiteral("п/п"));
        // The three columns are the row number with the check box, the ID and the name; the tests
        // read the last two as text(1) and text(2).
        QCOMPARE(d.lvList->columnCount(), 3);
        QCOMPARE(Checked(d), checked);
    }

    void removedCollectorCannotBeCheckedEditedOrRemoved()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2CollectorsList d;
        d.Prepare(QString());
        // Row 1 is collector 9, the removed one.
        QTreeWidgetItem* removed = d.lvList->topLevelItem(1);
        QCOMPARE(removed->text(2), QStringLiteral("Сидоров Илья Андреевич"));
        // Setting the state on the item bypasses the item flags that hold back a user's click, so
        // the dialog has to undo the mark itself. The next line expects that to have happened by
        // the time the call returns.
        removed->setCheckState(0, Qt::Checked);
        QCOMPARE(removed->checkState(0), Qt::Unchecked);
        d.lvList->setCurrentItem(removed);
        QVERIFY(!d.btnEdit->isEnabled());
        QVERIFY(!d.btnDelete->isEnabled());
        // Both handlers are called directly, past their disabled buttons. Neither may ask a
        // question, open the edit dialog or send a change for a removed collector.
        d.EditClick();
        d.DeleteClick();
        QVERIFY(m_messages->shown.isEmpty());
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setparams_collector")).size(), 0);
        // Moving to row 2, collector 12, must enable the buttons again; the disabled state follows
        // the current row.
        d.lvList->setCurrentItem(d.lvList->topLevelItem(2));
        QVERIFY(d.btnEdit->isEnabled() && d.btnDelete->isEnabled());
    }

    void removalNamesTheSelectedRow()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2CollectorsList d;
        d.Prepare(QStringLiteral("12,15"));
        // The current row is collector 7 while 12 and 15 are checked. The removal must act on the
        // current row and leave the checked ones alone.
        d.lvList->setCurrentItem(d.lvList->topLevelItem(0));
        // The answer is queued before the click because DeleteClick asks its question and reads
        // the answer within the same call.
        m_messages->answers.enqueue(ui::Answer::Ok);
        d.DeleteClick();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().text,
                 QStringLiteral("Вы действительно хотите удалить отмеченного инкассатора Петров Петр Петрович ?"));
        const auto sent = RequestsOf(*f.server, QStringLiteral("setparams_collector"));
        QCOMPARE(sent.size(), 1);
        // A removal goes out as an ordinary change with "removed=1", and the name is sent along
        // with the ID.
        QCOMPARE(Own(sent.first()), (QStringList{"inc=7", "name=Петров Петр Петрович", "removed=1"}));
        // The success refreshes the list; the picks survive it.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_collectors")).size(), 2);
        QCOMPARE(Checked(d), (QStringList{"12", "15"}));

        // "No" sends nothing.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        d.DeleteClick();
        // The count is still the one request from the confirmed removal above.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setparams_collector")).size(), 1);
    }

    void editAndAddSendTheTypedName()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmIncass2CollectorsList d;
        d.Prepare(QString());
        d.lvList->setCurrentItem(d.lvList->topLevelItem(2));
        // The handler is set up before the key press because the edit dialog runs modally inside
        // it: the code after the key press does not go on until the dialog has closed.
        WhenModal<TfmIncass2Collector>([](TfmIncass2Collector* c) {
            QVERIFY(!c->edtId->isEnabled());
            QCOMPARE(c->edtId->text(), QStringLiteral("12"));
            QCOMPARE(c->edtFio->text(), QStringLiteral("Иванов Иван Иванович"));
            c->edtFio->setText(QStringLiteral("Иванов Иван Ильич"));
            c->btnApply->click();
        });
        // Enter on the list edits the current row.
        d.show();
        // The list gets keyboard focus only in an active window, so the window is activated and
        // waited for before the key is sent.
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.lvList->setFocus();
        QTest::keyClick(d.lvList, Qt::Key_Return);
        auto sent = RequestsOf(*f.server, QStringLiteral("setparams_collector"));
        QCOMPARE(sent.size(), 1);
        // An edit uses the same command as a removal and differs by "removed=0". The ID comes from
        // the row, as its field is disabled in the dialog.
        QCOMPARE(Own(sent.first()), (QStringList{"inc=12", "name=Иванов Иван Ильич", "removed=0"}));

        WhenModal<TfmIncass2Collector>([](TfmIncass2Collector* c) {
            // Adding opens the same dialog as editing, but with both fields empty, so nothing of
            // the row edited before may be left in them.
            QVERIFY(c->edtId->text().isEmpty() && c->edtFio->text().isEmpty());
            c->edtFio->setText(QStringLiteral("Новиков Олег"));
            c->btnApply->click();
        });
        d.AddClick();
        sent = RequestsOf(*f.server, QStringLiteral("add_collector"));
        QCOMPARE(sent.size(), 1);
        // A new collector is sent by name alone, with no "inc" parameter.
        QCOMPARE(Own(sent.first()), QStringList{"name=Новиков Олег"});
        // Three fetches: the opening one, one after the edit and one after the addition.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_collectors")).size(), 3);

        // Cancelled: nothing goes out.
        WhenModal<TfmIncass2Collector>([](TfmIncass2Collector* c) { c->btnCancel->click(); });
        d.AddClick();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("add_collector")).size(), 1);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void refusedChangeKeepsTheList()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        // The refusal is scripted for the change command alone, so the list itself still loads
        // from its fixture.
        f.server->script(QStringLiteral("setparams_collector"),
                         {standin::Step::retryCode(7, QStringLiteral("Инкассатор занят в заявке"))});
        TfmIncass2CollectorsList d;
        d.Prepare(QStringLiteral("7"));
        d.lvList->setCurrentItem(d.lvList->topLevelItem(3));
        m_messages->answers.enqueue(ui::Answer::Ok);
        d.DeleteClick();
        // The removal question is recorded as well, so the refusal is looked for in the last box.
        // It is expected as an information box, "I:".
        QCOMPARE(Boxes(*m_messages).last(), QStringLiteral("I:Инкассатор занят в заявке"));
        // A refused change does not fetch the list again. The rows, the current row and the check
        // marks below are therefore those from before the attempt.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_collectors")).size(), 1);
        QCOMPARE(d.lvList->topLevelItemCount(), 4);
        QCOMPARE(d.lvList->currentItem(), d.lvList->topLevelItem(3));
        QCOMPARE(Checked(d), QStringList{"7"});
    }

    void pickingReturnsCheckedInListOrder()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        {
            // The inner block destroys this dialog before the second one is created, so the empty
            // pick below starts from a new list.
            TfmIncass2CollectorsList d;
            d.Prepare(QStringLiteral("15,7"));
            d.ApplyClick();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            // The IDs went in as "15,7" and come back in list order. The names on the next line
            // follow the same order, so the two strings can be matched piece by piece.
            QCOMPARE(d.PickedIds(), QStringLiteral("7,15"));
            QCOMPARE(d.PickedNames(), QStringLiteral("Петров Петр Петрович,Кузнецова Анна Сергеевна"));
        }
        // Picking nobody is still an accepted dialog with empty strings, so a caller has to tell
        // it from a cancelled one by the result and not by the empty text.
        TfmIncass2CollectorsList d;
        d.Prepare(QString());
        d.ApplyClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.PickedIds().isEmpty());
        QVERIFY(d.PickedNames().isEmpty());
    }

    void mainWindowOpensThePlainDirectory()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        RegisterNetworkOpeners();
        bool seen = false;
        // The checks run inside this handler, which is not called if the dialog fails to open. The
        // flag "seen" turns that case into a failure at the end of the test.
        WhenModal<TfmIncass2CollectorsList>([&seen](TfmIncass2CollectorsList* d) {
            seen = true;
            QVERIFY(!d->pnlBottom->isVisible());
            QCOMPARE(d->lvList->topLevelItemCount(), 4);
            // Qt draws a check box when an item holds check state data, even an unchecked one, so
            // the plain directory must leave that data unset. Dropping the user-checkable flag
            // alone would leave a box that cannot be clicked.
            QVERIFY(!d->lvList->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
            QVERIFY(!(d->lvList->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable));
            if (qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
                d->grab().save(QStringLiteral("/tmp/shots/collectors.png"));
            // Ends the modal loop so that the opener can return; the test would hang here
            // otherwise. The opener is then expected to report false.
            d->reject();
        });
        QVERIFY(Openers().HasDialog(QStringLiteral("TfmIncass2CollectorsList")));
        QVERIFY(!Openers().Dialog(QStringLiteral("TfmIncass2CollectorsList"))(nullptr, {}));
        QVERIFY(seen);
    }

    void incassPictures()
    {
        ServiceFixture f;
        const QList<QIcon> pictures = f.api->ImageListIncass();
        QCOMPARE(pictures.size(), 2);
        QVERIFY(!pictures.at(0).isNull() && !pictures.at(1).isNull());
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestCollectors)

} // namespace tst_Collectors

#include "tst_Collectors.moc"
