// The gateway exchange log against the stand-in, and the record viewer's kind test and XML formatter.
#include "core/service/WaitWindow.h"
#include "operations/actions/FmDebugLog.h"
#include "operations/actions/FmDebugLogDetails.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/SourceEditor.h"
#include "tests/operations/ActionTestKit.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DebugLog {

using namespace actiontest;
using standin::Answer;
using standin::AnswerTable;
using testsupport::DialogScript;

namespace {

// Checks how the exchange log of one payment is split into tabs by step, and how a single record
// is recognised, formatted and shown in its viewer. Log builds the server's answer, the log window
// turns it into tabs and rows, and Tabs, Column and Click read or operate that window without
// showing it. A click sets the current cell, and a double click then opens the viewer for it, so
// the order of these calls matters. DialogScript stands in for modal dialogs and notes which ones
// were asked for.
const QString kTransact = QStringLiteral("1000000000000102");

// Gives the captions from left to right, so comparing the list checks the number of tabs and their
// order as well.
QStringList Tabs(const TFmDebugLog& w)
{
    QStringList out;
    for (int i = 0; i < w.PageControl->count(); ++i)
        out << w.PageControl->tabText(i);
    return out;
}

// Reads the rows the data set holds at the moment, which are those of the selected tab; after a
// tab change it has to be called again.
QStringList Column(TMemTable& t, const QString& field)
{
    QStringList out;
    for (int row = 0; row < t.RecordCount(); ++row)
        out << t.Cell(row, t.FieldByName(field)).toString();
    return out;
}

// The three single values make up the window's heading. Cells in a row follow the order of the
// columns: step, date, request, response, log. Without rows the table is still there, which the
// window treats differently from an answer that has no table.
Answer Log(const QList<QStringList>& rows)
{
    Answer a;
    a.value(QStringLiteral("how"), QStringLiteral("41"))
        .value(QStringLiteral("how_name"), QStringLiteral("Банковские переводы"))
        .value(QStringLiteral("protocol_name"), QStringLiteral("bank_transfer"));
    a.tables.append(AnswerTable{QStringLiteral("how_log"),
                                {{QStringLiteral("next_operation_request"), QStringLiteral("Шаг")},
                                 {QStringLiteral("datetime"), QStringLiteral("Дата"), QStringLiteral("datetime")},
                                 {QStringLiteral("request"), QStringLiteral("Запрос")},
                                 {QStringLiteral("response"), QStringLiteral("Ответ")},
                                 {QStringLiteral("log"), QStringLiteral("Журнал")}},
                                rows});
    return a;
}

// Calls the grid's click handler directly. The column is worked out from the field's name, so the
// tests do not depend on where the column stands.
void Click(TFmDebugLog& w, int row, const QString& field)
{
    w.DBGridCellClick(w.DBGrid->Model()->index(row, TMemTableModel::ColumnOfField(w.DataSet()->FieldByName(field))));
}

} // namespace

