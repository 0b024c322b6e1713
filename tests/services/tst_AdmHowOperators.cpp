// The operators-and-gateways screens against the stand-in: the batch of changed rows, the choice for the
// selected rows, reset, delete and recommend with their questions, the per-form dialogs, and the older screen
// on the older command path with its refusals.
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "services/gateways/AdmHowFor.h"
#include "services/gateways/AdmHowOperators.h"
#include "services/gateways/GatewaysOpeners.h"
#include "services/gateways/OpHowOperators.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/DialogScript.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/Demo.h"
#include "tests/support/FormLoad.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmHowOperators {

using namespace standin;
using namespace gatewaytest;
using testsupport::DialogScript;
using testsupport::ServiceFixture;
using S = THowOperatorsScreen;

namespace {

// Every row in kRows lists its values in this order. The tests also address cells by position, so
// rows[1][1] is the name of the second form; moving a column here means moving it in all the rows.
const QStringList kColumns{"num", "name", "how_list", "how_code", "how", "recommend_how", "group", "day_amount"};

// Five forms: on a connected gateway, on another, on a gateway not in the list, and two more.
const QList<QStringList> kRows{
    {"201", "Север", "101,102", "101", "Киберплат, точка 12", "Киберплат, точка 12", "Мобильная связь", "1234567.8"},
    {"202", "Водоканал", "102,103", "102", "ОСМП, договор 7/2023", "", "Коммунальные платежи", "0"},
    {"203", "Свет", "101", "105", "Яндекс.Деньги", "", "Коммунальные платежи", "15000"},
    {"204", "Газ", "101,103", "101", "Киберплат, точка 12", "", "Коммунальные платежи", ""},
    {"205", "Интернет", "103,104", "104", "Банк-партнер, переводы", "", "Интернет и ТВ", "999"},
};

// The gateways argument is the command that lists the gateways: adm_getlist_how for one screen,
// getlist_how for the older one. The form list answers with the same rows whatever group or
// filters are asked for, so the tests check filtering by the recorded parameters and not by the
// rows that come back.
void ServeList(Server& server, const QString& gateways, const QList<QStringList>& rows = kRows)
{
    ServeFixtures(server, {gateways, "getlist_group"});
    // The rows are captured by value because the handler runs on later requests, after this
    // function has returned and its reference parameter is gone.
    server.onCommand(QStringLiteral("getlist_how_operators"), [rows](const RecordedRequest&) {
        Answer a;
        a.tables.append(Table(QStringLiteral("how_operators"), kColumns, rows));
        return a;
    });
}

// Expected texts are looked up by key in the same language table the fixture's api holds, so a
// reworded message does not break the comparisons.
QString Msg(ServiceFixture& f, const char* key)
{
    return f.api->LangMsg.GetMessage(QLatin1String(key));
}

} // namespace

