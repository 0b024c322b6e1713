// The agent report against the stand-in: the previous calendar month as the default period, the subdealer
// tree with each node's accounts, the request's form fields, the rows written at the marker with rows
// inserted, borders and formats, the keywords replaced (and those out of reach or without a value), the
// template without a marker, and the saved sheet read back with xlrd.

#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "operations/reports/StRepDealer.h"
#include "platform/workbook/SheetView.h"
#include "shell/dialogs/DateField.h"
#include "tests/operations/FreeTransactTestKit.h"
#include "tests/operations/ReportKit.h"
#include "tests/support/FormLoad.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_StRepDealer {

namespace {

using freetest::Env;

// The same ID is written into the key file and expected as the root of the subdealer tree, so the
// key and the tree's answer file must agree on it.
const QString kOwnId = QStringLiteral("710000000000001");
const QString kCmd = QStringLiteral("sub_get_agent_report");

// A session whose key carries the demo user's ID, the tree and the account lists answered.
struct DealerEnv : Env
{
    // Passing false leaves the report command without its file, so that a test can answer it with
    // a handler of its own.
    explicit DealerEnv(bool agentFixture = true)
    {
        testkey::KeyFields fields;
        fields.id = kOwnId.toLatin1();
        const QString keyFile = f.api->PathSettings + QStringLiteral("user.dat");
        // The key is written to a file and opened from it, so the ID the form sees has gone
        // through the real reading of a key. It is handed to the session before any form is built.
        testkey::WriteKeyFile(keyFile, fields);
        IUserKeyPtr key = CreateUserKey();
        QString reason;
        key->Open(keyFile, reason);
        key->SetLogin(f.Login);
        key->SetPassword(f.Password);
        key->SetAccessComands(testsupport::FixtureNumbers());   // what the fixture's own login grants
        f.api->UserKey = key;
        Fixture(QStringLiteral("sub_get_tree"));
        FixtureFrom(QStringLiteral("getlist_zenk"), QStringLiteral("users"));
        if (agentFixture)
            Fixture(kCmd);
    }
    // The template the screen reads; the shipped one when none is given.
    void Template(const TBiffWorkbook* book = nullptr)
    {
        const QString path = TfmStRepDealer::TemplatePath();
        QDir().mkpath(QFileInfo(path).path());
        // QFile::copy does not overwrite, so a template left at this path would stay in use
        // without this removal.
        QFile::remove(path);
        QString err;
        if (book)
            book->SaveAs(path, err);
        else
            QFile::copy(reportkit::SourcePath(QStringLiteral("resources/Template/report/DealerReport_ru.xls")), path);
    }
};

// Finds a node by the beginning of its text, at any depth; without the recursive flag only
// top-level items are searched. An unknown ID gives null, and making null the current item means
// that no node is chosen.
QTreeWidgetItem* NodeOf(QTreeWidget* tree, const QString& id)
{
    const auto found = tree->findItems(id, Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.value(0);
}

// Makes an answer of "count" rows and five columns. Row 1 is "Услуга 1", 1, 100.50, 1.05, 0.95 and
// row 4 has 400.50 as its sum. Amounts use a point, as opposed to the comma expected in the sheet.
// The row and column counts are set by hand next to the data and must match it.
uCMD_::TResultFields Rows(int count)
{
    uCMD_::TResultFields t;
    for (int i = 0; i < count; ++i)
        t.Data.append({QStringLiteral("Услуга %1").arg(i + 1), QString::number(i + 1), QStringLiteral("%1.50").arg(100 * (i + 1)),
                       QStringLiteral("1.05"), QStringLiteral("0.95")});
    t.RowCount = count;
    t.ColCount = 5;
    return t;
}

} // namespace

// The period and the table filling are checked through static methods without a session or a form.
// The other slots go through a DealerEnv and the form's own controls.
class TestStRepDealer : public QObject
{
    Q_OBJECT
private slots:
    void defaultPeriodIsThePreviousMonth_data();
    void defaultPeriodIsThePreviousMonth();
    void markerRowsInsertedAndFormatted();
    void treeAndAccounts();
    void reportBuiltSavedAndPrinted();
    void keywordsOutOfReachAndAbsent();
    void noMarkerInTheTemplate();
};

// The day is passed in, so the cases do not depend on the clock. They cover previous months of 28,
// 29, 30 and 31 days.
void TestStRepDealer::defaultPeriodIsThePreviousMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::newRow("1 May") << QDate(2024, 5, 1) << QDate(2024, 4, 1) << QDate(2024, 4, 30);
    QTest::newRow("3 March, non-leap") << QDate(2023, 3, 3) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    QTest::newRow("1 March, leap") << QDate(2024, 3, 1) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("15 June") << QDate(2024, 6, 15) << QDate(2024, 5, 1) << QDate(2024, 5, 31);
    // The previous month lies in the previous year, so the year must step back along with the
    // month. The day 31 must not leak into the result either.
    QTest::newRow("31 January") << QDate(2025, 1, 31) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
}

