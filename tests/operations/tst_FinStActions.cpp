// The financial statistics' actions against the stand-in: the pop-up's enabling by rights and the row's
// status, the bound of the mass annulment, the mass quick re-posting (skips, refusals, stop, the tab closed
// mid-run), the one-request actions, copies, export read back with xlrd and the printed list.

#include "core/answers/AnswerParser.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "operations/OperationsOpeners.h"
#include "operations/actions/MassRun.h"
#include "operations/finstat/FinStOnline.h"
#include "operations/finstat/ProgramListThread.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/platform/XlsxReader.h"
#include "tests/support/Keywords.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <clocale>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FinStActions {

namespace {

// Rows of the list fixture by their place in it.
constexpr int kDone1 = 0;     // ...101, "1"
// Indexes are zero-based, so ...103 is the third row of the answer. The number after kDone is the
// row's status, with M for minus. The tests hang their expectations on these statuses, so
// reordering the fixture's rows breaks them even when no row changes.
constexpr int kDone0 = 2;     // ...103, "0"
constexpr int kDoneM1 = 3;    // ...104, "-1"
constexpr int kDone2 = 4;     // ...105, "2"
constexpr int kDoneM2 = 5;    // ...106, "-2"

// Builds an answer table in code, for a test whose columns or values the shared fixture does not
// have. Cells match columns by position, so a row must list its values in the order of the
// columns.
standin::AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    standin::AnswerTable t;
    t.name = name;
    // One string fills both halves of a column's pair, so a test names each column once.
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    return t;
}

struct Env
{
    // With listFixture false nothing is registered for getlist_finoperation, and the test supplies
    // its own answer before calling Screen().
    explicit Env(bool listFixture = true)
    {
        QString reason;
        // A failed login only leaves a warning in the output and the constructor goes on, so look
        // for that warning first when a test fails at a later, unrelated check.
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        // The message service is shared by the whole program, not kept per screen, which is why
        // the destructor has to put the Qt one back for the tests that follow.
        ui::setMessageService(messages);
        if (listFixture)
            f.server->onCommandFixture(QStringLiteral("getlist_finoperation"),
                                       QStringLiteral("standin/operations/getlist_finoperation.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_program"), QStringLiteral("standin/operations/getlist_program.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
    }
    ~Env()
    {
        // A destructor's body runs before its members are destroyed, so waiting here lets the
        // list's workers finish while the server and the api in f still exist. qWaitFor keeps the
        // event loop turning meanwhile; after ten seconds it gives up with a warning.
        if (!QTest::qWaitFor([] { return TThreadFinOperation::Running() == 0; }, 10000))
            qWarning("a worker is still running");
        ui::setMessageService(ui::qtMessageService());
    }

    // The statistics' own number (41011) besides: the numbers a test passes are those of the actions it is about.
    void Grant(const QList<int32_t>& rights) { f.api->UserKey->SetAccessComands(QList<int32_t>(rights) << 41011); }

    // Filters the server's log by command and keeps its order, so sent[0] is the earliest request
    // of that kind. The result is a copy: call it again after an action to see new requests.
    QList<standin::RecordedRequest> Requests(const QString& cmd) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : f.server->requests())
            if (r.cmd() == cmd)
                out << r;
        return out;
    }

