// The financial statistics list against the stand-in: the request its filters make, the totals through the
// screen, the colour overrides and widths on close, and the program-list worker.

#include "core/answers/AnswerParser.h"
#include "core/local/ConfigKRV.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/Face.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "operations/OperationsOpeners.h"
#include "operations/finstat/FinStOnline.h"
#include "operations/finstat/OperationListKit.h"
#include "operations/finstat/ProgramListThread.h"
#include "operations/finstat/TransactColors.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FinStOnline {

namespace {

// The path is relative to the server's fixture folder. A file that does not open gives empty bytes
// and no error, so a wrong name shows up only where the content is parsed.
QByteArray ReadFixture(const QString& relative)
{
    QFile f(QDir(standin::Server::fixturesFolder()).filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each column's two texts are both set to the same name. The cells of a row are matched by
// position, so every row must follow the order of the columns.
standin::AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    standin::AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    return t;
}

// Amount text without grouping, "." as separator.
QString Plain(const QString& text)
{
    // The last separator is the decimal one; the others group thousands.
    QString out;
    // Index in the output, not in the input, where the decimal point belongs. Each separator
    // overwrites it, so the last one wins: "1,234.50" sets 1, then 4, and the digits 123450 become
    // "1234.50".
    int decimals = -1;
    for (QChar c : text)
        if (c.isDigit() || c == u'-')
            out += c;
        else if (c == u',' || c == u'.')
            decimals = int(out.size());
    // Text without any separator stays a whole number; no ".00" is added.
    if (decimals >= 0)
        out.insert(decimals, u'.');
    return out;
}

// The surroundings of one test: a logged-in service, a recorder in place of message boxes, the
// keyword tables and prepared answers for the commands the screen sends. The message service is
// global, so only one Env should exist at a time.
struct Env
{
    explicit Env(bool listFixture = true)
    {
        // A failed login is only logged; the test carries on and fails at its own checks, with
        // this warning as the explanation.
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        // Installed after the login, so messages from the login are not among those the tests
        // count.
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        IResultCMDPtr res;
        QString err;
        // The keywords are parsed straight from the file into the api's tables. No request is made
        // for them, so they do not appear in the server's log.
        ParseXML(QStringLiteral("getlist_keywords"), nullptr, QString(),
                 ReadFixture(QStringLiteral("standin/dictionaries/getlist_keywords.xml")), res, err);
        if (res) {
            res->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, err);
            res->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, err);
        }
        // A fixture answer takes precedence over a handler: tests that answer the list themselves go without it.
        if (listFixture)
            f.server->onCommandFixture(QStringLiteral("getlist_finoperation"),
                                       QStringLiteral("standin/operations/getlist_finoperation.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_program"), QStringLiteral("standin/operations/getlist_program.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
        // Answers with a single command row; its code is the one the last test gives to the key it
        // creates.
        f.server->onCommand(QStringLiteral("getlist_cmd"), [](const standin::RecordedRequest&) {
            standin::Answer a;
            a.tables = {Table(QStringLiteral("cmd"), {"code", "cmd", "description"}, {{"41011", "fin", "Платеж"}})};
            return a;
        });
    }
    ~Env()
    {
        // The body of the destructor runs before the members are destroyed, so the workers still
        // find the service alive while they finish. After ten seconds it warns and goes on.
        if (!QTest::qWaitFor([] { return TThreadFinOperation::Running() == 0; }, 10000))
            qWarning("a worker is still running");
        // Puts the ordinary message service back, or later tests would go on writing into this
        // recorder.
        ui::setMessageService(ui::qtMessageService());
    }

    // Keeps the order of sending, so last() is the latest load. The list is a copy: requests that
    // arrive afterwards are not in it.
    QList<standin::RecordedRequest> Requests(const QString& cmd) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : f.server->requests())
            if (r.cmd() == cmd)
                out << r;
        return out;
    }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Looks for the width key anywhere in the saved layout file. A file that is absent or cannot be
// opened counts as no width saved.
bool AnyWidthSaved()
{
    const TGridLayout layout(TFace::LayoutFolder());
    QFile f(layout.FieldsFile());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return QString::fromUtf8(f.readAll()).contains(QStringLiteral("Wdth="));
}

} // namespace