class TestAdmHowOperators : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test slot. A new recorder starts with no boxes and no queued
    // answers, which the exact comparisons of Boxes() depend on.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Qt Test calls this after each slot, even when a check in it has failed, so a recorder is not
    // left registered from one test to the next.
    void cleanup() { ui::setMessageService(nullptr); }

    void opensFetchesAndFillsTheGrid()
    {
        ServiceFixture f;
        f.LogIn();
        ServeList(*f.server, "adm_getlist_how");
        QWidget sheet;
        // The sheet is declared before the screen that gets it as parent, so the screen is
        // destroyed first. In the opposite order the parent would try to delete an object that
        // lives on the stack.
        TfmAdmHowOperators screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        // The sheet is not shown yet, so isVisible() would be false for everything on it.
        // isHidden() tells whether the label itself was hidden, which is what changes once rows
        // arrive.
        QVERIFY(!screen.lblEmpty->isHidden());
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_getlist_how")).last().path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_group")).last().param("visible"), QStringLiteral("1"));
        QCOMPARE(screen.cbGroup->count(), 5);
        // The value -1 chosen here is the one that goes out as group=-1 in the first fetch below.
        QCOMPARE(ComboGetValue(screen.cbGroup), QStringLiteral("-1"));
        QCOMPARE(screen.cbHowBatch->itemText(2), QStringLiteral("103 - Рапида (резерв)"));
        // Loading fills the gateway list for the batch but chooses nothing, so the user has to
        // pick one before setting it on rows.
        QCOMPARE(screen.cbHowBatch->currentIndex(), -1);

        // Showing the screen fetches with every box ticked.
        sheet.resize(1300, 600);
        sheet.show();
        // The fetch hangs on the show event, so events must run until the window is exposed before
        // the recorded request is read.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const RecordedRequest fetch = RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).last();
        QCOMPARE(fetch.path, QStringLiteral("/semtra/module.py"));
        QCOMPARE(OwnParams(fetch), (QStringList{"group=-1", "only_work_operator=1", "only_work_gate=1",
                                                "only_active_gate=1"}));
        QCOMPARE(screen.ViewMain->rowCount(), 5);
        QVERIFY(screen.lblEmpty->isHidden());
        // Form 201 has code 101 and its how_list is 101,102, so the cell opens with the code. Form
        // 203 has code 105 while its how_list holds only 101, so eight dashes stand where the code
        // would be. Other tests use those dashes to tell an unconnected row.
        QCOMPARE(screen.CellText(0, S::cHow), QStringLiteral("101 - Киберплат, точка 12"));
        QCOMPARE(screen.CellText(2, S::cHow), QStringLiteral("-------- Яндекс.Деньги"));
        // 1234567.8 is rounded to whole units, 1234568, and grouped by thousands with no-break
        // spaces; an ordinary space in the expected text would not match.
        QCOMPARE(screen.CellText(0, S::cDayAmount), QStringLiteral("1\u00A0234\u00A0568"));
        QCOMPARE(screen.CellText(0, S::cRecomendHow), QStringLiteral("Киберплат, точка 12"));
        // Nothing has set the current cell yet, so this shows that the first row gets the focus
        // after a fetch and the label follows it.
        QCOMPARE(screen.lblOperator->text(), QStringLiteral("Север"));

        // The drop-down offers the focused form's gateways in the server's order.
        screen.ViewMain->setCurrentCell(1, S::cHow);
        QCOMPARE(screen.HowItems(), (QStringList{"102 - ОСМП, договор 7/2023", "103 - Рапида (резерв)"}));
        QCOMPARE(screen.lblOperator->text(), QStringLiteral("Водоканал"));
        Screenshot(&sheet, QStringLiteral("how-operators"));

        // Picking in the cell's drop-down writes the gateway and marks the row.
        QAbstractItemDelegate* delegate = screen.ViewMain->itemDelegateForColumn(S::cHow);
        const QModelIndex cell = screen.ViewMain->model()->index(1, S::cHow);
        // createEditor hands over ownership. The pointer is declared after the screen, so the
        // editor goes before the viewport that is its parent and is not deleted twice.
        std::unique_ptr<QWidget> editor(delegate->createEditor(screen.ViewMain->viewport(), {}, cell));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(combo);
        delegate->setEditorData(combo, cell);
        // Form 202 is on 102, the first of its gateways 102,103, so the editor opens at index 0
        // and index 1 below means 103.
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(1);
        delegate->setModelData(combo, screen.ViewMain->model(), cell);
        QCOMPARE(screen.CellText(1, S::cHow), QStringLiteral("103 - Рапида (резерв)"));
        QCOMPARE(screen.CellText(1, S::cEdit), QStringLiteral("*"));
        QCOMPARE(screen.CellText(0, S::cEdit), QString());

        // Choosing a group fetches for it; the filters go as they are ticked.
        screen.chkWorkGate->setChecked(false);
        screen.cbGroup->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the
        // user, so the test emits it to set off the fetch.
        emit screen.cbGroup->activated(2);
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).last()),
                 (QStringList{"group=2", "only_work_operator=1", "only_work_gate=0", "only_active_gate=1"}));
    }

    void applySendsTheChangedRowsOrStopsAtAnUnconnectedOne()
    {
        ServiceFixture f;
        f.LogIn();
        ServeList(*f.server, "adm_getlist_how");
        bool refuse = false;
        // The flag is captured by reference, so flipping refuse later turns the same handler from
        // accepting to refusing.
        f.server->onCommand(QStringLiteral("adm_setlist_how_operator"), [&refuse](const RecordedRequest&) {
            Answer a = refuse ? Answer::refusal(12, QStringLiteral("Нет прав")) : Answer::success();
            if (!refuse)
                a.resultText = QStringLiteral("Шлюзы форм переключены.");
            return a;
        });
        QWidget sheet;
        TfmAdmHowOperators screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        // The sheet is never shown in this test, so the fetch that comes with showing does not
        // happen and is asked for directly.
        QVERIFY(screen.btnRefreshClick());

        // With no marked row, apply stops at an error box and sends nothing.
        screen.btnApplyClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:" + Msg(f, "message529")});
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_setlist_how_operator")).isEmpty());

        // A cell edit marks its row.
        screen.ViewMain->item(0, S::cHow)->setText(QStringLiteral("102 - ОСМП, договор 7/2023"));
        screen.ViewMain->item(1, S::cHow)->setText(QStringLiteral("103 - Рапида (резерв)"));
        QCOMPARE(screen.CellText(0, S::cEdit), QStringLiteral("*"));
        QCOMPARE(screen.CellText(3, S::cEdit), QString());

        // The third changed row shows no connected gateway: nothing goes, that row is named and focused.
        screen.ViewMain->item(2, S::cEdit)->setText(QStringLiteral("*"));
        // The focus is put on another row first, so finding it on row 2 afterwards proves that
        // apply moved it there. Rows 0 and 1 are valid but are held back too: the batch goes whole
        // or not at all.
        screen.ViewMain->setCurrentCell(4, S::cName);
        m_messages->shown.clear();
        screen.btnApplyClick();
        QCOMPARE(Boxes(*m_messages),
                 QStringList{"E:" + Msg(f, "message527") + " \"Свет\". \n" + Msg(f, "message528")});
        QCOMPARE(screen.ViewMain->currentRow(), 2);
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_setlist_how_operator")).isEmpty());

        // Reset removes the mark that blocked the batch and takes the other marked rows back as
        // well, so the edits of rows 0 and 1 are made again below.
        screen.btnResetClick();
        QCOMPARE(screen.CellText(2, S::cEdit), QString());
        screen.ViewMain->item(0, S::cHow)->setText(QStringLiteral("102 - ОСМП, договор 7/2023"));
        screen.ViewMain->item(1, S::cHow)->setText(QStringLiteral("103 - Рапида (резерв)"));
        m_messages->shown.clear();
        screen.btnApplyClick();
        const RecordedRequest sent = RequestsOf(*f.server, QStringLiteral("adm_setlist_how_operator")).last();
        QCOMPARE(sent.path, QStringLiteral("/semtra/admin.py"));
        // Each marked row gives one element: payform is the form's num and how is the code that
        // opens the cell text, so row 0 with "102 - ..." becomes 201 and 102. The unmarked rows
        // are left out.
        QCOMPARE(OwnParams(sent), QStringList{"how_xml=<request><row payform=\"201\" how=\"102\" />"
                                              "<row payform=\"202\" how=\"103\" /></request>"});
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Шлюзы форм переключены."});
        // A successful answer clears the marks, so a second apply would not send the same rows
        // again.
        QCOMPARE(screen.CellText(0, S::cEdit), QString());
        QCOMPARE(screen.CellText(1, S::cEdit), QString());

        // A refusal keeps the marks.
        refuse = true;
        screen.ViewMain->item(3, S::cHow)->setText(QStringLiteral("103 - Рапида (резерв)"));
        m_messages->shown.clear();
        screen.btnApplyClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Нет прав"});
        QCOMPARE(screen.CellText(3, S::cEdit), QStringLiteral("*"));
    }

    void setOnSelectedRowsAndReset()
    {
        ServiceFixture f;
        f.LogIn();
        ServeList(*f.server, "adm_getlist_how");
        QWidget sheet;
        TfmAdmHowOperators screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.btnRefreshClick());

        // No row is selected and no gateway is chosen at this point, so the screen reports an
        // error before looking at any row.
        screen.btnSetClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:" + Msg(f, "message530")});

        // 103 over: a list without it (asked, go on), one with it, another without it (asked, abort), and one
        // with it that the abort never reaches; an unselected row is left alone.
        for (int r : {0, 1, 2, 4})
            screen.SetRowSelected(r, true);
        ComboSetValue(screen.cbHowBatch, QStringLiteral("103"));
        m_messages->shown.clear();
        // Replies are used up in row order. Form 201 (101,102) lacks 103 and takes Ok; form 202
        // (102,103) has it and asks nothing; form 203 (101) takes Cancel, which ends the run
        // before form 205 (103,104).
        m_messages->answers << ui::Answer::Ok << ui::Answer::Cancel;
        screen.btnSetClick();
        const QString question = Msg(f, "message531") + " \"Рапида (резерв)\" " + Msg(f, "message532");
        QCOMPARE(Boxes(*m_messages), (QStringList{"C?:" + question + " \"Север\"", "C?:" + question + " \"Свет\""}));
        QCOMPARE(m_messages->shown.first().title, Msg(f, "message533"));
        // Cancel stops the rows still to come but does not undo those already set.
        QCOMPARE(screen.CellText(1, S::cHow), QStringLiteral("103 - Рапида (резерв)"));
        QCOMPARE(screen.CellText(1, S::cEdit), QStringLiteral("*"));
        QCOMPARE(screen.CellText(4, S::cHow), QStringLiteral("104 - Банк-партнер, переводы"));
        QCOMPARE(screen.CellText(3, S::cEdit), QString());
        // Ok means go on, not set it anyway: form 201 lacks 103, so it is passed over and stays
        // unmarked.
        QCOMPARE(screen.CellText(0, S::cEdit), QString());
        // Setting a gateway on the selected rows changes the grid only; nothing reaches the server
        // until apply.
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_setlist_how_operator")).isEmpty());

        // Reset reverts the marked row only, clearing its selection; the others keep theirs.
        screen.btnResetClick();
        QCOMPARE(screen.CellText(1, S::cHow), QStringLiteral("102 - ОСМП, договор 7/2023"));
        QCOMPARE(screen.CellText(1, S::cEdit), QString());
        QVERIFY(!screen.RowSelected(1));
        QVERIFY(screen.RowSelected(0) && screen.RowSelected(4));

        screen.btnUnselectAll->click();
        QVERIFY(!screen.RowSelected(0) && !screen.RowSelected(4));
        // Row 3 was not selected at any earlier step, so its selection can only come from this
        // button.
        screen.btnSelectAll->click();
        QVERIFY(screen.RowSelected(3));
    }

    void deleteAndRecommend()
    {
        ServiceFixture f;
        f.LogIn();
        ServeList(*f.server, "adm_getlist_how");
        ServeFixtures(*f.server, {"adm_delete_how_operator", "adm_set_recommend_how_operator"});
        QWidget sheet;
        TfmAdmHowOperators screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.btnRefreshClick());

        // The recommended gateway is refused without asking; an unconnected one is not a gateway to act on.
        screen.ViewMain->setCurrentCell(0, S::cName);
        // In row 0 the current and the recommended gateway are the same, and the screen refuses to
        // delete it. Row 2 has dashes for a code, so delete and recommend both stop there.
        screen.btnDeleteHowClick();
        screen.ViewMain->setCurrentCell(2, S::cName);
        screen.btnDeleteHowClick();
        screen.btnRecommendClick();
        QCOMPARE(Boxes(*m_messages), (QStringList{"I:" + Msg(f, "not_found_recommended"), "I:" + Msg(f, "no_correct_how"),
                                                  "I:" + Msg(f, "no_correct_how")}));

        // Cancelled, then confirmed.
        screen.ViewMain->setCurrentCell(1, S::cName);
        m_messages->shown.clear();
        // The same click is made twice: the first reply cancels and must leave no request, the
        // second confirms and sends one.
        m_messages->answers << ui::Answer::Cancel << ui::Answer::Ok;
        screen.btnDeleteHowClick();
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_delete_how_operator")).isEmpty());
        screen.btnDeleteHowClick();
        const QString question = Msg(f, "a_u_shure_del_gate") + " \"ОСМП, договор 7/2023\" " + Msg(f, "for_provider")
                                 + " \"Водоканал\"?";
        QCOMPARE(Boxes(*m_messages), (QStringList{"C?:" + question, "C?:" + question, "I:Шлюз удален с формы."}));
        QCOMPARE(m_messages->shown.first().title, Msg(f, "confirm_del_gate"));
        const RecordedRequest del = RequestsOf(*f.server, QStringLiteral("adm_delete_how_operator")).last();
        QCOMPARE(OwnParams(del), (QStringList{"form=202", "how=102"}));
        QCOMPARE(screen.Answer().Value(1, QStringLiteral("how_list")), QStringLiteral("103"));
        QCOMPARE(screen.CellText(1, S::cHow), QString());
        // The cell is emptied without marking the row. The server has already made this change, so
        // there is nothing left for apply to send.
        QCOMPARE(screen.CellText(1, S::cEdit), QString());
        QCOMPARE(screen.HowItems(), QStringList{"103 - Рапида (резерв)"});

        screen.ViewMain->setCurrentCell(3, S::cName);
        m_messages->shown.clear();
        // Both queued replies are used up by now, so this question gets the recorder's default
        // reply, and the request below depends on that reply confirming.
        screen.btnRecommendClick();
        QCOMPARE(m_messages->shown.first().title, Msg(f, "confirm_set_def"));
        QCOMPARE(m_messages->shown.first().text, Msg(f, "a_u_shure_set_def_gate") + " \"Киберплат, точка 12\" "
                                                     + Msg(f, "recommend_for_provider") + " \"Газ\"?");
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_set_recommend_how_operator")).last()),
                 (QStringList{"how=101", "form=204"}));
        QCOMPARE(screen.CellText(3, S::cRecomendHow), QStringLiteral("Киберплат, точка 12"));
        m_messages->shown.clear();
        // Form 204 now has its current gateway as the recommended one, so the second click ends in
        // a notice. The request count stays at 1, which shows that the check comes before sending.
        screen.btnRecommendClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"I:" + Msg(f, "selected_is_recommended")});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_set_recommend_how_operator")).size(), 1);
    }

    void perFormDialogs()
    {
        ServiceFixture f;
        f.LogIn();
        ServeList(*f.server, "adm_getlist_how");
        f.server->onCommandFixture(QStringLiteral("getlist_program"), QStringLiteral("standin/operations/getlist_program.xml"));
        ServeFixtures(*f.server, {"adm_getparams_how_operator", "adm_getparams_how_checklist"});
        QWidget sheet;
        TfmAdmHowOperators screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.btnRefreshClick());
        // Form 204 is on 101, which is in its list 101,103, so all three dialogs have a connected
        // gateway to work from.
        screen.ViewMain->setCurrentCell(3, S::cName);

        DialogScript dialogs;
        QStringList seen;
        // The step is queued before the click because the click does not return until the dialog
        // closes. Values are collected in seen and compared afterwards: QCOMPARE leaves with a
        // bare return on failure, which does not fit a lambda that returns a dialog result.
        dialogs.then([&](QDialog& d) {
            auto& dialog = static_cast<TfmAdmHowFor&>(d);
            seen << dialog.lblFormName->text() << dialog.cbHow->itemText(0)
                 << QString::number(dialog.cbHow->count()) << QString::number(dialog.cbHow->currentIndex())
                 << dialog.edtRealMaxlimit->text() << (dialog.chkActive->isChecked() ? "active" : "inactive");
            return QDialog::Rejected;
        });
        screen.btnAddHowClick();
        // Adding starts with no gateway chosen, the active box ticked and a limit of one million,
        // written with no-break spaces and a decimal comma.
        QCOMPARE(seen, (QStringList{"204 - Газ", "102 - ОСМП, договор 7/2023", "4", "-1", "1\u00A0000\u00A0000,00",
                                    "active"}));
        // A gateway that is only being added has no stored settings to load, so no parameters are
        // requested.
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_getparams_how_operator")).isEmpty());

        seen.clear();
        dialogs.then([&](QDialog& d) {
            auto& dialog = static_cast<TfmAdmHowFor&>(d);
            seen << dialog.cbHow->currentText() << ComboGetValue(dialog.cbHow);
            return QDialog::Rejected;
        });
        // This opens the same dialog type as adding, but with the focused row's gateway chosen and
        // its parameters requested by form and gateway.
        screen.btnHowSettingsClick();
        QCOMPARE(seen, (QStringList{"101 - Киберплат, точка 12", "101"}));
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_getparams_how_operator")).last()),
                 (QStringList{"form=204", "how=101"}));

        seen.clear();
        // This dialog is recognised by its object name and read through its lblHow child, so the
        // test needs no cast to its class but does depend on both names.
        dialogs.then([&](QDialog& d) {
            seen << d.objectName() << d.findChild<QLabel*>(QStringLiteral("lblHow"))->text();
            return QDialog::Rejected;
        });
        screen.btnChecklistClick();
        QCOMPARE(seen, (QStringList{"fmAdmHowChecklist", "101 - Киберплат, точка 12"}));
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_getparams_how_checklist")).last()),
                 (QStringList{"form=204", "how=101"}));
    }

    void olderScreenOnTheOlderPath()
    {
        ServiceFixture f;
        f.LogIn();
        ServeList(*f.server, "getlist_how");
        QWidget sheet;
        TfmOpHowOperators screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.btnRefreshClick());
        QVERIFY(!RequestsOf(*f.server, QStringLiteral("getlist_how")).isEmpty());
        // The column constants come from THowOperatorsScreen and serve both screens. The older one
        // keeps the day amount column and hides it, so the column numbers stay the same.
        QVERIFY(screen.ViewMain->isColumnHidden(S::cDayAmount));
        QVERIFY(screen.gbCurrent->isHidden());
        QCOMPARE(screen.cbHowBatch->itemText(0), QStringLiteral("101 - Киберплат, точка 12"));

        // Closing the group list does not fetch.
        const int fetched = RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).size();
        emit screen.cbGroup->activated(1);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).size(), fetched);

        // A refusal is an error and keeps the marks; the single-row reset reverts the focused row.
        f.server->onCommand(QStringLiteral("setlist_how_operator"),
                            [](const RecordedRequest&) { return Answer::refusal(3, QStringLiteral("Форма заблокирована")); });
        screen.ViewMain->item(0, S::cHow)->setText(QStringLiteral("102 - ОСМП, договор 7/2023"));
        screen.ViewMain->item(1, S::cHow)->setText(QStringLiteral("103 - Рапида (резерв)"));
        screen.btnApplyClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Форма заблокирована"});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setlist_how_operator")).last().param("how_xml"),
                 QStringLiteral("<request><row payform=\"201\" how=\"102\" /><row payform=\"202\" how=\"103\" /></request>"));
        QCOMPARE(screen.CellText(0, S::cEdit), QStringLiteral("*"));
        screen.ViewMain->setCurrentCell(0, S::cName);
        // Only the focused row 0 is reverted. Row 1 keeps its mark and is what the next apply
        // sends.
        screen.btnResetRowClick();
        QCOMPARE(screen.CellText(0, S::cHow), QStringLiteral("101 - Киберплат, точка 12"));
        QCOMPARE(screen.CellText(1, S::cEdit), QStringLiteral("*"));

        // Registering the command again replaces the refusing handler, so the same apply now
        // succeeds and shows the server's own text.
        f.server->onCommand(QStringLiteral("setlist_how_operator"), [](const RecordedRequest&) {
            Answer a;
            a.resultText = QStringLiteral("Изменения сохранены");
            return a;
        });
        m_messages->shown.clear();
        screen.btnApplyClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Изменения сохранены"});
        QCOMPARE(screen.CellText(1, S::cEdit), QString());
    }

    void hiddenMenuItemsOpenTheScreens()
    {
        // There is no log-in here as in the other tests; it happens inside the Authorize callback,
        // when the window asks for it.
        ServiceFixture f;
        ServeList(*f.server, "adm_getlist_how");
        ServeFixtures(*f.server, {"getlist_how"});
        // The registry of openers is shared by the whole program, so it is emptied before
        // registering here and again at the end.
        Openers().Clear();
        RegisterGatewaysOpeners();
        TfmMain window;
        // This takes the place of the log-in dialog. It logs in, writes a key file and opens it,
        // sets access numbers on the opened key, and only then hands the key to the api and marks
        // the session authorised. Returning false means the log-in failed; on success the server
        // name goes back through the parameter.
        window.Authorize = [&f](QString& server) {
            f.LogIn();
            const QString keyFile = f.api->PathSettings + QStringLiteral("demo.dat");
            testkey::KeyFields fields;
            fields.id = "1001";
            IUserKeyPtr key = CreateUserKey();
            QString reason;
            if (!testkey::WriteKeyFile(keyFile, fields) || !key->Open(keyFile, reason))
                return false;
            key->SetAccessComands({78501, 18621, 18628});
            f.api->UserKey = key;
            f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Демо-сервер");
            return true;
        };
        window.mMnInputClick();
        QVERIFY(window.Trigger(QStringLiteral("pmProvider/Настройка шлюзов (старая форма)")));
        // Screens are looked up by class name. The cast gives null both when nothing was opened
        // and when the screen is of another type, so one check covers both.
        QVERIFY(qobject_cast<TfmAdmHowOperators*>(window.Screen(QStringLiteral("TfmAdmHowOperators"))));
        QVERIFY(window.Trigger(QStringLiteral("pmProvider/Переключение операторов")));
        QVERIFY(qobject_cast<TfmOpHowOperators*>(window.Screen(QStringLiteral("TfmOpHowOperators"))));
        QVERIFY(!RequestsOf(*f.server, QStringLiteral("getlist_how")).isEmpty());
        QVERIFY(m_messages->shown.isEmpty());
        Openers().Clear();
    }

    // The demo set lists the forms with their gateways and opens the per-form dialogs without a box.
    // A form's name longer than any screen leaves the screen as narrow as it was and reads whole in the tip.
    void aLongOperatorNameKeepsTheScreenWidth()
    {
        ServiceFixture f;
        f.LogIn();
        // kRows is constant and shared by the tests, so the long name goes into a copy.
        QList<QStringList> rows = kRows;
        // Six copies of 35 characters make 210, and trimming the last space leaves 209, far more
        // than fits on one line of the sheet. The trim also keeps the label and tip comparisons
        // free of a trailing space.
        const QString longName = QStringLiteral("Оператор «Северо-Западный филиал», ").repeated(6).trimmed();
        rows[1][1] = longName;
        ServeList(*f.server, "adm_getlist_how", rows);
        QWidget sheet;
        TfmAdmHowOperators screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        sheet.resize(1000, 600);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(screen.ViewMain->rowCount(), 5);
        // This is measured while the short name of the first row is in the label, and serves as
        // the baseline. A label that claimed room for its full text would raise it once the long
        // name is focused.
        const int least = screen.minimumSizeHint().width();
        QVERIFY2(least < 1000, qPrintable(QString::number(least)));

        screen.ViewMain->setCurrentCell(1, S::cName);
        QCOMPARE(screen.lblOperator->text(), longName);
        QCOMPARE(screen.lblOperator->toolTip(), longName);
        QCOMPARE(screen.minimumSizeHint().width(), least);
        // Going back to a short name checks that the tip is replaced and does not keep the long
        // text.
        screen.ViewMain->setCurrentCell(2, S::cName);
        QCOMPARE(screen.lblOperator->toolTip(), QStringLiteral("Свет"));
    }

    void demoSet()
    {
        ServiceFixture f;
        QVERIFY(installDemo(*f.server, DemoUser()));
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        QWidget sheet;
        TfmAdmHowOperators screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.btnRefreshClick());
        // The demo data is not spelled out in this test, so the checks set lower bounds and avoid
        // exact counts.
        QVERIFY(screen.ViewMain->rowCount() > 3);
        QVERIFY(screen.cbGroup->count() > 1 && screen.cbHowBatch->count() > 3);
        int connected = -1;
        // The search stops at the first row whose gateway cell does not begin with the eight
        // dashes, because the dialogs opened below need a connected gateway.
        for (int r = 0; r < screen.ViewMain->rowCount() && connected < 0; ++r)
            if (!screen.CellText(r, S::cHow).startsWith(QStringLiteral("--------")))
                connected = r;
        QVERIFY(connected >= 0);
        screen.ViewMain->setCurrentCell(connected, S::cName);
        DialogScript dialogs;
        int programs = 0;
        dialogs.then([&](QDialog& d) {
            programs = static_cast<TfmAdmHowFor&>(d).cbPrograms->count();
            return QDialog::Rejected;
        });
        screen.btnHowSettingsClick();
        QVERIFY(programs > 0);
        screen.btnChecklistClick();
        // A step was queued for the first dialog only, yet both must be listed, in the order of
        // the clicks.
        QCOMPARE(dialogs.shown, (QStringList{"fmAdmHowFor", "fmAdmHowChecklist"}));

        // Both screens read the form list with the same command from the same server, so their row
        // counts have to agree.
        TfmOpHowOperators older(nullptr, &sheet);
        testsupport::Loaded(older);
        QVERIFY(older.btnRefreshClick());
        QCOMPARE(older.ViewMain->rowCount(), screen.ViewMain->rowCount());
        // Covers the whole test: neither screen nor any of the dialogs may have raised a box.
        QCOMPARE(Boxes(*m_messages), QStringList());
    }

private:
    // Ownership is shared with the ui layer, so the test can queue replies and read the boxes
    // through the same object the screens report to.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included at the end,
// outside the namespace.
BREVANTO_QTEST(TestAdmHowOperators)

} // namespace tst_AdmHowOperators

#include "tst_AdmHowOperators.moc"