    // A loaded screen, its creation's boxes forgotten.
    std::unique_ptr<TfmFinStOnline> Screen()
    {
        // The screen is really shown because later checks ask isVisible() of its panels, which is
        // false for a child of a hidden window. The load sends one getlist_finoperation, which the
        // tests count: 1 means no reload since, 2 means one reload.
        auto screen = std::make_unique<TfmFinStOnline>(nullptr);
        screen->resize(1200, 700);
        screen->show();
        if (!screen->Refresh())
            qWarning("the list was not loaded");
        // Clearing here lets a test compare shown.size() with an exact number of boxes raised by
        // the action alone.
        messages->shown.clear();
        return screen;
    }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Gives null when the name is unknown or belongs to a control that is not an action. The callers
// use the result without a check, so a renamed menu item shows up as a crash rather than a failed
// comparison.
QAction* Item(TfmFinStOnline& s, const char* name)
{
    return qobject_cast<QAction*>(s.ActionControl(QLatin1String(name)));
}

// The pop-up as a right click on the row opens it.
void PopUpOn(TfmFinStOnline& s, int row)
{
    // The click point is the middle of the row's cell in column 1, in the coordinates visualRect
    // gives. The menu is hidden again at once; the enabling worked out while it opened stays on
    // the actions, and that is what the tests read.
    QTableView* view = s.Grid()->View();
    s.ShowPopupAt(view->visualRect(view->model()->index(row, 1)).center());
    s.pmGrid->hide();
}

QStringList LogLines(TfmFinStOnline& s)
{
    // Empty parts are dropped, so a trailing line break in the log does not count as a line and
    // lines.size() is the number of messages.
    return s.mMassQR->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

void Tick(TfmFinStOnline& s, const QList<int>& rows)
{
    // Only adds marks; rows ticked earlier keep theirs. The order of the list given here does not
    // set the order in which a run takes the rows.
    for (int row : rows)
        s.DataSet()->SetMarked(row, true);
}

// Expected numbers are read from the loaded list instead of being written into the tests. After a
// reload this reads the new rows, so the comparison holds as long as the same row stays at the
// same place.
QString TransactOf(TfmFinStOnline& s, int row)
{
    return s.Value(row, QStringLiteral("transact"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds a test from the slot of
// the same name ending in _data. There is no shared init or cleanup: each test builds its own Env,
// and what a test changes globally it has to restore itself.
class TestFinStActions : public QObject
{
    Q_OBJECT
private slots:
    void popupFollowsRightsAndStatus_data();
    void popupFollowsRightsAndStatus();
    void popupWithoutDoneColumnSaysSo();
    void annulAboveWithoutRightNeverAsks();
    void annulAboveBound_data();
    void annulAboveBound();
    void massRepaySkipsSuccessfulAndReportsRefusals();
    void massRepayStoppedAfterFirstRow();
    void tabClosedMidRunWaitsForTheStop();
    void windowClosedMidRunClosesAfterTheStop();
    void quickRepayParameters();
    void oneRequestActions_data();
    void oneRequestActions();
    void copiesAndRepayColumns();
    void noticeGetsTheSelectedRows();
    void exportReadBackWithXlrd();
    void printedListIsLandscape();
};

void TestFinStActions::popupFollowsRightsAndStatus_data()
{
    QTest::addColumn<QList<int32_t>>("rights");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("quick");
    QTest::addColumn<bool>("repay");
    QTest::addColumn<bool>("moveShown");
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("mass");
    // Which number opens which action can be read from the tests: 51909 the quick and the mass
    // re-posting, 51919 the re-posting with the dialog, 51922 the move, 51949 the mass annulment
    // by amount.
    const QList<int32_t> all{51909, 51919, 51922, 51949};
    // The rows spell out the rule. Quick and dialog re-posting need their right and status 2 or
    // -2. The move is shown by its right alone but enabled only for status 0. The mass re-posting
    // looks at the right and not at the row, so it is on even over a successful operation.
    QTest::newRow("2, every right") << all << kDone2 << true << true << true << false << true;
    QTest::newRow("-2, every right") << all << kDoneM2 << true << true << true << false << true;
    QTest::newRow("-1, every right") << all << kDoneM1 << false << false << true << false << true;
    QTest::newRow("0, every right") << all << kDone0 << false << false << true << true << true;
    QTest::newRow("1, every right") << all << kDone1 << false << false << true << false << true;
    QTest::newRow("2, no right") << QList<int32_t>{} << kDone2 << false << false << false << false << false;
    QTest::newRow("0, no right") << QList<int32_t>{} << kDone0 << false << false << false << false << false;
    // A single right on a row whose status permits both kinds of re-posting shows that the rights
    // are checked separately: the dialog is enabled while the quick one stays off.
    QTest::newRow("2, only 51919") << QList<int32_t>{51919} << kDone2 << false << true << false << false << false;
}

void TestFinStActions::popupFollowsRightsAndStatus()
{
    QFETCH(QList<int32_t>, rights);
    QFETCH(int, row);
    QFETCH(bool, quick);
    QFETCH(bool, repay);
    QFETCH(bool, moveShown);
    QFETCH(bool, move);
    QFETCH(bool, mass);
    Env env;
    env.Grant(rights);
    auto s = env.Screen();
    PopUpOn(*s, row);
    // The right click must also make its row current, because the actions work on the current row
    // and not on the point that was clicked.
    QCOMPARE(s->DataSet()->RecNo(), row);
    QCOMPARE(Item(*s, "miQuickRepay")->isEnabled(), quick);
    QCOMPARE(Item(*s, "miRepay")->isEnabled(), repay);
    QCOMPARE(Item(*s, "miRehow")->isVisible(), moveShown);
    QCOMPARE(Item(*s, "miRehow")->isEnabled(), move);
    QCOMPARE(Item(*s, "miMassRepay")->isEnabled(), mass);
    // Whatever the row, the actions that need no right are there.
    for (const char* name : {"miDetails", "miCopyTransact", "miExport", "miPrint", "miAnnulAbove", "miStatusRequest"})
        QVERIFY2(Item(*s, name)->isEnabled(), name);
}

void TestFinStActions::popupWithoutDoneColumnSaysSo()
{
    // The default fixture is left out because this answer must lack the "done" column, from which
    // the status is taken. The screen then has to say so in its state text, using the column's
    // title rather than its field name.
    Env env(false);
    env.Grant({51909, 51919, 51922});
    env.f.server->onCommand(QStringLiteral("getlist_finoperation"), [](const standin::RecordedRequest&) {
        standin::Answer a;
        a.tables = {Table(QStringLiteral("finoperation"), {"transact", "typelocal", "sum"}, {{"1", "Расход", "1.00"}})};
        return a;
    });
    auto s = env.Screen();
    PopUpOn(*s, 0);
    QVERIFY(s->ProgramStateText().contains(QStringLiteral("\"Признак завершения\"")));
    // Without the status the rights alone decide.
    QVERIFY(Item(*s, "miQuickRepay")->isEnabled() && Item(*s, "miRepay")->isEnabled()
            && Item(*s, "miRehow")->isEnabled());
}

void TestFinStActions::annulAboveWithoutRightNeverAsks()
{
    Env env;
    env.Grant({51909});
    auto s = env.Screen();
    int annuls = 0;
    // The comma operator counts the call and then returns true, so a dialog opened by mistake is
    // visible in annuls afterwards.
    s->Dialogs.Annul = [&](TMemTable*, TAnulateType, bool, Currency, QWidget*) { return ++annuls, true; };
    // An answer is put in the queue on purpose. If the amount were asked for despite the missing
    // right, the question would take it, so the queue still holding one entry at the end proves
    // that the refusal comes before the question.
    env.messages->inputs.enqueue(QStringLiteral("100"));
    Item(*s, "miAnnulAbove")->trigger();
    QCOMPARE(env.messages->shown.size(), 1);
    QCOMPARE(env.messages->shown.first().kind, ui::MessageKind::Information);
    QCOMPARE(env.messages->lastText(), QStringLiteral("Недостаточно прав для совершения операции."));
    QCOMPARE(env.messages->inputs.size(), 1);
    QCOMPARE(annuls, 0);
}

void TestFinStActions::annulAboveBound_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    // Currency keeps four decimals as a whole number, so raw is the amount times 10000: 100.50
    // becomes 1005000 and 1 000,5 becomes 10005000. Negative values are markers for the test and
    // not amounts.
    QTest::addColumn<qint64>("raw");   // -1: refused; -2: no successful operation above it
    // Each input runs under both locales with the same expected result, since reading an amount
    // must not depend on whether the system's decimal separator is a comma or a point.
    for (const char* locale : {"ru_RU", "C"}) {
        const QString l = QString::fromLatin1(locale);
        QTest::addRow("%s comma", locale) << l << QStringLiteral("100,50") << qint64(1005000);
        QTest::addRow("%s point", locale) << l << QStringLiteral("100.50") << qint64(1005000);
        QTest::addRow("%s grouped", locale) << l << QStringLiteral(" 1 000,5 ") << qint64(10005000);
        // The fifth decimal does not fit into the four that Currency keeps. The input is refused
        // instead of rounded, because rounding would silently change the bound to 0 or 0.0001.
        QTest::addRow("%s five decimals", locale) << l << QStringLiteral("0.00005") << qint64(-1);
        QTest::addRow("%s letters", locale) << l << QStringLiteral("abc") << qint64(-1);
        QTest::addRow("%s empty", locale) << l << QStringLiteral("") << qint64(-1);
        QTest::addRow("%s blanks", locale) << l << QStringLiteral("   ") << qint64(-1);
        QTest::addRow("%s two separators", locale) << l << QStringLiteral("1,000.50") << qint64(-1);
        QTest::addRow("%s above every amount", locale) << l << QStringLiteral("1000000") << qint64(-2);
    }
}

void TestFinStActions::annulAboveBound()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(qint64, raw);
    // The C library and Qt hold separate locales, so both are switched to cover number reading by
    // either of them.
    std::setlocale(LC_ALL, locale == QLatin1String("C") ? "C" : "ru_RU.UTF-8");
    QLocale::setDefault(QLocale(locale));
    Env env;
    env.Grant({51949});
    auto s = env.Screen();
    QList<qint64> bounds;
    QList<TAnulateType> kinds;
    // Records the bound only for a call on the screen's own list with manual off; a call with
    // anything else leaves the lists empty and fails the comparison below.
    s->Dialogs.Annul = [&](TMemTable* table, TAnulateType kind, bool manual, Currency bound, QWidget*) {
        if (table == s->DataSet() && !manual) {
            bounds << bound.raw();
            kinds << kind;
        }
        return false;
    };
    env.messages->inputs.enqueue(typed);
    Item(*s, "miAnnulAbove")->trigger();
    // Both locales go back before the first check, because a failing QCOMPARE leaves the function
    // at once and the tests after it would run under the wrong locale.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    if (raw == -2) {
        QVERIFY(bounds.isEmpty());
        QCOMPARE(env.messages->shown.last().kind, ui::MessageKind::Information);
        QCOMPARE(env.messages->lastText(),
                 QStringLiteral("В списке нет успешных операций на сумму больше 1000000."));
    } else if (raw < 0) {
        // Refused as the amount field refuses it, naming the field, and asked again with what was typed.
        QVERIFY(bounds.isEmpty());
        const auto& shown = env.messages->shown;
        // Three entries are the question, the error and the question again. Only one answer was
        // queued, so the second question finds none and counts as cancelled, which ends the loop.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1].kind, ui::MessageKind::Error);
        QVERIFY2(shown[1].text.contains(QStringLiteral("\"Сумма\"")), qPrintable(shown[1].text));
        QCOMPARE(shown[2].title, QStringLiteral("Аннулирование всего что больше"));
    } else {
        QCOMPARE(bounds, QList<qint64>{raw});
        QCOMPARE(kinds, QList<TAnulateType>{TAnulateType::atManyTransact});
    }
    // A cancelled question annuls nothing either.
    Item(*s, "miAnnulAbove")->trigger();
    // The queue is empty by now, so this trigger is the cancelled question. The count must stay
    // where the first trigger left it: 0 for the refused amounts and for the one above all
    // operations, 1 for an accepted bound.
    QCOMPARE(bounds.size(), raw < 0 ? 0 : 1);
}

void TestFinStActions::massRepaySkipsSuccessfulAndReportsRefusals()
{
    Env env;
    env.Grant({51909});
    // The status texts of the "Статус:" list name the skipped row's status.
    QString why;
    QVERIFY2(testsupport::LoadKeywords(env.f, why), qPrintable(why));
    int calls = 0;
    // Result 0 with a text stands for success, so only the second request is a real refusal. The
    // handler holds calls by reference and works because the counter lives as long as the test.
    // The run must go on after a refusal and log its text.
    env.f.server->onCommand(QStringLiteral("repay_momental_quick"), [&calls](const standin::RecordedRequest&) {
        return ++calls == 2 ? standin::Answer::refusal(5, QStringLiteral("Шлюз отказал"))
                            : standin::Answer::refusal(0, QStringLiteral("Платеж перепроведен"));
    });
    auto s = env.Screen();
    Item(*s, "miMassRepay")->trigger();
    QVERIFY(s->pMassQR->isVisible());
    QVERIFY(s->Grid()->CheckColumnVisible());
    // Opening the panel alone is not enough: at this point no row has been ticked yet.
    QVERIFY(!s->gbMassQR->isEnabled());
    // The rows are ticked as 3, 0, 5, but the run follows the list, so the successful row 0 comes
    // first in the log, then 3 and 5.
    Tick(*s, {kDoneM1, kDone1, kDoneM2});
    // Row 7 is not among the ticked ones, so finding it current after the run shows that the
    // position was restored and not left on the last row processed.
    s->DataSet()->SetRecNo(7);

    // While the run goes the list stays as it is.
    QStringList during;
    // The timer can fire only when something turns the event loop, and here that is the run
    // itself. The lambda therefore executes inside MassRepayRun(), and during would stay empty if
    // the run blocked the loop.
    QTimer::singleShot(0, s.get(), [&] {
        // The seven flags are the reload, the show button, the columns, the extra filters,
        // CanChange, the stop button and the pop-up. Only the sixth may be 1: during a run the
        // user can stop it and nothing else.
        during << QString::number(int(s->Refresh())) << QString::number(int(s->ShowButton()->isEnabled()))
               << QString::number(int(s->btnColumns->isEnabled())) << QString::number(int(s->btnExtFilters->isEnabled()))
               << QString::number(int(s->CanChange())) << QString::number(int(s->btnMassQRBreak->isEnabled()));
        s->ShowPopupAt(QPoint(5, 5));
        during << QString::number(int(s->pmGrid->isVisible()));
    });
    QVERIFY(s->MassRepayRun());
    QCOMPARE(during, (QStringList{"0", "0", "0", "0", "0", "1", "0"}));

    const auto sent = env.Requests(QStringLiteral("repay_momental_quick"));
    // Two requests for three ticked rows: the successful one is left out before anything is sent.
    // Status -1 is re-posted here, although the quick re-posting of a single row is disabled for
    // it.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].param(QStringLiteral("transact_old")), TransactOf(*s, kDoneM1));
    QCOMPARE(sent[1].param(QStringLiteral("transact_old")), TransactOf(*s, kDoneM2));
    const QStringList lines = LogLines(*s);
    QCOMPARE(lines.size(), 3);
    // The skipped row is named by its own status, beside the statuses that are re-posted.
    QCOMPARE(lines[0], QStringLiteral("1 из 3. Транзакция %1. Пропущена: операция в статусе \"Успешно\" (1) не "
                                      "перепроводится, перепроводятся только операции в статусах \"Не проведен\" "
                                      "(-1), \"Отказ\" (-2), \"Ошибка\" (2).")
                           .arg(TransactOf(*s, kDone1)));
    // The counter goes over the ticked rows and not over the requests, so the first row sent is "2
    // из 3" after the skipped one.
    QCOMPARE(lines[1], QStringLiteral("2 из 3. Транзакция %1. Платеж перепроведен").arg(TransactOf(*s, kDoneM1)));
    QCOMPARE(lines[2], QStringLiteral("3 из 3. Транзакция %1. Шлюз отказал").arg(TransactOf(*s, kDoneM2)));
    QCOMPARE(env.messages->lastText(), QStringLiteral("Массовая перепроводка завершена."));
    // The re-posted rows show their new states: the list is fetched again, on the same row.
    QCOMPARE(env.Requests(QStringLiteral("getlist_finoperation")).size(), 2);
    QCOMPARE(s->DataSet()->RecNo(), 7);
    QVERIFY(!s->btnMassQRBreak->isEnabled());
    QVERIFY(s->CanChange() && s->ShowButton()->isEnabled() && s->btnColumns->isEnabled());

    // "Отмена" takes the ticks away with the panel; they are back with it.
    Tick(*s, {kDoneM1, kDone1});
    // Two and not three: the mark on kDoneM2 from the first run is gone after it, so only the rows
    // ticked just now count.
    QCOMPARE(s->DataSet()->MarkedCount(), 2);
    // Cancelling hides the panel and the check column but leaves the marks in the data set, which
    // is why the count does not change while they are out of sight.
    s->btnMassQRCancel->click();
    QVERIFY(!s->pMassQR->isVisible() && !s->Grid()->CheckColumnVisible());
    QCOMPARE(s->DataSet()->MarkedCount(), 2);
    Item(*s, "miMassRepay")->trigger();
    QVERIFY(s->pMassQR->isVisible() && s->Grid()->CheckColumnVisible());
    QCOMPARE(s->DataSet()->MarkedCount(), 2);
}

void TestFinStActions::massRepayStoppedAfterFirstRow()
{
    Env env;
    env.Grant({51909});
    auto s = env.Screen();
    s->MassRepayShow();
    Tick(*s, {kDoneM1, kDone2, kDoneM2});
    // The click lands while the run is under way. The stop takes effect between rows, so the row
    // being sent is still finished and logged, and the two after it are never requested.
    QTimer::singleShot(0, s.get(), [&] { s->btnMassQRBreak->click(); });
    // False tells the caller that the run was cut short. The user still gets the usual closing
    // box, and the log has one extra line saying who interrupted it.
    QVERIFY(!s->MassRepayRun());
    QVERIFY(s->MassRun()->Stopped());
    QCOMPARE(env.Requests(QStringLiteral("repay_momental_quick")).size(), 1);
    const QStringList lines = LogLines(*s);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("1 из 3. Транзакция %1. ").arg(TransactOf(*s, kDoneM1))));
    QCOMPARE(lines[1], QStringLiteral("Перепроводка прервана пользователем."));
    QCOMPARE(env.messages->lastText(), QStringLiteral("Массовая перепроводка завершена."));
    // The next run starts without the stop.
    QVERIFY(s->MassRepayRun());
    QVERIFY(!s->MassRun()->Stopped());
}