void TestStRepDealer::defaultPeriodIsThePreviousMonth()
{
    QFETCH(QDate, today);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    const auto [b, e] = TfmStRepDealer::DefaultPeriod(today);
    QCOMPARE(b, begin);
    QCOMPARE(e, end);
}

void TestStRepDealer::markerRowsInsertedAndFormatted()
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    s.SetText(11, 1, QStringLiteral("Шапка"));
    // The marker stands in column 3 while the table is expected from column 1: it fixes the row,
    // not the column.
    s.SetText(12, 3, QStringLiteral("<ReportByform>"));
    s.SetText(13, 1, QStringLiteral("Итого"));
    // A merged range below the marker shows that merges move along with the texts when rows are
    // inserted.
    s.Merge(TCellRange{13, 1, 13, 2});
    const uCMD_::TResultFields rows = Rows(4);
    // The marker's own row takes the first record, so four records need three new rows and row 13
    // becomes row 16.
    QCOMPARE(TfmStRepDealer::FillTable(s, &rows), TfmStRepDealer::TFill::Done);
    // Three rows inserted: what followed the marker moved down by three.
    QCOMPARE(s.Text(16, 1), QStringLiteral("Итого"));
    QCOMPARE(s.Merges().value(0).firstRow, 16);
    QCOMPARE(s.Text(11, 1), QStringLiteral("Шапка"));
    for (int i = 0; i < 4; ++i) {
        const int row = 12 + i;
        QCOMPARE(s.Text(row, 1), QStringLiteral("Услуга %1").arg(i + 1));
        // The decimal point of the answer becomes a comma: 100.50 is written as "100,50".
        QCOMPARE(s.Text(row, 3), QStringLiteral("%1,50").arg(100 * (i + 1)));
        QCOMPARE(s.Text(row, 5), QStringLiteral("0,95"));
        for (int col = 1; col <= 5; ++col) {
            const TBiffStyle st = s.Style(row, col);
            QCOMPARE(st.top, TCellBorder::Thin);
            QCOMPARE(st.bottom, TCellBorder::Thin);
            // The medium line is drawn just on the table's outer left and right edges. Inner
            // verticals and the top and bottom of each row are thin, the first and last rows
            // included.
            QCOMPARE(st.left, col == 1 ? TCellBorder::Medium : TCellBorder::Thin);
            QCOMPARE(st.right, col == 5 ? TCellBorder::Medium : TCellBorder::Thin);
            QCOMPARE(st.hAlign, col == 1 ? TCellHAlign::Left : TCellHAlign::Right);
            QCOMPARE(st.wrap, col == 1);
            // The number format is set on the name column too, although it holds text.
            QCOMPARE(st.numberFormat, QStringLiteral("0.00"));
        }
    }
    // The marker is gone; column 0 is no part of the table.
    QCOMPARE(s.Text(12, 0), QString());
    for (int r = 0; r < s.RowCount(); ++r)
        for (int c = 0; c < 6; ++c)
            QVERIFY(!s.Text(r, c).contains(QStringLiteral("<ReportByform>")));

    // No rows: nothing inserted, the marker cleared.
    TBiffSheet& t = book.AddSheet();
    t.SetText(5, 2, QStringLiteral("<ReportByform>"));
    t.SetText(6, 1, QStringLiteral("Итого"));
    // An empty answer is a case of its own: the usual count of rows to insert, records less one,
    // would be -1 here. The total must stay on row 6.
    const uCMD_::TResultFields none = Rows(0);
    QCOMPARE(TfmStRepDealer::FillTable(t, &none), TfmStRepDealer::TFill::Done);
    QCOMPARE(t.Text(5, 2), QString());
    QCOMPARE(t.Text(6, 1), QStringLiteral("Итого"));

    // A marker in column 0 or below row 900 is not found.
    TBiffSheet& u = book.AddSheet();
    u.SetText(3, 0, QStringLiteral("<ReportByform>"));
    u.SetText(900, 1, QStringLiteral("<ReportByform>"));
    // The four records are passed again, so it is the marker's place and not an empty answer that
    // gives NoMarker.
    QCOMPARE(TfmStRepDealer::FillTable(u, &rows), TfmStRepDealer::TFill::NoMarker);
}

