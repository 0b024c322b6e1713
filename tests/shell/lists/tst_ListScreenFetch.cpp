// What a fetch of the list-screen base leaves behind: the box of a refusal and the list it keeps, and the
// current row after a load when the grid keeps a sort; the list comes from the stand-in server.
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/lists/ListScreen.h"
#include "tests/support/ServiceFixture.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ListScreenFetch {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;
using testsupport::ServiceFixture;

namespace {

class TPeople : public TListScreen
{
public:
    // The grid key keeps the layout, the sort included, from one fetch to the next.
    explicit TPeople(QWidget* owner = nullptr) : TListScreen(owner) { SetGridKey(QStringLiteral("people")); }

protected:
    bool BuildRequest(TListRequest& request) override
    {
        request.Title = QStringLiteral("Список");
        request.Cmd = QStringLiteral("getlist_people");
        request.Script = QStringLiteral("semtra/admin.py");
        return true;
    }
};

// The answer's rows by uid and name; a refusal while `refuse` is set.
struct TServer
{
    ServiceFixture f;
    QList<QStringList> rows{{"1", "Вера"}, {"2", "Анна"}, {"3", "Глеб"}, {"4", "Борис"}};
    bool refuse = false;
    TServer()
    {
        f.LogIn();
        f.server->onCommand(QStringLiteral("getlist_people"), [this](const RecordedRequest&) {
            if (refuse)
                return Answer::refusal(7, QStringLiteral("Нет прав на список"));
            AnswerTable t;
            t.name = QStringLiteral("people");
            t.columns = {{QStringLiteral("uid"), QStringLiteral("UID")}, {QStringLiteral("name"), QStringLiteral("NAME")}};
            for (const QStringList& r : rows)
                t.rows.append({r[0], r[1]});
            Answer a;
            a.tables = {t};
            return a;
        });
    }
};

QStringList Names(const TListScreen& list)
{
    QStringList out;
    for (int row = 0; row < list.DataSet()->RecordCount(); ++row)
        out << list.Value(row, QStringLiteral("name"));
    return out;
}

// The grid's current row as drawn and the table's current row agree.
int DrawnCurrentRow(const TListScreen& list)
{
    return list.Grid()->View()->currentIndex().row();
}

} // namespace