void TestFinStActions::tabClosedMidRunWaitsForTheStop()
{
    Env env;
    // The registry of openers is global. It is emptied before the window is built and again at the
    // end, so entries from other tests do not reach this one and its own do not leak out.
    Openers().Clear();
    auto w = std::make_unique<TfmMain>();
    // Takes the place of the login dialog: writes a key file, opens it and installs the key in the
    // api. The rights are set on this new key and not through Grant, because the key that Grant
    // would have changed is replaced here.
    w->Authorize = [&env](QString& server) {
        const QString keyFile = env.f.api->PathSettings + QStringLiteral("demo.dat");
        testkey::KeyFields fields;
        if (!testkey::WriteKeyFile(keyFile, fields))
            return false;
        IUserKeyPtr key = CreateUserKey();
        QString reason;
        if (!key->Open(keyFile, reason))
            return false;
        key->SetAccessComands({41011, 51909});
        env.f.api->UserKey = key;
        env.f.api->ConfigKRV->Authorization->SetIsAuth(true);
        server = QStringLiteral("Демо-сервер");
        return true;
    };
    w->show();
    w->mMnInputClick();
    RegisterOperationsOpeners();
    QVERIFY(w->Trigger(QStringLiteral("pmStat/Финансовая статистика")));
    // The window owns the screen, so the test keeps a QPointer, which turns null when the screen
    // is deleted; that is how the end of the closing is detected below.
    QPointer<TfmFinStOnline> s = qobject_cast<TfmFinStOnline*>(w->Screen(QStringLiteral("TfmFinStOnline")));
    QVERIFY(s);
    QVERIFY(s->Refresh());
    s->MassRepayShow();
    Tick(*s, {kDoneM1, kDone2, kDoneM2});
    QWidget* sheet = w->Sheet(QStringLiteral("tsFinStOnline"));
    // The index is taken before the run and serves both the close button and the close call.
    const int tab = w->pgCtrlMain->indexOf(sheet);
    // The style decides on which side of a tab the close button sits, so the right side is tried
    // first and then the left.
    auto closeButton = [&] {
        QTabBar* bar = w->pgCtrlMain->tabBar();
        QWidget* b = bar->tabButton(tab, QTabBar::RightSide);
        return b ? b : bar->tabButton(tab, QTabBar::LeftSide);
    };
    QStringList during;
    // Three facts are recorded from inside the run: the tab can be closed, and straight after the
    // close its sheet is still visible and the screen still exists. Deleting the screen at this
    // moment would pull it from under MassRepayRun(), which is still on the stack.
    QTimer::singleShot(0, w.get(), [&] {
        during << QString::number(int(closeButton() && closeButton()->isEnabled()));
        w->pgCtrlMainClose(tab);
        during << QString::number(int(w->pgCtrlMain->IsSheetVisible(sheet))) << QString::number(int(!s.isNull()));
    });
    QVERIFY(!s->MassRepayRun());
    QCOMPARE(during, (QStringList{"1", "1", "1"}));
    QCOMPARE(env.Requests(QStringLiteral("repay_momental_quick")).size(), 1);
    QCOMPARE(LogLines(*s).last(), QStringLiteral("Перепроводка прервана пользователем."));
    // The closing happens once the run has returned and control is back in the event loop, so the
    // check has to keep the loop turning. Up to this point s is still valid and its log can be
    // read.
    QTRY_VERIFY(s.isNull());
    QVERIFY(!w->pgCtrlMain->IsSheetVisible(sheet));
    QVERIFY(!w->Screen(QStringLiteral("TfmFinStOnline")));
    // The window goes before the openers are cleared and while env, which the Authorize lambda
    // holds by reference, is still alive.
    w.reset();
    Openers().Clear();
}