class TestDebugLog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test, failed ones too, so a scripted modal runner does not
    // reach the next test.
    void cleanup() { SetModalRunner({}); }

    void theGatewaysRequestsReadAsWords()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("getparams_finoperation"), [](const RecordedRequest&) {
            // The last step differs from the first just in its capital letter. Known steps are
            // matched with case, so "Check" gets a tab of its own and keeps its raw name.
            return Log({{"check", "2024-01-15 11:00:01", "", "", "c1"},
                        {"pay", "2024-01-15 11:00:02", "", "", "p1"},
                        {"Check", "2024-01-15 11:00:03", "", "", "C1"}});
        });
        TFmDebugLog w(kTransact);
        QVERIFY(w.GetLog());
        QCOMPARE(Tabs(w), (QStringList{"Проверка", "Оплата", "Check"}));
        // The caption reads as a word, yet the rows are still picked by the raw step "pay", which
        // leaves p1.
        w.PageControl->setCurrentIndex(1);
        QCOMPARE(Column(*w.DataSet(), QStringLiteral("log")), QStringList{"p1"});
    }

    void oneTabPerStepInFirstOccurrenceOrder()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("getparams_finoperation"), [](const RecordedRequest&) {
            // Five rows with four different steps: b comes twice and must share a tab, B must not
            // join it, and the apostrophe in "it's" must not break the selection of rows.
            return Log({{"b", "2024-01-15 11:00:01", "<a/>", "{}", "b1"},
                        {"a", "2024-01-15 11:00:02", "", "", "a1"},
                        {"b", "2024-01-15 11:00:03", "", "", "b2"},
                        {"it's", "2024-01-15 11:00:04", "", "", "q1"},
                        {"B", "2024-01-15 11:00:05", "", "", "B1"}});
        });
        TFmDebugLog w(kTransact);
        QVERIFY(w.GetLog());
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("getparams_finoperation")).value(0)),
                 (QStringList{"transact_num=" + kTransact, "subdealers=all", "archive=1", "how_log=2"}));
        QCOMPARE(w.lblHowData->text(), QStringLiteral("41 Банковские переводы (bank_transfer)"));
        QCOMPARE(Tabs(w), (QStringList{"b", "a", "it's", "B"}));
        QCOMPARE(w.PageControl->currentIndex(), 0);
        // The first tab is open at once, with its first row's log already in the memo and no click
        // needed.
        QCOMPARE(Column(*w.DataSet(), QStringLiteral("log")), (QStringList{"b1", "b2"}));   // case counts
        QCOMPARE(w.mMemo->toPlainText(), QStringLiteral("b1"));
        // Every column is text, the date included.
        QCOMPARE(w.DataSet()->Field(w.DataSet()->FieldByName(QStringLiteral("datetime"))).DataType, TFieldType::String);

        // The tab with the apostrophe finds its single row.
        w.PageControl->setCurrentIndex(2);
        QCOMPARE(Column(*w.DataSet(), QStringLiteral("log")), QStringList{"q1"});
        QCOMPARE(w.mMemo->toPlainText(), QStringLiteral("q1"));
        w.PageControl->setCurrentIndex(1);
        QCOMPARE(Column(*w.DataSet(), QStringLiteral("log")), QStringList{"a1"});
        QVERIFY(s.messages->shown.isEmpty());

        // A click shows the row's log; a double click opens the viewer only on request and response.
        w.PageControl->setCurrentIndex(0);
        DialogScript script;
        w.DBGridDblClick();   // before any click: nothing
        QVERIFY(script.shown.isEmpty());
        // The date column updates the memo but is not one the viewer opens for, so the double
        // click after it shows nothing.
        Click(w, 1, QStringLiteral("datetime"));
        QCOMPARE(w.mMemo->toPlainText(), QStringLiteral("b2"));
        w.DBGridDblClick();
        QVERIFY(script.shown.isEmpty());
        QString kind;
        // Queues the reaction to the next dialog. The kind has to be read here, while the viewer
        // exists, and the cast relies on the viewer being the dialog that opens.
        script.then([&kind](QDialog& dialog) {
            kind = static_cast<TFmDebugLogDetails&>(dialog).FKind;
            return int(QDialog::Rejected);
        });
        // Row 0 of this tab is b1, whose response is "{}", an empty object that is still
        // recognised as JSON.
        Click(w, 0, QStringLiteral("response"));
        w.DBGridDblClick();
        QCOMPARE(script.shown, QStringList{"FmDebugLogDetails"});
        QCOMPARE(kind, TSourceEditor::JsonKind);
        Click(w, 1, QStringLiteral("request"));   // an empty record shows nothing
        w.DBGridDblClick();
        // Still the one viewer from before: row 1 has an empty request.
        QCOMPARE(script.shown.size(), 1);
    }

    // Tells three poor answers apart. A refusal and an answer without the log table each give one
    // box and no window, while a table without rows does open the window.
    void failuresShowNoWindow()
    {
        Session s;
        DialogScript script;
        s.f.server->onCommand(QStringLiteral("getparams_finoperation"), [](const RecordedRequest&) {
            return Answer::refusal(3, QStringLiteral("Нет лога"));
        });
        QVERIFY(!GetDebugLog(kTransact));
        // The answer is successful but carries no table, so there is nothing to build tabs from.
        s.f.server->onCommand(QStringLiteral("getparams_finoperation"), [](const RecordedRequest&) { return Answer(); });
        QVERIFY(!GetDebugLog(kTransact));
        QVERIFY(script.shown.isEmpty());
        QCOMPARE(s.messages->shown.size(), 2);
        QCOMPARE(s.Boxes().first(), QStringLiteral("E:Нет лога"));

        // An empty log opens without tabs.
        s.f.server->onCommand(QStringLiteral("getparams_finoperation"), [](const RecordedRequest&) { return Log({}); });
        // The result is false here as well, so it does not tell whether a window was shown; the
        // script's list does.
        QVERIFY(!GetDebugLog(kTransact));
        QCOMPARE(script.shown, QStringList{"FmDebugLog"});
    }

    // Qt Test runs recordKinds once for each row added here. The columns hold the record, the
    // expected kind and the text the editor should show.
    void recordKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        // Outer blanks are cut and the nested elements go on their own lines with two spaces for
        // each level; an element that holds just text stays on one line.
        QTest::newRow("xml") << "  <a><b x=\"1\">t</b><c/></a>\n" << TSourceEditor::XmlKind
                             << "<a>\n  <b x=\"1\">t</b>\n  <c/>\n</a>";
        // The declaration is kept, and the old one-space indent is replaced by two, so earlier
        // formatting does not add up with the new.
        QTest::newRow("xml declaration") << "<?xml version=\"1.0\"?>\n<r>\n <v>1</v>\n</r>" << TSourceEditor::XmlKind
                                         << "<?xml version=\"1.0\"?>\n<r>\n  <v>1</v>\n</r>";
        QTest::newRow("json object") << " {\"a\": [1, 2]} " << TSourceEditor::JsonKind << "{\"a\": [1, 2]}";
        // Of the JSON forms here, the object alone counts as JSON. An array falls through to the
        // HTML kind, which also takes plain text, and is shown unchanged.
        QTest::newRow("json array") << "[1, 2]" << TSourceEditor::HtmlKind << "[1, 2]";
        QTest::newRow("plain text") << "status=ok" << TSourceEditor::HtmlKind << "status=ok";
        // The unclosed br makes this ill-formed as XML, so it is not reformatted.
        QTest::newRow("html fragment") << "<p>a<br>b</p>" << TSourceEditor::HtmlKind << "<p>a<br>b</p>";
        // Each element is fine by itself, but an XML document has exactly one root.
        QTest::newRow("two roots") << "<a/><b/>" << TSourceEditor::HtmlKind << "<a/><b/>";
    }
    void recordKinds()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        // The kind is checked three times, from the bare function, in the viewer and as the
        // editor's lexer, so the three cannot drift apart.
        QCOMPARE(GetDataType(text), kind);
        TFmDebugLogDetails viewer;
        viewer.LoadEditor(text);
        QCOMPARE(viewer.FKind, kind);
        QCOMPARE(viewer.Editor->text(), shown);
        QCOMPARE(viewer.Editor->LexerName(), kind);
        QVERIFY(viewer.Editor->isReadOnly());
    }

    // The editor is set up behind the wait window "Загрузка визуального редактора", which is gone afterwards.
    void editorLoadsBehindTheWaitWindow()
    {
        Session s;
        TfmWaitMini* wait = s.f.api->fmWaitMiniApi;
        QVERIFY(wait);
        // Notes the wait window's text at the very moment it is shown. After LoadEditor returns it
        // is hidden again, so looking then would prove nothing.
        struct ShowSpy : QObject
        {
            TfmWaitMini* Wait = nullptr;
            QStringList Shown;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                // The text is read during the Show event, so it has to be set before the window
                // appears.
                if (o == Wait && e->type() == QEvent::Show)
                    Shown << Wait->StatusText();
                // False lets the event go on to the window, which then shows as usual.
                return false;
            }
        } spy;
        spy.Wait = wait;
        wait->installEventFilter(&spy);
        TFmDebugLogDetails viewer;
        viewer.LoadEditor(QStringLiteral("<a><b/></a>"));
        wait->removeEventFilter(&spy);
        // One entry means the window was shown exactly once during the load.
        QCOMPARE(spy.Shown, QStringList{"Загрузка визуального редактора"});
        QVERIFY(!wait->isVisible());
        QCOMPARE(viewer.FKind, TSourceEditor::XmlKind);
    }

    void emptyRecordShowsNothing()
    {
        DialogScript script;
        // An empty record counts as success although no dialog opens; the second call shows that
        // any other text does open it.
        QVERIFY(PreviewLogDetails(QString()));
        QVERIFY(script.shown.isEmpty());
        QVERIFY(PreviewLogDetails(QStringLiteral("x")));
        QCOMPARE(script.shown, QStringList{"FmDebugLogDetails"});
    }

    void screenshot()
    {
        // The pictures are made on request, when the variable names a folder; other runs report
        // this test as skipped.
        if (qEnvironmentVariableIsEmpty("BREVANTO_SHOTS"))
            QSKIP("screenshots only");
        Session s;
        s.Fixture(QStringLiteral("getparams_finoperation"));
        TFmDebugLog w(kTransact);
        QVERIFY(w.GetLog());
        w.show();
        QApplication::processEvents();
        Shot(w, QStringLiteral("debug-log.png"));
        TFmDebugLogDetails viewer;
        // The viewer is given the request of the open tab's first row, which is why the log has to
        // be loaded before.
        viewer.LoadEditor(w.DataSet()->Cell(0, w.DataSet()->FieldByName(QStringLiteral("request"))).toString());
        viewer.resize(700, 320);
        viewer.show();
        QApplication::processEvents();
        Shot(viewer, QStringLiteral("debug-log-record.png"));
    }
};

BREVANTO_QTEST(TestDebugLog)

} // namespace tst_DebugLog

#include "tst_DebugLog.moc"
