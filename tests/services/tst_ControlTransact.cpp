// Operator questions about a payment form against the stand-in on the older command path: the list's cells,
// the question and answer in the box, the delete item by the row under the mouse, and the question dialog.
#include "core/text/TextUtils.h"
#include "platform/ui/RecordingMessageService.h"
#include "services/forms/ControlTransact.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ControlTransact {

using namespace standin;
using namespace usertest;
using testsupport::ServiceFixture;

namespace {

struct Env
{
    explicit Env(const QStringList& own = {})
    {
        f.LogIn();
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        for (const char* cmd : {"getlist_control_transact", "del_control_transact", "question_control_transact"})
            if (!own.contains(QLatin1String(cmd)))
                f.server->onCommandFixture(QLatin1String(cmd),
                                           QStringLiteral("standin/services/%1.xml").arg(QLatin1String(cmd)));
    }
    ~Env() { ui::setMessageService(nullptr); }

    ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

QString Cell(const QTableWidget& grid, int row, int col)
{
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? item->text() : QString();
}

QPoint CellCentre(const QTableWidget& grid, int row, int col)
{
    return grid.visualRect(grid.model()->index(row, col)).center();
}

} // namespace

class TestControlTransact : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGSxBigInt(); }

    // A two-line question with an answer: one line in the list, ">"-prefixed lines and the answer after an
    // empty line in the box; a "None" date shows an empty cell and a question without an answer no empty line.
    void listAndAnswerBox()
    {
        Env env;
        TfmControlTransactList list(false);
        list.resize(900, 500);
        list.show();
        list.SelectListControl();
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "getlist_control_transact").value(0)), QStringList{});
        QCOMPARE(list.Grid->rowCount(), 3);
        QCOMPARE(Cell(*list.Grid, 1, 0), QStringLiteral("11"));
        QCOMPARE(Cell(*list.Grid, 1, 1), QStringLiteral("05.03.2024"));
        QCOMPARE(Cell(*list.Grid, 2, 1), QString());
        QCOMPARE(Cell(*list.Grid, 1, 5), QStringLiteral("Проверьте маску номера. Второе поле лишнее?"));
        QCOMPARE(Cell(*list.Grid, 1, 2), QStringLiteral("Отвечен"));
        QCOMPARE(Cell(*list.Grid, 2, 2), QStringLiteral("Новый"));
        QVERIFY(list.Grid->isColumnHidden(7));
        QVERIFY(!list.Grid->isColumnHidden(5));

        list.Grid->setCurrentCell(1, 1);
        QCOMPARE(list.memAnswer->toPlainText(),
                 QStringLiteral(">Проверьте маску номера.\n>Второе поле лишнее?\n\nМаска верна, второе поле убрано."));
        QCOMPARE(list.lblForm->text(), QStringLiteral("101 \"Мобильный оператор «Север»\""));
        list.Grid->setCurrentCell(2, 1);
        QCOMPARE(list.memAnswer->toPlainText(), QStringLiteral(">Нужен ли лицевой счет?"));
        QVERIFY(list.memAnswer->isReadOnly());
        QVERIFY(list.btnAnswer->isHidden());

        // Column 5 takes the width the other columns leave.
        list.resize(1200, 500);
        QTest::qWait(20);
        int others = 0;
        for (int col = 0; col < 5; ++col)
            others += list.Grid->columnWidth(col);
        QVERIFY(list.Grid->columnWidth(5) >= list.Grid->width() - others - 20);
    }

    // A press on the header row leaves "Удалить" disabled; on a data row it enables it and deletes that
    // question, the list loaded again.
    void deleteFollowsTheRowUnderTheMouse()
    {
        Env env({"getlist_control_transact"});
        bool empty = false;
        env.f.server->onCommand(QStringLiteral("getlist_control_transact"), [&empty](const RecordedRequest&) {
            if (empty)
                return WithTables({Table("questions", {"num"}, {})});
            Answer a;
            a.tables = {Table("questions", {"num", "date", "status", "form", "form_name", "question", "answer"},
                              {{"11", "2024-03-05 10:15:00", "2", "101", "Север", "Вопрос", ""},
                               {"12", "None", "1", "102", "Водоканал", "Другой", ""}})};
            return a;
        });
        TfmControlTransactList list(false);
        list.resize(900, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.SelectListControl();
        QTest::mousePress(list.Grid->viewport(), Qt::RightButton, {}, CellCentre(*list.Grid, 0, 1));
        QVERIFY(!list.miDelete->isEnabled());
        QTest::mousePress(list.Grid->viewport(), Qt::RightButton, {}, CellCentre(*list.Grid, 2, 1));
        QVERIFY(list.miDelete->isEnabled());
        QCOMPARE(list.Grid->currentRow(), 2);
        list.miDelete->trigger();
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "del_control_transact").value(0)), QStringList{"num_question=12"});
        QCOMPARE(env.messages->shown.last().text, QStringLiteral("Запрос удален."));
        QCOMPARE(RequestsOf(*env.f.server, "getlist_control_transact").size(), 2);

        // An empty list says so.
        empty = true;
        list.SelectListControl();
        QCOMPARE(env.messages->lastText(), QStringLiteral("Запросов нет"));
        QCOMPARE(list.Grid->rowCount(), 2);
    }

    // The question dialog: an empty question is not sent; a refusal keeps the dialog and its text; a
    // success sends form and question and closes.
    void questionDialog()
    {
        Env env({"question_control_transact"});
        bool refuse = true;
        env.f.server->onCommand(QStringLiteral("question_control_transact"), [&refuse](const RecordedRequest&) {
            if (refuse)
                return Answer::refusal(4, QStringLiteral("Форма не найдена"));
            Answer a;
            a.resultText = QStringLiteral("Запрос отправлен оператору.");
            return a;
        });
        TfmControlTransact dialog(QStringLiteral("101"));
        dialog.show();
        QVERIFY(dialog.lblTitle->text().contains(QStringLiteral("101")));
        QVERIFY(!dialog.btnSendClick());
        QVERIFY(env.messages->lastText().startsWith(QStringLiteral("Заполните поле \"Запрос на проверку")));
        QVERIFY(RequestsOf(*env.f.server, "question_control_transact").isEmpty());

        dialog.memQuestion->setPlainText(QStringLiteral("Первая строка\nвторая"));
        QVERIFY(!dialog.btnSendClick());
        QCOMPARE(env.messages->shown.last().kind, ui::MessageKind::Error);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.memQuestion->toPlainText(), QStringLiteral("Первая строка\nвторая"));

        env.f.server->clearRequests();
        refuse = false;
        QVERIFY(dialog.btnSendClick());
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "question_control_transact").value(0)),
                 (QStringList{"form=101", "question=Первая строка\nвторая"}));
        QCOMPARE(env.messages->shown.last().text, QStringLiteral("Запрос отправлен оператору."));
        QVERIFY(!dialog.isVisible());
    }
};

BREVANTO_QTEST(TestControlTransact)

} // namespace tst_ControlTransact

#include "tst_ControlTransact.moc"