void TestFinStActions::windowClosedMidRunClosesAfterTheStop()
{
    Env env;
    auto s = env.Screen();
    s->MassRepayShow();
    Tick(*s, {kDoneM1, kDone2});
    // Starts as true so that the test also fails when the timer never fires during the run.
    bool closedAtOnce = true;
    // close() returns false when the widget ignores the close event. The screen does that during a
    // run, takes the request as a stop, and closes by itself later, so the window is still there
    // when MassRepayRun() returns.
    QTimer::singleShot(0, s.get(), [&] { closedAtOnce = s->close(); });
    QVERIFY(!s->MassRepayRun());
    QVERIFY(!closedAtOnce);
    QCOMPARE(env.Requests(QStringLiteral("repay_momental_quick")).size(), 1);
    QTRY_VERIFY(!s->isVisible());
}

void TestFinStActions::quickRepayParameters()
{
    Env env;
    env.Grant({51909});
    env.f.api->ConfigKRV->Main->SetAutoRate(1);
    auto s = env.Screen();
    s->DataSet()->SetRecNo(kDone2);
    env.f.server->script(QStringLiteral("repay_momental_quick"), {standin::Step::retryCode(3)});
    // date_pay carries whole seconds, so a request made at 12:00:05.700 reads 12:00:05 and would
    // seem earlier than the start. A second of slack on both sides takes that up.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Item(*s, "miQuickRepay")->trigger();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // One try: a retry answer is not asked again, its text is what the box shows.
    const auto sent = env.Requests(QStringLiteral("repay_momental_quick"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].path, QStringLiteral("/semtra/fin.py"));
    QCOMPARE(sent[0].param(QStringLiteral("transact_old")), TransactOf(*s, kDone2));
    QCOMPARE(sent[0].param(QStringLiteral("auto_rate")), QStringLiteral("1"));
    const QDateTime datePay =
        QDateTime::fromString(sent[0].param(QStringLiteral("date_pay")), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(datePay.isValid() && datePay >= before && datePay <= after, qPrintable(sent[0].param("date_pay")));
    QCOMPARE(env.messages->shown.last().kind, ui::MessageKind::Information);
    QVERIFY(env.messages->lastText().contains(QStringLiteral("Повторите запрос позже")));

    env.f.server->onCommand(QStringLiteral("repay_momental_quick"), [](const standin::RecordedRequest&) {
        return standin::Answer::refusal(0, QStringLiteral("Перепроведено: 1000000000000999"));
    });
    // The count is taken after the first attempt, so the check below sees only the reload caused
    // by the successful one.
    const int lists = int(env.Requests(QStringLiteral("getlist_finoperation")).size());
    Item(*s, "miQuickRepay")->trigger();
    QCOMPARE(env.messages->lastText(), QStringLiteral("Перепроведено: 1000000000000999"));
    // Re-posted: the row shows its new state, so nobody re-posts it again.
    QCOMPARE(int(env.Requests(QStringLiteral("getlist_finoperation")).size()), lists + 1);
}

void TestFinStActions::oneRequestActions_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    // A successful cancel shows a fixed text and the server's "Отменено" is not looked for, while
    // a successful status request must show the server's text after its own. On a refusal the
    // server's text is what both must show.
    QTest::newRow("cancel") << "miCancelPayment" << "cancel_payment" << "/semtra/fin.py" << 0 << "Отменено"
                            << "Операция успешно отменена.";
    QTest::newRow("cancel refused") << "miCancelPayment" << "cancel_payment" << "/semtra/fin.py" << 7
                                    << "Отмена невозможна" << "Отмена невозможна";
    QTest::newRow("status") << "miStatusRequest" << "request_status_transact" << "/semtra/module.py" << 0
                            << "Статус: проведен" << "Операция успешно совершена. Статус: проведен";
    QTest::newRow("status refused") << "miStatusRequest" << "request_status_transact" << "/semtra/module.py" << 7
                                    << "Шлюз не ответил" << "Шлюз не ответил";
}