// Each test creates its Env before the screen or main window, so these are destroyed first and Env
// then waits for workers they left behind.
class TestFinStOnline : public QObject
{
    Q_OBJECT
private slots:
    void loadParameters();
    void totalsThroughTheScreen();
    void totalsWithoutTypeLocalOrWithUnreadableSum_data();
    void totalsWithoutTypeLocalOrWithUnreadableSum();
    void closeWithoutLoadingWritesColoursOnly();
    void widthsKeptAcrossLoadsAndOverrideSaved();
    void titleClickSortsDescendingThenFlips();
    void programListSlowAnswer();
    void programListTabClosedFirst();
    void programListFailureShown();
    void openedWithFiltersFromAnotherScreen();
};

// Three loads in a row on one screen: nothing ticked, two statuses with an amount range, and an
// amount that cannot be read. The request counts carry over from one to the next.
void TestFinStOnline::loadParameters()
{
    Env env;
    TfmFinStOnline screen(nullptr);
    testsupport::Loaded(screen);
    QCOMPARE(screen.clbStatus->count(), 7);
    // An empty text and one of blanks only are both "not set" and must both reach the server as
    // "-1".
    screen.FTypeLocal.zenk.clear();
    screen.FTypeLocal.card_index = QStringLiteral("   ");
    screen.chkAllSubdealers->setChecked(true);
    screen.edtLimit->SetValue(*Decimal::fromInt(1000));
    QVERIFY(screen.Refresh());
    const auto sent = env.Requests(QStringLiteral("getlist_finoperation"));
    QCOMPARE(sent.size(), 1);
    const standin::RecordedRequest& r = sent.first();
    // With no status ticked, all seven codes are sent in the order of the list, instead of an
    // empty value.
    QCOMPARE(r.param(QStringLiteral("done")), QStringLiteral("0,1,2,3,-1,-2,-3"));
    QCOMPARE(r.param(QStringLiteral("zenk")), QStringLiteral("-1"));
    QCOMPARE(r.param(QStringLiteral("index_card")), QStringLiteral("-1"));
    QCOMPARE(r.param(QStringLiteral("subdealers")), QStringLiteral("all"));
    QCOMPARE(r.param(QStringLiteral("num_limit")), QStringLiteral("1000"));
    QCOMPARE(r.param(QStringLiteral("is_limit")), QStringLiteral("1"));
    QCOMPARE(r.param(QStringLiteral("sum")), QStringLiteral("-1"));
    // This parameter must be left out altogether; an empty value would not pass.
    QVERIFY(!r.has(QStringLiteral("stat_40905")));
    // The obligatory columns are asked for whatever list is in force.
    for (const char* name : {"transact", "done", "typelocal", "sum", "dcomiss", "pcomiss", "itogo"})
        QVERIFY2(r.param(QStringLiteral("list_fields")).split(u',').contains(QLatin1String(name)), name);

    // Ticked statuses only; the amount condition from the record.
    screen.clbStatus->item(1)->setCheckState(Qt::Checked);
    // Positions follow the order seen in the first request, 0,1,2,3,-1,-2,-3: items 1 and 4 are
    // therefore "1" and "-1".
    screen.clbStatus->item(4)->setCheckState(Qt::Checked);
    // With this condition both bounds are used, so 10 and 20 become "between 10 and 20"; in the
    // first load, without an amount, the same parameter was "-1".
    screen.FTypeLocal.sum_type = QStringLiteral("7");
    screen.FTypeLocal.sum = QStringLiteral("10");
    screen.FTypeLocal.sum2 = QStringLiteral("20");
    QVERIFY(screen.Refresh());
    // Taken by value because Requests returns a temporary list; a reference to its last element
    // would dangle after this statement.
    const standin::RecordedRequest second = env.Requests(QStringLiteral("getlist_finoperation")).last();
    QCOMPARE(second.param(QStringLiteral("done")), QStringLiteral("1,-1"));
    QCOMPARE(second.param(QStringLiteral("sum")), QStringLiteral("between 10 and 20"));

    // An amount that does not read stops the load before anything is sent.
    screen.FTypeLocal.sum = QStringLiteral("10; drop");
    // The text starts with a number but does not end as one. Refresh must return false, the
    // request count must stay at 2 and the user must get a message.
    QVERIFY(!screen.Refresh());
    QCOMPARE(env.Requests(QStringLiteral("getlist_finoperation")).size(), 2);
    QVERIFY(!env.messages->shown.isEmpty());
}

