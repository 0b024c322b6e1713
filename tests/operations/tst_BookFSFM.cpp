// The financial-monitoring book against the stand-in: the dates always sent, the empty list's text, the
// registration data of the row's user (one's own in the own mode), the printed book from the built-in layout
// fed from the list (read back from PDF by pdftotext) or from the per-user template, and the opener.

#include "ActionTestKit.h"

#include "core/local/UserKey.h"
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "operations/reports/BookFSFM.h"
#include "operations/reports/ReportsOpeners.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "shell/dialogs/DateField.h"
#include "tests/support/PdfText.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_BookFSFM {

using namespace actiontest;

namespace {

// Drives the ФСФМ book screen against a scripted server and checks the requests it sends, the rows
// its grid holds and the report it prints. Env is the session with its answers, either the fixture
// file or a handler that usually replies with ListOf's rows, and Screen() builds the form on top
// of it. The form is declared after its Env in the tests, so it is destroyed first, while the
// session still exists. Printing and the user dialog are caught by hooks placed in the session's
// print object and in the openers' registry, so the tests read what reaches those hooks.
const QString kCmd = QStringLiteral("adm_getlist_obligatory_control");

struct Env : Session
{
    // Scripted answers replace the list's file: the stand-in prefers a file to a handler.
    explicit Env(bool listFile = true)
    {
        // With false nothing is loaded, and the test registers its own handler before the first
        // Refresh.
        if (listFile)
            Fixture(kCmd);
    }

    // The form is really shown at a fixed size, because the tests that click need laid-out cells
    // and visible labels. Messages gathered while it is built and shown are dropped, so Boxes()
    // later holds just what the test itself caused.
    std::unique_ptr<TfmBookFSFM> Screen()
    {
        auto s = std::make_unique<TfmBookFSFM>(nullptr);
        s->resize(1200, 600);
        s->show();
        messages->shown.clear();
        return s;
    }
};

// The list answer with rows of the given user IDs (the other columns of the fixture's first two).
standin::Answer ListOf(const QStringList& ids)
{
    standin::AnswerTable t;
    t.name = QStringLiteral("obligatory_control");
    // Each name serves as both the field name and the caption.
    for (const char* c : {"num", "sum", "code", "zenk", "transact", "id"})
        t.columns.append({QLatin1String(c), QLatin1String(c)});
    // num counts from 1 while the endings of zenk and transact count from 0: two IDs give rows 1
    // and 2 with transact 5550100 and 5550101. An empty list still gives a table with all its
    // columns, just without rows.
    for (int i = 0; i < ids.size(); ++i)
        t.rows.append({QString::number(i + 1), QStringLiteral("100.00"), QStringLiteral("1001"),
                       QStringLiteral("4081781000000000000%1").arg(i), QStringLiteral("555010%1").arg(i), ids[i]});
    standin::Answer a;
    a.tables.append(t);
    return a;
}

} // namespace

// Qt Test runs every private slot as a test of its own. Each slot here builds a fresh Env, so the
// requests and boxes it counts are its own.
class TestBookFSFM : public QObject
{
    Q_OBJECT
private slots:
    // Unticked, the dates cannot be edited, yet both go out as the server expects them.
    void periodUntickedStillSendsDates()
    {
        Env env;
        auto s = env.Screen();
        QVERIFY(!s->chkPeriod->isChecked());
        QVERIFY(!s->dtpBegin->isEnabled() && !s->dtpEnd->isEnabled());
        s->dtpBegin->setDate(QDate(2024, 1, 10));
        s->dtpEnd->setDate(QDate(2024, 1, 12));
        // This is the first of two requests, sent while the box has never been ticked. The second
        // comes from actShow after a tick and an untick, so both routes and both histories of the
        // box are compared.
        QVERIFY(s->Refresh());
        s->chkPeriod->setChecked(true);
        QVERIFY(s->dtpBegin->isEnabled() && s->dtpEnd->isEnabled());
        s->chkPeriod->setChecked(false);
        QVERIFY(!s->dtpBegin->isEnabled());
        s->actShow->trigger();
        const auto sent = env.Sent(kCmd);
        // Exactly two, so ticking and unticking the period sends nothing by itself.
        QCOMPARE(sent.size(), 2);
        for (const auto& r : sent)
            QCOMPARE(OwnParams(r), (QStringList{"date_start=2024-01-10", "date_end=2024-01-12"}));
        // Two loads of the same three-row fixture still leave three rows: a reload replaces the
        // rows and does not append to them.
        QCOMPARE(s->DataSet()->RecordCount(), 3);
        QVERIFY(env.Boxes().isEmpty());
        Shot(*s, QStringLiteral("fsfm-book.png"));
    }

