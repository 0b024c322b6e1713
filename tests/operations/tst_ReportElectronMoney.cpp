// The e-money report (form 259) against the stand-in: the period dialog refuses empty dates and sends
// the rounding; the report window fills ten rows per placement from the answer (a twelve-row table, a
// row with an empty first column), switches to the "_source" tables and reports one that is missing,
// and saves the filled workbook (read back with xlrd). A missing template opens nothing.

#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "core/service/dmApi.h"
#include "operations/reports/ReportElectronMoney.h"
#include "platform/workbook/SheetView.h"
#include "tests/operations/FreeTransactTestKit.h"
#include "tests/operations/ReportKit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ReportElectronMoney {

namespace {

using freetest::Env;

const QString kCmd = QStringLiteral("getlist_finoperation_user_group_statistics");

// Clears the modal runner when a test ends, also when a failed check returns early. The runners
// here capture locals by reference, which must not be used after the test.
struct ModalGuard
{
    ~ModalGuard() { SetModalRunner({}); }
};

// The shipped template in the report folder, as the first run leaves it.
void InstallTemplate(Env& env)
{
    QDir().mkpath(env.f.api->PathReport);
    // The folder and the name are joined without a separator, so PathReport has to end in one for
    // the file to land inside it.
    const QString target = env.f.api->PathReport + TFmReportElectronMoney::TemplateName;
    // QFile::copy() does not overwrite: with an old file in place it would return false and leave
    // that file as the template.
    QFile::remove(target);
    QFile::copy(reportkit::SourcePath(QStringLiteral("resources/Template/Reports/ReportElectronicMoney.xls")), target);
}

// Asks for the report's answer directly, without the period dialog and without any period
// parameters. The error text is not handed on, so a caller can judge only by the pointer, as
// tenRowsPerPlacement() does before using it.
IResultCMDPtr FetchAnswer(Env& env)
{
    IResultCMDPtr res;
    QString err;
    env.f.api->SendCMDUI(QStringLiteral("t"), kCmd, QStringLiteral("semtra/statistics.py"), CreateHybridArray(), 1, 0,
                         res, err);
    return res;
}

} // namespace

class TestReportElectronMoney : public QObject
{
    Q_OBJECT
private slots:
    void emptyDatesRefused_data();
    void emptyDatesRefused();
    void periodAndRoundingSent();
    void tenRowsPerPlacement();
    void refusalShown();
    void sourceTables();
    void missingTableReported();
    void savedWorkbookReadByXlrd();
    void missingTemplateOpensNothing();
};

void TestReportElectronMoney::emptyDatesRefused_data()
{
    QTest::addColumn<bool>("begin");
    QTest::addColumn<bool>("end");
    QTest::addColumn<QString>("expected");
    // With both dates empty only the message about the beginning is expected: that date is checked
    // first, and the first failure ends the check.
    QTest::newRow("both emptied") << false << false << "E:Дата начала периода не может быть пустой!";
    QTest::newRow("end empty") << true << false << "E:Дата окончания периода не может быть пустой!";
}

void TestReportElectronMoney::emptyDatesRefused()
{
    QFETCH(bool, begin);
    QFETCH(bool, end);
    QFETCH(QString, expected);
    Env env;
    env.Fixture(kCmd);
    TFmFormInfoDateBeginEnd dialog;
    // The dialog opens on today's period; a date emptied afterwards is still refused.
    QCOMPARE(dialog.dtBegin->date(), QDate::currentDate());
    QCOMPARE(dialog.dtEnd->date(), QDate::currentDate());
    QCOMPARE(dialog.cbRoundType->currentIndex(), 0);
    // Both dates are emptied first and only the flagged ones set again, so "end empty" has a valid
    // beginning next to an emptied end.
    TFmFormInfoDateBeginEnd::ClearDate(dialog.dtBegin);
    TFmFormInfoDateBeginEnd::ClearDate(dialog.dtEnd);
    if (begin)
        dialog.dtBegin->setDate(QDate(2024, 1, 1));
    if (end)
        dialog.dtEnd->setDate(QDate(2024, 1, 31));
    dialog.btnSelect->click();
    QCOMPARE(env.Boxes(), QStringList{expected});
    // The fixture would have answered, so an empty list here shows that the dates are checked
    // before anything is sent.
    QVERIFY(env.Sent(kCmd).isEmpty());
}