void TestFinStActions::oneRequestActions()
{
    QFETCH(QString, item);
    QFETCH(QString, cmd);
    QFETCH(QString, path);
    QFETCH(int, result);
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    Env env;
    env.f.server->onCommand(cmd, [result, answer](const standin::RecordedRequest&) {
        // The same helper builds both outcomes: result 0 is a success with a text, any other
        // number a refusal. The kind of box expected below follows from it.
        return standin::Answer::refusal(result, answer);
    });
    auto s = env.Screen();
    s->DataSet()->SetRecNo(kDone0);
    Item(*s, qPrintable(item))->trigger();
    const auto sent = env.Requests(cmd);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].path, path);
    QCOMPARE(sent[0].param(QStringLiteral("transact")), TransactOf(*s, kDone0));
    QCOMPARE(env.messages->shown.size(), 1);
    QCOMPARE(env.messages->shown[0].kind, result != 0 ? ui::MessageKind::Error : ui::MessageKind::Information);
    QVERIFY2(env.messages->lastText().contains(shown), qPrintable(env.messages->lastText()));
    // Neither reloads the list.
    QCOMPARE(env.Requests(QStringLiteral("getlist_finoperation")).size(), 1);
}

void TestFinStActions::copiesAndRepayColumns()
{
    Env env(false);
    env.Grant({51919});
    const QStringList columns{"transact", "done", "typelocal", "sum", "zenk_pay", "zenk_shop", "subj_param",
                              "name_corr", "id_pay", "param_num", "param", "param_num2", "param2", "param3"};
    env.f.server->onCommand(QStringLiteral("getlist_finoperation"), [&](const standin::RecordedRequest&) {
        standin::Answer a;
        a.tables = {Table(QStringLiteral("finoperation"), columns,
                          {{"501", "2", "Расход", "10.50", "40817", "", "9161", "МТС", "1001", "1", "916", "3", "x", "y"}})};
        return a;
    });
    auto s = env.Screen();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text goes in first, because copying an empty cell must leave the clipboard as it was
    // instead of clearing it.
    clipboard->setText(QStringLiteral("before"));
    Item(*s, "miCopyZenkShop")->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    Item(*s, "miCopyZenkPay")->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("40817"));
    Item(*s, "miCopyTransact")->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("501"));

    QStringList got;
    // Notes the arguments in call order, then each parameter as name=value. The fields come from
    // differently named columns: the id from id_pay, the form from subj_param and the account from
    // zenk_pay.
    s->Dialogs.Repay = [&](const QString& t, const QString& id, const QString& name, const QString& sum,
                           const IHybridArrayPtr& params, bool rePay, const QString& form, const QString& zenk,
                           QWidget*) {
        got << t << id << name << sum << QString::number(int(rePay)) << form << zenk;
        for (const QString& n : params->GetNames())
            got << n + u'=' + params->GetItems(n).toString();
        return false;
    };
    QVERIFY(qobject_cast<QPushButton*>(s->ActionControl(QStringLiteral("btnRepay")))->isEnabled());
    Item(*s, "miRepay")->trigger();
    // A parameter is keyed by the name of its number column and takes its value from the paired
    // one: param_num with param gives "param_num=916". The number itself, 1, does not appear.
    QCOMPARE(got, (QStringList{"501", "1001", "МТС", "10.50", "1", "9161", "40817", "param_num=916", "param_num2=x"}));
}