void TestStRepDealer::treeAndAccounts()
{
    DealerEnv env;
    TfmStRepDealer screen(nullptr);
    // The tree and the first account list are there only after the form has been loaded, so this
    // comes before the checks.
    testsupport::Loaded(screen);
    QCOMPARE(screen.windowTitle(), QStringLiteral("Отчет агента"));
    QCOMPARE(screen.dtpBegin->date(), TfmStRepDealer::DefaultPeriod(QDate::currentDate()).first);
    QCOMPARE(screen.dtpEnd->date(), TfmStRepDealer::DefaultPeriod(QDate::currentDate()).second);
    QTreeWidgetItem* root = screen.tvSubdealers->topLevelItem(0);
    QVERIFY(root);
    QCOMPARE(root->text(0), kOwnId);
    QCOMPARE(root->childCount(), 2);
    // The root has no row of its own in the tree answer: the accounts come on line, for the logged-in user.
    QCOMPARE(env.Sent(QStringLiteral("getlist_zenk")).size(), 1);
    QCOMPARE(env.Param(QStringLiteral("getlist_zenk"), QStringLiteral("stat_code")), QStringLiteral("-1"));
    QCOMPARE(screen.cbZenk->count(), 6);
    // The caption joins the currency, the account, the balance in brackets and the name. The
    // balance has a no-break space between thousands, so the test spells it out.
    QCOMPARE(screen.cbZenk->itemText(0), QStringLiteral("RUB 100200300 (1\u00A0500,00) Основной"));
    // The value behind the caption is the bare account number, and that is what the request
    // carries.
    QCOMPARE(ComboGetValue(screen.cbZenk), QStringLiteral("100200300"));

    // This node's accounts came with the tree answer. Choosing it must fill the combo from there,
    // so the count of account requests stays at one.
    screen.tvSubdealers->setCurrentItem(NodeOf(screen.tvSubdealers, QStringLiteral("710000000000002")));
    QCOMPARE(screen.ChosenId(), QStringLiteral("710000000000002"));
    QCOMPARE(screen.cbZenk->count(), 2);
    // An account listed without a balance or a name shows just its currency and number, with no
    // empty brackets.
    QCOMPARE(screen.cbZenk->itemText(1), QStringLiteral("USD 40702840000000000012"));
    QCOMPARE(ComboGetValue(screen.cbZenk), QStringLiteral("40702810000000000011"));
    QCOMPARE(env.Sent(QStringLiteral("getlist_zenk")).size(), 1);
    QVERIFY(env.Sent(QStringLiteral("sub_getlist_zenk")).isEmpty());

    // A node of the tree without accounts listed shows none.
    screen.tvSubdealers->setCurrentItem(NodeOf(screen.tvSubdealers, QStringLiteral("710000000000003")));
    QCOMPARE(screen.cbZenk->count(), 0);

    // The tick for subdealers greys out the choice of account and removing it gives the choice
    // back.
    screen.chkSubdealer->setChecked(true);
    QVERIFY(!screen.cbZenk->isEnabled());
    screen.chkSubdealer->setChecked(false);
    QVERIFY(screen.cbZenk->isEnabled());

    // Without a chosen node nothing is sent.
    screen.tvSubdealers->setCurrentItem(nullptr);
    // With no current node the user gets an error box and the command is not sent, even though a
    // period is set.
    screen.btnShow->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:") + env.Lang("message426")});
    QVERIFY(env.Sent(kCmd).isEmpty());
}

