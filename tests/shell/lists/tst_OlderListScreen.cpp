// The older-path list screen against the stand-in: the answer held and shown under the grid key, the widths
// kept across a fetch and a closed screen, the pop-up's row, the export's sheet and the grid's print, the
// unbuilt column chooser; and the older list-view window.
#include "core/Abort.h"
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/lists/OlderListScreen.h"
#include "tests/platform/XlsxReader.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OlderListScreen {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Checks the older list screen and the older list dialog against one fixed answer of two rows,
// Иван and Мария. Each test creates an Env, which logs in, records message boxes and answers the
// command, and then a screen or dialog that fetches from it. Grid row 0 holds the titles, so the
// data rows are 1 and 2. The screen must fetch before its rows, column widths or menu items can be
// tested, and must go before the Env it uses.
class TUsersScreen : public TOlderListScreen
{
public:
    TUsersScreen() : TOlderListScreen(nullptr, QStringLiteral("getlist_two_rows"), QStringLiteral("Пользователи")) {}
    // Both a click on btnShow and a direct call end up here; the kind parameter is what the first
    // test looks for in the recorded request.
    void btnShowClick() override
    {
        FetchList({{QStringLiteral("kind"), QStringLiteral("all")}}, QStringLiteral("getlist_two_rows"));
    }
};

// The chooser is offered after the base constructor has built the menu, so it lands behind the
// export item.
class TColumnsScreen : public TUsersScreen
{
public:
    TColumnsScreen() { OfferColumnChooser(); }
};

struct Env
{
    Env()
    {
        // The recorder is installed before the login, so a box shown while logging in would be
        // recorded too.
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        f.LogIn();
        // A test may register the same command again to replace this answer, as the refusal test
        // does.
        f.server->onCommandFixture(QStringLiteral("getlist_two_rows"), QStringLiteral("standin/getlist_two_rows.xml"));
    }
    ~Env() { ui::setMessageService(nullptr); }

    // The caller owns the screen; it is declared after the Env and so destroyed before it.
    std::unique_ptr<TUsersScreen> Screen()
    {
        auto s = std::make_unique<TUsersScreen>();
        s->resize(800, 500);
        s->show();
        return s;
    }

    ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

} // namespace

class TestOlderListScreen : public QObject
{
    Q_OBJECT
private slots:
    void fetchShowsAndHoldsTheAnswer()
    {
        Env env;
        auto s = env.Screen();
        QVERIFY(!s->WasShow());
        // The column chooser item is disabled until a list has been shown.
        QVERIFY(!s->miColumns->isEnabled());
        s->btnShow->click();
        QVERIFY(s->WasShow());
        QVERIFY(s->miColumns->isEnabled());
        const auto sent = RequestsOf(*env.f.server, QStringLiteral("getlist_two_rows"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("kind")), QStringLiteral("all"));
        QVERIFY(s->Answer() && s->Answer()->Table);
        QCOMPARE(s->sgList->rowCount(), 3);   // titles and two rows
        QCOMPARE(s->sgList->item(0, 2)->text(), QStringLiteral("Имя"));
        QCOMPARE(s->CurrentValue(QStringLiteral("name")), QStringLiteral("Иван"));
        QVERIFY(Boxes(*env.messages).isEmpty());
    }

    // A width the user set survives the next fetch and a new screen after the first was closed.
    void widthsKeptAcrossFetchAndClose()
    {
        Env env;
        {
            auto s = env.Screen();
            s->btnShowClick();
            s->sgList->setColumnWidth(2, 234);
            s->btnShowClick();
            QCOMPARE(s->sgList->columnWidth(2), 234);
            // A second value, different from 234, tells the last width from the one kept earlier.
            // No fetch follows it, so it has to be kept by the time the screen is closed.
            s->sgList->setColumnWidth(2, 177);
            s->close();
        }
        // The new screen shares the Env with the closed one, so the width can only reach it
        // through what was stored there.
        auto again = env.Screen();
        again->btnShowClick();
        QCOMPARE(again->sgList->columnWidth(2), 177);
    }

    void rightClickMakesTheRowCurrent()
    {
        Env env;
        auto s = env.Screen();
        s->btnShowClick();
        // A load makes the first data row current, so the right click on row 2 below has something
        // to change.
        QCOMPARE(s->sgList->currentRow(), 1);
        const QRect second = s->sgList->visualItemRect(s->sgList->item(2, 1));
        // The signal is emitted directly with a position in viewport coordinates, which is what
        // visualItemRect returns. The pop-up must open without blocking, or the close on the next
        // line would not be reached.
        emit s->sgList->customContextMenuRequested(second.center());
        s->pmGrid->close();
        QCOMPARE(s->CurrentValue(QStringLiteral("name")), QStringLiteral("Мария"));
        // A click on the titles keeps the row.
        emit s->sgList->customContextMenuRequested(s->sgList->visualItemRect(s->sgList->item(0, 1)).center());
        s->pmGrid->close();
        QCOMPARE(s->CurrentValue(QStringLiteral("uid")), QStringLiteral("2"));
    }

