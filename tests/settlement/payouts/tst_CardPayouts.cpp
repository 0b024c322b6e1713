// Card payout orders on the demo set: the user's list with its fixed columns and print, the admin list's
// filters, and each status action on the kept row after the server took it or refused it.
#include "PayoutTesting.h"

#include "core/local/ConfigColor.h"
#include "core/service/PrintDataSources.h"
#include "platform/report/Report.h"
#include "settlement/payouts/AdmOutMCardList.h"
#include "settlement/payouts/OrderStatusColors.h"
#include "settlement/payouts/OutMCardList.h"
#include "shell/dialogs/DateField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CardPayouts {

using namespace payouttest;

// Checks the user's and the admin's lists of card payout orders: when they fetch, which filters
// they send, how rows are coloured and how status actions change a row. The admin actions take
// their text from queued answers, send one command and update the current row if the server
// agrees. Answers and server replies therefore have to be set before the action is called, and the
// row has to be selected first. Sessions are not shared between slots, and the status cases get
// one apiece.
class TestCardPayouts : public QObject
{
    Q_OBJECT
private slots:
    // Showing the window is enough to fetch the list; no button is pressed before the request is
    // counted.
    void userListShowsItsColumnsAndPrints()
    {
        Session s;
        TfmOutMCardList list(nullptr);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Shown once: the list is fetched.
        QCOMPARE(s.Sent(QStringLiteral("getlist_mcard_request")).size(), 1);
        QCOMPARE(list.GridCells().first(), QStringList({"Номер заказа", "Номер карты", "Итого", "Валюта",
                                                        "Дата заказа", "Дата выплаты", "Результат"}));
        const TColors& colors = *dmApi->ConfigKRV->Color;
        // Names the field to look at and then three sets of its values. The checks below find "1"
        // in green and "-1" in red.
        const TOrderStatusColors map{QStringLiteral("done"), {QStringLiteral("0")}, {QStringLiteral("1")},
                                     {QStringLiteral("-1")}};
        // Row 1 is made current so that the colours are read from rows 2 and 3, which are not
        // selected.
        list.sgList->setCurrentCell(1, 1);
        QCOMPARE(OrderCellColor(list, map, 2, 1), ColorToQColor(colors.ClrGreen()));
        QCOMPARE(OrderCellColor(list, map, 3, 1), ColorToQColor(colors.ClrRed()));
        int printed = 0;
        QString title;
        // Stands in for the real output: it counts the call and reports success, so no report
        // window or printer is involved.
        dmApi->Print->ShowReport = [&](TReport& report, QString&) {
            ++printed;
            title = report.Template().name;
            return true;
        };
        list.btnPrint->click();
        QCOMPARE(printed, 1);
        QCOMPARE(s.Boxes(), QStringList());
    }