// Checks the totals as the user reads them, from the fixture's ten operations through loading and
// summing to the formatted text.
void TestFinStOnline::totalsThroughTheScreen()
{
    Env env;
    TfmFinStOnline screen(nullptr);
    testsupport::Loaded(screen);
    QVERIFY(screen.Refresh());
    QCOMPARE(screen.DataSet()->RecordCount(), 10);
    QStringList got;
    for (const QString& t : screen.TotalsTexts())
        got << Plain(t);
    // Successful: payments, dealer, system, written off, to receiver; receipts, system, to account. Then the
    // unsuccessful ones in the same order.
    const QStringList expected{"4950.75", "49.50", "24.75", "4901.25", "4876.50", "12000.00", "120.00", "11880.00",
                               "2600.15", "26.00", "13.00", "2574.15", "2561.15", "500.00",   "5.00",   "495.00"};
    // Compared after Plain so that grouping and separators do not matter here; the exact form is
    // checked once, on the first text below.
    QCOMPARE(got, expected);
    // Shown as the grid shows amounts.
    QCOMPARE(screen.TotalsTexts().at(0).trimmed(), QString(QStringLiteral("4") + QChar(0x00A0) + QStringLiteral("950,75")));
    // No note is expected, since the columns the totals need were all there and each amount could
    // be read.
    QCOMPARE(screen.ProgramStateText(), QString());
    QVERIFY(screen.miDetails->isEnabled());
    QVERIFY(screen.btnColor->isEnabled());

    // A look at the screen with a recoloured row and a selected one.
    if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
        screen.resize(1400, 640);
        screen.show();
        // SetRowColor works on the current row, so row 6 is made current first, and row 0
        // afterwards to be the selected one in the picture.
        screen.DataSet()->SetRecNo(6);
        screen.SetRowColor(QColor(0x80, 0xC0, 0xFF));
        screen.DataSet()->SetRecNo(0);
        QTest::qWait(100);
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        screen.grab().save(QStringLiteral("/tmp/shots/finstat-list.png"));
    }
}

// Each case gives the columns and rows of the answer, the expected first total, and the start of
// the note on the screen. An empty start means that the wording is not compared, though a note
// must still be there.
void TestFinStOnline::totalsWithoutTypeLocalOrWithUnreadableSum_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("firstPayments");
    QTest::addColumn<QString>("stateStarts");
    // Without this column the 100.00 cannot be placed among payments or receipts, so the first
    // total stays 0.00 and the note names the column that is switched off.
    QTest::newRow("no typelocal") << QStringList{"transact", "done", "sum", "dcomiss", "pcomiss"}
                                  << QList<QStringList>{{"1", "1", "100.00", "1.00", "0.50"}} << QStringLiteral("0.00")
                                  << QStringLiteral("В настройке столбцов выключен столбец");
    // "abc" counts as 0 and does not stop the sum: 0 and 40.00 give 40.00.
    QTest::newRow("unreadable sum") << QStringList{"transact", "done", "typelocal", "sum", "dcomiss", "pcomiss"}
                                    << QList<QStringList>{{"1", "1", "Расход", "abc", "1.00", "0.50"},
                                                          {"2", "1", "Расход", "40.00", "1.00", "0.50"}}
                                    << QStringLiteral("40.00") << QString();
    // The pop-up's note on the missing "done" joins the totals' note instead of replacing it.
    QTest::newRow("unreadable sum, no done") << QStringList{"transact", "typelocal", "sum", "dcomiss", "pcomiss"}
                                             << QList<QStringList>{{"1", "Расход", "abc", "1.00", "0.50"}}
                                             << QStringLiteral("0.00")
                                             << QStringLiteral("Суммы, не прочитанные как число, посчитаны как 0: 1");
}

