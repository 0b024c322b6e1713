// The payment-system registries, the outside payment systems and the partner-program rewards on the demo set.
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "settlement/paysystems/AdmPaySystem.h"
#include "settlement/paysystems/AdmPaySystemList.h"
#include "settlement/paysystems/AdmReestr.h"
#include "settlement/paysystems/AdmReestrDialogs.h"
#include "settlement/paysystems/OpProgramOperation.h"
#include "settlement/paysystems/PaySystemsOpeners.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/SubdealerIdEdit.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/settlement/payouts/PayoutTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PaySystems {

using namespace payouttest;

// Covers several screens that share the same scripted server. Requests are compared with what the
// server recorded and messages with the recorded boxes, where "I:" and "E:" mark information and
// error.
class TestPaySystems : public QObject
{
    Q_OBJECT
private slots:
    // Checks the rule by itself, without a session or a screen: RegistryDirection is called on the
    // class and takes just the filter and the directions of the marked payments.
    void registryDirectionTable()
    {
        struct Case
        {
            // The direction filter as the request sends it: "-1" for both directions, otherwise
            // "0" or "1".
            QString filter;
            QStringList marked;
            // The direction the registry is built with; empty means that nothing may be built.
            QString sent;
        };
        // Marks of both directions build nothing under any filter; a filter takes only marks of its direction.
        const Case cases[] = {{"-1", {"1", "1"}, "1"}, {"-1", {"0"}, "0"}, {"-1", {"1", "0"}, ""},
                              {"0", {"1", "0"}, ""},   {"1", {"1"}, "1"},  {"0", {"0", "0"}, "0"},
                              {"1", {"0"}, ""}};
        // For example, filter "-1" with marks {"1", "1"} gives "1", since the marks agree, while
        // filter "1" with {"0"} gives an empty string, since the mark is of the other direction.
        for (const Case& c : cases)
            QCOMPARE(TfmAdmReestr::RegistryDirection(c.filter, c.marked), c.sent);
    }