void TestStRepDealer::reportBuiltSavedAndPrinted()
{
    DealerEnv env;
    env.Template();
    TfmStRepDealer screen(nullptr);
    testsupport::Loaded(screen);
    // Choosing the node also makes its first account the current one; that account is the "zenk"
    // expected in the request below.
    screen.tvSubdealers->setCurrentItem(NodeOf(screen.tvSubdealers, QStringLiteral("710000000000002")));
    screen.dtpBegin->setDate(QDate(2024, 1, 1));
    screen.dtpEnd->setDate(QDate(2024, 1, 31));
    // The tick disables the account combo, yet the request still carries the account next to
    // sub=1.
    screen.chkSubdealer->setChecked(true);
    screen.btnShow->click();
    QCOMPARE(env.Boxes(), QStringList());
    QVERIFY(screen.ShowMain);
    const auto sent = env.Sent(kCmd);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(actiontest::OwnParams(sent.first()),
             (QStringList{QStringLiteral("date_start=2024-01-01"), QStringLiteral("date_end=2024-01-31"),
                          QStringLiteral("uid=710000000000002"), QStringLiteral("zenk=40702810000000000011"),
                          QStringLiteral("sub=1")}));

    const TBiffSheet& s = screen.Book().Sheet(0);
    // The table at the marker (row 12), the total moved below the four rows.
    QCOMPARE(s.Text(11, 1), QStringLiteral("Мобильная связь"));
    QCOMPARE(s.Text(14, 1), QStringLiteral("Переводы"));
    QCOMPARE(s.Text(12, 3), QStringLiteral("87\u00A0500,50"));
    QCOMPARE(s.Text(15, 1), QStringLiteral("Итого"));
    QCOMPARE(s.Text(15, 3), QStringLiteral("171\u00A0500,50"));
    QCOMPARE(s.Text(15, 5), QStringLiteral("1\u00A0457,76"));
    QCOMPARE(s.Text(0, 1), QStringLiteral("Платежная система «Бреванто»"));
    // Keywords are replaced inside longer text, and one cell may hold several: here the agent's
    // name and both dates of the period.
    QCOMPARE(s.Text(1, 1), QStringLiteral("Отчет агента ООО «Ромашка» за период с 01.01.2024 по 31.01.2024"));
    QCOMPARE(s.Text(3, 1), QStringLiteral("Агент: Общество с ограниченной ответственностью «Ромашка», ID 710000000000002, "
                                          "регион: Республика Татарстан"));
    // The same amount stands in the line twice, once in figures and once in words.
    QCOMPARE(s.Text(5, 1), QStringLiteral("Остаток на начало периода: 10\u00A0000,00") + QStringLiteral(" (десять тысяч рублей 00 копеек)"));
    // These words spell the 1 457,76 of the total row, so the two cells must be kept in step when
    // the answer file changes.
    QCOMPARE(s.Text(19, 1), QStringLiteral("Вознаграждение агента без НДС: одна тысяча четыреста пятьдесят семь рублей 76 копеек"));
    QCOMPARE(s.Text(25, 1), QStringLiteral("Дата составления: ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // A "<" still in the sheet would be a keyword that got no replacement; the message prints the
    // cell so that it can be named.
    for (int r = 0; r < s.RowCount(); ++r)
        for (int c = 0; c < 6; ++c)
            QVERIFY2(!s.Text(r, c).contains(u'<'), qPrintable(s.Text(r, c)));

    // Changing the period takes ShowMain down, since the sheet no longer matches the controls. The
    // built sheet itself stays and is exported below without another request.
    screen.dtpEnd->setDate(QDate(2024, 2, 1));
    QVERIFY(!screen.ShowMain);

    QTemporaryDir dir;
    // The queued name is the answer to the save dialog, so it must be there before the click. It
    // has no extension; the form is expected to add ".xls".
    env.messages->files.enqueue(dir.filePath(QStringLiteral("agent")));
    screen.btnExport->click();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"agent.xls"});
    QString err;
    // The saved file is read by xlrd and not by the project's own workbook code, so an error
    // shared by its writer and reader cannot hide.
    const QJsonObject book = reportkit::ReadWithXlrd(dir.filePath(QStringLiteral("agent.xls")), err);
    QVERIFY2(!book.isEmpty(), qPrintable(err));
    const QJsonObject first = reportkit::XlrdCell(book, 0, 13, 1);
    QCOMPARE(first.value(QStringLiteral("v")).toString(), QStringLiteral("Интернет и телевидение"));
    // The numbers are left, right, top, bottom, with 2 for a medium line and 1 for a thin one. The
    // first column has the medium line on its left, the last column on its right.
    QCOMPARE(first.value(QStringLiteral("borders")).toArray(), (QJsonArray{2, 1, 1, 1}));
    QVERIFY(first.value(QStringLiteral("wrap")).toBool());
    QCOMPARE(first.value(QStringLiteral("halign")).toInt(), 1);   // left
    const QJsonObject last = reportkit::XlrdCell(book, 0, 13, 5);
    QCOMPARE(last.value(QStringLiteral("borders")).toArray(), (QJsonArray{1, 2, 1, 1}));
    QCOMPARE(last.value(QStringLiteral("halign")).toInt(), 3);    // right
    QCOMPARE(last.value(QStringLiteral("format")).toString(), QStringLiteral("0.00"));
    QCOMPARE(reportkit::XlrdCell(book, 0, 15, 3).value(QStringLiteral("v")).toString(), QStringLiteral("171\u00A0500,50"));

    // The sheet's print.
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file needs no printer on the machine that runs the tests.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("agent.pdf")));
    QVERIFY2(screen.ssReport->Print(printer, err), qPrintable(err));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("agent.pdf"))).size() > 1000);

    screen.resize(1200, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    actiontest::Shot(screen, QStringLiteral("agent-report.png"));
}

