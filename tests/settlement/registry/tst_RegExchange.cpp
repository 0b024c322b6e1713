// The registry exchange journal on the demo set: the day fetched at opening and on a complete date only, the
// greying of today's passed procedures as model colours, which procedures open, the regeneration written into
// the row, the pop-up by direction, and the main window's entries made live by the subsystem's openers.
#include "RegTesting.h"

#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "settlement/SettlementOpeners.h"
#include "settlement/registry/RegExchange.h"
#include "shell/dialogs/DateField.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"

#include "core/service/PrintDataSources.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RegExchange {

using namespace regtest;

namespace {

// Gives the position of the row in the data set, which SetRecNo and the model index take alike.
// Look it up again after a fetch, as the rows are loaded anew then.
int RowOfStep(TfmRegExchange& j, const char* step)
{
    return j.FindRow(QStringLiteral("step"), QLatin1String(step));
}

// Asks the grid's model for the colour of the "name" cell, the way a view does when it paints. A
// cell without a colour of its own gives an empty QVariant, which turns into an invalid QColor;
// the tests read that as the grid's own colours being kept.
QColor Role(TfmRegExchange& j, int row, int role)
{
    const int field = j.DataSet()->FindField(QStringLiteral("name"));
    const QModelIndex index = j.Grid()->Model()->index(row, TMemTableModel::ColumnOfField(field));
    return j.Grid()->Model()->data(index, role).value<QColor>();
}

} // namespace

