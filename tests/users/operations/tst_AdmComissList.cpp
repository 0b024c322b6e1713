// A user's individual commissions against the stand-in server: the list, the editor's sends and the delete.
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"
#include "users/operations/AdmComissList.h"
#include "users/operations/AdmSetComiss.h"

#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmComissList {

using namespace standin;
using namespace usertest;
using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

// Goes in both as the list's constructor argument and as the "id" value of the served rows, so the
// uid sent in requests and the uid read back from a row can be compared against one constant.
const QString kUid = QStringLiteral("100000000000042");
const QStringList kColumns{"form", "id", "sys_pay_persent", "sys_pay_plusmoney", "sys_pay_minlimit",
                           "sys_pay_maxlimit", "comiss_from_dealer"};

// The list as the server keeps it; a save adds or replaces the set of its form, a delete removes it.
struct TCommissServer
{
    // Two rows with different forms, so a test can tell which one was edited or deleted. The
    // values follow the order of kColumns, and the tests reach them by position: record 0 is form
    // 7589, record 1 is form 8120.
    QList<QStringList> rows{{"7589", "100000000000042", "0.60", "0.0", "30.00", "10000.00", "0.00"},
                            {"8120", "100000000000042", "1.25", "5.00", "10.00", "500.00", "0.10"}};
    // While this is empty, saves and deletes succeed; any text makes the server refuse them with
    // that text. It is read at the time of the request, so a test may set it after Serve().
    QString refusal;

    // Both handlers capture this object and read its members when a request arrives. The object
    // must therefore outlive the last request a test makes, and changes to rows or refusal take
    // effect on the next request without calling Serve() again.
    void Serve(ServiceFixture& f)
    {
        f.server->onCommand(QStringLiteral("adm_getlist_s_fin_individual"), [this](const RecordedRequest&) {
            AnswerTable t = Table(QStringLiteral("individual"), kColumns, rows);
            // Index 2 is sys_pay_persent in kColumns; reordering the columns would move the
            // decimal type onto another field.
            t.columns[2].type = QStringLiteral("decimal");   // kept as the server wrote it all the same
            return WithTables({t});
        });
        f.server->onCommand(QStringLiteral("adm_set_s_fin_individual"), [this](const RecordedRequest& r) {
            // Checked before rows is touched, so a refused save or delete leaves the stored list
            // exactly as it was.
            if (!refusal.isEmpty())
                return Answer::refusal(31, refusal);
            // The values are put in the order of kColumns, with the request's "uid" landing in the
            // "id" column. A different order here would make the next fetch show values under the
            // wrong headings.
            QStringList row{r.param("form"),             r.param("uid"),              r.param("sys_pay_persent"),
                            r.param("sys_pay_plusmoney"), r.param("sys_pay_minlimit"), r.param("sys_pay_maxlimit"),
                            r.param("comiss_from_dealer")};
            // The form alone is the key. Saving 8120 again drops the old 8120 row and appends the
            // new one at the end, so the count stays at two but an edited row may change position.
            // An unknown form erases nothing and is simply added.
            rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const QStringList& x) { return x[0] == row[0]; }),
                       rows.end());
            // Delete arrives through the same command. With removed other than "0" the row has
            // already been erased above and is not put back.
            if (r.param("removed") == QLatin1String("0"))
                rows.append(row);
            return Answer::success();
        });
    }
};

// Builds the expected parameters of one save or delete as name=value texts. They are compared as
// lists, so the order here is part of the expectation and a parameter added to the command has to
// be added here too.
QStringList SetParams(const QString& form, const QString& uid, const QString& persent, const QString& plus,
                      const QString& min, const QString& max, const QString& dealer, const QString& removed)
{
    return {"form=" + form,          "uid=" + uid,          "sys_pay_persent=" + persent, "sys_pay_plusmoney=" + plus,
            "sys_pay_minlimit=" + min, "sys_pay_maxlimit=" + max, "comiss_from_dealer=" + dealer, "removed=" + removed};
}

} // namespace