void TestReportElectronMoney::periodAndRoundingSent()
{
    Env env;
    env.Fixture(kCmd);
    InstallTemplate(env);
    ModalGuard guard;
    int reports = 0;
    // Stands in for showing windows: it returns at once, so nothing blocks, and it counts only
    // report windows, not other dialogs.
    SetModalRunner([&](QDialog& d) {
        if (qobject_cast<TFmReportElectronMoney*>(&d))
            ++reports;
        return int(QDialog::Rejected);
    });
    TFmFormInfoDateBeginEnd dialog;
    // A preset of the period menu fills both edits.
    dialog.frDates->SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    // With the clock fixed at 15 March 2024 the preset does not depend on the day of the run. It
    // is checked only for filling the beginning, as the dates to be sent are set by hand below.
    dialog.frDates->miLastMonth->trigger();
    QVERIFY(!TFmFormInfoDateBeginEnd::IsEmptyDate(dialog.dtBegin));
    dialog.dtBegin->setDate(QDate(2024, 2, 1));
    dialog.dtEnd->setDate(QDate(2024, 2, 29));
    // The index of the choice goes out as it is: the third entry, index 2, becomes
    // rounding_type=2.
    dialog.cbRoundType->setCurrentIndex(2);
    QCOMPARE(dialog.cbRoundType->currentText(), QStringLiteral("Тыс. руб., в сотых долях"));
    dialog.btnSelect->click();
    const auto sent = env.Sent(kCmd);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().path, QStringLiteral("/semtra/statistics.py"));
    // The lists are compared in order, and the dates must be written year first: 29 February 2024
    // goes out as 2024-02-29.
    QCOMPARE(actiontest::OwnParams(sent.first()),
             (QStringList{QStringLiteral("date_start=2024-02-01"), QStringLiteral("date_end=2024-02-29"),
                          QStringLiteral("rounding_type=2")}));
    // A good answer opens the report window once. This needs the template installed above; without
    // it there would be a box and no window.
    QCOMPARE(reports, 1);
    QCOMPARE(env.Boxes(), QStringList());
}

void TestReportElectronMoney::refusalShown()
{
    Env env;
    // No template and no modal runner are set up here, since a refusal must end the work before
    // any report is opened.
    env.f.server->onCommand(kCmd, [](const standin::RecordedRequest&) {
        return standin::Answer::refusal(3, QStringLiteral("Нет данных за период"));
    });
    TFmFormInfoDateBeginEnd dialog;
    dialog.dtBegin->setDate(QDate(2024, 2, 1));
    dialog.dtEnd->setDate(QDate(2024, 2, 29));
    dialog.btnSelect->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Нет данных за период")});
    QVERIFY(dialog.result() != int(QDialog::Accepted));
}