void TestStRepDealer::keywordsOutOfReachAndAbsent()
{
    DealerEnv env(false);
    // The answer gives a value for itogo_sum but none for region, and four records so that three
    // rows are inserted.
    env.f.server->onCommand(kCmd, [](const standin::RecordedRequest&) {
        standin::Answer a;
        a.value(QStringLiteral("itogo_sum"), QStringLiteral("12.50"));
        a.tables.append(freetest::Table(QStringLiteral("report"), {"a", "b", "c", "d", "e"},
                                        {{"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"},
                                         {"1", "2", "3", "4", "5"}}));
        return a;
    });
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    s.SetText(2, 2, QStringLiteral("<ReportByform>"));
    // Four answer rows: rows 0 to 44 are looked at after the three inserted.
    s.SetText(41, 1, QStringLiteral("сумма <itogo_sum>, регион «<region>»"));
    // The insertion moves this cell from row 42 to 45 and the next from 43 to 46, past the last
    // row looked at, so both must keep their keyword. The text above ends on row 44 and is still
    // replaced.
    s.SetText(42, 5, QStringLiteral("<itogo_sum>"));
    s.SetText(43, 6, QStringLiteral("<itogo_sum>"));
    env.Template(&book);
    TfmStRepDealer screen(nullptr);
    testsupport::Loaded(screen);
    // No node is chosen by hand: the root is already current once the form is loaded, so the click
    // is accepted.
    screen.btnShow->click();
    QCOMPARE(env.Boxes(), QStringList());
    const TBiffSheet& out = screen.Book().Sheet(0);
    // The amount gets its comma, and a keyword without a value becomes empty text while the quotes
    // around it stay.
    QCOMPARE(out.Text(44, 1), QStringLiteral("сумма ") + QStringLiteral("12,50") + QStringLiteral(", регион «»"));
    QCOMPARE(out.Text(45, 5), QStringLiteral("<itogo_sum>"));
    QCOMPARE(out.Text(46, 6), QStringLiteral("<itogo_sum>"));
}

void TestStRepDealer::noMarkerInTheTemplate()
{
    DealerEnv env;
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    // This keyword is known and within reach, so finding it untouched afterwards shows that
    // nothing is replaced once the marker is missing.
    s.SetText(0, 1, QStringLiteral("<system_name>"));
    // A marker does exist, but on row 900, which the search does not reach; it counts as absent.
    s.SetText(900, 1, QStringLiteral("<ReportByform>"));
    env.Template(&book);
    TfmStRepDealer screen(nullptr);
    testsupport::Loaded(screen);
    screen.btnShow->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:") + env.Lang("message425")});
    // A failed report must not leave ShowMain up.
    QVERIFY(!screen.ShowMain);
    // The sheet keeps the loaded template.
    QCOMPARE(screen.Book().Sheet(0).Text(0, 1), QStringLiteral("<system_name>"));

    // No template at all: the load error reaches the user.
    QFile::remove(TfmStRepDealer::TemplatePath());
    // The first click's error is dropped, so the single box counted below belongs to the second
    // click.
    env.messages->shown.clear();
    screen.btnShow->click();
    QCOMPARE(env.Boxes().size(), 1);
    QVERIFY(env.Boxes().first().startsWith(QStringLiteral("E:")));
}

BREVANTO_QTEST(TestStRepDealer)

} // namespace tst_StRepDealer

#include "tst_StRepDealer.moc"