class TestRegExchange : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each test function. The openers are shared by the whole process, and
    // a test that expects entries without openers would fail with those an earlier one had
    // registered.
    void cleanup() { Openers().Clear(); }

    void opensTodayAndFetchesOnlyCompleteDates()
    {
        Session s;
        // The clock is pinned to 13:00 of the real day: the date has to match the one the journal
        // opens with, and the hour must not depend on when the test runs.
        const QDateTime now(QDate::currentDate(), QTime(13, 0, 0));
        TfmRegExchange j(nullptr);
        testsupport::Loaded(j);
        j.SetClock([now] { return now; });
        auto sent = s.Sent(QStringLiteral("getlist_registries_exchange_procedures"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList{"date=" + QDate::currentDate().toString("yyyy-MM-dd")});
        QCOMPARE(sent[0].path, QStringLiteral("/semtra/registry.py"));
        QCOMPARE(j.DataSet()->RecordCount(), 10);
        j.resize(1100, 420);
        j.show();
        QVERIFY(QTest::qWaitForWindowExposed(&j));
        Shot(j, QStringLiteral("registry-journal.png"));

        // Typing a date digit by digit fetches once, when the date is complete.
        s.demo.f.server->clearRequests();
        j.edtDate->clear();
        j.edtDate->setFocus();
        // Digits without points are read as a date too. Seven of the eight keys leave it
        // incomplete and send nothing.
        QTest::keyClicks(j.edtDate, QStringLiteral("15012024"));
        sent = s.Sent(QStringLiteral("getlist_registries_exchange_procedures"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("date")), QStringLiteral("2024-01-15"));
        QCOMPARE(j.Day(), QDate(2024, 1, 15));

        // The arrows move the day and fetch it.
        j.btnNextDay->click();
        j.btnPrevDay->click();
        j.btnPrevDay->click();
        // From the 15th: forward to the 16th, back to the 15th, back to the 14th. With the typed
        // date that makes four requests, sent[0] to sent[3].
        sent = s.Sent(QStringLiteral("getlist_registries_exchange_procedures"));
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[1].param(QStringLiteral("date")), QStringLiteral("2024-01-16"));
        QCOMPARE(sent[3].param(QStringLiteral("date")), QStringLiteral("2024-01-14"));

        // "Обновить" under a date that does not exist or is half typed lists nothing, least of all the last day
        // that read: the field is refused by its name and keeps the text.
        for (const QString& typed : {QStringLiteral("31.02.2026"), QStringLiteral("12.03.")}) {
            j.edtDate->selectAll();
            QTest::keyClicks(j.edtDate, typed);
            s.demo.messages->shown.clear();
            j.btnShow->click();
            // Still four: neither the typing nor the button has sent a request.
            QCOMPARE(s.Sent(QStringLiteral("getlist_registries_exchange_procedures")).size(), 4);
            QCOMPARE(s.Boxes().size(), 1);
            QVERIFY2(s.Boxes().front().startsWith(QStringLiteral("E:В поле \"Дата\"")), qPrintable(s.Boxes().front()));
            QCOMPARE(j.edtDate->text(), typed);
        }
        j.edtDate->selectAll();
        QTest::keyClicks(j.edtDate, QStringLiteral("15.06.2026"));
        QCOMPARE(s.Sent(QStringLiteral("getlist_registries_exchange_procedures")).last().param(QStringLiteral("date")),
                 QStringLiteral("2026-06-15"));
    }

    void passedProceduresOfTodayOnly_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("dayShift");
        QTest::addColumn<QTime>("now");
        // Whether the time was read at all: false for a text that is no time, and also for
        // yesterday and tomorrow, where the time does not matter.
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("passed");
        QTest::newRow("earlier today") << "09:00:00" << 0 << QTime(13, 0) << true << true;
        QTest::newRow("later today") << "18:00:00" << 0 << QTime(13, 0) << true << false;
        // The limit belongs to the passed side: a procedure due at 13:00:00 has passed at
        // 13:00:00.
        QTest::newRow("exactly now") << "13:00:00" << 0 << QTime(13, 0) << true << true;
        // QTime has no 24:00, its last whole second being 23:59:59; a procedure due then counts as
        // passed from that second on, or it would never pass within its day.
        QTest::newRow("24:00 before the last second") << "24:00:00" << 0 << QTime(23, 59, 58) << true << false;
        QTest::newRow("24:00 at the last second") << "24:00:00" << 0 << QTime(23, 59, 59) << true << true;
        QTest::newRow("unreadable") << "9 утра" << 0 << QTime(13, 0) << false << false;
        QTest::newRow("yesterday") << "09:00:00" << -1 << QTime(13, 0) << false << false;
        QTest::newRow("tomorrow") << "09:00:00" << 1 << QTime(13, 0) << false << false;
    }
    void passedProceduresOfTodayOnly()
    {
        QFETCH(QString, time);
        QFETCH(int, dayShift);
        QFETCH(QTime, now);
        QFETCH(bool, readable);
        QFETCH(bool, passed);
        // Passed takes the day and the present moment as arguments, so a fixed date serves and no
        // session or clock is needed.
        const QDate today(2024, 1, 15);
        bool read = false;
        QCOMPARE(TfmRegExchange::Passed(time, today.addDays(dayShift), QDateTime(today, now), read), passed);
        QCOMPARE(read, readable);
    }

    void todaysRowsGreyWhenPassedAndOtherDaysKeepTheGridColours()
    {
        Session s;
        const QDateTime now(QDate::currentDate(), QTime(13, 0, 0));
        TfmRegExchange j(nullptr);
        testsupport::Loaded(j);
        j.SetClock([now] { return now; });
        // Steps of the demo set due before and after the pinned 13:00.
        const int early = RowOfStep(j, "2"), late = RowOfStep(j, "10");
        QVERIFY(early >= 0 && late >= 0);
        QCOMPARE(Role(j, early, Qt::ForegroundRole), TfmRegExchange::PassedText);
        QVERIFY(!Role(j, late, Qt::ForegroundRole).isValid());
        j.DataSet()->SetRecNo(late);
        QCOMPARE(Role(j, late, Qt::BackgroundRole), TfmRegExchange::MoneyGreen);

        // Setting the day fetches it. Ten rows come again, so the missing colours are due to the
        // day and not to an empty list.
        j.SetDay(QDate::currentDate().addDays(-1));
        QCOMPARE(j.DataSet()->RecordCount(), 10);
        for (int row = 0; row < j.DataSet()->RecordCount(); ++row) {
            QVERIFY(!Role(j, row, Qt::ForegroundRole).isValid());
            QVERIFY(!Role(j, row, Qt::BackgroundRole).isValid());
        }
    }

    void whichProceduresOpen_data()
    {
        // Named from the other side: "out" is a registry coming in here and "in" one going out.
        // The case of the letters does not matter.
        QTest::addColumn<QString>("inout");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("factDate");
        QTest::addColumn<QString>("refusal");
        // Codes 1 and 7 bar an incoming registry, and the refusal quotes the status text passed
        // in, which the test keeps the same for both codes.
        QTest::newRow("incoming not formed") << "out" << 1 << "2024-01-15 10:00:00" << "Неверный статус: Не сформирован";
        QTest::newRow("incoming regenerating") << "out" << 7 << "2024-01-15 10:00:00" << "Неверный статус: Не сформирован";
        QTest::newRow("incoming formed") << "OUT" << 2 << "2024-01-15 10:00:00" << "";
        // The same moment as in the row above but written day first; both have to come out alike.
        QTest::newRow("incoming skipped") << "out" << 6 << "15.01.2024 10:00:00" << "";
        // An incoming registry needs a readable formed time, an outgoing one does not: there
        // "none" goes through.
        QTest::newRow("incoming without a date") << "out" << 3 << "none" << "Неверное значение поля времени: none";
        QTest::newRow("outgoing in any status") << "in" << 7 << "none" << "";
        QTest::newRow("unknown direction") << "both" << 2 << "none" << "Неверное значение поля InOut: both";
    }
    void whichProceduresOpen()
    {
        QFETCH(QString, inout);
        QFETCH(int, code);
        QFETCH(QString, factDate);
        QFETCH(QString, refusal);
        QString formed;
        QCOMPARE(TfmRegExchange::OpenRefusal(inout, code, QStringLiteral("Не сформирован"), factDate, formed), refusal);
        // The incoming dialog shows the formed time as the journal writes its dates, whatever the locale.
        if (refusal.isEmpty() && inout.toLower() == QLatin1String("out"))
            QCOMPARE(formed, QStringLiteral("2024-01-15 10:00:00"));
    }

    void aRefusedProcedureOpensNothingAndSendsNothing()
    {
        Session s;
        TfmRegExchange j(nullptr);
        testsupport::Loaded(j);
        // Forgets the opening fetch, so that the count at the end covers OpenProcedure alone.
        s.demo.f.server->clearRequests();
        testsupport::DialogScript dialogs;
        j.DataSet()->SetRecNo(RowOfStep(j, "7"));   // incoming, on regeneration
        j.OpenProcedure();
        QCOMPARE(s.Boxes(), QStringList{"E:Неверный статус: На переформировании"});
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(s.demo.f.server->requestCount(), 0);
    }

    void regenerationIsWrittenIntoTheRowAndThePopupFollowsTheDirection()
    {
        Session s;
        TfmRegExchange j(nullptr);
        testsupport::Loaded(j);
        j.DataSet()->SetRecNo(RowOfStep(j, "3"));   // incoming
        // The menu items follow the current row, so they are updated after each move before they
        // are checked.
        j.UpdatePopup();
        QVERIFY(j.miRegenerate->isEnabled());
        QVERIFY(!j.miSkip->isEnabled());
        QVERIFY(!j.miInfo->isEnabled());
        s.demo.f.server->clearRequests();
        // Status 7 is sent with an empty comment, and the new status is written into the row, both
        // code and text, with no new fetch.
        j.RegenerateClick();
        const auto sent = s.Sent(QStringLiteral("set_registry_status"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]),
                 QStringList({"date=" + j.Day().toString("yyyy-MM-dd"), "step=3", "status=7", "comment="}));
        QCOMPARE(j.CurrentValue(QStringLiteral("status")), QStringLiteral("Переформируется"));
        QCOMPARE(j.CurrentValue(QStringLiteral("status_code")), QStringLiteral("7"));
        QCOMPARE(s.Sent(QStringLiteral("getlist_registries_exchange_procedures")).size(), 0);

        // An outgoing row is skipped, which fetches the day again; the failure text is its information.
        j.DataSet()->SetRecNo(RowOfStep(j, "1"));
        j.UpdatePopup();
        QVERIFY(!j.miRegenerate->isEnabled());
        QVERIFY(j.miSkip->isEnabled());
        // Skipping sends status 6 and, unlike regeneration, no comment parameter at all.
        j.SkipClick();
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("set_registry_status")).last()),
                 QStringList({"date=" + j.Day().toString("yyyy-MM-dd"), "step=1", "status=6"}));
        QCOMPARE(s.Sent(QStringLiteral("getlist_registries_exchange_procedures")).size(), 1);
        // The position is looked up anew because the skip has reloaded the rows.
        j.DataSet()->SetRecNo(RowOfStep(j, "5"));
        j.UpdatePopup();
        QVERIFY(j.miInfo->isEnabled());
        s.demo.messages->shown.clear();
        j.InfoClick();
        QCOMPARE(s.Boxes(), QStringList{"I:Сумма строки 12 не сходится с итогом реестра"});
    }

    void aRefusedFetchKeepsTheRows()
    {
        Session s;
        TfmRegExchange j(nullptr);
        testsupport::Loaded(j);
        QCOMPARE(j.DataSet()->RecordCount(), 10);
        // From here on the server refuses the command, after the rows are already in the journal.
        s.demo.f.server->onCommand(QStringLiteral("getlist_registries_exchange_procedures"),
                                   [](const RecordedRequest&) { return standin::Answer::refusal(7, "Нет доступа"); });
        j.Refresh();
        QCOMPARE(j.DataSet()->RecordCount(), 10);
        // The refusal has to be shown, since unchanged rows alone would look like a fresh list.
        QVERIFY(!s.Boxes().isEmpty());
    }

    void printAndExportShowTheRowsAsTheJournalDoes()
    {
        Session s;
        TfmRegExchange j(nullptr);
        testsupport::Loaded(j);
        QCOMPARE(j.DataSet()->RecordCount(), 10);
        const QString d = QDate::currentDate().toString("yyyy-MM-dd");

        // The print: the journal's date form, "none" printed empty.
        QDir().mkpath(dmApi->PathReport);
        // ReportClick takes its template from PathReport, so the one of the source tree is put
        // there; QFile::copy does not overwrite a file already present.
        QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/RegExchange.fr3"),
                    dmApi->PathReport + QStringLiteral("RegExchange.fr3"));
        QTemporaryDir out;
        const auto print = [&] {
            QStringList texts;
            // The hook takes the place of showing the report: it exports it, which must succeed,
            // and collects the texts of all its pages. It refers to locals of this lambda, so it
            // is taken out again before they go.
            dmApi->Print->ShowReport = [&](TReport& report, QString& err) {
                if (!report.ExportToPdf(out.filePath(QStringLiteral("journal.pdf")), err))
                    return false;
                for (int p = 0; p < report.PageCount(); ++p)
                    for (const TReportPageItem& item : report.Page(p).items)
                        if (item.kind == TReportItemKind::Text)
                            texts << item.text;
                return true;
            };
            j.ReportClick();
            dmApi->Print->ShowReport = nullptr;
            return texts;
        };
        QStringList printed = print();
        // Checked first: a message box would mean that the print failed, and its text then says
        // why.
        QVERIFY2(s.Boxes().isEmpty(), qPrintable(s.Boxes().join(u'|')));
        QVERIFY2(printed.contains(d + " 12:03:05"), qPrintable(printed.join(u'|')));
        QVERIFY2(printed.contains(QStringLiteral("Принят без замечаний")), qPrintable(printed.join(u'|')));
        QVERIFY2(!printed.contains(QStringLiteral("none")), qPrintable(printed.join(u'|')));

        // The export: the direction and status captions, the dates as the journal shows them, "none" empty.
        const QString file = out.filePath(QStringLiteral("journal"));
        // The answer for the file dialog, given without an extension; the export adds .xls.
        s.demo.messages->files.enqueue(file);
        j.ExportClick();
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".xls")));
        QProcess p;
        // Reads the sheet back with xlrd. Row 0 holds the captions, and the cells are found by
        // caption, so a renamed column ends the script with an error and a non-zero exit code.
        // Sheet rows 1, 2, 4 and 7 are the first, second, fourth and seventh rows below the
        // captions.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, xlrd\nsh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                "head = [c.value for c in sh.row(0)]\n"
                                "for r in (1, 2, 4, 7):\n"
                                "  print('|'.join(str(sh.cell(r, head.index(n)).value) for n in sys.argv[2:]))"),
                 file + QStringLiteral(".xls"), QStringLiteral("Статус"), QStringLiteral("Тип"),
                 QStringLiteral("Дата/Время формирования"), QStringLiteral("Комментарий")});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // One line per row, the four values joined by "|"; in the first row the date and the
        // comment are empty, hence the two bars at its end.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n'),
                 QStringList({"Не сформирован|Исходящий реестр||",
                              "Получен корреспондентом|Исходящий реестр|" + d + " 09:01:12|",
                              "Проверен и корректен|Входящий реестр|" + d + " 12:03:05|Принят без замечаний",
                              "На переформировании|Входящий реестр||"}));

        // A time the server types as a date and time prints and exports in the same form.
        s.demo.f.server->onCommand(QStringLiteral("getlist_registries_exchange_procedures"), [d](const RecordedRequest&) {
            standin::AnswerTable t;
            t.name = QStringLiteral("exchange_procedure");
            for (const char* c : {"status_code", "step", "name", "inout", "status", "time_start", "fact_date", "comment"})
                t.columns.append({QLatin1String(c), QLatin1String(c)});
            // Column 6, counted from 0, is fact_date; the other columns keep their default type.
            t.columns[6].type = QStringLiteral("datetime");
            t.rows = {{"4", "4", "Реестр расхождений", "out", "Проверен и корректен", "12:00:00", d + " 12:03:05", "none"}};
            standin::Answer a;
            a.tables.append(t);
            return a;
        });
        j.Refresh();
        QCOMPARE(j.DataSet()->RecordCount(), 1);
        printed = print();
        QVERIFY2(printed.contains(d + " 12:03:05"), qPrintable(printed.join(u'|')));
    }

    void theMainWindowEntriesAreLiveOnceTheOpenersAreRegistered()
    {
        // The main window is signed in here through SignIn, so the plain demo session is used: a
        // Session would have logged in already.
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        TfmMain window;
        demo.SignIn(window, [] {});
        QStringList keys;
        for (const TMainEntry& e : MainEntries())
            if (e.Opener == QLatin1String("TfmRegExchange") || e.Opener == QLatin1String("TfmAdmDelayPay"))
                keys << e.Key;
        // Three keys for two openers: one of the forms is reached from two entries.
        QCOMPARE(keys.size(), 3);
        // A hidden command has no action; the hint is then compared with itself, so the check
        // bears on the visible entries.
        for (const QString& key : keys)
            QCOMPARE(window.EntryAction(key) ? window.EntryAction(key)->toolTip() : NotYetAvailableHint(),
                     NotYetAvailableHint());
        RegisterSettlementOpeners();
        QVERIFY(Openers().ThreadCRL());
        for (const QString& key : keys) {
            QAction* a = window.EntryAction(key);
            if (!a)
                continue;   // a hidden command has no control
            QVERIFY2(a->toolTip() != NotYetAvailableHint(), qPrintable(key));
            QVERIFY2(a->isEnabled(), qPrintable(key));
        }
        QVERIFY(window.Trigger(QStringLiteral("bnRegistry")));
        // The form is built inside the sheet of the main window, so it is looked for among the
        // sheet's children; ten rows in it show that it has fetched its day.
        auto* journal = window.Sheet(QStringLiteral("tsRegistriesExchange"))->findChild<TfmRegExchange*>();
        QVERIFY(journal);
        QCOMPARE(journal->DataSet()->RecordCount(), 10);
    }
};

BREVANTO_QTEST(TestRegExchange)

} // namespace tst_RegExchange

#include "tst_RegExchange.moc"