void TestReportElectronMoney::tenRowsPerPlacement()
{
    Env env;
    env.Fixture(kCmd);
    InstallTemplate(env);
    const IResultCMDPtr answer = FetchAnswer(env);
    QVERIFY(answer);
    TFmReportElectronMoney report(answer);
    QVERIFY(report.LoadAndFill());
    QCOMPARE(env.Boxes(), QStringList());
    // Text() counts rows and columns from 0, so sheet row 32 is index 31 and row 41 is index 40.
    const TBiffSheet& first = report.Book().Sheet(0);
    // Rows 32–41 hold answer rows 1–10; the template's labels above and below stay.
    QCOMPARE(first.Text(30, 0), QStringLiteral("Группа пользователей"));
    QCOMPARE(first.Text(31, 0), QStringLiteral("Физические лица, неперсонифицированные"));
    QCOMPARE(first.Text(31, 2), QStringLiteral("1000.00"));
    QCOMPARE(first.Text(40, 0), QStringLiteral("Субагенты"));
    // The block ends at index 40. Further answer rows are dropped rather than written over the
    // template's row below, which stays empty.
    QCOMPARE(first.Text(41, 0), QString());
    QCOMPARE(first.Text(42, 0), QStringLiteral("Суммы в единицах, выбранных при запросе отчета."));
    // The fourth answer row has no first value: the template's cell stays empty, the rest in the same row.
    QCOMPARE(first.Text(34, 0), QString());
    // Answer row 4 goes to index 31 + 4 - 1 = 34. The missing first value neither shifts the other
    // columns nor moves the following row, which is at 35.
    QCOMPARE(first.Text(34, 1), QStringLiteral("7"));
    QCOMPARE(first.Text(34, 2), QStringLiteral("4000.03"));
    QCOMPARE(first.Text(35, 0), QStringLiteral("Индивидуальные предприниматели"));
    // The written cells keep the template's borders.
    QCOMPARE(first.Style(31, 2).top, TCellBorder::Thin);
    // Fewer rows than ten leave the remaining template rows untouched.
    const TBiffSheet& second = report.Book().Sheet(1);
    // On the second sheet the block starts at index 6, right below the heading at index 5.
    QCOMPARE(second.Text(6, 0), QStringLiteral("Физические лица"));
    QCOMPARE(second.Text(8, 4), QStringLiteral("0.00"));
    QCOMPARE(second.Text(9, 0), QString());
    QCOMPARE(second.Text(5, 4), QStringLiteral("Остаток"));

    report.resize(900, 560);
    report.svReport->SetCurrentSheet(0);
    report.show();
    QVERIFY(QTest::qWaitForWindowExposed(&report));
    // Scrolled only after the window is exposed, when the table has its real size, so that the
    // filled rows are in the picture.
    report.svReport->Table()->scrollTo(report.svReport->Model()->index(41, 0));
    actiontest::Shot(report, QStringLiteral("emoney-report.png"));
}

void TestReportElectronMoney::sourceTables()
{
    Env env;
    env.Fixture(kCmd);
    InstallTemplate(env);
    const IResultCMDPtr answer = FetchAnswer(env);
    TFmReportElectronMoney report(answer);
    QVERIFY(report.LoadAndFill());
    // click() ticks the box and runs its handler as a user would, although the window is not
    // shown.
    report.chkSource->click();
    QCOMPARE(env.Boxes(), QStringList());
    // The same cell reads 1000.00 from the plain table in tenRowsPerPlacement(), so the value
    // shows which of the two tables was used.
    QCOMPARE(report.Book().Sheet(0).Text(31, 2), QStringLiteral("100000"));
    // Reloaded afresh: rows beyond the source table show the template again.
    QCOMPARE(report.Book().Sheet(0).Text(35, 0), QString());
    // The source value keeps its single decimal, while the plain table has 82000.10 in this cell.
    QCOMPARE(report.Book().Sheet(1).Text(7, 2), QStringLiteral("82000.1"));
    // The second click unticks the box and goes back to the plain tables: index 35, empty a moment
    // ago, holds answer row 5 again.
    report.chkSource->click();
    QCOMPARE(report.Book().Sheet(0).Text(35, 0), QStringLiteral("Индивидуальные предприниматели"));
}

void TestReportElectronMoney::missingTableReported()
{
    // An answer without "inout_source": reported, the first sheet as in the template, the second filled.
    Env env;
    InstallTemplate(env);
    env.f.server->onCommand(kCmd, [](const standin::RecordedRequest&) {
        // Each sheet gets only one of its two tables: the first the plain one, the second the
        // "_source" one. So either state of the tick box misses exactly one table, and the other
        // sheet can still be filled.
        standin::Answer a;
        a.tables.append(freetest::Table(QStringLiteral("inout"), {"g", "n"}, {{"А", "1"}}));
        a.tables.append(freetest::Table(QStringLiteral("inout_between_wallets_source"), {"g", "n"}, {{"Б", "2"}}));
        return a;
    });
    TFmReportElectronMoney partial(FetchAnswer(env));
    // A missing table is no failure of the whole: the call reports it in a box and still returns
    // true.
    QVERIFY(partial.LoadAndFill());
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:") + env.Lang("message654") + QStringLiteral("inout_between_wallets")});
    // Emptied so that the next comparison sees only the box caused by the tick.
    env.messages->shown.clear();
    partial.chkSource->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:") + env.Lang("message654") + QStringLiteral("inout_source")});
    // The "А" written by the first fill is gone, because the tick starts again from the template
    // before it looks for the tables.
    QCOMPARE(partial.Book().Sheet(0).Text(31, 0), QString());
    QCOMPARE(partial.Book().Sheet(0).Text(30, 0), QStringLiteral("Группа пользователей"));
    QCOMPARE(partial.Book().Sheet(1).Text(6, 0), QStringLiteral("Б"));
}

