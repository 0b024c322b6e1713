// Bank payout orders on the demo set: the order dialog's requisites by country and a refused order that keeps
// it open, the staff list's actions on the kept row, and the order view's requisites and copy menus.
#include "PayoutTesting.h"

#include "settlement/payouts/AdmBankOut.h"
#include "settlement/payouts/AdmBankOutParams.h"
#include "settlement/payouts/OutBank.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_BankPayouts {

using namespace payouttest;

// Drives the bank payout order dialog, the staff list and the order view against scripted server
// replies, checking both the parameters sent and what the widgets show afterwards. A slot starts
// with its own Session, so replies and queued answers do not pass from one slot to the next.
// Within a slot the order of steps matters: Answer swaps the reply to a command until Demo puts
// the demo reply back. The order view works on the list it was opened from, so a status set in the
// view shows up in the list's current row.
class TestBankPayouts : public QObject
{
    Q_OBJECT
private slots:
    // Walks one dialog from the choice of a country to an accepted order. The steps build on each
    // other: the country and statement set early are what the final order sends.
    void orderDialogBuildsTheCountrysRequisites()
    {
        // Declared before the dialog so that it is destroyed after it. Its constructor logs in and
        // throws when that fails, so the code below can count on a working session.
        Session s;
        TfmOutBank d;
        d.Prepare();
        QCOMPARE(d.cbCountry->count(), 3);
        QCOMPARE(d.cbCountry->itemText(2), QStringLiteral("Германия - Евро"));
        // "1" is the key of the combo entry, not the country code: the request that follows
        // carries 643. The change of entry is what triggers that request.
        ComboSetValue(d.cbCountry, QStringLiteral("1"));
        QCOMPARE(s.LastParams(QStringLiteral("getlist_bankout_requisite")), QStringList{"country=643"});
        QCOMPARE(d.lblCountryCurr->text(), QStringLiteral("RUB"));
        // Currencies are the server's texts, never markup.
        QCOMPARE(d.lblCountryCurr->textFormat(), Qt::PlainText);
        QCOMPARE(d.lblCurr->textFormat(), Qt::PlainText);
        QCOMPARE(d.FRequisites.size(), 3);
        // A QPointer turns null when its edit is deleted, so the later check for the rebuilt panel
        // does not touch freed memory.
        QPointer<QLineEdit> first = d.FRequisites.first().second;
        QCOMPARE(first->geometry().topLeft(), QPoint(150, 8));
        // 158 is the left offset of 150 plus a right margin of 8.
        QCOMPARE(first->width(), d.pnlRequisites->contentsRect().width() - 158);
        // Three edits make two steps of 24 between rows, plus 8 above and 28 for the last row: 84
        // pixels.
        QCOMPARE(d.pnlRequisites->height(), 2 * 24 + 8 + 28);
        d.resize(d.sizeHint());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Shot(d, QStringLiteral("bank-payout-order.png"));

        // Another country without requisites: the old edits are gone, the panel 132 pixels high.
        s.Answer(QStringLiteral("getlist_bankout_requisite"), QStringLiteral("getlist_bankout_requisite_none"));
        ComboSetValue(d.cbCountry, QStringLiteral("3"));
        QVERIFY(first.isNull());
        QVERIFY(d.pnlRequisites->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(d.pnlRequisites->height(), 132);
        d.mStatement->setPlainText(QStringLiteral("Перевод"));
        // The account combo is filled in the background, so the event loop has to run until it
        // holds a value. Without the wait the orders below would depend on timing.
        QTRY_VERIFY(!ComboGetValue(d.cbZenk).isEmpty());
        // A zero or empty sum and an unchosen country are refused here; nothing is sent.
        struct Refusal
        {
            QString sum;
            bool noCountry;
            QString box;
            QWidget* focus;
        };
        // The last case has a valid sum, so the missing country alone is what refuses it.
        const Refusal refusals[] = {{"0", false, "E:Укажите сумму больше нуля.", d.edtSum},
                                    {"", false, "E:Заполните поле \"Сумма\".", d.edtSum},
                                    {"15 000", true, "E:Заполните поле \"Страна банка\".", d.cbCountry}};
        for (const Refusal& r : refusals) {
            const int country = d.cbCountry->currentIndex();
            if (r.noCountry) {
                // Clearing the country with signals on would run its change handler, which may ask
                // for requisites and rebuild the panel. The blocker lives to the end of this if
                // block.
                const QSignalBlocker quiet(d.cbCountry);
                d.cbCountry->setCurrentIndex(-1);
            }
            d.edtSum->setText(r.sum);
            d.btnOrderClick();
            QCOMPARE(s.Boxes().last(), r.box);
            QVERIFY(s.Sent(QStringLiteral("order_bankout")).isEmpty());
            // 0 is the result before the dialog finishes and also the value of QDialog::Rejected,
            // so this shows that the order was not accepted.
            QCOMPARE(d.result(), 0);
            // The country is put back just as quietly, which leaves the requisites panel as it was
            // for the next case.
            const QSignalBlocker quiet(d.cbCountry);
            d.cbCountry->setCurrentIndex(country);
        }
        d.edtSum->setText(QStringLiteral("15 000"));
        s.Answer(QStringLiteral("order_bankout"), QStringLiteral("order_bankout_refused"));
        d.btnOrderClick();
        QStringList sent = s.LastParams(QStringLiteral("order_bankout"));
        // The grouping space of "15 000" is dropped on the way out. The parameters between the
        // first three and the last are not pinned here.
        QCOMPARE(sent.mid(0, 3), QStringList({"country=276", "curr=978", "sum=15000"}));
        QCOMPARE(sent.last(), QStringLiteral("full_statement=Перевод"));
        // Refused: the dialog stays with its input.
        QCOMPARE(d.result(), 0);
        // The server's refusal comes in an "I:" box, while the dialog's own checks above use "E:".
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Недостаточно средств на счете."));
        QCOMPARE(d.edtSum->text(), QStringLiteral("15 000"));
        // The same click with the demo reply closes the dialog, with nothing retyped after the
        // refusal.
        s.Demo(QStringLiteral("order_bankout"), QStringLiteral("settlement/order_bankout"));
        d.btnOrderClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Covers the two conditions for changing a row: the order has a transaction, and the server
    // accepted the new status.
    void listActionsNeedATransactAndATakenAnswer()
    {
        Session s;
        TfmAdmBankOut list(nullptr);
        list.btnShowClick();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(s.LastParams(QStringLiteral("adm_getlist_bankout")),
                 QStringList({"all_date=1", "date_start=" + today, "date_end=" + today, "done=None"}));
        // Statuses by the list's captions, sums as money, no transaction for an order not debited yet; the held
        // answer keeps what the server sent.
        const QStringList captions = list.GridCells().first();
        // Finds the column by its caption, which must exist: indexOf gives -1 for an unknown one,
        // and at() does not accept that.
        auto shown = [&](int row, const QString& caption) {
            return list.GridCells().at(row).at(captions.indexOf(caption));
        };
        const std::pair<int, QString> statuses[] = {
            {1, "В обработке"}, {3, "Успешно завершенные"}, {4, "Отказанные"}};
        for (const auto& [row, caption] : statuses)
            QCOMPARE(shown(row, "done"), caption);
        // The thousands are grouped with a no-break space, so a plain space would not match.
        QCOMPARE(shown(1, "Сумма"), QStringLiteral("15\u00A0000,00"));
        QCOMPARE(shown(1, "Транзакция"), QStringLiteral("880095001"));
        QCOMPARE(shown(2, "Транзакция"), QString());
        // The held answer counts rows from 0 without the caption row: its row 3 is grid row 4, the
        // one shown as "Отказанные".
        QCOMPARE(list.Answer()->Table->GetFieldValue(QStringLiteral("done"), 3), QStringLiteral("-2"));
        QCOMPARE(list.Answer()->Table->GetFieldValue(QStringLiteral("transact"), 1), QStringLiteral("-1"));
        list.resize(1100, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        Shot(list, QStringLiteral("bank-payout-orders.png"));
        // A row whose transaction is "-1": nothing happens in the list.
        list.sgList->setCurrentCell(2, 1);
        list.PaidClick();
        QVERIFY(s.Sent(QStringLiteral("adm_setstatus_bankout")).isEmpty());

        // Row 1 has the transaction 880095001, so this time the command goes out.
        list.sgList->setCurrentCell(1, 1);
        s.Answer(QStringLiteral("adm_setstatus_bankout"), QStringLiteral("adm_setstatus_bankout_refused"));
        list.PaidClick();
        QCOMPARE(s.LastParams(QStringLiteral("adm_setstatus_bankout")),
                 QStringList({"code=6001", "ok=1", "status=3", "result=3"}));
        // Refused: the row keeps what it had.
        QCOMPARE(list.CurrentValue(QStringLiteral("done")), QStringLiteral("0"));
        QCOMPARE(list.CurrentValue(QStringLiteral("result")), QStringLiteral("Ожидает"));
        s.Demo(QStringLiteral("adm_setstatus_bankout"), QStringLiteral("settlement/adm_setstatus_bankout"));
        list.PaidClick();
        // The accepted command turns "done" from 0 to 1 in the current row.
        QCOMPARE(list.CurrentValue(QStringLiteral("done")), QStringLiteral("1"));
        QCOMPARE(list.CurrentValue(QStringLiteral("status")), LangMessage(QStringLiteral("execute")));

        // The refusal: the dialog's text and comment go, the answer's "done" marks the row.
        list.sgList->setCurrentCell(3, 1);
        // Queued before the click because the scripted dialog takes its answer when shown; with an
        // empty queue it would act as cancelled and no text would come back.
        s.status.answers.enqueue({QStringLiteral("Неверный БИК"), QStringLiteral("Уточните реквизиты")});
        s.Answer(QStringLiteral("adm_setstatus_bankout"), QStringLiteral("adm_setstatus_bankout_refusal"));
        list.RefusedClick();
        QCOMPARE(s.LastParams(QStringLiteral("adm_setstatus_bankout")),
                 QStringList({"code=6003", "ok=0", "result=Неверный БИК", "comment_pay=Уточните реквизиты"}));
        // The dialog was created once, for the transaction of the current row.
        QCOMPARE(s.status.transacts, QStringList{"880095003"});
        QCOMPARE(list.CurrentValue(QStringLiteral("done")), QStringLiteral("-2"));
        QCOMPARE(list.CurrentValue(QStringLiteral("result")), QStringLiteral("Неверный БИК"));
    }

    // Runs Fill twice on one view, first with five requisites and then with none, so the second
    // pass also shows that the earlier labels are removed.
    void orderViewShowsAndCopiesTheRequisites()
    {
        Session s;
        TfmAdmBankOut list(nullptr);
        list.btnShowClick();
        // The list's current row has to be the order named in FCode, because the view's paid
        // action marks that row.
        list.sgList->setCurrentCell(1, 1);
        TfmAdmBankOutParams view(&list, &list);
        view.FCode = QStringLiteral("6001");
        QVERIFY(view.Fill());
        QCOMPARE(view.lblHeading->text(), QStringLiteral("Заказ на вывод по банку 6001"));
        QCOMPARE(view.lblTotal->text(), QStringLiteral("14\u00A0850,00 RUB"));
        QCOMPARE(view.lblDateEnd->text(), LangMessage(QStringLiteral("Not finished")));
        QCOMPARE(view.FRequisites.size(), 5);
        QLabel* bik = view.FRequisites.first().second;
        QCOMPARE(bik->pos(), QPoint(192, 23));
        QCOMPARE(bik->font().family(), QStringLiteral("Tahoma"));
        // 20 pixels a requisite plus 26 for the group itself: 126 for five, and 26 for the empty
        // group below.
        QCOMPARE(view.gbRequisites->height(), 5 * 20 + 26);
        // The label given here is the one CopyLabel copies later. The menu item names the
        // requisite, while the clipboard gets its value.
        view.PrepareCopyMenu(bik);
        QCOMPARE(view.miCopy->text(), QStringLiteral("Копировать \"БИК\""));
        view.CopyLabel();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("044525225"));
        // With no label under the menu the single copy item is hidden, but copying all still
        // works.
        view.PrepareCopyMenu(nullptr);
        QVERIFY(!view.miCopy->isVisible());
        view.CopyAll();
        // The pairs are written as name, colon and value, joined by CR LF.
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("БИК: 044525225\r\nКорр. счет: ")));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        Shot(view, QStringLiteral("bank-payout-view.png"));

        // An order without requisites: an empty group, and "copy all" copies an empty text.
        s.Answer(QStringLiteral("adm_getparams_bankout"), QStringLiteral("adm_getparams_bankout_no_requisites"));
        list.sgList->setCurrentCell(2, 1);
        view.FCode = QStringLiteral("6002");
        QVERIFY(view.Fill());
        QVERIFY(view.gbRequisites->findChildren<QLabel*>().isEmpty());
        QCOMPARE(view.gbRequisites->height(), 26);
        view.CopyAll();
        QCOMPARE(QApplication::clipboard()->text(), QString());
        // In the view the paid command goes even for the transaction "-1", and closes the view.
        view.PaidClick();
        QCOMPARE(s.LastParams(QStringLiteral("adm_setstatus_bankout")),
                 QStringList({"code=6002", "ok=1", "status=3", "result=3"}));
        QCOMPARE(view.result(), int(QDialog::Accepted));
        // The mark reaches the list through the view, without a click in the list itself.
        QCOMPARE(list.CurrentValue(QStringLiteral("done")), QStringLiteral("1"));
    }
};

BREVANTO_QTEST(TestBankPayouts)

} // namespace tst_BankPayouts

#include "tst_BankPayouts.moc"