void TestFinStOnline::totalsWithoutTypeLocalOrWithUnreadableSum()
{
    QFETCH(QStringList, columns);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, firstPayments);
    QFETCH(QString, stateStarts);
    // The list fixture is left out here, as it would win over the handler set next and the
    // prepared rows would never arrive.
    Env env(false);
    // Columns and rows are captured by reference. Both are declared before Env, so they outlive
    // the server that calls this handler.
    env.f.server->onCommand(QStringLiteral("getlist_finoperation"), [&](const standin::RecordedRequest&) {
        standin::Answer a;
        a.tables = {Table(QStringLiteral("finoperation"), columns, rows)};
        return a;
    });
    TfmFinStOnline screen(nullptr);
    testsupport::Loaded(screen);
    QVERIFY(screen.Refresh());
    // A missing column or unreadable amount must not break off the load: the list counts as shown
    // and has all its rows.
    QVERIFY(screen.FIsShow);
    QCOMPARE(screen.DataSet()->RecordCount(), rows.size());
    QCOMPARE(Plain(screen.TotalsTexts().first()), firstPayments);
    QVERIFY(!screen.ProgramStateText().isEmpty());
    if (!stateStarts.isEmpty())
        QVERIFY2(screen.ProgramStateText().startsWith(stateStarts), qPrintable(screen.ProgramStateText()));
    // Kept as the starting point for the two checks below: the same note must not be added twice,
    // and a different one must be appended to it.
    const QString noted = screen.ProgramStateText();
    if (!columns.contains(QStringLiteral("typelocal"))) {
        // "Подробности" names the same column again: the note stands once.
        screen.miDetailsClick();
        QCOMPARE(screen.ProgramStateText(), noted);
    }
    if (!columns.contains(QStringLiteral("done"))) {
        screen.UpdateActions(true);
        // The space is part of the check: the new note follows the old one after a single space,
        // and the old text stays at the front unchanged.
        QVERIFY2(screen.ProgramStateText().startsWith(noted + QLatin1Char(' ')), qPrintable(screen.ProgramStateText()));
        QVERIFY(screen.ProgramStateText().contains(QStringLiteral("\"Признак завершения\"")));
    }
}

// A screen closed before any list was loaded has no columns to measure, so it may write its
// colours but no widths.
void TestFinStOnline::closeWithoutLoadingWritesColoursOnly()
{
    Env env;
    const QString file = TransactColors::FileName();
    // Removes what an earlier run may have left, so that the file found later was certainly
    // written by this close.
    QFile::remove(file);
    {
        TfmFinStOnline screen(nullptr);
        testsupport::Loaded(screen);
        screen.show();
        screen.close();
    }
    QVERIFY(QFileInfo::exists(file));
    IHybridArrayPtr map;
    QString reason;
    // The file must be readable even with no overrides in it: an empty map is a valid content, not
    // an error.
    QVERIFY(TransactColors::Load(file, map, reason));
    QCOMPARE(map->GetCount(), 0);
    QVERIFY(!AnyWidthSaved());
}