    // Follows the operator's path on one screen: choose a system, list the payments, mark them,
    // build a registry, then change a note. The later steps rely on the three rows fetched at the
    // start.
    void paymentsAreListedMarkedAndBuiltIntoARegistry()
    {
        Session s;
        TfmAdmReestr screen(nullptr);
        screen.LoadPaySystems();
        QCOMPARE(screen.cbPaySystem->currentIndex(), -1);
        // No system is chosen yet, so the refresh ends with a message and sends no request.
        screen.RefreshPays();
        QCOMPARE(s.Boxes().last(), "I:" + LangMessage("message561"));
        QVERIFY(s.Sent("adm_getlist_noreestr_pay").isEmpty());

        screen.cbPaySystem->setCurrentIndex(0);
        screen.RefreshPays();
        // The dates go also with "Все платежи".
        QCOMPARE(s.LastParams("adm_getlist_noreestr_pay"),
                 QStringList({"system_num=1", "all_date=1", "date_start=" + QDate::currentDate().toString("yyyy-MM-dd"),
                              "date_end=" + QDate::currentDate().toString("yyyy-MM-dd"), "user_income=-1"}));
        QCOMPARE(screen.Pays.RowCount(), 3);
        QCOMPARE(screen.Pays.Cell(0, TReestrPaysGrid::cTransact), QStringLiteral("700101"));
        // The number column counts from 1 while the grid's rows count from 0, so row 2 shows "3".
        QCOMPARE(screen.Pays.Cell(2, TReestrPaysGrid::cNumber), QStringLiteral("3"));
        QCOMPARE(screen.Pays.Grid->BandCaption(screen.Pays.Grid->ColumnBand(TReestrPaysGrid::cDate)),
                 QStringLiteral("Платеж"));
        // The note column stands under no band, which ColumnBand reports as -1.
        QCOMPARE(screen.Pays.Grid->ColumnBand(TReestrPaysGrid::cNote), -1);
        QVERIFY(screen.lblPaysTotal->text().contains(QStringLiteral(": 3 ")));
        QVERIFY(screen.lblPaysTotal->text().endsWith(QStringLiteral(" RUB")));

        // Marks of both directions under "==ВСЕ==" build nothing.
        s.ClearBoxes();
        // Nothing is marked yet: this message differs from the one for mixed directions below.
        screen.BuildReestr();
        QCOMPARE(s.Boxes().last(), "I:" + LangMessage("message570"));
        screen.MarkAll(true);
        screen.BuildReestr();
        QCOMPARE(s.Boxes().last(), "I:" + LangMessage("reestr_mixed_directions"));
        QVERIFY(s.Sent("adm_add_reestr").isEmpty());
        // Unmarks 700102, the one payment of the other direction; 700101 and 700103 remain and
        // agree on direction 1.
        screen.Pays.Table()->SetMarked(1, false);
        screen.BuildReestr();
        // The direction sent comes from the marks, since the filter still stands at both
        // directions.
        QCOMPARE(s.LastParams("adm_add_reestr"), QStringList({"pays=700101,700103", "system_num=1", "user_income=1"}));
        // A built registry clears the marks, so a second press cannot send the same payments
        // again.
        QCOMPARE(screen.Pays.Table()->MarkedCount(), 0);

        // A changed note is written into the row without a fetch.
        const int fetches = s.Sent("adm_getlist_noreestr_pay").size();
        screen.Pays.SetCurrentRow(1);
        // The answer to the input box is queued before the call, because ChangeNote asks for the
        // text and goes on with it at once.
        s.demo.messages->inputs.enqueue(QStringLiteral("Проверено"));
        screen.ChangeNote();
        QCOMPARE(s.LastParams("adm_set_note_noreestr"), QStringList({"note=Проверено", "transact=700102"}));
        QCOMPARE(screen.Pays.Cell(1, TReestrPaysGrid::cNote), QStringLiteral("Проверено"));
        QCOMPARE(s.Sent("adm_getlist_noreestr_pay").size(), fetches);
        // A refused note is not written: the cell keeps what the server holds.
        s.Answer(QStringLiteral("adm_set_note_noreestr"), QStringLiteral("adm_set_note_noreestr_refused"));
        s.demo.messages->inputs.enqueue(QStringLiteral("Отложено"));
        // The same change through the shared function, which takes the screen and the grid and
        // returns false on a refusal. The current row is still 700102, so the request names that
        // payment.
        QVERIFY(!ChangePayNote(&screen, screen.Pays, QStringLiteral("t"), QStringLiteral("p")));
        QCOMPARE(s.LastParams("adm_set_note_noreestr"), QStringList({"note=Отложено", "transact=700102"}));
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Платеж уже включен в реестр, примечание не изменено"));
        QCOMPARE(screen.Pays.Cell(1, TReestrPaysGrid::cNote), QStringLiteral("Проверено"));
        screen.resize(1000, 600);
        Shot(screen, QStringLiteral("paysystem-registries.png"));
    }

