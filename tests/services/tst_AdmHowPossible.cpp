// The bulk gateway switch where possible against the stand-in: both directions' selections and documents, the
// ignore items, the priority combos refilled for another gateway, and the two missing-gateway messages.
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/gateways/AdmHowPossible.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/WhenModal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmHowPossible {

using namespace standin;
using namespace gatewaytest;
using testsupport::ServiceFixture;

namespace {

// Logs in and answers both commands. Three forms run on gateway 5, two on 7 and one on 15, and
// how_list names the gateways each may use. The mix is deliberate: 303 lists nothing but 5, so it
// has nowhere to move, and 304 lists 15, which a plain substring search would take for 5.
void Serve(ServiceFixture& f)
{
    f.LogIn();
    f.server->onCommand(QStringLiteral("getlist_how_operators"), [](const RecordedRequest&) {
        Answer a;
        a.tables.append(Table(QStringLiteral("how_operators"),
                              {"num", "name", "how_code", "how_list", "group_code", "recommend_how_code", "day_amount"},
                              {{"301", "А", "5", "5,7,9", "1", "", "0"},
                               {"302", "Б", "5", "5,9", "1", "", "0"},
                               {"303", "В", "5", "5", "1", "", "0"},
                               {"304", "Г", "7", "7,15", "1", "", "0"},
                               {"305", "Д", "7", "7,5", "1", "", "0"},
                               {"306", "Е", "15", "15,5", "1", "", "0"}}));
        return a;
    });
    f.server->onCommand(QStringLiteral("setlist_how_operator"), [](const RecordedRequest&) {
        Answer a;
        a.resultText = QStringLiteral("Шлюзы переключены.");
        return a;
    });
}

// Runs after the constructor, so the gateway list is set on a dialog that has already asked for
// its forms.
void Prepare(TfmAdmHowPossible& d)
{
    d.SetHows({{"5", "Пятый"}, {"7", "Седьмой"}, {"9", "Девятый"}, {"15", "Пятнадцатый"}});
}

// ShownRows gives row numbers of FormsTable, not positions on the screen, so each number is looked
// up in the table. The result keeps the order in which the grid shows the forms.
QStringList Shown(TfmAdmHowPossible& d)
{
    QStringList forms;
    for (int row : d.Grid->ShownRows())
        forms.append(d.FormsTable()->Cell(row, d.FormsTable()->FindField(QStringLiteral("num"))).toString());
    return forms;
}

// Reads the newest request, so a test that runs the dialog several times sees its latest document.
// At least one setlist_how_operator must have been sent, because last() needs a non-empty list.
QString Sent(ServiceFixture& f)
{
    return RequestsOf(*f.server, QStringLiteral("setlist_how_operator")).last().param("how_xml");
}

} // namespace

class TestAdmHowPossible : public QObject
{
    Q_OBJECT

private slots:
    // Has to come before a test builds its dialog: the constructor itself can raise a box, as
    // failedLoadStillOpensWithAnEmptyList shows.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void takeOffWritesOneElementPerAllowedPriority()
    {
        ServiceFixture f;
        Serve(f);
        TfmAdmHowPossible d;
        Prepare(d);
        // The request belongs to the constructor; SetHows is not what triggers it.
        const RecordedRequest fetch = RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).last();
        QCOMPARE(OwnParams(fetch), (QStringList{"only_work_operator=1", "only_work_gate=1", "only_active_gate=1"}));
        QVERIFY(d.rbOff->isChecked());
        QCOMPARE(d.cbHow->currentIndex(), -1);
        QCOMPARE(d.cbHow->itemText(3), QStringLiteral("15 - Пятнадцатый"));
        QCOMPARE(d.FormsTable()->RecordCount(), 6);
        // These columns are hidden but stay in the table. The rows expected below follow from
        // how_code and how_list, so both must remain readable there.
        for (const char* hidden : {"how_code", "how_list", "group_code", "recommend_how_code", "day_amount"})
            QVERIFY(!d.Grid->ColumnVisible(d.FormsTable()->FindField(QLatin1String(hidden))));
        QCOMPARE(d.Grid->ColumnWidth(0), 180);
        QCOMPARE(d.Grid->ColumnWidth(1), 350);

        // With no gateway chosen, preview and run each refuse with their own text, and neither
        // sends anything. The first box stays in the record, hence last() for the second one.
        d.btnPreviewClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Необходимо выбрать шлюз который будет изменен/установлен!"});
        d.btnRunClick();
        QCOMPARE(Boxes(*m_messages).last(), QStringLiteral("E:Шлюз не выбран."));
        QVERIFY(RequestsOf(*f.server, QStringLiteral("setlist_how_operator")).isEmpty());

        ComboSetValue(d.cbHow, QStringLiteral("5"));
        QCOMPARE(d.cbPriority[0]->count(), 4);   // the ignore item and every gateway but 5
        ComboSetValue(d.cbPriority[0], QStringLiteral("7"));
        ComboSetValue(d.cbPriority[1], QStringLiteral("9"));
        // Grid->isVisible() is true only when the window holding the grid is shown, so the dialog
        // is opened before the preview.
        d.show();
        d.btnPreviewClick();
        QCOMPARE(d.height(), 693);
        QVERIFY(d.Grid->isVisible());
        // Of the three forms on gateway 5, 301 lists 7 and 9, 302 lists 9, and 303 lists neither,
        // so it drops out. The other forms run on another gateway.
        QCOMPARE(Shown(d), (QStringList{"301", "302"}));
        Screenshot(&d, QStringLiteral("how-possible-preview"));

        // Drops the two refusals above, so that the exact comparison below sees just the box of
        // this run.
        m_messages->shown.clear();
        d.btnRunClick();
        // Taking off writes the replacement gateway in "how". Form 301 gets two elements in
        // priority order, 7 then 9; form 302 gets one, since 7 is not in its list.
        QCOMPARE(Sent(f), QStringLiteral("<request><row payform=\"301\" how=\"7\" /><row payform=\"301\" how=\"9\" />"
                                         "<row payform=\"302\" how=\"9\" /></request>"));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Шлюзы переключены."});
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void putOnComparesWholeCodes()
    {
        ServiceFixture f;
        Serve(f);
        TfmAdmHowPossible d;
        Prepare(d);
        // click() also emits clicked(), which setChecked() would not, so a handler on either
        // signal runs.
        d.rbOn->click();
        QCOMPARE(d.gbPriority->title(), f.api->LangMsg.GetMessage(QStringLiteral("message540")));
        ComboSetValue(d.cbHow, QStringLiteral("5"));
        ComboSetValue(d.cbPriority[0], QStringLiteral("7"));
        d.btnPreviewClick();
        // 304 lists 7 and 15: 15 is not 5.
        QCOMPARE(Shown(d), QStringList{"305"});
        d.btnRunClick();
        // Putting on reverses the meaning of "how": it carries the chosen gateway 5, while
        // priority 7 only selected the form by its current gateway.
        QCOMPARE(Sent(f), QStringLiteral("<request><row payform=\"305\" how=\"5\" /></request>"));
        d.rbOff->click();
        QCOMPARE(d.gbPriority->title(), f.api->LangMsg.GetMessage(QStringLiteral("message539")));
    }

    void allIgnoredSendsAnEmptyDocument()
    {
        ServiceFixture f;
        Serve(f);
        // The fixture is shared by both passes but the dialog is new, so the second pass starts
        // with its priority combos untouched.
        for (bool on : {false, true}) {
            TfmAdmHowPossible d;
            Prepare(d);
            (on ? d.rbOn : d.rbOff)->click();
            ComboSetValue(d.cbHow, QStringLiteral("5"));
            d.btnPreviewClick();
            QVERIFY(Shown(d).isEmpty());
            d.btnRunClick();
            // An empty selection is still sent, as a document without rows; it is not refused like
            // a missing gateway.
            QCOMPARE(Sent(f), QStringLiteral("<request></request>"));
        }
    }

    void anotherGatewayKeepsTheOtherPriorities()
    {
        ServiceFixture f;
        Serve(f);
        TfmAdmHowPossible d;
        Prepare(d);
        ComboSetValue(d.cbHow, QStringLiteral("5"));
        ComboSetValue(d.cbPriority[0], QStringLiteral("7"));
        ComboSetValue(d.cbPriority[1], QStringLiteral("9"));
        // Choosing 7 removes it from the priority lists and brings 5 back. The first combo held 7
        // and falls back to the ignore item, -1; the second held 9, which is still offered, and
        // keeps it.
        ComboSetValue(d.cbHow, QStringLiteral("7"));
        QCOMPARE(ComboGetValue(d.cbPriority[0]), QStringLiteral("-1"));
        QCOMPARE(d.cbPriority[0]->currentText(), f.api->LangMsg.GetMessage(QStringLiteral("message538")));
        QCOMPARE(ComboGetValue(d.cbPriority[1]), QStringLiteral("9"));
        QCOMPARE(d.cbPriority[0]->findData(QStringLiteral("7")), -1);
        QVERIFY(d.cbPriority[0]->findData(QStringLiteral("5")) > 0);
    }

    void entryFromTheGatewayMap()
    {
        ServiceFixture f;
        Serve(f);
        IHybridArrayPtr map = CreateHybridArray();
        map->SetItems(QStringLiteral("101"), QStringLiteral("Киберплат"));
        map->SetItems(QStringLiteral("102"), QStringLiteral("ОСМП"));
        QStringList items;
        // Starts at -2 so that a handler that never ran cannot pass for "nothing chosen", which is
        // -1.
        int chosen = -2;
        // Must be set up before the call below, which does not return until the dialog closes. The
        // handler therefore copies what it needs and presses Cancel, and the call then gives
        // false.
        WhenModal<TfmAdmHowPossible>([&](TfmAdmHowPossible* d) {
            for (int i = 0; i < d->cbHow->count(); ++i)
                items.append(d->cbHow->itemText(i) + '=' + d->cbHow->itemData(i).toString());
            chosen = d->cbHow->currentIndex();
            d->btnCancel->click();
        });
        QVERIFY(!CreateAdmHowSwitchPossible(map));
        QCOMPARE(items, (QStringList{"101 - Киберплат=101", "102 - ОСМП=102"}));
        QCOMPARE(chosen, -1);
    }

    void failedLoadStillOpensWithAnEmptyList()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getlist_how_operators"), [](const RecordedRequest&) {
            return Answer::refusal(3, QStringLiteral("Нет доступа"));
        });
        // Building the dialog is enough to get the refusal box; no method has been called on it
        // yet.
        TfmAdmHowPossible d;
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Нет доступа"});
        QVERIFY(!d.FormsTable()->Active() || d.FormsTable()->IsEmpty());
    }

private:
    // Shared with the message service, so a test can read the boxes the dialog raised.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestAdmHowPossible)

} // namespace tst_AdmHowPossible

#include "tst_AdmHowPossible.moc"