// Each test builds its own fixture and server and drives the list or the editor through its real
// buttons, then checks the recorded request, the message shown and the refreshed rows. The message
// service is the one thing the tests share through the class.
class TestAdmComissList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function, so the shown messages start empty and last()
    // cannot pick up a message from an earlier test.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void listAndEmptyList()
    {
        ServiceFixture f;
        f.LogIn();
        TCommissServer server;
        server.Serve(f);
        TfmAdmComissList list(kUid);
        // Nothing has been fetched yet, so there is no row to edit; the button comes alive after a
        // fetch that brings rows.
        QVERIFY(!list.btnEdit->isEnabled());
        QVERIFY(list.Refresh());
        const RecordedRequest r = RequestsOf(*f.server, QStringLiteral("adm_getlist_s_fin_individual")).last();
        QCOMPARE(r.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(OwnParams(r), QStringList{"uid=" + kUid});
        QCOMPARE(list.DataSet()->RecordCount(), 2);
        QCOMPARE(list.DBGridEh1->ColumnCaption(list.DataSet()->FieldByName("form")), QStringLiteral("FORM"));
        QVERIFY(list.btnEdit->isEnabled());
        QVERIFY(list.btnDelete->isEnabled());
        // Every caption and value reads whole, the user's ID among them.
        list.show();
        // Column widths are measured below, so the window has to be really on screen first. The
        // wait returns false if it is not exposed in time.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QTableView& view = *list.DBGridEh1->View();
        for (int c = 0; c < view.model()->columnCount(); ++c) {
            if (view.isColumnHidden(c))
                continue;
            // A column must fit the wider of its caption and its longest value plus 6 pixels. With
            // a caption needing 80 and a longest value of 120, the width must be at least 126.
            int needed = view.horizontalHeader()->sectionSizeHint(c);
            for (int r = 0; r < view.model()->rowCount(); ++r)
                needed = qMax(needed, view.fontMetrics().horizontalAdvance(view.model()->index(r, c).data().toString()) + 6);
            QVERIFY2(view.columnWidth(c) >= needed,
                     qPrintable(view.model()->headerData(c, Qt::Horizontal).toString() + QStringLiteral(": %1 < %2")
                                    .arg(view.columnWidth(c)).arg(needed)));
        }
        // Saves a picture of the list for looking at by eye when the variable is set, even to an
        // empty value. The checks do not depend on it.
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
            list.show();
            QApplication::processEvents();
            list.grab().save(QStringLiteral("/tmp/shot-commissions.png"));
        }

        // The handler reads rows on each fetch, so clearing it here is enough to make the next
        // answer empty. An empty list is still a successful refresh, and adding stays possible.
        server.rows.clear();
        QVERIFY(list.Refresh());
        QCOMPARE(list.DataSet()->RecordCount(), 0);
        QVERIFY(!list.btnEdit->isEnabled());
        QVERIFY(!list.btnDelete->isEnabled());
        QVERIFY(list.btnAdd->isEnabled());

        // A failed fetch differs from an empty one: Refresh() returns false and an error message
        // is shown.
        f.server->script(QStringLiteral("adm_getlist_s_fin_individual"), {Step::http(503)});
        QVERIFY(!list.Refresh());
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
    }

    // The figures the server writes as texts sort by their value, as they show, and keep the server's texts.
    void figuresSortByValue()
    {
        ServiceFixture f;
        f.LogIn();
        TCommissServer server;
        server.Serve(f);
        TfmAdmComissList list(kUid);
        QVERIFY(list.Refresh());
        TMemTable& table = *list.DataSet();
        const int max = table.FieldByName("sys_pay_maxlimit");
        // Compared as text, "10000.00" would come before "500.00" because '1' sorts before '5'.
        // Ascending order by value puts 500 first, which is what tells the two ways of sorting
        // apart.
        list.DBGridEh1->SortByField(max, Qt::AscendingOrder);
        QCOMPARE(table.Cell(0, max).toString(), QStringLiteral("500.00"));
        QCOMPARE(table.Cell(1, max).toString(), QStringLiteral("10000.00"));
        // The grid's text has a no-break space between thousands and a decimal comma, while the
        // cell beneath still holds "10000.00".
        QCOMPARE(list.DBGridEh1->Model()->DisplayText(1, max), QStringLiteral("10") + QChar(0x00A0) + "000,00");
        list.DBGridEh1->SortByField(max, Qt::DescendingOrder);
        QCOMPARE(table.Cell(0, max).toString(), QStringLiteral("10000.00"));
    }

    void addWithDefaults()
    {
        ServiceFixture f;
        f.LogIn();
        TCommissServer server;
        // Emptied first, so the single record found at the end can only be the one saved here.
        server.rows.clear();
        server.Serve(f);
        TfmAdmComissList list(kUid);
        list.Refresh();
        // Has to exist, with its step queued, before the click below, because the click opens the
        // editor and the step is what operates it.
        DialogScript script;
        script.then([](QDialog& d) {
            auto& editor = static_cast<TfmAdmSetComiss&>(d);
            // In any other mode the step leaves without pressing Apply, so no save goes out from
            // the wrong kind of editor.
            if (editor.OperationType() != otAdd)
                return int(QDialog::Rejected);
            editor.btnApply->click();
            return editor.result();
        });
        list.btnAdd->click();
        QCOMPARE(script.shown, QStringList{"fmAdmSetComiss"});
        // The defaults are shown in the program's form ("0,00") and go as they are given while nobody changes them.
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_set_s_fin_individual")).last()),
                 SetParams("7589", kUid, "0.60", "0.0", "30.00", "10000.00", "0.00", "0"));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Information);
        // Fetched again after the save.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_getlist_s_fin_individual")).size(), 2);
        QCOMPARE(list.DataSet()->RecordCount(), 1);
    }

    void editCurrentRow()
    {
        ServiceFixture f;
        f.LogIn();
        TCommissServer server;
        server.Serve(f);
        TfmAdmComissList list(kUid);
        list.Refresh();
        // Records count from 0, so this is form 8120. Choosing the second row shows that the
        // editor takes the current row and not simply the first.
        list.DataSet()->SetRecNo(1);
        // Filled by the step through a reference while the editor is open, and compared after the
        // click has returned.
        QStringList shownValues;
        DialogScript script;
        script.then([&shownValues](QDialog& d) {
            auto& editor = static_cast<TfmAdmSetComiss&>(d);
            const TCommissSet v = editor.Values();
            shownValues = {v.Form, v.Uid, v.Persent, v.PlusMoney, v.MinLimit, v.MaxLimit, v.FromDealer};
            // One field changes, from 500.00 to 750.00; the other six must reach the server with
            // the texts they came with.
            editor.edtMaxLimit->setText(QStringLiteral("750.00"));
            editor.btnApply->click();
            return editor.result();
        });
        list.btnEdit->click();
        // The server's texts as they came, "1.25" not reformatted.
        QCOMPARE(shownValues, (QStringList{"8120", kUid, "1.25", "5.00", "10.00", "500.00", "0.10"}));
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_set_s_fin_individual")).last()),
                 SetParams("8120", kUid, "1.25", "5.00", "10.00", "750.00", "0.10", "0"));
    }

    void refusedSaveKeepsEditorOpen()
    {
        ServiceFixture f;
        f.LogIn();
        TCommissServer server;
        server.refusal = QStringLiteral("Форма не существует");
        server.Serve(f);
        TfmAdmSetComiss editor(otAdd, TCommissSet::Defaults(kUid));
        // Shown explicitly because isVisible() would be false for a never-shown editor, and the
        // check after the refusal would then say nothing about it staying open.
        editor.show();
        editor.edtForm->setText(QStringLiteral("1"));
        editor.btnApply->click();
        QVERIFY(editor.isVisible());
        QVERIFY(!editor.Saved());
        QCOMPARE(editor.edtForm->text(), QStringLiteral("1"));
        QCOMPARE(m_messages->lastText(), QStringLiteral("Форма не существует"));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);

        // A cancelled editor reports nothing saved and sends nothing.
        f.server->clearRequests();
        // No step is queued, so the editor opened by the next call ends without Apply being
        // pressed. The requests were cleared just before, which lets the check cover this call
        // alone.
        DialogScript script;
        QVERIFY(!DoSetNewCommiss(kUid));
        QVERIFY(f.server->requests().isEmpty());
    }

    void deleteSendsRowValues()
    {
        ServiceFixture f;
        f.LogIn();
        TCommissServer server;
        server.Serve(f);
        TfmAdmComissList list(kUid);
        list.Refresh();
        list.DataSet()->SetRecNo(0);
        list.btnDelete->click();
        // A delete sends the whole row, as a save does, and differs in removed=1.
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_set_s_fin_individual")).last()),
                 SetParams("7589", kUid, "0.60", "0.0", "30.00", "10000.00", "0.00", "1"));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Information);
        QCOMPARE(list.DataSet()->RecordCount(), 1);

        // A refused delete leaves the list as it was, without fetching again.
        server.refusal = QStringLiteral("Нельзя удалить");
        // Counted before the second click, since the successful delete above has its own place in
        // the total.
        const int fetches = RequestsOf(*f.server, QStringLiteral("adm_getlist_s_fin_individual")).size();
        list.btnDelete->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Нельзя удалить"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_getlist_s_fin_individual")).size(), fetches);
        QCOMPARE(list.DataSet()->RecordCount(), 1);
    }

private:
    // Keeps the service reachable for the checks after it has been handed to
    // ui::setMessageService(); init() replaces it with a fresh one.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestAdmComissList)

} // namespace tst_AdmComissList

#include "tst_AdmComissList.moc"