    void exportWithSheetTitleAndPrint()
    {
        Env env;
        // Records the files the screen asks to open, which gives the test the path of the exported
        // workbook.
        auto desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        int printed = 0;
        int pages = 0;
        // Takes the place of showing the report: it only prepares it and counts its pages, so
        // printing needs no window. A failed Prepare is passed back through the result and the
        // error text.
        env.f.api->Print->ShowReport = [&](TReport& report, QString& e) {
            ++printed;
            const bool ok = report.Prepare(e);
            pages = report.PageCount();
            return ok;
        };
        auto s = env.Screen();
        s->btnShowClick();
        QVERIFY(s->ExportGrid());
        s->PrintGrid();
        QCOMPARE(printed, 1);
        QVERIFY(pages > 0);
        QVERIFY2(Boxes(*env.messages).isEmpty(), qPrintable(Boxes(*env.messages).join(u'\n')));
        QCOMPARE(desktop->opened.size(), 1);
        QJsonObject book;
        QString err;
        const bool read = xlsxreader::read(desktop->opened.first(), book, err);
        // The file is removed and the desktop service reset before the read is checked, because a
        // failing QVERIFY2 returns from the test at once.
        QFile::remove(desktop->opened.first());
        ui::setDesktopService(nullptr);
        QVERIFY2(read, qPrintable(err + QStringLiteral(" (python3-openpyxl: scripts/install-deps installs it)")));
        // The sheet takes its name from the title given to the screen's constructor.
        QCOMPARE(book[QStringLiteral("sheets")].toArray().first().toString(), QStringLiteral("Пользователи"));
        const QJsonObject cells = book[QStringLiteral("cells")].toObject();
        QCOMPARE(cells[QStringLiteral("B1")].toObject()[QStringLiteral("v")].toString(), QStringLiteral("Имя"));
        // The name stands in grid column 2 but in sheet column B, one place further left. The
        // titles take sheet row 1, so Мария, the second data row, is in B3.
        QCOMPARE(cells[QStringLiteral("B3")].toObject()[QStringLiteral("v")].toString(), QStringLiteral("Мария"));
    }

    // Only a screen that offers the column chooser shows it, last, after a separator; it is not built.
    void columnChooserIsOfferedOnlyWhereAsked()
    {
        Env env;
        auto s = env.Screen();
        QVERIFY(!s->pmGrid->actions().contains(s->miColumns));

        TColumnsScreen offering;
        const QList<QAction*> items = offering.pmGrid->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0), offering.miExport);
        QVERIFY(items.at(1)->isSeparator());
        QCOMPARE(items.at(2), offering.miColumns);
        QCOMPARE(offering.miColumns->text(), QStringLiteral("Настройка столбцов..."));

        // The fetch enables miColumns first; triggering a disabled action does nothing, and no box
        // would appear.
        s->btnShowClick();
        s->miColumns->trigger();
        QCOMPARE(Boxes(*env.messages), QStringList{"E:Код не реализован"});
    }

    // A refused fetch keeps what was shown; the held answer stays.
    void failedFetchKeepsTheList()
    {
        Env env;
        auto s = env.Screen();
        s->btnShowClick();
        // Replaces the fixture answer after the first load, so there are rows on screen for the
        // refusal to leave alone.
        env.f.server->onCommand(QStringLiteral("getlist_two_rows"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(5, QStringLiteral("Нет доступа"));
        });
        // The refusal has been shown; the silent abort unwinds the handler.
        QVERIFY_THROWS_EXCEPTION(EAbort, s->FetchList({}, QStringLiteral("getlist_two_rows"), true));
        // Still the titles and two rows, with the first data row current as after the load.
        QCOMPARE(s->sgList->rowCount(), 3);
        QCOMPARE(s->CurrentValue(QStringLiteral("name")), QStringLiteral("Иван"));
    }

    void listDialogShowsTheAnswer()
    {
        Env env;
        TOlderListDialog d(nullptr, QStringLiteral("Список"), QStringLiteral("getlist_two_rows"));
        QVERIFY(d.FetchAnswer({}, QStringLiteral("getlist_two_rows")));
        // The fields become columns in the order given: uid is column 0 and name column 1.
        d.ShowInListView(QStringLiteral("uid,name"));
        // The titles are not items in this view, so the count is 2, where the grid of the screen
        // has 3 rows.
        QCOMPARE(d.lvList->topLevelItemCount(), 2);
        QCOMPARE(d.lvList->topLevelItem(1)->text(1), QStringLiteral("Мария"));
    }
};

BREVANTO_QTEST(TestOlderListScreen)

} // namespace tst_OlderListScreen

#include "tst_OlderListScreen.moc"