void TestReportElectronMoney::savedWorkbookReadByXlrd()
{
    Env env;
    env.Fixture(kCmd);
    InstallTemplate(env);
    TFmReportElectronMoney report(FetchAnswer(env));
    QVERIFY(report.LoadAndFill());
    QTemporaryDir dir;
    // Saved once without and once with the extension. Both must end up as f259.xls: the first name
    // gets the extension added, and the second save replaces that file, so the folder holds one
    // entry.
    for (const char* name : {"f259", "f259.xls"}) {
        // The queued name answers the file dialog that the click opens, one name for each save.
        env.messages->files.enqueue(dir.filePath(QLatin1String(name)));
        report.btnSave->click();
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"f259.xls"});
    QString err;
    // The file is read by another library than the one that wrote it, so an error shared by the
    // program's own writer and reader cannot hide. The error text is shown if nothing could be
    // read.
    const QJsonObject book = reportkit::ReadWithXlrd(dir.filePath(QStringLiteral("f259.xls")), err);
    QVERIFY2(!book.isEmpty(), qPrintable(err));
    QCOMPARE(reportkit::XlrdCell(book, 0, 31, 0).value(QStringLiteral("v")).toString(),
             QStringLiteral("Физические лица, неперсонифицированные"));
    // Sheet, row and column count from 0: this is the last of the ten filled rows, at index 40, in
    // the fifth column.
    QCOMPARE(reportkit::XlrdCell(book, 0, 40, 4).value(QStringLiteral("v")).toString(), QStringLiteral("6000.09"));
    QCOMPARE(reportkit::XlrdCell(book, 0, 40, 4).value(QStringLiteral("borders")).toArray().at(1).toInt(), 2);
    QCOMPARE(reportkit::XlrdCell(book, 1, 7, 2).value(QStringLiteral("v")).toString(), QStringLiteral("82000.10"));
    QCOMPARE(reportkit::XlrdCell(book, 1, 5, 0).value(QStringLiteral("v")).toString(), QStringLiteral("Группа пользователей"));
}

void TestReportElectronMoney::missingTemplateOpensNothing()
{
    Env env;
    env.Fixture(kCmd);
    // Removing it makes sure that no template is there; for a file that does not exist, remove()
    // just returns false.
    QFile::remove(env.f.api->PathReport + TFmReportElectronMoney::TemplateName);
    ModalGuard guard;
    bool opened = false;
    // Any dialog at all sets the flag, so the test also notices a window other than the report.
    SetModalRunner([&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    // The answer itself is good here, so the missing file is the only reason for false.
    QVERIFY(!GetReportElectronMoney(FetchAnswer(env)));
    QVERIFY(!opened);
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Файл не найден: ") + env.f.api->PathReport
                                      + TFmReportElectronMoney::TemplateName});

    // The template gone while the window is open: ticking closes it with OK.
    InstallTemplate(env);
    TFmReportElectronMoney report(FetchAnswer(env));
    QVERIFY(report.LoadAndFill());
    // The template is read from disk again at each tick, not kept from the first fill, so deleting
    // it now makes the next reload fail.
    QFile::remove(TFmReportElectronMoney::TemplatePath());
    env.messages->shown.clear();
    report.chkSource->click();
    QCOMPARE(report.result(), int(QDialog::Accepted));
    // One box in all: the failed reload is reported once, and closing the window adds nothing.
    QCOMPARE(env.Boxes().size(), 1);
}

BREVANTO_QTEST(TestReportElectronMoney)

} // namespace tst_ReportElectronMoney

#include "tst_ReportElectronMoney.moc"
