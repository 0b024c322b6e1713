// Every pop-up item of the financial statistics against the demo data set, as the demo's user meets them:
// each request goes to the stand-in, each dialog is opened, its first fetches run, and it is closed; no item
// may end in a technical box (a table or column the answer lacks).

#include "core/local/ConfigKRV.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "core/service/Face.h"
#include "core/service/PrintDataSources.h"
#include "core/service/WaitWindow.h"
#include "operations/OperationsOpeners.h"
#include "operations/actions/FmDone.h"
#include "operations/actions/FmGetTransactNotice.h"
#include "operations/finstat/FinStOnline.h"
#include "operations/finstat/ProgramListThread.h"
#include "platform/MemTable.h"
#include "platform/report/Report.h"
#include "shell/ModalRunner.h"
#include "tests/support/DemoSession.h"
#include "tests/support/ModalCloser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FinStDemo {

namespace {

using testsupport::ModalCloser;

// Matches by case-insensitive substring, so a mark inside a longer message counts. The caller
// applies it to boxes of every kind: a box shown as plain information still fails the item when
// its text says that a table, column or file is missing.
bool Technical(const QString& text)
{
    static const QStringList marks{QStringLiteral("not exist"), QStringLiteral("Не найдена таблица"),
                                   QStringLiteral("Нет таблицы"), QStringLiteral("fixture not found"),
                                   QStringLiteral("Не найден"), QStringLiteral("File not found"),
                                   QStringLiteral("выключен столбец")};
    for (const QString& m : marks)
        if (text.contains(m, Qt::CaseInsensitive))
            return true;
    return false;
}

// Every text a window shows in its labels, edits and text views, one line each.
QString ShownText(const QWidget& window)
{
    // findChildren goes through the whole widget tree, hidden children included, so text on an
    // unopened tab page is collected as well. QPlainTextEdit does not derive from QTextEdit and
    // therefore needs its own pass.
    QStringList out;
    for (const QLabel* l : window.findChildren<QLabel*>())
        out << l->text();
    for (const QLineEdit* e : window.findChildren<QLineEdit*>())
        out << e->text();
    for (const QTextEdit* e : window.findChildren<QTextEdit*>())
        out << e->toPlainText();
    for (const QPlainTextEdit* e : window.findChildren<QPlainTextEdit*>())
        out << e->toPlainText();
    return out.join(u'\n');
}

// The window's picture for the screenshots when BREVANTO_SHOTS names a folder.
void Shot(QWidget& w, const QString& name)
{
    // An unset or empty variable ends the function before the window is shown, so an ordinary run
    // neither opens windows here nor writes files.
    const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
    if (folder.isEmpty())
        return;
    // The window has to be shown and its pending events handled before grab(), otherwise the
    // picture may be taken before the layout has settled.
    w.show();
    QApplication::processEvents();
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name));
}

// A demo session with the dictionaries of the login (the file types too) and the statistics loaded.
struct DemoStatistics
{
    // The steps build on each other: login, dictionaries, file types, openers, and only then the
    // screen. A failing step ends the process through qFatal, so no test goes on with a half-built
    // session.
    DemoStatistics()
    {
        QString reason;
        if (!demo.error.isEmpty() || !demo.LogIn(reason) || !demo.LoadSessionDictionaries(reason))
            qFatal("demo: %s %s", qPrintable(demo.error), qPrintable(reason));
        // The file types are a separate request whose table is handed to the api object. Both the
        // send and the table lookup write their reason into err, so one message serves either
        // failure.
        IResultCMDPtr files;
        IDataSetPtr table;
        QString err;
        if (!demo.f.api->SendCMDUI(QStringLiteral("Получение информации по загружаемым файлам"),
                                   QStringLiteral("getlist_files_info"), QStringLiteral("semtra/direct.py"),
                                   CreateHybridArray(), 1, 0, files, err)
            || !files->GetTableByName(QStringLiteral("type_files_info"), table, err))
            qFatal("files info: %s", qPrintable(err));
        demo.f.api->SetFilesInfo(table);
        RegisterOperationsOpeners();
        owned = std::make_unique<TfmFinStOnline>(nullptr);
        owned->show();
    }
    ~DemoStatistics()
    {
        // The modal runner is global while the runners set by the tests capture their locals by
        // reference. It is emptied here so that no later dialog calls into a finished test; the
        // operation openers are taken back for the same reason.
        SetModalRunner({});
        TFace::SetFinOperationOpeners(nullptr, nullptr);
    }
    // Makes the row of `transact` the only selected and current one, as a click on it does.
    void Pick(const QString& transact)
    {
        // The row is looked up by its number each time because a reload or a sort may have moved
        // it. An absent number is not reported here, so a caller should compare the current value
        // afterwards.
        screen().DataSet()->SetRecNo(screen().FindRow(QStringLiteral("transact"), transact));
    }
    // Returns copies in the order the server received them: first() is the earliest since the last
    // clearRequests() and last() the newest.
    QList<standin::RecordedRequest> Sent(const QString& cmd) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : demo.f.server->requests())
            if (r.cmd() == cmd)
                out << r;
        return out;
    }

    // Made after the login, as the main window makes it.
    TfmFinStOnline& screen() const { return *owned; }

    // Declared before the screen on purpose to keep the order of destruction: members go in
    // reverse, so the screen is gone while the session it uses still exists.
    testsupport::DemoSession demo;
    std::unique_ptr<TfmFinStOnline> owned;
};

} // namespace