// The counterpart of the test above: after a load the widths are written on close, and the colour
// set by the user survives into a new screen.
void TestFinStOnline::widthsKeptAcrossLoadsAndOverrideSaved()
{
    Env env;
    const QString file = TransactColors::FileName();
    {
        TfmFinStOnline screen(nullptr);
        testsupport::Loaded(screen);
        screen.resize(1200, 600);
        screen.show();
        QVERIFY(screen.Refresh());
        const int name = screen.Grid()->FindColumn(QStringLiteral("name_pay"));
        QVERIFY(name >= 0);
        screen.Grid()->SetColumnWidth(name, 177);
        // The second load brings the columns again; the width set by hand must not fall back to
        // the default.
        QVERIFY(screen.Refresh());
        QCOMPARE(screen.Grid()->ColumnWidth(name), 177);

        // A local colour for the current row's operation.
        screen.DataSet()->SetRecNo(2);
        const QString transact = screen.CurrentValue(QStringLiteral("transact"));
        // Black is the edge case, as its stored value is 0 and must still be kept as an entry
        // rather than dropped as "no colour".
        screen.SetRowColor(QColor(0, 0, 0));
        // The key is the letter T followed by the operation number, so the colour belongs to the
        // operation and not to a row.
        QCOMPARE(screen.FTransactColors->GetItems(QStringLiteral("T") + transact).toString(), QStringLiteral("0"));
        screen.close();
    }
    // Checked after the block, when the screen has been both closed and destroyed.
    QVERIFY(AnyWidthSaved());
    IHybridArrayPtr map;
    QString reason;
    QVERIFY(TransactColors::Load(file, map, reason));
    QCOMPARE(map->GetItems(QStringLiteral("T1000000000000103")).toString(), QStringLiteral("0"));
    // A new screen reads them back.
    TfmFinStOnline again(nullptr);
    testsupport::Loaded(again);
    QCOMPARE(again.FTransactColors->GetItems(QStringLiteral("T1000000000000103")).toString(), QStringLiteral("0"));
}