void TestFinStActions::noticeGetsTheSelectedRows()
{
    Env env;
    env.Grant({12348});
    auto s = env.Screen();
    QStringList got;
    s->Dialogs.Notice = [&](const QString& numbers, QWidget*) { return got << numbers, false; };
    QVERIFY(Item(*s, "miNotice")->isVisible());
    QItemSelectionModel* selection = s->Grid()->View()->selectionModel();
    const QAbstractItemModel* model = s->Grid()->View()->model();
    // The current row and one more, added as a Ctrl+click adds it; taken in the grid's order.
    s->DataSet()->SetRecNo(3);
    // Select without Clear adds to the selection, so row 3, made current above, stays in it. The
    // expected text then has row 1 before row 3, although row 3 was selected first.
    selection->select(model->index(1, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Item(*s, "miNotice")->trigger();
    // Nothing selected: the current row, never an empty number.
    selection->clearSelection();
    Item(*s, "miNotice")->trigger();
    QCOMPARE(got, (QStringList{TransactOf(*s, 1) + u',' + TransactOf(*s, 3), TransactOf(*s, 3)}));
    QCOMPARE(s->DataSet()->RecNo(), 3);
}

void TestFinStActions::exportReadBackWithXlrd()
{
    Env env;
    QTemporaryDir dir;
    {
        // A screen that was never refreshed has no rows. The scope destroys it before the loaded
        // one is made.
        TfmFinStOnline empty(nullptr);
        env.messages->shown.clear();
        qobject_cast<QPushButton*>(empty.ActionControl(QStringLiteral("btnExportList")))->click();
        QCOMPARE(env.messages->lastText(), QStringLiteral("Отсутствуют данные для выгрузки."));
    }
    auto s = env.Screen();
    // One name is used up by each click. "a" without an extension becomes "a.xls", the same file
    // as the second name, so three exports leave two files.
    for (const char* name : {"a", "a.xls", "a.xlsx"})
        env.messages->files.enqueue(dir.filePath(QLatin1String(name)));
    for (int i = 0; i < 3; ++i)
        qobject_cast<QPushButton*>(s->ActionControl(QStringLiteral("btnExportList")))->click();
    // A name ending ".xlsx" is kept and gets a workbook of that format.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.xls", "a.xlsx"}));

    QProcess probe;
    // Probing for the module separately turns a missing package into a message that names it,
    // instead of an unexplained failure when the script runs.
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    QVERIFY2(probe.waitForFinished(30000) && probe.exitCode() == 0,
             "/usr/bin/python3 has no xlrd: python3-xlrd is missing (scripts/install-deps installs it)");
    // Prints the first sheet as a JSON array of rows, so the file is judged by a reader
    // independent of the code that wrote it.
    const char* script = R"(
import json, sys, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
json.dump([[c.value for c in sh.row(r)] for r in range(sh.nrows)], sys.stdout)
)";
    QVERIFY2(xlsxreader::available(),
             "/usr/bin/python3 has no openpyxl: python3-openpyxl is missing (scripts/install-deps installs it)");
    QJsonObject book;
    QString error;
    QVERIFY2(xlsxreader::read(dir.filePath(QStringLiteral("a.xlsx")), book, error), qPrintable(error));
    QCOMPARE(book.value(QStringLiteral("maxRow")).toInt(), 11);
    {
        const char* name = "a.xls";
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script),
                                                     dir.filePath(QLatin1String(name))});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QCOMPARE(rows.size(), 11);
        QStringList titles;
        for (const QJsonValue& v : rows[0].toArray())
            titles << v.toString();
        // The column is found by its title, so the check does not depend on the order of the
        // columns.
        const int transact = int(titles.indexOf(QStringLiteral("Транзакция")));
        QVERIFY(transact >= 0);
        // Row 0 of the sheet holds the titles, so the first operation is in row 1. toVariant()
        // gives a text for a string cell and a number cell alike.
        QCOMPARE(rows[1].toArray()[transact].toVariant().toString(), TransactOf(*s, 0));
    }
}