    // Sends the request once with the opening filters and once with all of them changed. A filter
    // that is off still has its parameter, with a value that stands for no restriction or a flag
    // that says so.
    void adminFiltersAreAlwaysSentWithTheDates()
    {
        Session s;
        TfmAdmOutMCardList list(nullptr);
        QCOMPARE(list.cbStatus->currentText(), QStringLiteral("В обработке"));
        QVERIFY(list.rbAllDates->isChecked());
        QVERIFY(!list.pnlPeriod->isEnabled());
        QVERIFY(!list.edtSubdealers->isEnabled());
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // With all dates chosen, is_period is 0 but today's bounds are sent all the same, from
        // 00:00:00 to 23:59:59. No chosen subdealers go as -1.
        list.btnShowClick();
        QCOMPARE(s.LastParams(QStringLiteral("adm_getlist_mcard_request")),
                 QStringList({"is_period=0", "date_start=" + today + " 00:00:00", "date_end=" + today + " 23:59:59",
                              "subdealers=-1", "status=0"}));
        list.rbPeriod->setChecked(true);
        QVERIFY(list.pnlPeriod->isEnabled());
        // The start alone is changed, time included, so the end is still today at 23:59:59 in the
        // second request.
        list.dtpBegin->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 30, 0)));
        list.rbSubdealers->setChecked(true);
        list.edtSubdealers->setText(QStringLiteral("7100000000001,7100000000002"));
        // The first entry lifts the status filter and is sent as "None", unlike "В обработке",
        // which was sent as 0.
        list.cbStatus->setCurrentIndex(0);
        list.btnShowClick();
        QCOMPARE(s.LastParams(QStringLiteral("adm_getlist_mcard_request")),
                 QStringList({"is_period=1", "date_start=2024-01-01 08:30:00", "date_end=" + today + " 23:59:59",
                              "subdealers=7100000000001,7100000000002", "status=None"}));
        // "only_fields" leaves "done" out of the grid.
        QCOMPARE(list.GridCells().first().size(), 9);
    }

    // Runs the three actions once with an accepting server and once with a refusing one. The
    // parameters sent are the same in both runs; the row differs. For example, paid turns "done"
    // from 0 to 1 when accepted, and leaves 0 and "Проверка банка" when refused.
    void statusActionsChangeTheKeptRowOnlyWhenTaken()
    {
        const struct
        {
            const char* name;
            bool refused;
            // A pointer to the action lets one loop body drive all three of them.
            void (TfmAdmOutMCardList::*action)();
            QStringList sent;
            // What the row must hold afterwards. A temporary result changes the text and leaves
            // "done" at 0, while a refusal sets it to -2.
            QString done, result;
        } cases[] = {
            {"paid", false, &TfmAdmOutMCardList::SetPaid, {"order_num=8002", "ok=1"}, "1", "OK"},
            {"refused", false, &TfmAdmOutMCardList::SetRefused,
             {"order_num=8002", "ok=0", "result=Карта не найдена", "comment_pay=Проверьте номер"}, "-2",
             "Карта не найдена"},
            {"temporary", false, &TfmAdmOutMCardList::SetTemporaryResult,
             {"order_num=8002", "is_fatal=0", "result_text=Ждем ответа банка"}, "0", "Ждем ответа банка"},
            {"paid, server refuses", true, &TfmAdmOutMCardList::SetPaid, {"order_num=8002", "ok=1"}, "0",
             "Проверка банка"},
            {"refusal, server refuses", true, &TfmAdmOutMCardList::SetRefused,
             {"order_num=8002", "ok=0", "result=Карта не найдена", "comment_pay=Проверьте номер"}, "0",
             "Проверка банка"},
            {"temporary, server refuses", true, &TfmAdmOutMCardList::SetTemporaryResult,
             {"order_num=8002", "is_fatal=0", "result_text=Ждем ответа банка"}, "0", "Проверка банка"},
        };
        for (const auto& c : cases) {
            // A fresh Session for every case, because an action does not use up all the scripted
            // answers: paid, for one, needs no text.
            Session s;
            TfmAdmOutMCardList list(nullptr);
            list.btnShowClick();
            // Row 2 is order 8002, the number expected in all the cases.
            list.sgList->setCurrentCell(2, 3);
            s.status.answers.enqueue({QStringLiteral("Карта не найдена"), QStringLiteral("Проверьте номер")});
            s.demo.messages->inputs.enqueue(QStringLiteral("Ждем ответа банка"));
            if (c.refused)
                s.Answer(QStringLiteral("adm_set_mcard_request_status"),
                         QStringLiteral("adm_set_mcard_request_status_refused"));
            (list.*c.action)();
            QVERIFY2(s.LastParams(QStringLiteral("adm_set_mcard_request_status")) == c.sent, c.name);
            // Compares the end of the box text, which leaves out the letter put in front for the
            // kind of box.
            QVERIFY2(s.Boxes().last().endsWith(c.refused ? QStringLiteral("Заказ уже обработан другим оператором.")
                                                         : QStringLiteral("Статус заказа изменен.")),
                     c.name);
            QVERIFY2(list.CurrentValue(QStringLiteral("done")) == c.done, c.name);
            QVERIFY2(list.CurrentValue(QStringLiteral("result_text")) == c.result, c.name);
            // The row stays current after the refill.
            QVERIFY2(list.sgList->currentRow() == 2, c.name);
        }
    }

    // The steps share one list on purpose: the status dialog made by the first refusal has to
    // serve the later ones too.
    void unchangedInputsSendNothingAndTheDialogIsKept()
    {
        Session s;
        TfmAdmOutMCardList list(nullptr);
        list.btnShowClick();
        list.sgList->setCurrentCell(1, 1);
        // The refusal dialog closed without a text, twice: nothing sent, one dialog made for the list.
        list.SetRefused();
        // A second row is chosen so that the reuse shows: the dialog made for 880090001 is used
        // again instead of a new one for this row.
        list.sgList->setCurrentCell(2, 1);
        list.SetRefused();
        QCOMPARE(s.status.created, 1);
        QCOMPARE(s.status.transacts, QStringList{"880090001"});
        // The same temporary result as the row has.
        s.demo.messages->inputs.enqueue(QStringLiteral("Проверка банка"));
        // The typed text equals the row's result_text, so there is no change to send.
        list.SetTemporaryResult();
        QVERIFY(s.Sent(QStringLiteral("adm_set_mcard_request_status")).isEmpty());
        QCOMPARE(list.CurrentValue(QStringLiteral("done")), QStringLiteral("0"));
        // A refused row is marked "-2" locally, which has no colour of its own.
        s.status.answers.enqueue({QStringLiteral("Отказ"), QString()});
        // The text alone makes this a real answer; an empty comment does not cancel it.
        list.SetRefused();
        QCOMPARE(s.status.created, 1);
        const TOrderStatusColors map{QStringLiteral("done"), {QStringLiteral("0")}, {QStringLiteral("1")},
                                     {QStringLiteral("-1")}};
        // Moves the selection away from row 2 so that its colour can be read as that of an
        // ordinary row.
        list.sgList->setCurrentCell(1, 1);
        // "-2" is in none of the three sets, which hold "0", "1" and "-1", so the cell gets this
        // plain grey.
        QCOMPARE(OrderCellColor(list, map, 2, 1), QColor(0xEE, 0xEE, 0xEE));
        list.resize(1100, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        Shot(list, QStringLiteral("admin-card-payouts.png"));
    }
};

BREVANTO_QTEST(TestCardPayouts)

} // namespace tst_CardPayouts

#include "tst_CardPayouts.moc"