// Sorts with real clicks on the header and checks what must move with the rows and what must not:
// colours, current operation, totals, marker, and the wait window during the sort.
void TestFinStOnline::titleClickSortsDescendingThenFlips()
{
    Env env;
    // The slot below uses this window without a check, so its existence is settled first.
    QVERIFY(env.f.api->fmWaitMiniApi);
    TfmFinStOnline screen(nullptr);
    testsupport::Loaded(screen);
    screen.resize(1400, 600);
    screen.show();
    // The clicks are aimed by the header's geometry, which can be relied on only once the window
    // is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QVERIFY(screen.Refresh());
    const QStringList totals = screen.TotalsTexts();
    TGrid& grid = *screen.Grid();
    QHeaderView* header = grid.View()->horizontalHeader();

    // Whether the wait window covered the sort, seen when the rows move.
    QStringList waits;
    // This signal comes just before the rows are rearranged, which is the moment the wait window
    // should be up. Each sort adds one entry, so the list also counts the sorts.
    connect(grid.Model(), &QAbstractItemModel::layoutAboutToBeChanged, &screen, [&] {
        TfmWaitMini* w = env.f.api->fmWaitMiniApi;
        waits << (w->isVisible() ? w->StatusText() : QStringLiteral("hidden"));
    });
    // A real click on the title, as the operator makes it.
    const auto click = [&](const QString& name) {
        const int field = grid.FindColumn(name);
        // A failed check in this lambda returns from the lambda only; the test goes on and later
        // comparisons may fail as a consequence.
        QVERIFY2(field >= 0, qPrintable(name));
        // Model columns are not numbered like the fields of the table, so the field index has to
        // be converted before it is used in the view.
        const int section = TMemTableModel::ColumnOfField(field);
        // A section outside the viewport cannot be hit, so it is scrolled into view before its
        // position is taken.
        grid.View()->scrollTo(grid.Model()->index(0, section));
        // A hidden section has zero width and no point to click on.
        QVERIFY2(header->sectionSize(section) > 0, qPrintable(name));
        // Aims at the middle of the title, away from the edges, where a press would start resizing
        // the column instead of sorting.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    };
    const auto column = [&](const QString& name) {
        QStringList out;
        for (int row = 0; row < screen.DataSet()->RecordCount(); ++row)
            out << screen.Value(row, name);
        return out;
    };
    const auto marker = [&](const QString& name) { return grid.SortMarker(grid.FindColumn(name)); };

    // A local colour that must stay with its operation, and a current operation that must stay current.
    screen.DataSet()->SetRecNo(2);
    screen.SetRowColor(QColor(0x10, 0x20, 0x30));
    screen.DataSet()->SetRecNo(0);
    // Row 0 is current when the sorting starts; its number is kept to recognise it wherever it
    // moves.
    const QString current = screen.CurrentValue(QStringLiteral("transact"));

    // Amounts by value, largest first; the same title again flips the order.
    click(QStringLiteral("itogo"));
    // The figures tell sorting by value from sorting by text: as text, "754.00" would come before
    // "3468.00" in descending order.
    const QStringList largestFirst{"9900.00", "3468.00", "1980.00", "1507.50", "1206.00",
                                   "754.00",  "495.00",  "301.50",  "251.25",  "100.40"};
    // Brings every cell to two decimals, so 1507.5 and 1507.50 compare as equal and only the order
    // is tested.
    const auto amounts = [&] {
        QStringList out;
        for (const QString& v : column(QStringLiteral("itogo")))
            out << QString::number(v.toDouble(), 'f', 2);
        return out;
    };
    QCOMPARE(amounts(), largestFirst);
    QCOMPARE(marker(QStringLiteral("itogo")), std::optional(Qt::DescendingOrder));
    // One click, one sort, and the window was visible with its text at that moment; right after
    // the click it must be hidden again.
    QCOMPARE(waits, QStringList{QStringLiteral("Подождите пожалуйста")});
    QVERIFY(!env.f.api->fmWaitMiniApi->isVisible());
    click(QStringLiteral("itogo"));
    QStringList smallestFirst = largestFirst;
    std::reverse(smallestFirst.begin(), smallestFirst.end());
    QCOMPARE(amounts(), smallestFirst);
    QCOMPARE(marker(QStringLiteral("itogo")), std::optional(Qt::AscendingOrder));
    click(QStringLiteral("itogo"));
    QCOMPARE(amounts(), largestFirst);

    // The colours and the current row follow the operations, not the places.
    QCOMPARE(screen.CurrentValue(QStringLiteral("transact")), current);
    const OperationList::TDoneColors colors;
    // Looks the row up anew at each call, because after a sort the operation stands elsewhere; the
    // colour is then read from the model, as the grid gets it.
    const auto background = [&](const QString& transact) {
        const int row = screen.FindRow(QStringLiteral("transact"), transact);
        return grid.Model()->data(grid.Model()->index(row, 1), Qt::BackgroundRole).value<QColor>();
    };
    QCOMPARE(background(QStringLiteral("1000000000000103")), QColor(0x10, 0x20, 0x30));
    QCOMPARE(background(QStringLiteral("1000000000000104")), QColor(0xFF, 0x97, 0x97));   // "-1": red
    QCOMPARE(background(QStringLiteral("1000000000000107")), QColor(0xEE, 0xEE, 0xEE));   // "3": grey
    // The current row has its own look: the colour of its status, here "1", made darker.
    QCOMPARE(background(current), OperationList::TDoneColors::Darken(*colors.StatusColor(QStringLiteral("1"))));
    // The order of the rows must not influence the sums.
    QCOMPARE(screen.TotalsTexts(), totals);

    // Another column takes the marker from the first, and only the column clicked has it: "sum" is not
    // marked by "summ_start". The order is kept for the next load.
    click(QStringLiteral("summ_start"));
    QCOMPARE(column(QStringLiteral("transact")).first(), QStringLiteral("1000000000000109"));
    QCOMPARE(marker(QStringLiteral("summ_start")), std::optional(Qt::DescendingOrder));
    QCOMPARE(marker(QStringLiteral("itogo")), std::nullopt);
    QCOMPARE(marker(QStringLiteral("sum")), std::nullopt);
    // Three clicks on "itogo" and one on "summ_start" make four sorts, each of them covered by the
    // wait window.
    QCOMPARE(waits, QStringList(4, QStringLiteral("Подождите пожалуйста")));
    // Moves off the top before the reload; otherwise finding row 0 current afterwards would prove
    // nothing.
    screen.DataSet()->SetRecNo(5);
    QVERIFY(screen.Refresh());
    QCOMPARE(column(QStringLiteral("transact")).first(), QStringLiteral("1000000000000109"));
    // The new list starts at its top row as the grid draws it.
    QCOMPARE(screen.DataSet()->RecNo(), 0);
    QCOMPARE(screen.CurrentValue(QStringLiteral("transact")), QStringLiteral("1000000000000109"));
    // The view keeps a current index of its own, which has to agree with the data set's row 0.
    QCOMPARE(grid.View()->currentIndex().row(), 0);
    QCOMPARE(marker(QStringLiteral("summ_start")), std::optional(Qt::DescendingOrder));
    QCOMPARE(marker(QStringLiteral("sum")), std::nullopt);
    QCOMPARE(screen.TotalsTexts(), totals);

    if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
        QTest::qWait(100);
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        screen.grab().save(QStringLiteral("/tmp/shots/finstat-list-sorted.png"));
    }
}