class TestListScreenFetch : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void aRefusalShowsTheScreensBoxAndKeepsTheList_data()
    {
        QTest::addColumn<bool>("information");
        QTest::newRow("error box by default") << false;
        QTest::newRow("information box where asked") << true;
    }
    void aRefusalShowsTheScreensBoxAndKeepsTheList()
    {
        QFETCH(bool, information);
        TServer s;
        TPeople list;
        if (information)
            list.SetRefusalBox(TListScreen::TRefusalBox::Information);
        QSignalSpy fetched(&list, &TListScreen::listFetched);

        // Refused before any list: nothing shown.
        s.refuse = true;
        QVERIFY(!list.Refresh());
        QVERIFY(!list.WasShow());
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, information ? ui::MessageKind::Information : ui::MessageKind::Error);
        QCOMPARE(m_messages->shown[0].title, information ? QStringLiteral("Информация") : QStringLiteral("Ошибка"));
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Нет прав на список"));

        s.refuse = false;
        QVERIFY(list.Refresh());
        QVERIFY(list.WasShow());
        list.DataSet()->SetRecNo(2);

        // Refused later: the grid keeps its rows and its current row, and says it shows a list.
        s.refuse = true;
        list.MarkShow(true);
        QVERIFY(!list.Refresh());
        QVERIFY(list.WasShow());
        QCOMPARE(Names(list), QStringList({"Вера", "Анна", "Глеб", "Борис"}));
        QCOMPARE(list.CurrentValue(QStringLiteral("name")), QStringLiteral("Глеб"));
        QVERIFY(!list.ShowMarked());
        QCOMPARE(m_messages->shown.size(), 2);
        QCOMPARE(m_messages->shown[1].kind, information ? ui::MessageKind::Information : ui::MessageKind::Error);
        QCOMPARE(fetched.size(), 3);
        QCOMPARE(fetched.last().at(0).toBool(), false);
    }

    void aLoadUnderAKeptSortStartsAtTheTopRow_data()
    {
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("current");
        // The sorted names are Анна, Борис, Вера, Глеб; "Вера" (the answer's first row) is current before.
        QTest::newRow("first row") << int(TListScreen::TRowAfterFetch::First) << QString() << "Анна";
        QTest::newRow("remembered by key") << int(TListScreen::TRowAfterFetch::Remembered) << "uid" << "Вера";
        QTest::newRow("remembered by place") << int(TListScreen::TRowAfterFetch::Remembered) << QString() << "Вера";
    }
    void aLoadUnderAKeptSortStartsAtTheTopRow()
    {
        QFETCH(int, where);
        QFETCH(QString, keyField);
        QFETCH(QString, current);
        TServer s;
        TPeople list;
        list.SetRowAfterFetch(TListScreen::TRowAfterFetch(where));
        if (!keyField.isEmpty())
            list.SetRowKeyField(keyField);
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QVERIFY(list.Refresh());
        QCOMPARE(list.DataSet()->RecNo(), 0);
        QCOMPARE(list.CurrentValue(QStringLiteral("name")), QStringLiteral("Вера"));
        QCOMPARE(DrawnCurrentRow(list), 0);

        // A title click sorts by name: the current operation moves with its row.
        TGrid& grid = *list.Grid();
        grid.ClickTitle(grid.FindColumn(QStringLiteral("name")));
        QCOMPARE(Names(list), QStringList({"Анна", "Борис", "Вера", "Глеб"}));
        QCOMPARE(list.CurrentValue(QStringLiteral("name")), QStringLiteral("Вера"));
        if (keyField.isEmpty() && where == int(TListScreen::TRowAfterFetch::Remembered))
            list.DataSet()->SetRecNo(2);   // by place: the third row of the grid

        QVERIFY(list.Refresh());
        QCOMPARE(Names(list), QStringList({"Анна", "Борис", "Вера", "Глеб"}));
        QCOMPARE(grid.SortMarker(grid.FindColumn(QStringLiteral("name"))), std::optional(Qt::AscendingOrder));
        QCOMPARE(list.CurrentValue(QStringLiteral("name")), current);
        QCOMPARE(DrawnCurrentRow(list), list.DataSet()->RecNo());

        // A remembered row that is gone gives the top row.
        s.rows = {{"7", "Юлия"}, {"8", "Ефим"}};
        list.DataSet()->SetRecNo(1);
        QVERIFY(list.Refresh());
        QCOMPARE(Names(list), QStringList({"Ефим", "Юлия"}));
        if (where == int(TListScreen::TRowAfterFetch::First) || !keyField.isEmpty())
            QCOMPARE(list.DataSet()->RecNo(), 0);
        QCOMPARE(DrawnCurrentRow(list), list.DataSet()->RecNo());
    }

    // An empty first list fits the columns to their captions only; that width is not stored, so the first list
    // with rows fits its values and keeps that width from then on.
    void anEmptyFirstListStoresNoWidth()
    {
        TServer server;
        server.rows.clear();
        TPeople list;
        list.resize(600, 300);
        list.show();
        QVERIFY(list.Refresh());
        const int name = list.Grid()->FindColumn(QStringLiteral("name"));
        const int captionOnly = list.Grid()->ColumnWidth(name);
        server.rows = {{"1", QStringLiteral("Константинопольская-Щедринская Вера Владиславовна")}};
        QVERIFY(list.Refresh());
        const int fitted = list.Grid()->ColumnWidth(name);
        QVERIFY2(fitted > captionOnly, qPrintable(QStringLiteral("%1 > %2").arg(fitted).arg(captionOnly)));
        server.rows = {{"1", QStringLiteral("Вера")}};
        QVERIFY(list.Refresh());
        QCOMPARE(list.Grid()->ColumnWidth(name), fitted);
    }

    void aModalListOpensOverItsWindowAndEscapeClosesIt()
    {
        TServer s;
        QMainWindow main;
        main.setGeometry(200, 150, 900, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TPeople list(&main);
        list.resize(300, 200);
        bool centred = false, escaped = false;
        QTimer::singleShot(0, &list, [&] {
            centred = (list.frameGeometry().center() - main.frameGeometry().center()).manhattanLength() < 40;
            QApplication::setActiveWindow(&list);
            QTest::keyClick(&list, Qt::Key_Escape);
            escaped = !list.isVisible();
            list.close();
        });
        list.ShowModal();
        QVERIFY(centred);
        QVERIFY(escaped);
    }
};

BREVANTO_QTEST(TestListScreenFetch)

} // namespace tst_ListScreenFetch

#include "tst_ListScreenFetch.moc"
