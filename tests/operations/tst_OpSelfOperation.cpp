// Manual processing against the stand-in: the column list and the request's parameters, the totals in exact
// amounts, the one-row completions with their local state, the mass completion on the run controller (a refused
// row, the stop, the tab closed mid-run, the list's refusals while it goes) and the two small dialogs.

#include "ActionTestKit.h"

#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/Face.h"
#include "core/service/dmApi.h"
#include "operations/OperationsOpeners.h"
#include "operations/actions/DlgStatus.h"
#include "operations/actions/MassRun.h"
#include "operations/actions/OpSelfOperation.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/DateField.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OpSelfOperation {

using namespace actiontest;

namespace {

// Rows of the list fixture: 810001..810005, "done" 0, 0, 1, -2, 0.
constexpr int kFirst = 0, kSecond = 1, kSuccessful = 2, kRefused = 3, kLast = 4;

// Gives a test its server answers and its screen. The constructor registers the fixtures before
// any form exists, so the first request a form makes already has its answer. Tests declare Env
// ahead of the pointer from Screen(), and since locals are destroyed in reverse order, the form
// goes before the session it talks to.
struct Env : Session
{
    Env()
    {
        Fixture(QStringLiteral("getlist_self_operation"));
        Fixture(QStringLiteral("set_result_transact"));
        f.server->onCommandFixture(QStringLiteral("get_tree_momental"),
                                   QStringLiteral("standin/dictionaries/get_tree_momental.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_result"),
                                   QStringLiteral("standin/dictionaries/getlist_result.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_level_trust"),
                                   QStringLiteral("standin/users/getlist_level_trust.xml"));
    }

