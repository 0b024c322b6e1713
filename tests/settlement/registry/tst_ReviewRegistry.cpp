// The review by days: the last 30 days fetched at opening and kept for the next one, a day chosen for the
// journal, and the bulk processing over the chosen days: outgoing registries not formed are skipped, incoming
// ones are downloaded, checked and accepted, a failure joins the pass's lines and nothing chosen sends nothing.
#include "RegTesting.h"

#include "shell/lists/DateFilter.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "settlement/registry/ReviewRegistry.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ReviewRegistry {

using namespace regtest;

namespace {

// A day's schedule: one outgoing registry of each state and two incoming ones that wait to be accepted.
standin::Answer Schedule()
{
    standin::AnswerTable t;
    t.name = QStringLiteral("exchange_procedure");
    for (const char* c : {"step", "inout", "status", "status_code"})
        t.columns.append({QLatin1String(c), QLatin1String(c)});
    t.rows = {{"1", "in", "Не сформирован", "1"},
              {"2", "in", "Получен корреспондентом", "3"},
              {"3", "out", "Сформирован", "2"},
              {"4", "out", "получен корреспондентом", "3"},
              {"5", "out", "Ошибка", "5"},
              {"6", "IN", "НЕ СФОРМИРОВАН", "1"}};
    standin::Answer a;
    a.tables.append(t);
    return a;
}

QStringList Calls(Session& s)
{
    QStringList out;
    for (const RecordedRequest& r : s.demo.f.server->requests()) {
        const QString cmd = r.cmd();
        if (cmd == QLatin1String("set_registry_status"))
            out << cmd + u' ' + r.param("date") + u' ' + r.param("step") + u' ' + r.param("status");
        else if (cmd == QLatin1String("get_registry"))
            out << cmd + u' ' + r.param("date") + u' ' + r.param("step");
    }
    return out;
}

} // namespace

class TestReviewRegistry : public QObject
{
    Q_OBJECT
private slots:
    void theLast30DaysAreFetchedAndKept()
    {
        Session s;
        IDataSetPtr kept;
        {
            TfmReviewRegistry r(kept);
            r.show();
            QVERIFY(QTest::qWaitForWindowExposed(&r));
            const auto sent = s.Sent(QStringLiteral("get_registry_period_info"));
            QCOMPARE(sent.size(), 1);
            const QDate today = QDate::currentDate();
            QCOMPARE(OwnParams(sent[0]), QStringList({"date_start=" + today.addDays(-30).toString("yyyy-MM-dd"),
                                                       "date_end=" + today.toString("yyyy-MM-dd")}));
            QCOMPARE(r.DataSet()->RecordCount(), 31);
            QVERIFY(r.btnAuto->isEnabled());
            Shot(r, QStringLiteral("registry-review.png"));
            // Records 2 (even) white and 3 (odd) $FFF5F5 as blue-green-red, filled under the text.
            r.DataSet()->SetRecNo(0);
            QTableView* view = r.Grid()->View();
            const QImage shot = view->viewport()->grab().toImage();
            const QColor fills[] = {QColor(Qt::white), QColor(0xF5, 0xF5, 0xFF)};
            for (int row = 1; row < 3; ++row) {
                const QPoint at = view->visualRect(view->model()->index(row, 2)).topLeft() + QPoint(1, 1);
                QCOMPARE(shot.pixelColor(at).name(), fills[row - 1].name());
            }
            r.DataSet()->SetRecNo(2);
            r.ChooseDay();
            QCOMPARE(r.ChosenDay(), today.addDays(-2).toString("yyyy-MM-dd"));
        }
        QVERIFY(kept);
        // The next opening shows the kept rows until its own fetch.
        s.demo.f.server->onCommand(QStringLiteral("get_registry_period_info"),
                                   [](const RecordedRequest&) { return standin::Answer::refusal(3, "Сервер занят"); });
        TfmReviewRegistry again(kept);
        QCOMPARE(again.DataSet()->RecordCount(), 31);
        QVERIFY(again.ChosenDay().isEmpty());
    }

