// Money-transfer orders on the demo set: the list's status colours and current row, the editor filled from an
// order with its dependent lists, tariffs loaded per processing, the recount on the operator's changes, the
// fields of a save, a refused save that keeps the editor, and an answer without the recipient.
#include "PayoutTesting.h"

#include "core/local/ConfigColor.h"
#include "settlement/payouts/AdmWesternOrder.h"
#include "settlement/payouts/AdmWesternOrderParams.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/CellColorDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_WesternOrders {

using namespace payouttest;

namespace {

// Finds an order's grid row by its number in the answer's table, not by the cell text. The search
// starts at 1 because row 0 holds the titles, and AnswerRowOf turns a grid row into the row of the
// answer. An order that is not listed gives -1, so callers that need the row check it for being
// above 0.
int GridRowOf(const TfmAdmWesternOrder& list, const QString& order)
{
    for (int row = 1; row < list.sgList->rowCount(); ++row)
        if (list.Answer()->Table->GetFieldValue(QStringLiteral("order"), list.AnswerRowOf(row)) == order)
            return row;
    return -1;
}

} // namespace

// Each private slot is a test that QtTest runs by itself, with a Session of its own, so scripted
// answers and recorded requests do not pass from one test to the next. Q_OBJECT in a .cpp needs
// the moc include at the end of the file.
class TestWesternOrders : public QObject
{
    Q_OBJECT
private slots:
    // Compares the colours the delegate really paints, first with the current row kept away from
    // the rows under test and then on the current row itself, where the status colour is darkened.
    void listColoursRowsByStatus()
    {
        Session s;
        // Taken by reference, so the red set below goes into the shared configuration that the
        // list's colours are compared with.
        TColors& colors = *dmApi->ConfigKRV->Color;
        // A red whose blue channel lies below $11: the current row stops that channel at 0.
        colors.SetClrRed(0x000840FF);
        TfmAdmWesternOrder list(nullptr);
        list.btnShowClick();
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("adm_getlist_western_order")).last()), QStringList());
        // "only_fields" chooses the shown columns.
        QCOMPARE(list.GridCells().first(),
                 QStringList({"Заказ", "Дата", "Отправитель", "Получатель", "Сумма", "Валюта", "Состояние"}));
        const QColor yellow = ColorToQColor(colors.ClrYellow());
        const QColor green = ColorToQColor(colors.ClrGreen());
        const QColor red = ColorToQColor(colors.ClrRed());
        const struct
        {
            const char* order;
            QColor color;
        } rows[] = {{"5001", yellow}, {"5002", yellow}, {"5003", green}, {"5004", red}, {"5005", QColor(0xEE, 0xEE, 0xEE)}};
        // 5005 is made the current row so that the other four are painted in their plain status
        // colours.
        list.sgList->setCurrentCell(GridRowOf(list, QStringLiteral("5005")), 1);
        for (const auto& r : rows) {
            const int row = GridRowOf(list, QLatin1String(r.order));
            QVERIFY(row > 0);
            // 5005 is current here and therefore darkened, so the loop checks just that it is
            // listed; its colour is compared after the loop.
            if (QLatin1String(r.order) != QLatin1String("5005"))
                QCOMPARE(OrderColor(list, row), r.color);
        }
        // The current row is $111111 darker ("done" 7 is $EEEEEE): $DDDDDD.
        QCOMPARE(OrderColor(list, GridRowOf(list, QStringLiteral("5005"))), QColor(0xDD, 0xDD, 0xDD));
        const int errorRow = GridRowOf(list, QStringLiteral("5004"));
        list.sgList->setCurrentCell(errorRow, 1);
        // The configured $0840FF reads blue, green, red: $FF - $11 = $EE, $40 - $11 = $2F, and $08
        // - $11 would fall below zero, so blue is 0.
        QCOMPARE(OrderColor(list, errorRow), QColor(0xFF - 0x11, 0x40 - 0x11, 0));
        // Titles and numbers in the button face.
        QCOMPARE(OrderColor(list, 0), list.sgList->palette().color(QPalette::Button));
        QCOMPARE(CellColor(list, 2, 0), list.sgList->palette().color(QPalette::Button));
        list.resize(1000, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        Shot(list, QStringLiteral("western-orders.png"));
    }

    // Opens an order through the list, then fills the same editor again directly, to tell apart
    // what is fetched on every filling from what is kept between fillings.
    void editorFillsAnOrderAndKeepsTariffsPerProcessing()
    {
        Session s;
        // The territories are loaded before the editor is opened, since the recipient's country,
        // region and city are shown by name from them.
        QVERIFY(s.LoadTerritories());
        TfmAdmWesternOrder list(nullptr);
        list.btnShowClick();
        list.sgList->setCurrentCell(GridRowOf(list, QStringLiteral("5001")), 1);
        // The editor is made once and shown modally; here the script closes it at once.
        s.dialogs.then([](QDialog&) { return QDialog::Rejected; });
        // The scripted rejection makes OpenOrder return false. The editor outlives the closed
        // dialog, so its fields can still be read below.
        QVERIFY(!list.OpenOrder());
        TfmAdmWesternOrderParams* e = list.Editor();
        QVERIFY(e);
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_western_agent")).size(), 1);
        QCOMPARE(s.LastParams(QStringLiteral("adm_getparams_western_order")), QStringList{"order=5001"});
        QCOMPARE(e->windowTitle(), LangMessage(QStringLiteral("message640")) + QStringLiteral("5001"));
        QCOMPARE(e->cbDone->currentText(), QStringLiteral("Обрабатывается оператором"));
        QCOMPARE(e->edtDateOut->text(), QString());
        // The order's currency is held here as a letter key, which goes into the list requests as
        // "curr=usd"; a save sends the numeric code of the currency combo instead, "curr=840".
        QCOMPARE(e->FCurrKey, QStringLiteral("usd"));
        // The systems are asked for the recipient's place before the recipient's lists are set.
        QCOMPARE(s.LastParams(QStringLiteral("getlist_western_sys")),
                 QStringList({"curr=usd", "country=643", "region=77", "city=1"}));
        QCOMPARE(e->cbWesternSysRecommend->currentText(), QStringLiteral("Контакт (1% + 10 usd)"));
        QVERIFY(e->rbWhoDown->isChecked());
        QVERIFY(e->edtRecipientTotal->isReadOnly());
        QVERIFY(!e->edtSum->isReadOnly());
        // The thousands are parted by a no-break space, so a comparison with an ordinary blank
        // would fail.
        QCOMPARE(e->edtSum->text(), QStringLiteral("1\u00A0000,00"));
        QCOMPARE(e->edtDateIn->text(), QStringLiteral("15.01.2024 09:10:00"));
        QCOMPARE(e->edtPassportDate->text(), QStringLiteral("12.05.2010"));
        QCOMPARE(e->edtSumBlock->text(), QStringLiteral("(1043)"));
        QCOMPARE(e->cbCity->currentText(), QStringLiteral("Москва"));
        // The lists depend on one another: the banks are asked for by place and system, and the
        // points by the same values plus the currency and the bank chosen from the previous list.
        QCOMPARE(s.LastParams(QStringLiteral("adm_getlist_western_bank")),
                 QStringList({"country=643", "region=77", "city=1", "sys=2"}));
        QCOMPARE(s.LastParams(QStringLiteral("getlist_western_bankpoint")),
                 QStringList({"country=643", "region=77", "city=1", "sys=2", "curr=usd", "bank=31"}));
        QVERIFY(e->cbPoint->currentText().startsWith(QStringLiteral("ул. Тверская, 1, ")));
        QCOMPARE(e->cbPoint->toolTip(), e->cbPoint->currentText());
        QVERIFY(e->chkActive->isChecked());
        QVERIFY(e->chkReturn->isChecked());
        QVERIFY(e->gbReturn->isEnabled());
        QCOMPARE(e->edtReturnTransact->text(), QStringLiteral("880077010"));

        // The same processing again: the tariffs are kept; another processing loads its own.
        QCOMPARE(s.Sent(QStringLiteral("getlist_western_tariff")).size(), 1);
        // The second filling reads the order again but finds the tariffs of its processing already
        // loaded, so the count of tariff requests stays at 1.
        QVERIFY(e->Fill());
        QCOMPARE(s.Sent(QStringLiteral("getlist_western_tariff")).size(), 1);
        // Both answers are replaced before the filling: the order now names processing 2, and the
        // tariff request that follows from it must find the list of that processing.
        s.Answer(QStringLiteral("adm_getparams_western_order"), QStringLiteral("adm_getparams_western_order_processing2"));
        s.Answer(QStringLiteral("getlist_western_tariff"), QStringLiteral("getlist_western_tariff_processing2"));
        QVERIFY(e->Fill());
        QCOMPARE(s.LastParams(QStringLiteral("getlist_western_tariff")), QStringList{"processing=2"});
        // One entry means the new tariffs replaced the old ones instead of being added to them.
        QCOMPARE(e->cbOurTariff->count(), 1);
        QCOMPARE(e->cbOurTariff->currentText(), QStringLiteral("Партнерский"));
        // Without a return the group is off and empty.
        QVERIFY(!e->chkReturn->isChecked());
        QVERIFY(!e->gbReturn->isEnabled());
        QVERIFY(e->edtReturnTransact->text().isEmpty());
        e->resize(900, 560);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        Shot(*e, QStringLiteral("western-order-editor.png"));
    }

    // Works on the editor without the list. Fill comes first because the recount uses the percents
    // and fixed parts it puts into the fields.
    void recountFollowsTheOperatorsChanges()
    {
        Session s;
        QVERIFY(s.LoadTerritories());
        TfmAdmWesternOrderParams e;
        e.FOrder = QStringLiteral("5001");
        QVERIFY(e.Fill());
        // The recipient pays 1000.00 at 1.5 % + 20.00 and 0.75 % + 0.
        e.edtOurFix->setText(QStringLiteral("0"));
        QTest::keyClick(e.edtSum, Qt::Key_End);
        e.edtSum->setText(QStringLiteral("1000,00"));
        // setText does not emit textEdited, the signal QLineEdit keeps for the user's own typing,
        // so the test emits it to stand for the operator.
        emit e.edtSum->textEdited(e.edtSum->text());
        // 1000.00 * 1.5 % + 20.00 = 35.00 and 1000.00 * 0.75 % + 0 = 7.50; the recipient gets
        // 1000.00 - 35.00 - 7.50 = 957.50.
        QCOMPARE(e.edtWesternTotal->text(), QStringLiteral("35,00"));
        QCOMPARE(e.edtOurTotal->text(), QStringLiteral("7,50"));
        QCOMPARE(e.edtRecipientTotal->text(), QStringLiteral("957,50"));
        // The payer pays: the recipient total is the base.
        e.rbWhoUp->click();
        QVERIFY(e.edtSum->isReadOnly());
        e.edtRecipientTotal->setText(QStringLiteral("500"));
        emit e.edtRecipientTotal->textEdited(e.edtRecipientTotal->text());
        // The fees are now counted from the recipient's 500 and added to it: 7.50 + 20.00 for the
        // system and 3.75 for us, 31.25 together, so the payer gives 531.25.
        QCOMPARE(e.edtSum->text(), QStringLiteral("531,25"));

        // A tariff takes its percent by the country and its fixed part by the order's currency.
        const struct
        {
            const char* country;
            const char* curr;
            const char* percent;
            const char* fix;
        } tariffs[] = {{"643", "840", "0,75", "1,00"}, {"112", "978", "1,25", "0,90"}, {"", "810", "1,25", "30,00"}};
        // Percent and fixed part are chosen independently: 643 gives 0.75 %, while 112 and an
        // empty country both give 1.25 %; the fixed part changes with 840, 978 and 810.
        for (const auto& t : tariffs) {
            ComboSetValue(e.cbCountry, QLatin1String(t.country));
            ComboSetValue(e.cbCurr, QLatin1String(t.curr));
            e.cbOurTariff->setCurrentIndex(0);
            // Called directly, because choosing an index that is already current makes a combo box
            // emit no change signal.
            e.TariffChosen();
            QCOMPARE(e.edtOurPercent->text(), QLatin1String(t.percent));
            QCOMPARE(e.edtOurFix->text(), QLatin1String(t.fix));
        }
        // A currency outside the three keeps the fixed part.
        e.cbCurr->addItem(QStringLiteral("KZT"), QStringLiteral("398"));
        ComboSetValue(e.cbCurr, QStringLiteral("398"));
        // A value that none of the tariff cases above gives, so finding it afterwards shows that
        // TariffChosen left the field alone.
        e.edtOurFix->setText(QStringLiteral("5,55"));
        e.TariffChosen();
        QCOMPARE(e.edtOurFix->text(), QStringLiteral("5,55"));
    }

    // Saves the same editor three times: accepted, refused by the server, and stopped by the
    // editor's own check before sending.
    void saveSendsItsFieldsAndAStayingRefusal()
    {
        Session s;
        QVERIFY(s.LoadTerritories());
        TfmAdmWesternOrderParams e;
        e.FOrder = QStringLiteral("5001");
        s.Answer(QStringLiteral("adm_getparams_western_order"), QStringLiteral("adm_getparams_western_order_no_return"));
        QVERIFY(e.Fill());
        // Typed with an ordinary blank and a decimal comma; the request must carry the plain
        // "1000.00".
        e.edtSum->setText(QStringLiteral("1 000,00"));
        e.btnSaveClick();
        QStringList sent = s.LastParams(QStringLiteral("adm_setparams_western_order"));
        // The order of the fields is checked too. An empty completion date is still sent as
        // "date_out=", and with status 1 no result text stands between "done" and "agent".
        QCOMPARE(sent.mid(0, 9), QStringList({"order=5001", "done=1", "agent=12", "western_sys=2",
                                               "western_sys_recommend=3", "control_num_wsys=WS-7781", "date_out=",
                                               "sum=1000.00", "curr=840"}));
        // Without a return the flag closes the request and none of the return's own fields follow
        // it.
        QCOMPARE(sent.last(), QStringLiteral("return=0"));
        QVERIFY(sent.contains(QStringLiteral("recipient_resident=0")));
        QCOMPARE(e.result(), int(QDialog::Accepted));

        // "Ошибка" sends the result text; a typed completion date goes as date and time; a refusal keeps the editor.
        e.setResult(0);
        // The accepted save above left the result at Accepted; it was reset so that the 0 checked
        // after the refusal proves the dialog was not accepted again.
        ComboSetValue(e.cbDone, QStringLiteral("3"));
        e.StatusChosen();
        QVERIFY(!e.edtResultText->isReadOnly());
        e.edtResultText->setText(QStringLiteral("Неверные реквизиты"));
        // A date without a time is read as midnight, hence 00:00:00 in the request.
        e.edtDateOut->setText(QStringLiteral("16.01.2024"));
        e.chkReturn->setChecked(true);
        s.Answer(QStringLiteral("adm_setparams_western_order"), QStringLiteral("adm_setparams_western_order_refused"));
        s.ClearBoxes();
        e.btnSaveClick();
        sent = s.LastParams(QStringLiteral("adm_setparams_western_order"));
        QCOMPARE(sent.mid(0, 3), QStringList({"order=5001", "done=3", "result_text=Неверные реквизиты"}));
        QVERIFY(sent.contains(QStringLiteral("date_out=2024-01-16 00:00:00")));
        // Five return fields must follow the flag. If "return=1" were missing, indexOf would give
        // -1 and mid(0) would count the whole request, so the check fails then as well.
        QCOMPARE(sent.mid(sent.indexOf(QStringLiteral("return=1")) + 1).size(), 5);
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Заказ не может быть изменен: перевод уже отправлен."));
        QCOMPARE(e.result(), 0);
        QCOMPARE(e.edtResultText->text(), QStringLiteral("Неверные реквизиты"));

        // No status chosen: "message634" and nothing sent.
        const int saves = s.Sent(QStringLiteral("adm_setparams_western_order")).size();
        e.cbDone->setCurrentIndex(-1);
        e.btnSaveClick();
        QCOMPARE(s.Sent(QStringLiteral("adm_setparams_western_order")).size(), saves);
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Заполните поле \"Статус\"."));
    }

    // A completed order shows and sends back its completion moment; the kept editor takes every value from
    // the order it shows; an unreadable completion date is refused before anything is sent.
    void completionTimeAndResidencyFollowTheOrder()
    {
        Session s;
        QVERIFY(s.LoadTerritories());
        TfmAdmWesternOrderParams e;
        e.FOrder = QStringLiteral("5001");
        s.Answer(QStringLiteral("adm_getparams_western_order"), QStringLiteral("adm_getparams_western_order_completed"));
        QVERIFY(e.Fill());
        QCOMPARE(e.edtDateOut->text(), QStringLiteral("16.01.2024 14:25:07"));
        QVERIFY(e.chkResident->isChecked());
        e.btnSaveClick();
        QStringList sent = s.LastParams(QStringLiteral("adm_setparams_western_order"));
        QVERIFY(sent.contains(QStringLiteral("date_out=2024-01-16 14:25:07")));
        QVERIFY(sent.contains(QStringLiteral("recipient_resident=1")));

        // Puts the demo answer back, an order without a completion date or residency. Filling the
        // same editor again must clear what the completed order left in both fields.
        s.Demo(QStringLiteral("adm_getparams_western_order"), QStringLiteral("settlement/adm_getparams_western_order"));
        QVERIFY(e.Fill());
        QCOMPARE(e.edtDateOut->text(), QString());
        QVERIFY(!e.chkResident->isChecked());

        const int saves = s.Sent(QStringLiteral("adm_setparams_western_order")).size();
        // A day missing from the calendar, an hour out of range and a word: each must be refused
        // as a whole, not shortened to a readable part or sent as an empty date.
        for (const QString& typed : {QStringLiteral("31.02.2024"), QStringLiteral("16.01.2024 25:00:00"),
                                    QStringLiteral("завтра")}) {
            e.edtDateOut->setText(typed);
            // Cleared on every round so that the count of 1 below belongs to this save alone.
            s.ClearBoxes();
            e.btnSaveClick();
            QCOMPARE(s.Sent(QStringLiteral("adm_setparams_western_order")).size(), saves);
            QCOMPARE(s.Boxes().size(), 1);
            QVERIFY2(s.Boxes().front().startsWith(QStringLiteral("E:В поле \"Дата завершения\"")),
                     qPrintable(s.Boxes().front()));
            // The refused text stays in the field for the operator to correct.
            QCOMPARE(e.edtDateOut->text(), typed);
        }
    }

    // The answer is checked before the editor is touched: Fill returns false, names the absent
    // part in the message, asks for no systems and leaves even the order number empty.
    void anOrderWithoutTheRecipientStopsTheFilling()
    {
        Session s;
        TfmAdmWesternOrderParams e;
        e.FOrder = QStringLiteral("5001");
        s.Answer(QStringLiteral("adm_getparams_western_order"), QStringLiteral("adm_getparams_western_order_no_recipient"));
        QVERIFY(!e.Fill());
        QCOMPARE(s.Boxes().last(), "E:" + LangMessage(QStringLiteral("message654")) + QStringLiteral("recipient"));
        QVERIFY(s.Sent(QStringLiteral("getlist_western_sys")).isEmpty());
        QVERIFY(e.edtOrder->text().isEmpty());
    }

private:
    // Paints one cell through the list's delegate into a small image and returns the corner pixel,
    // so the tests see the background as drawn and need no visible window.
    static QColor CellColor(const TfmAdmWesternOrder& list, int row, int col)
    {
        // A default option carries no selected or focused state, so the darker current row comes
        // from the delegate and not from the style's highlight.
        QStyleOptionViewItem option;
        QImage image(4, 4, QImage::Format_RGB32);
        QPainter painter(&image);
        option.rect = QRect(0, 0, 4, 4);
        list.sgList->itemDelegate()->paint(&painter, option, list.sgList->model()->index(row, col));
        // The painter is ended before the pixel is read, so that the drawing on the image is
        // finished.
        painter.end();
        return image.pixelColor(0, 0);
    }
    // Column 1 is the first data column; column 0 holds the row numbers and is painted in the
    // button face whatever the status.
    static QColor OrderColor(const TfmAdmWesternOrder& list, int row) { return CellColor(list, row, 1); }
};

BREVANTO_QTEST(TestWesternOrders)

} // namespace tst_WesternOrders

#include "tst_WesternOrders.moc"