    // Returns a shown form, loaded unless load is false; without the load a test can look at the
    // form before its first list request. A failed load only prints a warning, because a helper
    // that returns a pointer cannot fail the test itself; the checks that follow have to catch it.
    std::unique_ptr<TfmOpSelfOperation> Screen(bool load = true)
    {
        auto s = std::make_unique<TfmOpSelfOperation>(nullptr);
        s->resize(1300, 800);
        s->show();
        if (load && !s->Refresh())
            qWarning("the list was not loaded");
        // Messages raised while the form was built and loaded are dropped, so Boxes() later holds
        // just what the test itself caused.
        messages->shown.clear();
        return s;
    }
};

// Cuts each "name=value" entry at its first equals sign, so "ok=1" gives "ok". The order of the
// request is kept, and a comparison with a list therefore checks the order of the parameters as
// well as their presence.
QStringList Names(const RecordedRequest& r)
{
    QStringList out;
    for (const QString& p : OwnParams(r))
        out << p.section(u'=', 0, 0);
    return out;
}

// Splits the run's log into lines. Empty parts are skipped, so a trailing line break does not add
// an empty line that would spoil the count or last().
QStringList LogLines(TfmOpSelfOperation& s)
{
    return s.mMassQR->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

// The status dialog in returning mode, answered with a choice and a result text.
testsupport::DialogScript::Step AnswerStatus(const QString& result, const QString& comment = QString())
{
    // The texts are captured by value because the step runs later, when the dialog opens, and the
    // caller's temporaries are gone by then. A dialog of another type is rejected.
    return [result, comment](QDialog& d) {
        auto* dlg = qobject_cast<TfmDlgStatus*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->cbOk->setCurrentIndex(0);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to let the dialog react to the choice. The texts are filled in
        // afterwards, so they hold whatever that reaction wrote.
        emit dlg->cbOk->activated(0);
        dlg->edtResult->setText(result);
        dlg->mCommentPay->setPlainText(comment);
        // Calls the dialog's own OK handler and passes on the result it leaves, so the dialog's
        // checks decide the outcome and not this step.
        dlg->btnOkClick();
        return dlg->result();
    };
}

// "3 600,00" and "3600.00" alike.
QString Plain(QString text)
{
    // The comma has to become a point before the filter runs: "3 600,00" turns into "3 600.00" and
    // then "3600.00". In the other order the comma would be stripped and the amount would read
    // "360000".
    text.replace(u',', u'.');
    text.remove(QRegularExpression(QStringLiteral("[^0-9.\\-]")));
    return text;
}

} // namespace

// Each test builds its own Env or Session, so counts of sent requests and shown messages start
// afresh. The registry behind Openers() is shared beyond a single test, which is why the test that
// works with the main window clears it at both ends.
class TestOpSelfOperation : public QObject
{
    Q_OBJECT
private slots:
    // Pairs a saved column list with the list_fields value it must produce. Saved columns come
    // first in their saved order, and those of transact, done, typelocal, sum, dcomiss, pcomiss
    // and itogo that are absent are appended. The second row lacks only done and sum, so just
    // these two are added at the end.
    void columnList_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("sent");
        QTest::newRow("none saved: the default")
            << QString()
            << "transact,name_pay,name_shop,itogo,date_in,name_corr,param,param5,param6,param7,param8,param9,param10,"
               "done,typelocal,sum,dcomiss,pcomiss";
        QTest::newRow("without done and sum") << "transact,typelocal,dcomiss,pcomiss,itogo"
                                              << "transact,typelocal,dcomiss,pcomiss,itogo,done,sum";
        // Columns are matched by whole name: a plain text search would find "sum" inside
        // "summ_start" and leave the real sum column out. The blanks around the saved text must be
        // gone from the request too.
        QTest::newRow("summ_start is not sum") << " name_pay,summ_start " << "name_pay,summ_start,transact,done,"
                                                                              "typelocal,sum,dcomiss,pcomiss,itogo";
    }
    void columnList()
    {
        QFETCH(QString, saved);
        QFETCH(QString, sent);
        Env env;
        QString reason;
        // The list is saved before the form is made, since Screen() fetches at once and the
        // request checked below is that first fetch. The row with nothing saved skips this step,
        // so the default applies.
        if (!saved.isEmpty())
            QVERIFY2(TFace::SaveDefaultListFields(TfmOpSelfOperation::GridKeyName, saved, reason), qPrintable(reason));
        auto s = env.Screen();
        const auto list = env.Sent(TfmOpSelfOperation::GridKeyName);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].param(QStringLiteral("list_fields")), sent);
    }

    void requestParameters()
    {
        Env env;
        // Not loaded yet, so the pay form check shows that the combo box is filled without a list
        // request.
        auto s = env.Screen(false);
        // The pay forms: the "all" entry, then every operator with a type.
        QCOMPARE(s->cbPayform->count(), 5);
        QCOMPARE(s->cbPayform->itemText(0), env.Lang("message230"));
        QVERIFY(s->Refresh());
        auto sent = env.Sent(TfmOpSelfOperation::GridKeyName);
        // The whole list of names is compared, in order. It has no "subdealers", which is sent
        // only once IDs are typed or the box for all of them is ticked, as the later steps show.
        QCOMPARE(Names(sent.last()),
                 (QStringList{"type", "date_start", "date_end", "time_start", "time_end", "subj", "real_how",
                              "object_num", "done", "check_num", "optdata", "index_card", "card_number", "num_point",
                              "payform", "zenk", "list_fields", "transact_num", "is_limit", "num_limit"}));
        const RecordedRequest& r = sent.last();
        QCOMPARE(r.param(QStringLiteral("type")), QStringLiteral("2"));
        QCOMPARE(r.param(QStringLiteral("time_start")), QStringLiteral("00:00:00"));
        QCOMPARE(r.param(QStringLiteral("time_end")), QStringLiteral("23:59:59"));
        QCOMPARE(r.param(QStringLiteral("done")), QStringLiteral("none"));
        QCOMPARE(r.param(QStringLiteral("card_number")), QStringLiteral("-1"));
        QCOMPARE(r.param(QStringLiteral("num_point")), QStringLiteral("-1"));
        QCOMPARE(r.param(QStringLiteral("payform")), QStringLiteral("-1"));
        QCOMPARE(r.param(QStringLiteral("num_limit")), QStringLiteral("100"));

        // A limit of one thousand is shown grouped and sent plain; the subdealers' IDs as typed.
        s->edtLimit->SetValue(*Decimal::fromInt(1000));
        // Checks only that the text differs from "1000", so the test does not depend on which
        // character groups the digits.
        QVERIFY(s->edtLimit->text() != QStringLiteral("1000"));
        s->edtId->setText(QStringLiteral("100000000000011,100000000000012"));
        QVERIFY(s->Refresh());
        sent = env.Sent(TfmOpSelfOperation::GridKeyName);
        QCOMPARE(sent.last().param(QStringLiteral("num_limit")), QStringLiteral("1000"));
        QCOMPARE(sent.last().param(QStringLiteral("subdealers")), QStringLiteral("100000000000011,100000000000012"));

        // "Все субдилеры" wins over the IDs; no limit parameters without "Ограничение:".
        s->chkId->setChecked(true);
        s->cbLimit->setChecked(false);
        QVERIFY(s->Refresh());
        sent = env.Sent(TfmOpSelfOperation::GridKeyName);
        QCOMPARE(sent.last().param(QStringLiteral("subdealers")), QStringLiteral("all"));
        QVERIFY(!Names(sent.last()).contains(QStringLiteral("is_limit")));
        QVERIFY(!Names(sent.last()).contains(QStringLiteral("num_limit")));
    }

    void totalsAndAnEmptyList()
    {
        Env env;
        auto s = env.Screen();
        QStringList totals;
        // The texts are reduced to digits, point and minus, so the grouping used on screen does
        // not matter while the amounts are still compared to the last digit.
        for (const QString& t : s->TotalsTexts())
            totals << Plain(t);
        // Payments: sum, dealer commission, system commission, written off, to the receiver; then receipts.
        QCOMPARE(totals, (QStringList{"3600.00", "37.00", "18.50", "3563.00", "3544.50", "800.00", "8.00", "792.00",
                                      "1600.00", "17.00", "8.50", "1583.00", "1574.50", "800.00", "8.00",
                                      "792.00"}));
        // The actions are seen enabled here first; otherwise the disabled state checked at the end
        // would prove nothing.
        QVERIFY(s->miSuccess->isEnabled() && s->miMass->isEnabled());

        // An empty list keeps the figures and disables the row actions.
        standin::AnswerTable empty;
        // The answer is a well-formed table with columns and no rows, which is an empty list and
        // not a failed request, so Refresh() must still return true.
        empty.name = QStringLiteral("self_operation");
        for (const char* c : {"transact", "done", "typelocal", "sum"})
            empty.columns.append({QLatin1String(c), QLatin1String(c)});
        standin::Answer answer;
        answer.tables.append(empty);
        env.f.server->script(TfmOpSelfOperation::GridKeyName, {standin::Step::raw(standin::writeAnswer(answer))});
        QVERIFY(s->Refresh());
        // The row count is checked before the totals, so the figure that remains is known to come
        // from the earlier load and not from rows left in the table.
        QCOMPARE(s->DataSet()->RecordCount(), 0);
        QCOMPARE(Plain(s->TotalsTexts().first()), QStringLiteral("3600.00"));
        for (QAction* a : {s->miDetails, s->miAnnul, s->miPrint, s->miSuccess, s->miRefuse, s->miMass,
                           s->miChangeResult})
            QVERIFY(!a->isEnabled());
    }

    void popupFollowsTheRowState()
    {
        Env env;
        auto s = env.Screen();
        // Makes the row current, opens the pop-up at the middle of one of its cells and returns
        // the enabled state of success, change result and annul, in that order, as "1" or "0". The
        // menu is hidden before the next row is tried; the actions keep the state they were given
        // on opening.
        auto popup = [&](int row) {
            s->DataSet()->SetRecNo(row);
            QTableView* view = s->Grid()->View();
            s->ShowPopupAt(view->visualRect(view->model()->index(row, 1)).center());
            s->pmGrid->hide();
            return QStringList{QString::number(int(s->miSuccess->isEnabled())),
                               QString::number(int(s->miChangeResult->isEnabled())),
                               QString::number(int(s->miAnnul->isEnabled()))};
        };
        // A row with done 0 can be completed or have its result changed but not annulled. For done
        // 1 and done -2 it is the other way round.
        QCOMPARE(popup(kFirst), (QStringList{"1", "1", "0"}));
        QCOMPARE(popup(kSuccessful), (QStringList{"0", "0", "1"}));
        QCOMPARE(popup(kRefused), (QStringList{"0", "0", "1"}));
    }

    void oneRowCompletions()
    {
        Env env;
        env.Fixture(QStringLiteral("set_self_status"));
        testsupport::DialogScript script;
        auto s = env.Screen();
        QStringList statusAsked;
        // Replaces the status dialog by a hook that notes the transaction and reports success
        // without sending anything. The "-1" checked further down is therefore set by the form on
        // the strength of the returned true.
        s->Dialogs.Status = [&](const QString& transact, QWidget*) {
            statusAsked << transact;
            return true;
        };
        // Success: the date dialog, then the completion; the row turns "1" without a new fetch.
        s->DataSet()->SetRecNo(kSecond);
        // A step must be queued before the action is triggered, because the dialog opens and
        // closes within trigger(). It accepts only the date dialog, recognised by its object name.
        script.then([](QDialog& d) { return d.objectName() == QLatin1String("fmOpSelfOperSetDate") ? 1 : 0; });
        s->miSuccess->trigger();
        auto sent = env.Sent(QStringLiteral("set_self_status"));
        QCOMPARE(sent.size(), 1);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The transaction number goes out twice, as "transact" and under the parameter name
        // "2410", and the date is sent as year, month and day.
        QCOMPARE(OwnParams(sent[0]), (QStringList{"transact=810002", "2410=810002", "date_out=" + today, "ok=1"}));
        QCOMPARE(s->Value(kSecond, QStringLiteral("done")), QStringLiteral("1"));
        QCOMPARE(env.Boxes(), QStringList{"I:Операция завершена"});
        // The single list request is the one made by Screen(), so the new state of the row was set
        // locally.
        QCOMPARE(env.Sent(TfmOpSelfOperation::GridKeyName).size(), 1);

        // A cancelled date sends nothing.
        s->DataSet()->SetRecNo(kFirst);
        // No step is queued for this date dialog; the count staying at one shows that the
        // completion was not sent.
        s->miSuccess->trigger();
        QCOMPARE(env.Sent(QStringLiteral("set_self_status")).size(), 1);

        // Refusal through the status dialog marks the row "-1".
        s->miRefuse->trigger();
        QCOMPARE(statusAsked, QStringList{"810001"});
        QCOMPARE(s->Value(kFirst, QStringLiteral("done")), QStringLiteral("-1"));

        // A changed result is sent with the chosen value and the list fetched again.
        s->DataSet()->SetRecNo(kLast);
        // The step accepts only the result dialog with exactly four entries. Anything else returns
        // 0, no request follows, and the count check below fails. The entry at index 2 is the one
        // sent as "5".
        script.then([](QDialog& d) {
            auto* dlg = qobject_cast<TfmOpSelfSelectResult*>(&d);
            if (!dlg || dlg->cbResult->count() != 4)
                return 0;
            dlg->cbResult->setCurrentIndex(2);
            return 1;
        });
        s->miChangeResult->trigger();
        const auto changed = env.Sent(QStringLiteral("set_result_transact"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(OwnParams(changed[0]), (QStringList{"transact=810005", "result=5"}));
        QCOMPARE(env.Sent(QStringLiteral("getlist_result"))[0].param(QStringLiteral("transact_num")),
                 QStringLiteral("810005"));
        // Two fetches in all: the first load and the one after the changed result. The completion
        // and the refusal before it added none.
        QCOMPARE(env.Sent(TfmOpSelfOperation::GridKeyName).size(), 2);

        env.messages->shown.clear();
        s->miPrint->trigger();
        s->miExport->trigger();
        QCOMPARE(env.Boxes(), (QStringList{"I:Код не реализован", "I:Код не реализован."}));
    }

    void annulAsksFirst()
    {
        Env env;
        auto s = env.Screen();
        QList<bool> manual;
        // The hook folds three conditions into one value: the form's own table is passed, the type
        // is a single transaction, and the manual flag is set. The list also counts the calls, so
        // an empty list means the annulment was never reached.
        s->Dialogs.Annul = [&](TMemTable* list, TAnulateType type, bool manualEnd, Currency, QWidget*) {
            manual << (list == s->DataSet() && type == TAnulateType::atOneTransact && manualEnd);
            return true;
        };
        s->DataSet()->SetRecNo(kSuccessful);
        // The queued Cancel is used up by the first question, so the second trigger goes through
        // to the hook. The question is shown both times, hence two equal boxes at the end.
        env.messages->answers.enqueue(ui::Answer::Cancel);
        s->miAnnul->trigger();
        QVERIFY(manual.isEmpty());
        s->miAnnul->trigger();
        QCOMPARE(manual, QList<bool>{true});
        QCOMPARE(env.Boxes(), (QStringList{"I:" + env.Lang("message212"), "I:" + env.Lang("message212")}));
    }

    // Three rows, the second refused by the server: three lines, the second with the error, the others "1"; while
    // the run goes the list refuses a fetch, the search, the column choice and its pop-up.
    void massSuccessOverThreeRows()
    {
        Env env;
        testsupport::DialogScript script;
        int calls = 0;
        // Counts the calls and refuses the second with code 7. The others use the same helper with
        // code 0, which the form takes as success: its text does not appear in the log and the row
        // turns "1".
        env.f.server->onCommand(QStringLiteral("set_self_status"), [&calls](const RecordedRequest&) {
            return ++calls == 2 ? standin::Answer::refusal(7, QStringLiteral("Операция уже завершена"))
                                : standin::Answer::refusal(0, QStringLiteral("Операция завершена"));
        });
        auto s = env.Screen();
        s->miMass->trigger();
        QVERIFY(s->pMassQR->isVisible() && s->Grid()->CheckColumnVisible());
        // With no row marked yet, neither the group that starts a run nor the stop button is
        // available.
        QVERIFY(!s->gbMassQR->isEnabled() && !s->btnMassQRBreak->isEnabled());
        s->SelectAllInProcess();
        // Only the rows with done 0 are marked, 810001, 810002 and 810005; those with 1 and -2 are
        // passed over.
        QCOMPARE(s->DataSet()->MarkedCount(), 3);
        QCOMPARE(s->lblMassRQSelCount->text(), QStringLiteral("Выбрано 3 из 5 транзакций"));
        // The cursor is put on a row outside the run, so the last check of this test can tell that
        // the run leaves the user's position as it was.
        s->DataSet()->SetRecNo(kRefused);

        QStringList during;
        // The timer fires only when events are processed, which first happens inside MassRun(), so
        // the lambda looks at the form from within the run. The expected "1" for the stop button
        // confirms that the run was under way; the other values must be "0".
        QTimer::singleShot(0, s.get(), [&] {
            during << QString::number(int(s->Refresh())) << QString::number(int(s->btnFind->isEnabled()))
                   << QString::number(int(s->btnDelFind->isEnabled())) << QString::number(int(s->CanChange()))
                   << QString::number(int(s->btnMassQRBreak->isEnabled()));
            // Neither action may open its dialog now. The list of shown dialogs, checked below,
            // must hold the status dialog alone.
            s->miColumns->trigger();
            s->miFind->trigger();
            s->ShowPopupAt(QPoint(5, 5));
            during << QString::number(int(s->pmGrid->isVisible()));
        });
        script.then(AnswerStatus(QStringLiteral("Выполнено")));
        // A row refused by the server neither ends the run nor makes it return false; only the
        // stop and a rejected dialog do so in these tests.
        QVERIFY(s->MassRun(true));
        QCOMPARE(during, (QStringList{"0", "0", "0", "0", "1", "0"}));
        QCOMPARE(env.Sent(TfmOpSelfOperation::GridKeyName).size(), 1);
        QCOMPARE(script.shown, QStringList{"fmDlgStatus"});

        const auto sent = env.Sent(QStringLiteral("set_self_status"));
        QCOMPARE(sent.size(), 3);
        // Exactly three parameters: an empty comment is left out of the request altogether.
        QCOMPARE(OwnParams(sent[0]), (QStringList{"transact=810001", "ok=1", "result=Выполнено"}));
        QCOMPARE(sent[1].param(QStringLiteral("transact")), QStringLiteral("810002"));
        QCOMPARE(sent[2].param(QStringLiteral("transact")), QStringLiteral("810005"));
        const QStringList lines = LogLines(*s);
        QCOMPARE(lines.size(), 3);
        // The texts are compared to the character. A successful row ends with a point and a blank
        // where a refused one carries the server's text, and a success run puts two blanks before
        // the number while a refusal run has one.
        QCOMPARE(lines[0], QStringLiteral("1 из 3. Транзакция  810001. "));
        QCOMPARE(lines[1], QStringLiteral("2 из 3. Транзакция  810002. Операция уже завершена"));
        QCOMPARE(lines[2], QStringLiteral("3 из 3. Транзакция  810005. "));
        QCOMPARE(s->Value(kFirst, QStringLiteral("done")), QStringLiteral("1"));
        // The refused row keeps done 0.
        QCOMPARE(s->Value(kSecond, QStringLiteral("done")), QStringLiteral("0"));
        QCOMPARE(s->Value(kLast, QStringLiteral("done")), QStringLiteral("1"));
        QCOMPARE(env.messages->lastText(), QStringLiteral("Операция завершена."));
        QVERIFY(!s->btnMassQRBreak->isEnabled());
        // What was locked during the run must be open again once it is over.
        QVERIFY(s->CanChange() && s->btnFind->isEnabled() && s->btnId->isEnabled() && s->edtId->isEnabled());
        QCOMPARE(s->DataSet()->RecNo(), kRefused);
    }

    void massRefusalSendsTheComment()
    {
        Env env;
        testsupport::DialogScript script;
        auto s = env.Screen();
        s->MassShow();
        s->DataSet()->SetMarked(kSecond, true);
        // No result text: nothing runs.
        script.then([](QDialog&) { return int(QDialog::Rejected); });
        // Rejecting the status dialog makes the run return false before a request is sent; the
        // mark on the row stays, so the second attempt below works on the same row.
        QVERIFY(!s->MassRun(false));
        QVERIFY(env.Sent(QStringLiteral("set_self_status")).isEmpty());
        // The dialog is kept and shown again.
        script.then(AnswerStatus(QStringLiteral("Отказ оператора"), QStringLiteral("Свяжитесь с банком")));
        QVERIFY(s->MassRun(false));
        const auto sent = env.Sent(QStringLiteral("set_self_status"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), (QStringList{"transact=810002", "ok=0", "result=Отказ оператора",
                                                  "comment_pay=Свяжитесь с банком"}));
        QCOMPARE(LogLines(*s), QStringList{"1 из 1. Транзакция 810002. "});
        // A mass refusal marks the row "-2", unlike the one-row refusal through the status dialog,
        // which marks it "-1".
        QCOMPARE(s->Value(kSecond, QStringLiteral("done")), QStringLiteral("-2"));
        QCOMPARE(script.shown, (QStringList{"fmDlgStatus", "fmDlgStatus"}));
    }

    void stopMidRun()
    {
        Env env;
        testsupport::DialogScript script;
        auto s = env.Screen();
        s->MassShow();
        s->SelectAllInProcess();
        script.then(AnswerStatus(QStringLiteral("Выполнено")));
        // The click arrives while the first row is being processed. That row is still finished and
        // marked "1"; the stop takes effect before the second, so one request is sent, 810002
        // keeps its 0 and the log ends with the stop message.
        QTimer::singleShot(0, s.get(), [&] { s->btnMassQRBreak->click(); });
        QVERIFY(!s->MassRun(true));
        QVERIFY(s->MassController()->Stopped());
        QCOMPARE(env.Sent(QStringLiteral("set_self_status")).size(), 1);
        QCOMPARE(LogLines(*s).last(), env.Lang("message214"));
        QCOMPARE(s->Value(kFirst, QStringLiteral("done")), QStringLiteral("1"));
        QCOMPARE(s->Value(kSecond, QStringLiteral("done")), QStringLiteral("0"));
    }

    void windowClosedMidRunClosesAfterTheStop()
    {
        Env env;
        testsupport::DialogScript script;
        auto s = env.Screen();
        s->show();
        s->MassShow();
        s->SelectAllInProcess();
        script.then(AnswerStatus(QStringLiteral("Выполнено")));
        // Starts as true so that the test also fails if the timer never fires. During a run
        // close() must return false, yet the wish to close is remembered.
        bool closedAtOnce = true;
        QTimer::singleShot(0, s.get(), [&] { closedAtOnce = s->close(); });
        QVERIFY(!s->MassRun(true));
        QVERIFY(!closedAtOnce);
        QCOMPARE(env.Sent(QStringLiteral("set_self_status")).size(), 1);
        // The form closes itself after the run, possibly only once events are processed again, so
        // the check waits for it.
        QTRY_VERIFY(!s->isVisible());
    }

    void tabClosedMidRunWaitsForTheStop()
    {
        Env env;
        testsupport::DialogScript script;
        // The registry is emptied first so that entries from another test do not mix with those
        // registered below.
        Openers().Clear();
        auto w = std::make_unique<TfmMain>();
        // Stands in for the login dialog and must be set before mMnInputClick(). It writes a key
        // file, opens it, gives the key its command list and only then hands it to the session and
        // marks it authorised. Any failure returns false.
        w->Authorize = [&env](QString& server) {
            const QString keyFile = env.f.api->PathSettings + QStringLiteral("demo.dat");
            testkey::KeyFields fields;
            if (!testkey::WriteKeyFile(keyFile, fields))
                return false;
            IUserKeyPtr key = CreateUserKey();
            QString reason;
            if (!key->Open(keyFile, reason))
                return false;
            key->SetAccessComands({42151});
            env.f.api->UserKey = key;
            env.f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Демо-сервер");
            return true;
        };
        w->show();
        w->mMnInputClick();
        RegisterOperationsOpeners();
        QVERIFY(w->Trigger(QStringLiteral("pmProvider/Ручная обработка")));
        // A QPointer turns null when the form is destroyed, which lets the test ask later whether
        // the form is gone without touching a dead object.
        QPointer<TfmOpSelfOperation> s = qobject_cast<TfmOpSelfOperation*>(w->Screen(QStringLiteral("TfmOpSelfOperation")));
        QVERIFY(s);
        QVERIFY(s->Refresh());
        s->MassShow();
        s->SelectAllInProcess();
        QWidget* sheet = s->parentWidget();
        const int tab = w->pgCtrlMain->indexOf(sheet);
        QVERIFY(tab >= 0);
        QStringList during;
        QTimer::singleShot(0, w.get(), [&] {
            // Closing the tab mid-run must leave both the sheet visible and the form alive, since
            // MassRun() is still executing on that form.
            w->pgCtrlMainClose(tab);
            during << QString::number(int(w->pgCtrlMain->IsSheetVisible(sheet))) << QString::number(int(!s.isNull()));
        });
        script.then(AnswerStatus(QStringLiteral("Выполнено")));
        QVERIFY(!s->MassRun(true));
        QCOMPARE(during, (QStringList{"1", "1"}));
        QCOMPARE(env.Sent(QStringLiteral("set_self_status")).size(), 1);
        // The form is destroyed only after MassRun() has returned, so the test waits for it, and
        // then checks that the main window no longer lists the screen.
        QTRY_VERIFY(s.isNull());
        QVERIFY(!w->Screen(QStringLiteral("TfmOpSelfOperation")));
        // The main window goes first, then the registry is cleared for the tests that follow.
        w.reset();
        Openers().Clear();
    }

    void smallDialogs()
    {
        Env env;
        testsupport::DialogScript script;
        TfmOpSelfOperSetDate date;
        // An old date is set so that the step can tell that Execute() resets the field to today;
        // the step accepts only in that case.
        date.dtpDate->setDate(QDate(2020, 1, 1));
        script.then([](QDialog& d) {
            auto* dlg = qobject_cast<TfmOpSelfOperSetDate*>(&d);
            return dlg && dlg->dtpDate->date() == QDate::currentDate() ? 1 : 0;
        });
        QVERIFY(date.Execute());
        QCOMPARE(date.GetCloseDate(), QDate::currentDate());

        TfmOpSelfSelectResult result;
        // Accepted without choosing anything: Execute() still returns true and the result value is
        // an empty string, so callers cannot take true as a sign that a value was chosen.
        script.then([](QDialog&) { return 1; });
        QVERIFY(result.Execute(QStringLiteral("810001")));
        QCOMPARE(result.GetResultValue(), QString());
        // The next request for the results is refused with code 3. Execute() must then return
        // false, leave the combo box empty and show exactly one message, of the error kind.
        env.f.server->script(QStringLiteral("getlist_result"),
                             {standin::Step::raw(standin::writeAnswer(
                                 standin::Answer::refusal(3, QStringLiteral("Нет результатов"))))});
        env.messages->shown.clear();
        TfmOpSelfSelectResult failed;
        script.then([](QDialog&) { return 0; });
        QVERIFY(!failed.Execute(QStringLiteral("810001")));
        QCOMPARE(failed.cbResult->count(), 0);
        QCOMPARE(env.messages->shown.size(), 1);
        QCOMPARE(env.messages->shown[0].kind, ui::MessageKind::Error);
    }

    void screenshots()
    {
        Env env;
        testsupport::DialogScript script;
        auto s = env.Screen();
        Shot(*s, QStringLiteral("self-operation.png"));
        s->MassShow();
        s->DataSet()->SetMarked(kFirst, true);
        s->DataSet()->SetMarked(kLast, true);
        script.then(AnswerStatus(QStringLiteral("Выполнено")));
        // The run is finished before the second picture is taken, so it shows the filled log and
        // the new row states.
        QVERIFY(s->MassRun(true));
        Shot(*s, QStringLiteral("self-operation-mass.png"));
    }

    void openerRegistered()
    {
        // A plain Session is enough, as the form is only created here and its list is not fetched.
        Session s;
        RegisterOperationsOpeners();
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmOpSelfOperation")));
        QWidget sheet;
        // The form is declared after its parent sheet and so is deleted first; in the other order
        // the sheet would delete its child and the unique_ptr would delete it again.
        std::unique_ptr<TChildForm> screen(Openers().Screen(QStringLiteral("TfmOpSelfOperation"))(&sheet, &sheet, {}));
        QVERIFY(qobject_cast<TfmOpSelfOperation*>(screen.get()));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Ручная обработка"));
    }
};

BREVANTO_QTEST(TestOpSelfOperation)

} // namespace tst_OpSelfOperation

#include "tst_OpSelfOperation.moc"