// The list of programs is fetched by a worker, so a slow server must not hold up the screen.
void TestFinStOnline::programListSlowAnswer()
{
    Env env;
    // Scripted before the screen is created, as the request goes out while the screen loads.
    env.f.server->script(QStringLiteral("getlist_program"), {standin::Step::stall(1500)});
    TfmFinStOnline screen(nullptr);
    testsupport::Loaded(screen);
    // Still empty right after loading: with the answer 1.5 seconds away, this shows that loading
    // did not wait for it.
    QCOMPARE(screen.FProgramsList->GetCount(), 0);
    // Polls with the event loop running, for up to ten seconds, until the three programs are in
    // the map.
    QTRY_COMPARE_WITH_TIMEOUT(screen.FProgramsList->GetCount(), 3, 10000);
    // The map goes from the program's name to its code.
    QCOMPARE(screen.FProgramsList->GetItems(QStringLiteral("Бэк-офис")).toString(), QStringLiteral("10016"));
    QCOMPARE(env.Requests(QStringLiteral("getlist_program")).size(), 1);
    QVERIFY2(env.messages->shown.isEmpty(), qPrintable(env.messages->lastText()));
}

void TestFinStOnline::programListTabClosedFirst()
{
    Env env;
    // The delay keeps the answer back long enough for the screen to be closed and deleted before
    // it arrives.
    env.f.server->script(QStringLiteral("getlist_program"), {standin::Step::stall(1000)});
    IHybridArrayPtr programs;
    {
        auto* screen = new TfmFinStOnline(nullptr);
        testsupport::Loaded(*screen);
        // A second reference to the same map, which keeps it readable after the screen is gone.
        programs = screen->FProgramsList;
        screen->close();
        delete screen;
    }
    // Proves the case is the intended one: the worker is still busy although the screen no longer
    // exists.
    QVERIFY(TThreadFinOperation::Running() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(TThreadFinOperation::Running() == 0, 10000);
    // The worker still filled the map it held; nothing reached the gone screen.
    QCOMPARE(programs->GetCount(), 3);
}

void TestFinStOnline::programListFailureShown()
{
    Env env;
    // Two failures are scripted, so a second attempt at the request would fail as well.
    env.f.server->script(QStringLiteral("getlist_program"), {standin::Step::http(500), standin::Step::http(500)});
    TfmFinStOnline screen(nullptr);
    testsupport::Loaded(screen);
    // The count of running workers is the signal to wait for, since a failed fetch leaves the map
    // as empty as it was before.
    QTRY_VERIFY_WITH_TIMEOUT(TThreadFinOperation::Running() == 0, 10000);
    QCOMPARE(screen.FProgramsList->GetCount(), 0);
    QVERIFY(!env.messages->shown.isEmpty());
    // Only the end of the message is compared: it must name the command that failed, whatever the
    // text before it says.
    QVERIFY2(env.messages->lastText().endsWith(QStringLiteral("\"cmd=getlist_program\"")),
             qPrintable(env.messages->lastText()));
}

void TestFinStOnline::openedWithFiltersFromAnotherScreen()
{
    Env env;
    // The table of openers is shared by the whole process, so openers registered by an earlier
    // test would spoil the first call, which expects none.
    Openers().Clear();
    TFinStFilters filters;
    filters.UserId = QStringLiteral("1234567");
    filters.BeginShiftDays = -30;
    filters.PointCode = QStringLiteral("77");
    filters.ClearLimits = true;
    // Nothing registered yet: the box says so.
    QVERIFY(!ShowFinStOnline(filters));
    // The refusal must produce exactly one box; the later call then shows that the same filters
    // work once the openers are registered.
    QCOMPARE(env.messages->shown.size(), 1);

    auto window = std::make_unique<TfmMain>();
    // Takes the place of the login dialog: writes a key file, opens it, hands the key to the api
    // and marks the session as authorised. The server's name goes back through the reference, and
    // a key that cannot be written or opened gives false.
    window->Authorize = [&env](QString& server) {
        const QString keyFile = env.f.api->PathSettings + QStringLiteral("demo.dat");
        testkey::KeyFields fields;
        fields.id = "1001";
        if (!testkey::WriteKeyFile(keyFile, fields))
            return false;
        IUserKeyPtr key = CreateUserKey();
        QString reason;
        if (!key->Open(keyFile, reason))
            return false;
        // Gives the key the same command code that Env's list of commands contains.
        key->SetAccessComands({41011});
        env.f.api->UserKey = key;
        env.f.api->ConfigKRV->Authorization->SetIsAuth(true);
        server = QStringLiteral("Демо-сервер");
        return true;
    };
    window->mMnInputClick();
    RegisterOperationsOpeners();
    QVERIFY(ShowFinStOnline(filters));
    // The screen is fetched by its class name; the cast gives null if nothing or something else is
    // registered under it.
    auto* screen = qobject_cast<TfmFinStOnline*>(window->Screen(QStringLiteral("TfmFinStOnline")));
    QVERIFY(screen);
    QCOMPARE(window->pgCtrlMain->currentWidget(), window->Sheet(QStringLiteral("tsFinStOnline")));
    const standin::RecordedRequest r = env.Requests(QStringLiteral("getlist_finoperation")).last();
    // Shows where each filter ends up: the user in "subdealers", the point in "num_point", and
    // ClearLimits turns "is_limit" from the usual "1" into "0".
    QCOMPARE(r.param(QStringLiteral("subdealers")), QStringLiteral("1234567"));
    QCOMPARE(r.param(QStringLiteral("num_point")), QStringLiteral("77"));
    QCOMPARE(r.param(QStringLiteral("is_limit")), QStringLiteral("0"));
    // A negative shift counts back from today: on 31 March, -30 gives 1 March.
    QCOMPARE(r.param(QStringLiteral("date_start")),
             QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd")));
    // The fixture answers with the same ten rows whatever the filters are, so this proves that the
    // load was completed, not that the list was narrowed.
    QCOMPARE(screen->DataSet()->RecordCount(), 10);
    // The window and its screens go first, while the openers and the Env captured by Authorize
    // still exist; the shared table is emptied after that for the next test.
    window.reset();
    Openers().Clear();
}

BREVANTO_QTEST(TestFinStOnline)

} // namespace tst_FinStOnline

#include "tst_FinStOnline.moc"
