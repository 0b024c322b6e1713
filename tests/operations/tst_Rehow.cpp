// The re-posting history and the gateway move against the stand-in.
#include "operations/actions/Rehow.h"
#include "operations/actions/RepayHistory.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "tests/operations/ActionTestKit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Rehow {

using namespace actiontest;
using standin::Answer;
using standin::AnswerTable;
using standin::Step;
using testsupport::DialogScript;

namespace {
// Kept as text because it is compared with labels, the clipboard and request parameters as it
// stands.
const QString kTransact = QStringLiteral("1000000000000102");
}

class TestRehow : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function, also when a failed check has left it early. A
    // runner left behind could reach into locals of a finished test.
    void cleanup() { SetModalRunner({}); }

    void history()
    {
        Session s;
        s.Fixture(QStringLiteral("getlist_repay_history"));
        DialogScript script;
        int rows = -1;
        QString caption;
        // The step runs while LoadRePayHistory() has the dialog open, so values are copied out
        // here and compared afterwards. QCOMPARE returns without a value on failure, which does
        // not fit a lambda that returns int.
        script.then([&](QDialog& dialog) {
            auto& w = static_cast<TfmRepayHistory&>(dialog);
            rows = w.DataSet()->RecordCount();
            caption = w.DBGrid->ColumnCaption(w.DBGrid->FindColumn(QStringLiteral("transact_new")));
            Shot(w, QStringLiteral("repay-history.png"));
            return int(QDialog::Rejected);
        });
        // The step closes the window with Rejected, and the caller gets false for it although the
        // history was loaded and shown.
        QVERIFY(!LoadRePayHistory(kTransact));
        QCOMPARE(script.shown, QStringList{"fmRepayHistory"});
        QCOMPARE(rows, 2);
        QCOMPARE(caption, QStringLiteral("Новая транзакция"));
        const RecordedRequest r = s.Sent(QStringLiteral("getlist_repay_history")).value(0);
        QCOMPARE(r.path, QStringLiteral("/semtra/statistics.py"));
        QCOMPARE(OwnParams(r), QStringList{"transact_num=" + kTransact});

    }

    void emptyOrFailedHistory()
    {
        // An empty table opens with an empty grid; a failure or no table shows nothing but the box.
        Session s;
        DialogScript script;
        // Starting at -1 lets the later 0 come only from an opened dialog with an empty data set,
        // not from a step that never ran.
        int rows = -1;
        s.f.server->onCommand(QStringLiteral("getlist_repay_history"), [](const RecordedRequest&) {
            Answer a;
            // One column and no rows: the table exists but is empty, unlike the plain Answer()
            // further down, which has no table at all.
            a.tables.append(AnswerTable{QStringLiteral("h"), {{QStringLiteral("date"), QStringLiteral("Дата")}}, {}});
            return a;
        });
        script.then([&](QDialog& dialog) {
            rows = static_cast<TfmRepayHistory&>(dialog).DataSet()->RecordCount();
            return int(QDialog::Rejected);
        });
        LoadRePayHistory(kTransact);
        QCOMPARE(rows, 0);
        QCOMPARE(script.shown.size(), 1);
        s.f.server->onCommand(QStringLiteral("getlist_repay_history"), [](const RecordedRequest&) { return Answer(); });
        LoadRePayHistory(kTransact);
        s.f.server->onCommand(QStringLiteral("getlist_repay_history"), [](const RecordedRequest&) {
            return Answer::refusal(2, QStringLiteral("Нет доступа"));
        });
        LoadRePayHistory(kTransact);
        // The count stays at 1 from the empty table, so neither of the two later calls opened a
        // window.
        QCOMPARE(script.shown.size(), 1);
        // One box for the answer without a table and one for the refusal; the last one carries the
        // server's own text.
        QCOMPARE(s.messages->shown.size(), 2);
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Нет доступа"));
    }

    void loadsTheMoveAndSendsIt()
    {
        Session s;
        s.Fixture(QStringLiteral("getparams_rehow"));
        s.Fixture(QStringLiteral("do_rehow"));
        // The window is never shown in this test: GetData() fills the labels and the list without
        // it, and the menu actions are triggered directly.
        TfmRehow w(kTransact);
        QVERIFY(w.GetData());
        const RecordedRequest get = s.Sent(QStringLiteral("getparams_rehow")).value(0);
        QCOMPARE(get.path, QStringLiteral("/semtra/fin.py"));
        QCOMPARE(OwnParams(get), QStringList{"transact=" + kTransact});
        QCOMPARE(w.lblTransact->text(), kTransact);
        QCOMPARE(w.lblOperator->text(), QStringLiteral("Ростелеком (Вологодская область)"));
        QCOMPARE(w.lblHow->text(), QStringLiteral("41 Банковские переводы"));
        QVERIFY(w.lblHowResult->text().startsWith(QStringLiteral("Платеж принят шлюзом")));
        // "param3" is missing: reading stops there.
        QCOMPARE(w.FParams, (QStringList{"9115550102", "40702810500000001234"}));
        // Two gateways are offered; the index set below picks the second, whose data is the code
        // 57.
        QCOMPARE(w.cbHow->count(), 2);

        // A reload keeps the gateway chosen.
        w.cbHow->setCurrentIndex(1);
        QVERIFY(w.GetData());
        QCOMPARE(w.cbHow->currentData().toString(), QStringLiteral("57"));

        // The copies; the items without an action do nothing.
        w.miCopyParam->trigger();
        // FParams holds two entries here, and the copy takes the first one only.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("9115550102"));
        w.miCopyTransact->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), kTransact);
        w.miCopyHowResult->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), w.lblHowResult->text());
        for (QAction* inert : {w.miChangeParams, w.miResend, w.miRefuse})
            inert->trigger();
        // Zero is the result a QDialog starts with, so none of the three items has closed or
        // accepted the window.
        QVERIFY(w.isVisible() == false && w.result() == 0);
        // The two requests are the two GetData() calls; neither the copies nor the inert items
        // have sent anything.
        QCOMPARE(s.f.server->requests().size(), 2);

        QTest::mouseClick(w.btnGo, Qt::LeftButton);
        // new_how is the code 57 that was chosen before the reload. Had the reload reset the list,
        // another gateway would go out here.
        const RecordedRequest go = s.Sent(QStringLiteral("do_rehow")).value(0);
        QCOMPARE(OwnParams(go), (QStringList{"transact=" + kTransact, "new_how=57"}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The box names gateway 12 although 57 was sent, so its text cannot have been built from
        // the choice in the list.
        QCOMPARE(s.Boxes(), QStringList{"I:Платеж перекинут на шлюз 12 Расчетный банк"});
    }

    void noAlternativesAndFailures()
    {
        Session s;
        // The answer has neither parameters nor gateways, but its "hows" table is there, and that
        // is enough for GetData() to succeed.
        s.f.server->onCommand(QStringLiteral("getparams_rehow"), [](const RecordedRequest&) {
            Answer a;
            a.value(QStringLiteral("operator"), QStringLiteral("МТС"));
            a.tables.append(AnswerTable{QStringLiteral("hows"),
                                        {{QStringLiteral("code"), QStringLiteral("Код")},
                                         {QStringLiteral("name"), QStringLiteral("Шлюз")}},
                                        {}});
            return a;
        });
        s.f.server->onCommand(QStringLiteral("do_rehow"), [](const RecordedRequest&) {
            return Answer::refusal(6, QStringLiteral("Шлюз недоступен"));
        });
        TfmRehow w(kTransact);
        QVERIFY(w.GetData());
        QCOMPARE(w.cbHow->count(), 0);
        QVERIFY(w.FParams.isEmpty());
        w.miCopyParam->trigger();   // no parameters: an empty text
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        // An empty list does not stop the request: new_how goes out without a value, and the
        // server's refusal is shown and leaves the window unaccepted.
        w.btnGoClick();
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("do_rehow")).value(0)), (QStringList{"transact=" + kTransact, "new_how="}));
        QCOMPARE(s.Boxes(), QStringList{"E:Шлюз недоступен"});
        QVERIFY(w.result() != QDialog::Accepted);

        // No table, or a failed request: the window is not shown.
        s.messages->shown.clear();
        s.f.server->onCommand(QStringLiteral("getparams_rehow"), [](const RecordedRequest&) { return Answer(); });
        // No steps are given, because no window may open; the script only records that none did.
        DialogScript script;
        QVERIFY(!GetDataFromReHow(kTransact));
        // However many of the two 503 steps this call uses up, it adds a single box, which makes 2
        // with the one for the missing table.
        s.f.server->script(QStringLiteral("getparams_rehow"), {Step::http(503), Step::http(503)});
        QVERIFY(!GetDataFromReHow(kTransact));
        QVERIFY(script.shown.isEmpty());
        QCOMPARE(s.messages->shown.size(), 2);
    }

    void markSuccessful()
    {
        Session s;
        s.Fixture(QStringLiteral("getparams_rehow"));
        s.Fixture(QStringLiteral("do_rehow_self_ok"));
        DialogScript script;
        // The step plays the user inside the modal call: first it declines the question, then it
        // triggers the same item again and agrees.
        script.then([&s](QDialog& dialog) {
            auto& w = static_cast<TfmRehow&>(dialog);
            // The queued answer serves the first question only. The second trigger finds the queue
            // empty and gets the default answer, which lets the request go.
            s.messages->answers.enqueue(ui::Answer::Cancel);   // No: nothing sent
            w.miSelfOk->trigger();
            // A request sent in spite of Cancel ends the step with 0, which is Rejected, so the
            // check of GetDataFromReHow() below fails.
            if (!s.Sent(QStringLiteral("do_rehow_self_ok")).isEmpty())
                return 0;
            w.miSelfOk->trigger();
            // Hands on the result that the item itself has set, so the caller returns true only if
            // marking the payment accepted the window.
            return w.result();
        });
        QVERIFY(GetDataFromReHow(kTransact));
        // Three boxes in order: the declined question, the question agreed to, and the notice of
        // success at index 2.
        QCOMPARE(s.messages->shown.size(), 3);
        QCOMPARE(s.messages->shown[0].title, QStringLiteral("Подтвердите операцию"));
        QCOMPARE(s.messages->shown[0].text, QStringLiteral("Пометить транзакцию успехом?"));
        QVERIFY(s.messages->shown[0].question);
        QCOMPARE(s.messages->shown[2].text, QStringLiteral("Платеж помечен успешным"));
        const QList<RecordedRequest> sent = s.Sent(QStringLiteral("do_rehow_self_ok"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList{"transact=" + kTransact});
    }

    void screenshot()
    {
        // Without BREVANTO_SHOTS, or with it empty, the test is skipped.
        if (qEnvironmentVariableIsEmpty("BREVANTO_SHOTS"))
            QSKIP("screenshots only");
        Session s;
        s.Fixture(QStringLiteral("getparams_rehow"));
        TfmRehow w(kTransact);
        QVERIFY(w.GetData());
        w.show();
        // Lets the pending show and paint events run before the picture is taken.
        QApplication::processEvents();
        Shot(w, QStringLiteral("rehow.png"));
    }
};

BREVANTO_QTEST(TestRehow)

} // namespace tst_Rehow

#include "tst_Rehow.moc"