void TestFinStActions::printedListIsLandscape()
{
    Env env;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    int shown = 0;
    // Replaces the showing of the report with a PDF export, so the test can examine the pages, and
    // counts the calls, so that an empty list can be shown to produce no report at all.
    env.f.api->Print->ShowReport = [&](TReport& report, QString& err) {
        ++shown;
        return report.ExportToPdf(pdf, err);
    };
    {
        TfmFinStOnline empty(nullptr);
        env.messages->shown.clear();
        qobject_cast<QPushButton*>(empty.ActionControl(QStringLiteral("btnPrintList")))->click();
        QCOMPARE(env.messages->lastText(), QStringLiteral("Отсутствуют данные для выгрузки."));
        QCOMPARE(shown, 0);
    }
    auto s = env.Screen();
    qobject_cast<QPushButton*>(s->ActionControl(QStringLiteral("btnPrintList")))->click();
    QCOMPARE(shown, 1);
    QVERIFY(env.messages->shown.isEmpty());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Latin-1 maps every byte to one character, so the binary parts of the PDF do not disturb the
    // search. The two captures are the width and height of the page; landscape means the first is
    // larger.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)")).match(QString::fromLatin1(file.readAll()));
    QVERIFY(box.hasMatch());
    QVERIFY2(box.captured(1).toDouble() > box.captured(2).toDouble(), qPrintable(box.captured(0)));

    QProcess p;
    // The "-" sends the text to standard output, where it is read back without another file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        QFAIL("pdftotext is missing: poppler-utils is not installed (scripts/install-deps installs it)");
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains(QStringLiteral("Транзакция")));
    // Every record is looked for, not just the first, so a list cut off at the end of a page fails
    // here.
    for (int row = 0; row < s->DataSet()->RecordCount(); ++row)
        QVERIFY2(text.contains(TransactOf(*s, row)), qPrintable(TransactOf(*s, row)));
}

BREVANTO_QTEST(TestFinStActions)

} // namespace tst_FinStActions

#include "tst_FinStActions.moc"