    // Three steps on registries: the totals line of the list, the paid status dialog with its
    // checks, and the payments of one registry.
    void registriesTotalsAndPaidStatus()
    {
        Session s;
        TfmAdmReestr screen(nullptr);
        screen.LoadPaySystems();
        screen.RefreshReestrs();
        QCOMPARE(s.Boxes().last(), "I:" + LangMessage("message564"));
        screen.cbPaySystem->setCurrentIndex(0);
        screen.RefreshReestrs();
        // The two parts add up to the whole: 1 + 2 = 3 registries and 12500 + 6120.5 = 18620.5.
        QCOMPARE(screen.lblReestrTotal->text(),
                 LangMessage("message565") + ": 3 (" + FormatAmountText("18620.5") + " RUB), " + LangMessage("message566")
                     + ": 1 (" + FormatAmountText("12500") + " RUB). " + LangMessage("message567") + ": 2 ("
                     + FormatAmountText("6120.5") + " RUB)");
        // The label above is compared with text made by the same formatter, so this line ties the
        // formatter itself to a fixed result: a no-break space between thousands, a comma and two
        // decimals.
        QCOMPARE(FormatAmountText("18620.5"), QStringLiteral("18\u00A0620,50"));

        TfmAdmReestrPaid paid(nullptr, QStringLiteral("40"));
        paid.LoadBanks();
        paid.rbPaid->setChecked(true);
        paid.cbBank->setCurrentIndex(0);
        // Marked as paid with a bank but without an order number: the dialog refuses by itself and
        // sends nothing.
        QVERIFY(!paid.btnOkClick());
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Заполните поле \"Номер платежного поручения\"."));
        QVERIFY(s.Sent("adm_set_reestr_pay_status").isEmpty());
        // A refusal keeps the dialog open with the bank and order number as typed.
        paid.edPaymentOrder->setText(QStringLiteral("118"));
        s.Answer(QStringLiteral("adm_set_reestr_pay_status"), QStringLiteral("adm_set_reestr_pay_status_refused"));
        // The dialog is shown and its button clicked, so that the check for staying visible has a
        // meaning and the button's own connection is covered.
        paid.show();
        paid.btnOk->click();
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Платежное поручение не найдено в выписке банка"));
        QVERIFY(paid.isVisible());
        // A new QDialog already has the result Rejected, so this shows that it was not accepted;
        // the visibility check above shows that it was not closed either.
        QCOMPARE(paid.result(), int(QDialog::Rejected));
        QCOMPARE(paid.edPaymentOrder->text(), QStringLiteral("118"));
        QCOMPARE(paid.cbBank->currentIndex(), 0);
        QCOMPARE(s.LastParams("adm_set_reestr_pay_status").mid(0, 2), QStringList({"reestr_num=40", "paid=1"}));
        s.Demo(QStringLiteral("adm_set_reestr_pay_status"), QStringLiteral("settlement/adm_set_reestr_pay_status"));
        paid.rbNotPaid->setChecked(true);
        QVERIFY(paid.btnOkClick());
        // For "not paid" the request ends after the flag, although the bank and the order number
        // are still filled in the dialog.
        QCOMPARE(s.LastParams("adm_set_reestr_pay_status"), QStringList({"reestr_num=40", "paid=0"}));

        TfmAdmReestrPays pays(nullptr, QStringLiteral("40"));
        pays.btnRefreshClick();
        QCOMPARE(pays.Pays.RowCount(), 2);
        QVERIFY(pays.lblTotals->text().contains(QStringLiteral("4\u00A0300,50")));
    }

    // An answer without rows must still give totals: a zero count, a zero sum, and a trailing
    // blank with no currency after it.
    void registryTotalsWithoutRows()
    {
        TReestrPaysGrid pays(nullptr, QStringLiteral("grPays"), true);
        uCMD_::TResultCMD empty;
        pays.Fill(&empty);
        QCOMPARE(pays.Totals("A", "B"), QStringLiteral("A: 0 B: 0,00 "));
    }

    // Covers typing an ID, pasting one, loading a saved system and pressing the button, on two
    // separate editors so that the loaded values do not mix with the looked-up ones.
    void thePaySystemEditorFillsTheAccountsOnAWholeId()
    {
        Session s;
        TfmAdmPaySystemList list(nullptr);
        testsupport::Loaded(list);
        QVERIFY(list.WasShow());
        TfmAdmPaySystem editor(nullptr);
        // No account yet: the sums stand without an empty unit beside them.
        for (QLabel* label : editor.CurrLabels)
            QVERIFY(label->isHidden());
        editor.edId->setFocus();
        // Fourteen digits are one short of a whole ID, so neither the accounts nor a request may
        // appear; the next digit completes the fifteen and starts the lookup.
        QTest::keyClicks(editor.edId, QStringLiteral("10000000000002"));
        QCOMPARE(editor.cbZenk->count(), 0);
        QVERIFY(s.Sent("sub_getparams_id").isEmpty());
        QTest::keyClicks(editor.edId, QStringLiteral("1"));
        // The accounts come with the answer after the key press, so the check keeps the event loop
        // running until they arrive.
        QTRY_VERIFY(editor.cbZenk->count() > 0);
        QVERIFY(editor.lblIdName->text().startsWith(QStringLiteral("100000000000021 (")));
        // The user's name and the account's currency are the server's texts, never markup.
        QCOMPARE(editor.lblIdName->textFormat(), Qt::PlainText);
        QVERIFY(!editor.CurrLabels.isEmpty());
        for (QLabel* label : editor.CurrLabels) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // The currency is the first three letters of the chosen account's text, shown beside
            // each sum.
            QTRY_COMPARE(label->text(), editor.cbZenk->currentText().left(3));
            QVERIFY(!label->text().isEmpty() && !label->isHidden());
        }
        // A pasted longer ID stays whole and is looked up nowhere.
        const int lookups = s.Sent("sub_getparams_id").size();
        editor.edId->clear();
        // Sixteen digits that begin with the valid ID used above. Cut to fifteen, the paste would
        // become that ID and be looked up, which would fill in the accounts of an ID the user did
        // not paste.
        QGuiApplication::clipboard()->setText(QStringLiteral("1000000000000215"));
        editor.edId->PasteDigits();
        QCOMPARE(editor.edId->text(), QStringLiteral("1000000000000215"));
        QCOMPARE(s.Sent("sub_getparams_id").size(), lookups);

        TfmAdmPaySystem edit(nullptr);
        // The number is set before loading because LoadSystem sends it as "system_num".
        edit.SetSystemNum(QStringLiteral("1"));
        edit.LoadSystem();
        QCOMPARE(s.LastParams("adm_getparams_pay_system"), QStringList{"system_num=1"});
        QCOMPARE(edit.edName->text(), QStringLiteral("WebPay"));
        QCOMPARE(edit.edSumm->Value(), Decimal::parse(u"125000"));
        QCOMPARE(edit.edSumm->text(), QStringLiteral("125") + QChar(0x00A0) + QStringLiteral("000,00"));
        // A typed point is the decimal mark, not a group: the sum stays what was typed.
        edit.edSumm->selectAll();
        QTest::keyClicks(edit.edSumm, QStringLiteral("1500.5"));
        QCOMPARE(edit.edSumm->text(), QStringLiteral("1500.5"));
        QCOMPARE(edit.edSumm->Value(), Decimal::parse(u"1500.5"));
        QCOMPARE(edit.btnOk->text(), LangMessage("message315"));
        // Nothing saves a payment system: the button says so and sends nothing.
        const int sent = s.demo.f.server->requestCount();
        s.ClearBoxes();
        edit.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{"I:" + NotImplementedText()});
        QCOMPARE(s.demo.f.server->requestCount(), sent);
    }

    // Opens the screens through the main menu, which checks that the registered openers lead to
    // the right classes and that the screens load their lists without a further press.
    void theMenuEntriesOpenTheirTabsFilled()
    {
        Session s;
        RegisterPaySystemsOpeners();
        TfmMain window;
        QVERIFY(s.ShowSignedIn(window));
        // The registries list their payment systems as they open, none chosen yet.
        QVERIFY(window.Trigger(QStringLiteral("Администрирование/Платежные системы/Реестры платежных систем")));
        auto* registries = qobject_cast<TfmAdmReestr*>(window.Screen(QStringLiteral("TfmAdmReestr")));
        QVERIFY(registries);
        QTRY_COMPARE(registries->cbPaySystem->count(), 2);
        QCOMPARE(registries->cbPaySystem->itemText(0), QStringLiteral("WebPay"));
        QCOMPARE(registries->cbPaySystem->currentIndex(), -1);
        QCOMPARE(registries->cbPaySystem->placeholderText(), QStringLiteral("<Выберите ПС>"));
        // Opening the registries with no system chosen must not raise the message that a refresh
        // by hand gives.
        QVERIFY(s.Boxes().isEmpty());
        Shot(window, QStringLiteral("demo-pay-system-registries.png"));

        // "Активна" is a check box.
        QVERIFY(window.Trigger(QStringLiteral("Администрирование/Платежные системы/Лимиты платежных систем")));
        auto* limits = qobject_cast<TfmAdmPaySystemList*>(window.Screen(QStringLiteral("TfmAdmPaySystemList")));
        QVERIFY(limits);
        QTRY_VERIFY(limits->WasShow());
        const QStringList captions = limits->GridCells().first();
        // GridCells leaves out the row-number column that the table widget has at 0, hence the +
        // 1. A missing caption gives -1 + 1 = 0, which the next check catches.
        const int active = int(captions.indexOf(QStringLiteral("Активна"))) + 1;
        QVERIFY(active > 0);
        QTableWidgetItem* cell = limits->sgList->item(1, active);
        QCOMPARE(cell->text(), QString());
        QCOMPARE(cell->checkState(), Qt::Checked);
        // The box shows the server's value and cannot be switched by the user; GridCells still
        // returns the raw "1" behind the empty cell text.
        QVERIFY(!(cell->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(limits->GridCells().at(1).at(active - 1), QStringLiteral("1"));
        Shot(window, QStringLiteral("demo-pay-system-limits.png"));
    }

    // The list request is refused, so the screen has no answer to take a row from. Delete and edit
    // must then return without a request, and without asking for the list again.
    void actionsBeforeTheFirstListDoNothing()
    {
        Session s;
        s.Answer("adm_getlist_pay_system", "get_chart_provider_refused");
        TfmAdmPaySystemList list(nullptr);
        testsupport::Loaded(list);
        const int sent = s.Sent("adm_getlist_pay_system").size();
        list.btnDeleteClick();
        list.btnEditClick();
        QVERIFY(s.Sent("adm_del_pay_system").isEmpty());
        QCOMPARE(s.Sent("adm_getlist_pay_system").size(), sent);
    }

    // The two pages load separately, each when it is first needed, and switching between them
    // sends nothing more.
    void rewardsReportFetchesEachPageOnceAndLaysOutCurrencies()
    {
        Session s;
        TfmOpProgramOperation screen(nullptr);
        testsupport::Loaded(screen);
        // No program is chosen yet, so the refresh ends with a message.
        screen.btnRefreshClick();
        QCOMPARE(s.Boxes().last(), "I:" + LangMessage("message207"));
        screen.cbProgram->setCurrentIndex(1);
        screen.btnRefreshClick();
        QCOMPARE(s.LastParams("getlist_program_operation").last(), QStringLiteral("in_operation=1"));
        QLabel* first = screen.pnlSummary->findChild<QLabel*>("lblCurr0");
        QLabel* second = screen.pnlSummary->findChild<QLabel*>("lblCurr1");
        QVERIFY(first && second);
        QCOMPARE(first->x(), 130);
        // The currencies stand in columns 120 pixels apart: 130, then 130 + 120 = 250.
        QCOMPARE(second->x(), 250);
        // The totals and the rewards as amounts, the currency after a blank.
        QStringList totals;
        // The labels are gathered from the whole panel and searched by text, so the check does not
        // depend on their names or order.
        for (const QLabel* l : screen.pnlSummary->findChildren<QLabel*>())
            totals << l->text();
        for (const QString& shown : {QStringLiteral("1\u00A0000,00 RUB"), QStringLiteral("10,00 RUB"),
                                     QStringLiteral("2,00 RUB"), QStringLiteral("0,10 USD")})
            QVERIFY2(totals.contains(shown), qPrintable(totals.join(u'|')));
        screen.pcPages->setCurrentIndex(1);
        QCOMPARE(s.Sent("getlist_program_compensation").size(), 1);
        // The operation filter belongs to the first page's request and must not leak into this
        // one.
        QVERIFY(!s.LastParams("getlist_program_compensation").join(",").contains("in_operation"));
        // Going back and forth shows both pages again; both counts below must stay at 1.
        screen.pcPages->setCurrentIndex(0);
        screen.pcPages->setCurrentIndex(1);
        QCOMPARE(s.Sent("getlist_program_operation").size(), 1);
        QCOMPARE(s.Sent("getlist_program_compensation").size(), 1);
    }
};

BREVANTO_QTEST(TestPaySystems)

} // namespace tst_PaySystems

#include "tst_PaySystems.moc"