    void cellsArePaintedByTheirState()
    {
        Session s;
        IDataSetPtr kept;
        TfmReviewRegistry r(kept);
        r.resize(760, 520);
        r.show();
        r.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r));
        QTableView* view = r.Grid()->View();
        QVERIFY(view->model()->rowCount() >= 5);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(2, 2));
        QCOMPARE(r.DataSet()->RecNo(), 2);
        QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(4, 1)).center());
        QApplication::processEvents();
        const QImage shot = view->viewport()->grab().toImage();
        Shot(r, QStringLiteral("registry-review-states.png"));
        const auto cell = [&](int row, int column) { return view->visualRect(view->model()->index(row, column)); };
        // Below the text, inside the grid lines.
        const auto fill = [&](int row, int column) {
            const QRect c = cell(row, column);
            return shot.pixelColor(c.right() - 3, c.bottom() - 1).name();
        };
        // Delphi colours are blue-green-red: $F0CAA6, $C0DCC0, $FFF5F5 and $9696FA.
        QCOMPARE(fill(2, 2), QStringLiteral("#a6caf0"));   // the focused cell
        QCOMPARE(fill(2, 1), QStringLiteral("#c0dcc0"));   // the rest of the current row
        QCOMPARE(fill(0, 1), QStringLiteral("#f5f5ff"));   // record 1, odd
        QCOMPARE(fill(1, 1), QStringLiteral("#ffffff"));   // record 2, even
        QCOMPARE(fill(3, 2), QStringLiteral("#ffffff"));   // record 4 beside the mouse
        QCOMPARE(fill(4, 1), QStringLiteral("#fa9696"));   // the cell under the mouse
        QCOMPARE(fill(4, 2), QStringLiteral("#f5f5ff"));   // record 5 beside it

        // Black text from 5 pixels right of and 2 below the cell's corner.
        const QRect text = cell(1, 1);
        const QColor background(Qt::white);
        int left = text.right(), top = text.bottom();
        for (int y = text.top(); y < text.bottom(); ++y)
            for (int x = text.left(); x < text.right(); ++x)
                if (shot.pixelColor(x, y) != background) {
                    left = qMin(left, x - text.left());
                    top = qMin(top, y - text.top());
                }
        QVERIFY2(left >= 5 && left <= 7, qPrintable(QString::number(left)));
        QVERIFY2(top >= 2, qPrintable(QString::number(top)));

        // The mark column keeps its check box, and a click on it marks the day.
        const QRect mark = cell(1, 0);
        int ink = 0;
        for (int y = mark.top(); y < mark.bottom(); ++y)
            for (int x = mark.left(); x < mark.right(); ++x)
                ink += shot.pixelColor(x, y) != background;
        QVERIFY(ink > 0);
        QCOMPARE(fill(0, 0), QStringLiteral("#f5f5ff"));
        QCOMPARE(fill(2, 0), QStringLiteral("#c0dcc0"));
        QVERIFY(!r.DataSet()->IsMarked(1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, mark.center());
        QVERIFY(r.DataSet()->IsMarked(1));

        // A fetch again keeps the look.
        r.Refresh();
        view->setCurrentIndex(view->model()->index(2, 2));
        const QImage again = view->viewport()->grab().toImage();
        const QRect odd = cell(0, 1);
        QCOMPARE(again.pixelColor(odd.right() - 3, odd.bottom() - 1).name(), QStringLiteral("#f5f5ff"));
    }

    void bulkProcessingSkipsThenVerifiesAndAccepts()
    {
        Session s;
        s.demo.f.server->onCommand(QStringLiteral("getlist_registries_exchange_procedures"),
                                   [](const RecordedRequest&) { return Schedule(); });
        IDataSetPtr kept;
        TfmReviewRegistry r(kept);
        const QDateTime now = QDateTime::currentDateTime();
        r.DateFilter->SetRange(now.addDays(-5), now);
        r.Refresh();
        QCOMPARE(r.DataSet()->RecordCount(), 6);
        const QString d0 = r.Value(0, "date"), d2 = r.Value(2, "date");

        // Nothing chosen: nothing asked or sent, and the user is told why.
        s.demo.f.server->clearRequests();
        s.demo.messages->shown.clear();
        r.AutoProcessClick();
        QCOMPARE(s.demo.f.server->requestCount(), 0);
        QCOMPARE(s.Boxes(), QStringList{"I:Не отмечено ни одного дня для обработки."});

        // Step 4's download fails its signature on the second day (the fourth download).
        standin::Step bad;
        bad.kind = standin::Step::Raw;
        bad.body = ReadBytes(standin::Server::fixturesFolder()
                             + QStringLiteral("/standin/settlement/variants/get_registry_bad_sign.xml"));
        s.demo.f.server->script(QStringLiteral("get_registry"), {standin::Step{}, standin::Step{}, standin::Step{}, bad});
        r.DataSet()->SetMarked(0, true);
        r.DataSet()->SetMarked(2, true);
        s.demo.messages->shown.clear();
        r.AutoProcessClick();
        QCOMPARE(Calls(s), QStringList({"set_registry_status " + d0 + " 1 6", "set_registry_status " + d0 + " 6 6",
                                        "set_registry_status " + d2 + " 1 6", "set_registry_status " + d2 + " 6 6",
                                        "get_registry " + d0 + " 3", "set_registry_status " + d0 + " 3 4",
                                        "get_registry " + d0 + " 4", "set_registry_status " + d0 + " 4 4",
                                        "get_registry " + d2 + " 3", "set_registry_status " + d2 + " 3 4",
                                        "get_registry " + d2 + " 4"}));
        QCOMPARE(r.PassErrors(), QStringList{"Step: 4 Date: " + d2 + " Sign not valid"});
        QCOMPARE(s.Boxes().first().left(2), QStringLiteral("C:"));
        QCOMPARE(s.Boxes().last(), "E:Step: 4 Date: " + d2 + " Sign not valid");
        const auto status = s.Sent(QStringLiteral("set_registry_status"));
        QVERIFY(!status.isEmpty());
        QVERIFY(status.first().param("status") == QLatin1String("6"));
        QCOMPARE(r.DataSet()->MarkedCount(), 0);

        // A cancelled confirmation sends nothing.
        s.demo.f.server->clearRequests();
        r.DataSet()->SetMarked(0, true);
        s.demo.messages->answers.enqueue(ui::Answer::Cancel);
        r.AutoProcessClick();
        QCOMPARE(s.demo.f.server->requestCount(), 0);
    }
};

BREVANTO_QTEST(TestReviewRegistry)

} // namespace tst_ReviewRegistry

#include "tst_ReviewRegistry.moc"
