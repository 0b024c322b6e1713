// The delayed payments on the demo set: the fetch always sends the dates with "all_date" and "type", the
// banded columns, ticking by status, one confirmation per ticked blocked payment before posting, the message
// when nothing is ticked, the fetch after a change, and the export only after a fetch.
#include "RegTesting.h"

#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "settlement/registry/AdmDelayPay.h"
#include "shell/dialogs/DateField.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmDelayPay {

using namespace regtest;

class TestAdmDelayPay : public QObject
{
    Q_OBJECT
private slots:
    void fetchesWithItsFiltersAndShowsBandedColumns()
    {
        Session s;
        TfmAdmDelayPay d(nullptr);
        // Building the form sends nothing; the list comes with the first Refresh.
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_delaypay")).size(), 0);
        // Before a fetch there is nothing to export.
        d.ExportClick();
        QCOMPARE(s.Boxes(), QStringList{"I:Отсутствуют данные для выгрузки."});
        QVERIFY(d.Refresh());
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        auto sent = s.Sent(QStringLiteral("adm_getlist_delaypay"));
        // As built, the form asks with all_date=1 and type=1, and both dates are today.
        QCOMPARE(OwnParams(sent.last()),
                 QStringList({"all_date=1", "date_start=" + today, "date_end=" + today, "type=1"}));
        QCOMPARE(sent.last().path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(d.DataSet()->RecordCount(), 4);
        QCOMPARE(d.Grid()->BandCount(), 3);
        QCOMPARE(d.Grid()->BandCaption(d.Grid()->ColumnBand(d.DataSet()->FieldByName("how_full"))),
                 QStringLiteral("Транзакция"));
        QCOMPARE(d.Grid()->BandCaption(d.Grid()->ColumnBand(d.DataSet()->FieldByName("name_pay"))),
                 QStringLiteral("Плательщик"));
        QCOMPARE(d.Value(0, "how_full"), QStringLiteral("31 Шлюз МТС"));
        QCOMPARE(d.Grid()->ColumnCaption(d.DataSet()->FieldByName("delay_end")), QStringLiteral("Будет проведен"));
        d.resize(1200, 400);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Shot(d, QStringLiteral("delayed-payments.png"));

        // A period item chooses the period; the dates are sent either way.
        d.SetPeriod(4);
        // Choosing period 4 has turned on the period button, which makes all_date 0 in the request
        // below; the start becomes the first of this month and the end stays today. The first item
        // of the type box sends -1.
        QVERIFY(d.rbPeriod->isChecked());
        QVERIFY(d.ShowMarked());
        d.cbType->setCurrentIndex(0);
        d.Refresh();
        const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("adm_getlist_delaypay")).last()),
                 QStringList({"all_date=0", "date_start=" + first.toString("yyyy-MM-dd"), "date_end=" + today,
                              "type=-1"}));
        // Item 5 begins on the first of the previous month and item 6 on the same day a month
        // back; both cross the year here, from January 2024 to December 2023.
        QCOMPARE(TfmAdmDelayPay::PeriodBegin(5, QDate(2024, 1, 20)), QDate(2023, 12, 1));
        QCOMPARE(TfmAdmDelayPay::PeriodBegin(6, QDate(2024, 1, 20)), QDate(2023, 1, 20));
    }

    void tickingAndTheConfirmationsOfAChange()
    {
        Session s;
        TfmAdmDelayPay d(nullptr);
        QVERIFY(d.Refresh());
        // With no row ticked the message comes in place of a confirmation and no request goes out.
        d.ChangeStatus(QStringLiteral("0"));
        QCOMPARE(s.Boxes(), QStringList{"I:" + LangMessage("message518")});
        QCOMPARE(s.Sent(QStringLiteral("adm_set_status_delaypay")).size(), 0);

        // Ticking by status replaces the marks already set: rows 1 and 3 give way to 0 and 2, they
        // do not add up.
        d.Tick(&TfmAdmDelayPay::Blocked);
        QCOMPARE(d.DataSet()->MarkedRows(), (std::vector<int>{1, 3}));
        d.Tick(&TfmAdmDelayPay::Delayed);
        QCOMPARE(d.DataSet()->MarkedRows(), (std::vector<int>{0, 2}));
        const QString all;
        d.Tick(&all);
        QCOMPARE(d.DataSet()->MarkedCount(), 4);

        // Posting asks once per blocked payment; Cancel on the second sends nothing.
        s.demo.messages->shown.clear();
        // The answers are taken in order. Two of the four payments are blocked, so Ok goes to the
        // first question and Cancel to the second; the Ok already given does not send that payment
        // by itself.
        s.demo.messages->answers << ui::Answer::Ok << ui::Answer::Cancel;
        d.ChangeStatus(QStringLiteral("0"));
        QCOMPARE(s.Boxes(), QStringList({"C:" + LangMessage("message517"), "C:" + LangMessage("message517")}));
        QCOMPARE(s.Sent(QStringLiteral("adm_set_status_delaypay")).size(), 0);

        s.demo.messages->shown.clear();
        const int fetches = s.Sent(QStringLiteral("adm_getlist_delaypay")).size();
        // The marks outlived the cancelled try, and no answers are queued now, so the questions
        // are passed by the default of the recording messages. All four payments go in one
        // request, joined by commas.
        d.ChangeStatus(QStringLiteral("0"));
        const auto sent = s.Sent(QStringLiteral("adm_set_status_delaypay"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"pays=880012001,880012002,880012003,880012004", "new_status=0"}));
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Статус платежей изменен"));
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_delaypay")).size(), fetches + 1);
        // The fetch after the change loads the rows anew, and the marks are gone with the old
        // ones.
        QCOMPARE(d.DataSet()->MarkedCount(), 0);

        // Blocking asks once; Cancel sends nothing.
        d.Tick(&TfmAdmDelayPay::Delayed);
        s.demo.messages->answers << ui::Answer::Cancel;
        d.ChangeStatus(QStringLiteral("2"));
        QCOMPARE(s.Boxes().last(), "C:" + LangMessage("message515"));
        QCOMPARE(s.Sent(QStringLiteral("adm_set_status_delaypay")).size(), 1);
        // Cancel kept the marks, so the same two delayed payments go out with another status.
        d.ChangeStatus(QStringLiteral("3"));
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("adm_set_status_delaypay")).last()),
                 QStringList({"pays=880012001,880012003", "new_status=3"}));
    }
};

BREVANTO_QTEST(TestAdmDelayPay)

} // namespace tst_AdmDelayPay

#include "tst_AdmDelayPay.moc"