    void emptyPeriodShowsTheSearchText()
    {
        Env env(false);
        // The answer is a success with a table that has columns and no rows, so Refresh returns
        // true and no box appears.
        env.f.server->onCommand(kCmd, [](const standin::RecordedRequest&) { return ListOf({}); });
        auto s = env.Screen();
        QVERIFY(s->Refresh());
        QCOMPARE(s->DataSet()->RecordCount(), 0);
        // The label is found by its object name below the grid's viewport, so renaming it or
        // giving it another parent breaks this lookup.
        auto* empty = s->Grid()->View()->viewport()->findChild<QLabel*>(QStringLiteral("lblEmptyData"));
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("Поиск..."));
        QVERIFY(empty->isVisible());
        QVERIFY(env.Boxes().isEmpty());
    }

    // A double click opens the row's user; the logged-in user's own row in the own mode.
    void doubleClickOpensTheRowsUser()
    {
        Env env(false);
        QString reason;
        // The login comes before the screen because the own row is recognised by the ID of the
        // logged-in user, which GetID returns from here on.
        QVERIFY2(env.f.LogInWithKeyFile(reason), qPrintable(reason));
        const QString own = env.f.api->UserKey->GetID();
        QVERIFY(!own.isEmpty());
        env.f.server->onCommand(kCmd, [own](const standin::RecordedRequest&) {
            return ListOf({QStringLiteral("100000000000099"), own});
        });
        QList<TOpenArgs> opened;
        // Takes the dialog's place under its registered name: it records the arguments and reports
        // success, so no window opens.
        Openers().RegisterDialog(QStringLiteral("RegEditNew"), [&](QWidget*, const TOpenArgs& args) {
            opened << args;
            return true;
        });
        auto s = env.Screen();
        QVERIFY(s->Refresh());
        QTableView* view = s->Grid()->View();
        // Row 0 belongs to another user and row 1 to the logged-in one. The single click comes
        // before the double click, as with a real mouse, and the cell's rectangle is taken from
        // the view so that the events land inside the row.
        for (int row : {0, 1}) {
            const QRect cell = view->visualRect(view->model()->index(row, 1));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].value(QStringLiteral("uid")).toString(), QStringLiteral("100000000000099"));
        // admin is what tells the two modes apart: true for the other user's ID 100000000000099,
        // false for one's own.
        QCOMPARE(opened[0].value(QStringLiteral("admin")).toBool(), true);
        QCOMPARE(opened[1].value(QStringLiteral("uid")).toString(), own);
        QCOMPARE(opened[1].value(QStringLiteral("admin")).toBool(), false);
    }

    // Without "FSFM.fr3" the built-in book shows the list's rows: its first ten columns, the code, account and
    // transaction by name, the period and today.
    void builtInBookPrintsTheRows()
    {
        Env env;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
        // A template left in the report folder would be used in place of the built-in layout, so
        // it is removed before anything is printed.
        QFile::remove(env.f.api->PathReport + TfmBookFSFM::TemplateName);
        int shown = 0;
        // Printing ends in this hook, which writes the PDF and passes the export's result and
        // error text back to the screen. The counter shows that the button came through here.
        env.f.api->Print->ShowReport = [&](TReport& report, QString& err) {
            ++shown;
            return report.ExportToPdf(pdf, err);
        };
        auto s = env.Screen();
        s->dtpBegin->setDate(QDate(2024, 1, 10));
        s->dtpEnd->setDate(QDate(2024, 1, 12));
        QVERIFY(s->Refresh());

        // Rows are counted from 0. The col_N fields follow the grid's columns, while code, zenk
        // and transact are reached by name, and mFromDate has the same value on every row, which
        // is why row 1 serves as well as another.
        const TReportDataSourcePtr source = s->PrintSource();
        QCOMPARE(source->RowCount(), 3);
        QCOMPARE(source->Value(0, QStringLiteral("col_1")).toString(), QStringLiteral("1"));
        QCOMPARE(source->Value(0, QStringLiteral("col_6")).toString(), QStringLiteral("Смирнов Алексей Петрович"));
        // The sum as the grid shows it, in the program's form.
        QCOMPARE(source->Value(0, QStringLiteral("col_5")).toString(), QStringLiteral("650\u00A0000,00"));
        QCOMPARE(source->Value(0, QStringLiteral("col_10")).toString(), QStringLiteral("Крупная сумма"));
        QCOMPARE(source->Value(2, QStringLiteral("code")).toString(), QStringLiteral("6001"));
        QCOMPARE(source->Value(2, QStringLiteral("zenk")).toString(), QStringLiteral("40817810000000000303"));
        QCOMPARE(source->Value(2, QStringLiteral("transact")).toString(), QStringLiteral("5550103"));
        QCOMPARE(source->Value(1, QStringLiteral("mFromDate")).toString(), QStringLiteral("10.01.2024"));
        // The grid's order, not the answer's, decides the columns.
        s->Grid()->View()->horizontalHeader()->moveSection(6, 1);
        // The section at visual position 6 has moved to position 1, so the name that was col_6 is
        // now col_1. PrintSource() is called anew because the check needs a source built after the
        // move.
        QCOMPARE(s->PrintSource()->Value(0, QStringLiteral("col_1")).toString(),
                 QStringLiteral("Смирнов Алексей Петрович"));
        // Undoes the move, so that the book printed below has its usual column order.
        s->Grid()->View()->horizontalHeader()->moveSection(1, 6);

        s->btnPrint->click();
        QCOMPARE(shown, 1);
        QVERIFY2(env.Boxes().isEmpty(), qPrintable(env.Boxes().join(u'\n')));
        // The folder is created first because the copy cannot create it, and the old picture is
        // removed because QFile::copy does not overwrite an existing file.
        if (const QString shots = qEnvironmentVariable("BREVANTO_SHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            QFile::remove(QDir(shots).filePath(QStringLiteral("fsfm-book-print.pdf")));
            QFile::copy(pdf, QDir(shots).filePath(QStringLiteral("fsfm-book-print.pdf")));
        }
        // An empty text is reported as a missing tool before the contents are compared, so the
        // failure names that cause and not the first absent word.
        const QString text = testsupport::PdfLayoutText(pdf);
        if (text.isEmpty())
            QFAIL("pdftotext is missing: poppler-utils is not installed (scripts/install-deps installs it)");
        // The parts cover the title, the period, a column caption, cells of different rows and
        // today's date. Each is searched for separately, and a failure prints the part together
        // with the whole text.
        for (const QString& part : {QStringLiteral("Книга учета операций, переданных в ФСФМ"),
                                    QStringLiteral("за период с 10.01.2024 по 12.01.2024"), QStringLiteral("Комментарий"),
                                    QStringLiteral("5550101"), QStringLiteral("5550103"), QStringLiteral("40802810000000000202"),
                                    QStringLiteral("Повторная"), QStringLiteral("М.П."), QStringLiteral("40817810000000000101"),
                                    QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n") + text));
    }

    // The per-user template replaces the built-in layout; a broken one is refused with its reason.
    void ownTemplateIsUsed()
    {
        Env env;
        const QString path = env.f.api->PathReport + TfmBookFSFM::TemplateName;
        QDir().mkpath(env.f.api->PathReport);
        // Truncate matters for the second call: the short broken body must not keep the tail of
        // the longer first one. The file closes when the lambda ends, so the body is on disk
        // before the screen reads it.
        auto write = [&](const QByteArray& body) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(body);
        };
        // The name "own" is what later tells this template from the built-in one. Its band runs
        // over frxBookFSFM and mixes a field of the row with mCurDate.
        write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report name=\"own\" paper=\"A4\">"
              "<band type=\"masterdata\" source=\"frxBookFSFM\" height=\"6\">"
              "<text x=\"0\" y=\"0\" w=\"100\" h=\"6\">Своя [frxBookFSFM.transact] [mCurDate]</text></band></report>");
        auto s = env.Screen();
        QVERIFY(s->Refresh());
        TReport report;
        QString err;
        QVERIFY2(s->BuildReport(report, err), qPrintable(err));
        QCOMPARE(report.Template().name, QStringLiteral("own"));
        // Building and preparing are separate steps, each with its own failure and reason in err,
        // so the template has to pass both.
        QVERIFY2(report.Prepare(err), qPrintable(err));

        // The same screen goes on working: the template is read again at each print, so the
        // cut-off XML takes effect without a new form.
        write("<report");
        int shown = 0;
        // The comma counts the call first and then returns true. The count must stay 0, since a
        // template that cannot be read stops the print before this hook.
        env.f.api->Print->ShowReport = [&](TReport&, QString&) { return ++shown, true; };
        s->btnPrint->click();
        QCOMPARE(shown, 0);
        QCOMPARE(env.Boxes().size(), 1);
        QVERIFY(env.Boxes().first().startsWith(QStringLiteral("E:")));
        // Leaves the report folder without a template, so later prints from it are not affected.
        QFile::remove(path);
    }

    void openerMakesTheTab()
    {
        Env env;
        RegisterReportsOpeners();
        // One registration call has to provide all three report screens, and a failure prints the
        // missing name.
        for (const char* name : {"TfmBookFSFM", "TfmStNoPay", "TfmStMunicipal"})
            QVERIFY2(Openers().HasScreen(QLatin1String(name)), name);
        QWidget sheet;
        // Screen() returns a factory, which is then called with the sheet to build on. The pointer
        // is declared after sheet and so is destroyed first; in the other order a child widget
        // would already have gone with its parent.
        std::unique_ptr<TChildForm> screen(Openers().Screen(QStringLiteral("TfmBookFSFM"))(nullptr, &sheet, {}));
        QVERIFY(qobject_cast<TfmBookFSFM*>(screen.get()));
    }
};

BREVANTO_QTEST(TestBookFSFM)

} // namespace tst_BookFSFM

#include "tst_BookFSFM.moc"