// Every test makes its own session, so filters, marks and changes on the server do not pass from
// one to the next. The first test lets ModalCloser deal with the dialogs; the others install a
// modal runner where they need to look into a dialog.
class TestFinStDemo : public QObject
{
    Q_OBJECT
private slots:
    void everyPopupItemAgainstTheDemoSet()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString reason;
        QVERIFY2(demo.LogIn(reason), qPrintable(reason));
        auto& f = demo.f;
        auto& messages = demo.messages;
        // Report output is replaced by a function that reports success at once, so the printing
        // items run their code up to that point without a preview.
        f.api->Print->ShowReport = [](TReport&, QString&) { return true; };
        QVERIFY2(demo.LoadSessionDictionaries(reason), qPrintable(reason));
        // Lives outside the inner block, so it outlasts the screen and its list of dialogs can
        // still be printed at the end.
        ModalCloser closer;
        {
            TfmFinStOnline screen(nullptr);
            screen.show();
            QVERIFY(screen.Refresh());
            QStringList problems;
            // Two statuses are tried because the items offered depend on the row: one that is
            // hidden or disabled for "2" is skipped there and gets its turn with "0" if it is
            // enabled then.
            for (const QString& done : {QStringLiteral("2"), QStringLiteral("0")}) {
                const int row = screen.FindRow(QStringLiteral("done"), done);
                QVERIFY(row >= 0);
                for (QAction* a : screen.pmGrid->actions()) {
                    if (a->isSeparator() || a->objectName() == QLatin1String("miRefresh"))
                        continue;
                    // The previous item may have reloaded the list or moved the current row, so
                    // the row is set again. UpdateActions must follow it, since the visibility and
                    // enabling read next belong to the current row.
                    screen.DataSet()->SetRecNo(row);
                    screen.UpdateActions(true);
                    if (!a->isVisible() || !a->isEnabled())
                        continue;
                    // Emptied before each item so that any box found after the trigger can be put
                    // down to this item alone.
                    messages->shown.clear();
                    // Answers an item that asks for a value. The queue is cleared after the
                    // trigger because an item that asks nothing would leave the "100" to the next
                    // one.
                    messages->inputs.enqueue(QStringLiteral("100"));
                    f.server->clearRequests();
                    a->trigger();
                    messages->inputs.clear();
                    for (const auto& box : messages->shown)
                        if (box.kind == ui::MessageKind::Error || Technical(box.text))
                            problems << a->text() + QStringLiteral(": ") + box.text;
                    // An item that emptied the list would leave the following ones without a row
                    // to work on, so this counts as a problem of its own.
                    if (screen.DataSet()->RecordCount() == 0)
                        problems << a->text() + QStringLiteral(": the list is empty");
                }
            }
            // Problems are gathered over both rows and checked once, so a single run names all
            // failing items instead of stopping at the first.
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
            // The mass run over a refused and a successful row.
            screen.DataSet()->SetAllMarked(false);
            screen.DataSet()->SetMarked(screen.FindRow(QStringLiteral("done"), QStringLiteral("2")), true);
            screen.DataSet()->SetMarked(screen.FindRow(QStringLiteral("done"), QStringLiteral("1")), true);
            // The loop above may already have sent repayments, so the log is cleared to count only
            // those of the mass run.
            f.server->clearRequests();
            QVERIFY(screen.MassRepayRun());
            int sent = 0;
            // The comparison adds 1 for a match and 0 otherwise. Two rows are marked and one
            // request is expected, so the other row has to be left out by the run itself.
            for (const auto& r : f.server->requests())
                sent += r.cmd() == QLatin1String("repay_momental_quick");
            QCOMPARE(sent, 1);
        }
        qInfo("dialogs met: %s", qPrintable(closer.Met.join(u',')));
        // Workers may outlive the screen. The session is still alive at this point, and waiting up
        // to ten seconds keeps it from being destroyed under them.
        QVERIFY(QTest::qWaitFor([] { return TThreadFinOperation::Running() == 0; }, 10000));
    }

    // Two different rows: each detail window, the gateway log, the completion dialog and the regulator notice
    // ask for the picked row's operation and show or write that operation, never a fixed one.
    void detailsAndNoticeFollowThePickedRow()
    {
        DemoStatistics d;
        QVERIFY(d.screen().Refresh());
        // Numbers are kept, not row positions, since Pick finds the row by number. They must
        // differ, or the later check that the other number is absent would contradict the check
        // that the picked one is present.
        const QStringList picked{d.screen().Value(0, QStringLiteral("transact")),
                                 d.screen().Value(2, QStringLiteral("transact"))};
        QVERIFY(picked[0] != picked[1]);
        QTemporaryDir dir;
        d.screen().resize(1400, 640);
        Shot(d.screen(), QStringLiteral("finstat-demo-list.png"));
        for (const QString& transact : picked) {
            d.Pick(transact);
            QCOMPARE(d.screen().CurrentValue(QStringLiteral("transact")), transact);
            for (int style : {1, 2}) {
                d.demo.f.api->ConfigKRV->Main->SetStParamsStyle(style);
                QStringList shown;
                // The runner takes the place of the dialog's own modal loop: it receives the ready
                // dialog, reads it and returns the result the caller sees. Its references to shown
                // and transact hold because another runner is set before these go out of scope.
                SetModalRunner([&](QDialog& w) {
                    Shot(w, QStringLiteral("finstat-details-%1-style%2.png").arg(transact.right(3)).arg(style));
                    // The comma expression appends the text first and then yields Rejected as the
                    // lambda's int result.
                    return shown << ShownText(w), int(QDialog::Rejected);
                });
                d.demo.f.server->clearRequests();
                d.screen().RunAction(TFinStAction::Details);
                // Exactly one text means the action opened one dialog; none or a second one fails
                // here before shown[0] is read.
                QCOMPARE(shown.size(), 1);
                QVERIFY2(shown[0].contains(transact), qPrintable(transact + u'\n' + shown[0]));
                for (const QString& other : picked)
                    if (other != transact)
                        QVERIFY2(!shown[0].contains(other), qPrintable(other));
            }
            for (const TFinStAction action : {TFinStAction::ExchangeLog, TFinStAction::Complete}) {
                d.demo.f.server->clearRequests();
                // Refusing the dialog at once is enough, because the request under test is
                // expected in the course of the action whatever the dialog returns.
                SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
                d.screen().RunAction(action);
                const auto sent = d.Sent(QStringLiteral("getparams_finoperation"));
                QVERIFY(!sent.isEmpty());
                QCOMPARE(sent.first().param(QStringLiteral("transact_num")), transact);
            }

            // The notice: the dialog names the operation, the file written is the server's for it.
            QString number;
            const QString path = dir.filePath(transact + QStringLiteral(".xml"));
            SetModalRunner([&](QDialog& w) {
                // Any other dialog met on the way is refused. If the notice never appears, number
                // stays empty and the comparison after the action fails.
                auto* notice = qobject_cast<TFmGetTransactNotice*>(&w);
                if (!notice)
                    return int(QDialog::Rejected);
                number = notice->edtTransactNum->text();
                // Each list gets its first entry, so the dialog has a choice in all four before OK
                // is pressed.
                for (QComboBox* list : {notice->cbTypeFES, notice->cbInfoType, notice->cbOperationsType,
                                        notice->cbOperCode})
                    list->setCurrentIndex(0);
                // The path has to be in the queue before btnOkClick, whose question for a file
                // name is answered from it.
                d.demo.messages->files.enqueue(path);
                Shot(w, QStringLiteral("finstat-fes-%1.png").arg(transact.right(3)));
                // The handler is called directly because no event loop runs inside the runner. The
                // notice is written during this call, so the Rejected returned next does not undo
                // it.
                notice->btnOkClick();
                return int(QDialog::Rejected);
            });
            d.demo.messages->shown.clear();
            d.screen().RunAction(TFinStAction::Notice);
            QCOMPARE(number, transact);
            QCOMPARE(d.demo.messages->lastText(), QStringLiteral("Файл успешно сохранен!"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray written = file.readAll();
            // The number proves the right operation was written; the count of one <Operation>
            // proves that no other came with it.
            QVERIFY2(written.contains("<Transact>" + transact.toLatin1() + "</Transact>"), written.constData());
            QCOMPARE(written.count("<Operation>"), 1);
        }
    }

    // The filters a new user tries first narrow the list: a transaction number, a status, a period.
    void listFollowsNumberStatusAndPeriod()
    {
        DemoStatistics d;
        QVERIFY(d.screen().Refresh());
        // The size of the unfiltered list is the yardstick for both directions: one row for a
        // number, and more rows than this for a longer period.
        const int today = d.screen().DataSet()->RecordCount();
        QVERIFY(today > 2);
        const QString transact = d.screen().Value(1, QStringLiteral("transact"));

        d.screen().FTypeLocal.transact_num = transact;
        QVERIFY(d.screen().Refresh());
        QCOMPARE(d.screen().DataSet()->RecordCount(), 1);
        QCOMPARE(d.screen().Value(0, QStringLiteral("transact")), transact);
        // "-1" switches the number filter off again; left in place, it would hold the later loads
        // down to one row.
        d.screen().FTypeLocal.transact_num = QStringLiteral("-1");

        QListWidget* statuses = d.screen().clbStatus;
        // The items are told apart by the status code in their user data, not by position, so the
        // test does not depend on the order of the list.
        for (int i = 0; i < statuses->count(); ++i)
            statuses->item(i)->setCheckState(statuses->item(i)->data(Qt::UserRole).toString() == QLatin1String("1")
                                                 ? Qt::Checked
                                                 : Qt::Unchecked);
        QVERIFY(d.screen().Refresh());
        QCOMPARE(d.Sent(QStringLiteral("getlist_finoperation")).last().param(QStringLiteral("done")), QStringLiteral("1"));
        // Without this check an empty answer would pass, since the loop below would compare
        // nothing.
        QVERIFY(d.screen().DataSet()->RecordCount() > 0);
        for (int row = 0; row < d.screen().DataSet()->RecordCount(); ++row)
            QCOMPARE(d.screen().Value(row, QStringLiteral("done")), QStringLiteral("1"));
        for (int i = 0; i < statuses->count(); ++i)
            statuses->item(i)->setCheckState(Qt::Unchecked);

        // A week back brings the older operations too.
        const QDate now = QDate::currentDate();
        // Covers whole days at both ends: on the 10th it runs from 00:00 on the 3rd to 23:59:59 on
        // the 10th, eight calendar days.
        d.screen().FrameDate->SetRange(QDateTime(now.addDays(-7), QTime(0, 0)), QDateTime(now, QTime(23, 59, 59)));
        QVERIFY(d.screen().Refresh());
        QVERIFY(d.screen().DataSet()->RecordCount() > today);
    }

    // An annulment through its dialog changes the operation on the server, and the list shows it at once.
    void annulledOperationShowsItsNewStatus()
    {
        DemoStatistics d;
        QVERIFY(d.screen().Refresh());
        const int row = d.screen().FindRow(QStringLiteral("done"), QStringLiteral("1"));
        QVERIFY(row >= 0);
        // The number is remembered because the list is loaded again after the annulment and the
        // operation may then stand in another row.
        const QString transact = d.screen().Value(row, QStringLiteral("transact"));
        d.Pick(transact);
        SetModalRunner([](QDialog& w) {
            auto* done = qobject_cast<TFmDone*>(&w);
            if (!done)
                return int(QDialog::Rejected);
            done->mmComment->setPlainText(QStringLiteral("Заявление клиента"));
            // Calls the save handler without a click and then passes on the result it left in the
            // dialog, so RunAction sees the same outcome as after a real modal run.
            done->bnSaveStatusClick();
            return done->result();
        });
        d.screen().RunAction(TFinStAction::AnnulOne);
        QCOMPARE(d.Sent(QStringLiteral("annulate_transact")).size(), 1);
        const int now = d.screen().FindRow(QStringLiteral("transact"), transact);
        QVERIFY(now >= 0);
        // The status went from "1" to "-3" although the test itself never calls Refresh after the
        // action: the reload is part of the action.
        QCOMPARE(d.screen().Value(now, QStringLiteral("done")), QStringLiteral("-3"));
    }
};

BREVANTO_QTEST(TestFinStDemo)

} // namespace tst_FinStDemo

#include "tst_FinStDemo.moc"
