// Invoices against the stand-in over the older command path: the two lists with their filters, row colours and
// pop-up, the refusal, the transaction of a paid invoice, and the invoice and pay dialogs.

#include "shell/dialogs/DateField.h"
#include "tests/accounts/TransferTestKit.h"

#include "accounts/invoices/OpPayrequestCreate.h"
#include "accounts/invoices/OpPayrequestList.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/ServiceHelpers.h"
#include "platform/report/Report.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/EmptyAmountInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Payrequests {

using namespace trftest;

namespace {

// An invoice list of one kind, shown on screen over its own session with answers loaded for both
// kinds. Nothing is fetched until a test clicks btnShow, so checks on rows, menu and colours by
// result have to do that first.
struct Listing
{
    explicit Listing(const QString& type)
    {
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_in_payrequest"));
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_out_payrequest"));
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("refuse_in_payrequest"));
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getparams_in_payrequest"));
        list = std::make_unique<TfmOpPayrequestList>(nullptr, type);
        list->resize(1200, 420);
        list->show();
    }
    // Makes the grid row whose invoice number is `num` current.
    void Select(const QString& num)
    {
        // Row 0 holds the titles, so the search starts at 1; a cell never filled has no item and
        // is passed over. UpdateMenu is called by hand because the tests read and trigger the
        // actions without opening the pop-up.
        for (int row = 1; row < list->sgList->rowCount(); ++row)
            if (list->sgList->item(row, 1) && list->sgList->item(row, 1)->text() == num) {
                list->sgList->setCurrentCell(row, 1);
                list->UpdateMenu();
                return;
            }
        QFAIL(qPrintable("no row " + num));
    }
    // Declared before the list, so it is destroyed after it: the window goes while the session it
    // works on still exists.
    Session s;
    std::unique_ptr<TfmOpPayrequestList> list;
};

// A TColor keeps red in its lowest byte and blue in the third, the reverse of the usual RRGGBB
// reading: 0x00F0E0D0 becomes red 208, green 224, blue 240.
QColor Win(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The expected shade of a current row. Each channel is held at 0, because a QColor given a
// negative channel is invalid: blue 16 less 17 becomes 0, not -1.
QColor Darker(const QColor& c)
{
    return QColor(qMax(0, c.red() - 17), qMax(0, c.green() - 17), qMax(0, c.blue() - 17));
}

} // namespace

class TestPayrequests : public QObject
{
    Q_OBJECT
private slots:
    // The filters go out in order; the limit cleared still sends its text, with "is_limit" "0".
    void listRequest()
    {
        Listing l(QStringLiteral("in"));
        QVERIFY(!l.list->pnlLimit->isHidden() && l.list->pnlLimit->isEnabled());
        QVERIFY(!IsHotTrackBtn(l.list->btnShow));
        // A changed filter no longer matches what the grid shows; btnShow turns hot to say so, and
        // the click further down clears it.
        l.list->cbLimit->setChecked(false);
        QVERIFY(!l.list->pnlLimit->isEnabled());
        QVERIFY(IsHotTrackBtn(l.list->btnShow));
        // Whole days are picked, yet the request must cover the last one to its end: 1 March goes
        // out as 00:00:00, 31 March as 23:59:59.
        l.list->dtpBegin->setDate(QDate(2024, 3, 1));
        l.list->dtpEnd->setDate(QDate(2024, 3, 31));
        l.list->cbStatus->setCurrentIndex(2);
        // Typed while its panel is disabled; setText works regardless, and the group space is
        // dropped so that 1000 is sent.
        l.list->edtLimit->setText(QStringLiteral("1 000"));
        QVERIFY(!l.list->miExport->isEnabled());
        l.list->btnShow->click();
        const auto sent = l.s.Sent(QStringLiteral("getlist_in_payrequest"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]),
                 QStringList({"date_start=2024-03-01 00:00:00", "date_end=2024-03-31 23:59:59", "status=2",
                              "poste_restante=-1", "is_limit=0", "num_limit=1000"}));
        QCOMPARE(l.list->sgList->rowCount(), 6);
        QVERIFY(!IsHotTrackBtn(l.list->btnShow));
        QVERIFY(l.list->miExport->isEnabled() && l.list->miPrint->isEnabled());
        QVERIFY(l.s.Boxes().isEmpty());
    }

    // The limit is a whole number read by the amount rule: the count meant goes out, anything else is refused
    // naming the box, with no list asked for.
    void limitIsAWholeNumber()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_in_payrequest"));
        const QList<testsupport::TAmountInput> inputs{
            {"invoice limit", QStringLiteral("getlist_in_payrequest"), QStringLiteral("num_limit"),
             QStringLiteral("Ограничить количество показываемых счетов"), true, -1, [] {
                 auto list = std::make_unique<TfmOpPayrequestList>(nullptr, QStringLiteral("in"));
                 TfmOpPayrequestList* p = list.get();
                 return testsupport::Opened(std::move(list), p->edtLimit, [p] { p->btnShow->click(); });
             }}};
        testsupport::WalkAmountInputs(s, inputs);
        testsupport::RefuseEmptyInputs(s, inputs);
    }

    // What the pop-up offers for a row: paying and refusing only on the received kind, for an open invoice.
    void menuByRow_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("enabled");   // details, pay, refuse, transaction as 0/1
        QTest::newRow("in open, not paid") << "in" << "1000000000000101" << "1110";
        QTest::newRow("in paid") << "in" << "1000000000000102" << "1001";
        QTest::newRow("in refused") << "in" << "1000000000000103" << "1000";
        // The details are off for number 0 but paying and refusing stay on, so the menu does not
        // keep the pay dialog shut here; numberZeroOpensNothing checks that the handler does.
        QTest::newRow("in number 0") << "in" << "0" << "0110";
        QTest::newRow("out open") << "out" << "1000000000000202" << "1000";
        QTest::newRow("out paid") << "out" << "1000000000000201" << "1001";
    }
    void menuByRow()
    {
        QFETCH(QString, type);
        QFETCH(QString, num);
        QFETCH(QString, enabled);
        Listing l(type);
        l.list->btnShow->click();
        l.Select(num);
        // A bool prints as 1 or 0, so the four states join into one string and a failure shows
        // them all at once, such as 1001 for a paid invoice.
        const QString state = QString::number(l.list->miDetails->isEnabled()) + QString::number(l.list->miPay->isEnabled())
                              + QString::number(l.list->miRefuse->isEnabled())
                              + QString::number(l.list->miTransact->isEnabled());
        QCOMPARE(state, enabled);
    }

    // A number "0" opens neither the details nor the pay dialog, even when the pop-up is run by its actions.
    void numberZeroOpensNothing()
    {
        Listing l(QStringLiteral("in"));
        testsupport::DialogScript dialogs;
        l.list->btnShow->click();
        l.Select(QStringLiteral("0"));
        // The handlers are called directly because triggering a disabled action does nothing, and
        // the details action is disabled on this row; only the handler's own check is then left to
        // stop the dialog.
        l.list->miDetailsClick();
        l.list->miPayClick();
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(l.s.Sent(QStringLiteral("getparams_in_payrequest")).isEmpty());

        // A real number opens the pay dialog with its details button.
        bool details = false;
        // Queued before the trigger, since the dialog runs inside it and the script has to answer
        // while it is open. Rejected closes it with nothing paid.
        dialogs.then([&](QDialog& d) {
            details = !d.findChild<QPushButton*>(QStringLiteral("btnOperation"))->isHidden();
            return int(QDialog::Rejected);
        });
        l.Select(QStringLiteral("1000000000000101"));
        l.list->miPay->trigger();
        QCOMPARE(dialogs.shown, QStringList{"fmOpPayrequestPay"});
        QVERIFY(details);
    }

    // Rows take the settings' colours by result; the current row is 17 darker on every channel; titles and the
    // number column keep the button face.
    void rowColours()
    {
        Listing l(QStringLiteral("in"));
        TColors& colors = *dmApi->ConfigKRV->Color;
        // Four colours that differ from each other, so that a row taking the colour of another
        // result fails its check.
        colors.SetClrVSnotPay(0x00F0E0D0);
        colors.SetClrVSpay(0x0010C020);
        colors.SetClrVSrefused(0x003040FF);
        colors.SetClrVSpartPay(0x0080FFFF);
        // 15658734 is 0xEEEEEE, a grey of 238 on each channel.
        QCOMPARE(l.list->CellColor(1, 1), Win(15658734));   // nothing listed yet
        l.list->btnShow->click();
        QCOMPARE(l.list->sgList->currentRow(), 1);
        // The current row is moved to the last one, leaving rows 1 to 4 in their plain colours.
        // Row 5 has the same base colour as row 1, so it shows that colour darkened: 208, 224, 240
        // become 191, 207, 223.
        l.list->sgList->setCurrentCell(5, 1);
        QCOMPARE(l.list->CellColor(1, 2), Win(0x00F0E0D0));
        QCOMPARE(l.list->CellColor(2, 2), Win(0x0010C020));
        QCOMPARE(l.list->CellColor(3, 2), Win(0x003040FF));
        QCOMPARE(l.list->CellColor(4, 2), Win(0x0080FFFF));
        QCOMPARE(l.list->CellColor(5, 2), Darker(Win(0x00F0E0D0)));
        // Making the paid row current brings the channel floor into play: red 32 becomes 15, green
        // 192 becomes 175, and blue 16 stops at 0.
        l.list->sgList->setCurrentCell(2, 1);
        QCOMPARE(l.list->CellColor(2, 3), QColor(0x20 - 17, 0xC0 - 17, 0));   // blue 0x10 stops at 0
        QCOMPARE(l.list->CellColor(2, 0), l.list->sgList->palette().color(QPalette::Button));
        QCOMPARE(l.list->CellColor(0, 3), l.list->sgList->palette().color(QPalette::Button));
        // The defaults as the settings start.
        colors.SetClrVSpay(0x00C4FFC4);
        colors.SetClrVSnotPay(0x00FFFFFF);
        colors.SetClrVSrefused(0x009797FF);
        colors.SetClrVSpartPay(0x00C4FFFF);
        l.list->sgList->setCurrentCell(4, 1);
        Shot(*l.list, QStringLiteral("invoices_received.png"));
    }

    // The print: letter paper with 12.7 mm margins, the titles at the top of every page, one line per invoice.
    void print()
    {
        Listing l(QStringLiteral("in"));
        l.list->btnShow->click();
        TReport report;
        QString error;
        QVERIFY2(l.list->BuildListReport(report, error), qPrintable(error));
        QCOMPARE(report.Template().layout.pageSize().id(), QPageSize::Letter);
        QCOMPARE(report.Template().layout.orientation(), QPageLayout::Portrait);
        QCOMPARE(report.Template().MarginsMm(), QMarginsF(12.7, 12.7, 12.7, 12.7));
        QStringList titles, numbers;
        for (int p = 0; p < report.PageCount(); ++p)
            for (const TReportPageItem& item : report.Page(p).items) {
                if (item.band == TReportBandType::PageHeader && item.text == QStringLiteral("Номер счета"))
                    titles << item.text;
                // The prefix takes in the received numbers ending in 101 and up but not the
                // invoice numbered 0, so four of the five listed rows are counted.
                if (item.band == TReportBandType::MasterData && item.text.startsWith(QStringLiteral("10000000000001")))
                    numbers << item.text;
            }
        QCOMPARE(titles.size(), report.PageCount());
        QCOMPARE(numbers.size(), 4);
    }

    // The refusal asks first; OK sends the row's number and shows the answer, without fetching the list again.
    void refusal_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void refusal()
    {
        QFETCH(bool, confirm);
        Listing l(QStringLiteral("in"));
        l.list->btnShow->click();
        l.Select(QStringLiteral("1000000000000101"));
        // The answer is queued before the trigger because the question is asked inside it.
        l.s.messages->answers.enqueue(confirm ? ui::Answer::Ok : ui::Answer::Cancel);
        l.list->miRefuse->trigger();
        const auto sent = l.s.Sent(QStringLiteral("refuse_in_payrequest"));
        QStringList boxes{"C:" + l.s.Lang("message205")};
        if (confirm) {
            QCOMPARE(sent.size(), 1);
            QCOMPARE(OwnParams(sent[0]), QStringList{"payrequest_num=1000000000000101"});
            boxes << QStringLiteral("I:Вы отказались от оплаты счета.");
        } else {
            QVERIFY(sent.isEmpty());
        }
        QCOMPARE(l.s.Boxes(), boxes);
        QCOMPARE(l.s.Sent(QStringLiteral("getlist_in_payrequest")).size(), 1);
    }

    // A paid invoice's transaction opens the operation's details with its local type.
    void transaction()
    {
        Listing l(QStringLiteral("in"));
        QStringList opened;
        // Both openers write to the same list in the same layout, so the check holds whichever of
        // the two is called, and a second call would show up as an extra entry.
        TFace::SetFinOperationOpeners(
            [&](const QString& t, int archive, const QString& sub, const QString& type) {
                opened << QStringLiteral("%1|%2|%3|%4").arg(t).arg(archive).arg(sub, type);
            },
            [&](const QString& t, int archive, const QString& sub, const QString& type) {
                opened << QStringLiteral("%1|%2|%3|%4").arg(t).arg(archive).arg(sub, type);
            });
        l.list->btnShow->click();
        l.Select(QStringLiteral("1000000000000101"));
        // Called directly, as this row's transaction action is disabled and would ignore a
        // trigger.
        l.list->miTransactClick();   // "-1": nothing
        l.Select(QStringLiteral("1000000000000102"));
        l.list->miTransact->trigger();
        // The openers hold opened by reference and would outlive this function, so they are
        // cleared before it ends, and ahead of the check because a failed QCOMPARE returns at
        // once.
        TFace::SetFinOperationOpeners({}, {});
        QCOMPARE(opened, QStringList{"1000000000000555|0|-1|1"});
    }

    // Viewing: payer IDs in five groups, "None" as an empty date, "0" as no payer, every input read-only, the
    // pay and refusal buttons for an open received invoice.
    void viewInvoice()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getparams_in_payrequest"));
        TfmOpPayrequestCreate d;
        // The mode, the kind and the number come before Prepare, which sends the request for the
        // invoice's details: the kind picks the command and the number is its parameter.
        d.editing = false;
        d.payrequest_type = QStringLiteral("in");
        d.payrequest_num = QStringLiteral("1000000000000101");
        d.Prepare();
        // isVisible is true only inside a shown window, so the dialog is shown before the panel
        // and button checks.
        d.show();
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("getparams_in_payrequest")).value(0)),
                 QStringList{"payrequest_num=1000000000000101"});
        QCOMPARE(d.edtIdPay->text(), QStringLiteral("100 200 300 400 500"));
        // Spaces are removed first, so a box left with nothing but its group gaps counts as empty.
        QVERIFY(d.edtZenkPay->text().remove(u' ').isEmpty());
        // The date's place is a stack that shows either dDate or the blank edtNoDate;
        // viewIssuedInvoice meets the other page.
        QCOMPARE(d.stDate->currentWidget(), d.edtNoDate);
        QVERIFY(d.edtNoDate->text().isEmpty() && d.edtNoDate->isVisible());
        QCOMPARE(d.edtSum->text(), QStringLiteral("1\u00A0500,00"));
        QCOMPARE(d.lblDateOut->text(), QString());
        QCOMPARE(d.lblStatus->text(), QStringLiteral("Не обработан"));
        QVERIFY(d.chkCanMore->isChecked() && !d.chkCanLess->isChecked());
        // Only the invoice's own account is in the box, where issuing waits for a list of three.
        QCOMPARE(d.cbZenk->count(), 1);
        QCOMPARE(d.cbZenk->currentText(), QStringLiteral("40817810000000000007"));
        QCOMPARE(d.lblCurr->text(), QString());   // not the account's first digits
        QVERIFY(!d.edtSum->isEnabled() && !d.cbPosteRestante->isEnabled() && !d.edtIdPay->isEnabled());
        QVERIFY(d.pnlView->isVisible() && !d.pnlCreate->isVisible());
        QVERIFY(d.btnPay->isVisible() && d.btnRefuse->isVisible());
    }

    // An issued invoice with a date shows it; it offers neither paying nor refusing.
    void viewIssuedInvoice()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getparams_out_payrequest"));
        TfmOpPayrequestCreate d;
        d.editing = false;
        d.payrequest_type = QStringLiteral("out");
        d.payrequest_num = QStringLiteral("1000000000000202");
        d.Prepare();
        d.show();
        QCOMPARE(s.Sent(QStringLiteral("getparams_out_payrequest")).size(), 1);
        QCOMPARE(d.stDate->currentWidget(), d.dDate);
        QCOMPARE(d.dDate->date(), QDate(2024, 3, 22));
        QVERIFY(d.cbPosteRestante->isChecked() && d.chkCanLess->isChecked());
        QVERIFY(!d.btnPay->isVisible() && !d.btnRefuse->isVisible());
    }

    void payerGroups_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fifteen digits") << "123456789012345" << "123 456 789 012 345";
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("empty") << "" << "";
        // Groups are cut from the left, so the remainder ends up in the last one: 1234567 gives
        // 123, 456 and 7.
        QTest::newRow("short") << "1234567" << "123 456 7";
    }
    void payerGroups()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QCOMPARE(GroupedPayer(answer), shown);
    }

    // Issuing: "До востребования" swaps what can be typed.
    void posteRestanteSwapsFields()
    {
        Session s;
        TfmOpPayrequestCreate d;
        d.Prepare();
        // Before anything is ticked the invoice is for a named payer: the ID and account can be
        // typed and the date, though already set ten days ahead, cannot.
        QVERIFY(!d.dDate->isEnabled() && d.edtIdPay->isEnabled() && d.edtZenkPay->isEnabled());
        QCOMPARE(d.dDate->date(), QDate::currentDate().addDays(10));
        d.cbPosteRestante->setChecked(true);
        QVERIFY(d.dDate->isEnabled() && !d.edtIdPay->isEnabled() && !d.edtZenkPay->isEnabled());
        d.cbPosteRestante->setChecked(false);
        QVERIFY(!d.dDate->isEnabled() && d.edtIdPay->isEnabled() && d.edtZenkPay->isEnabled());
        // The dialog is never shown here, so isVisibleTo is used: it tells whether the panel would
        // be visible once d is.
        QVERIFY(d.pnlCreate->isVisibleTo(&d) && !d.pnlView->isVisibleTo(&d));
    }

    // The checks in order, each with its message and focus; nothing is sent.
    void issueChecks_data()
    {
        // The first column names the field issueChecks spoils. A text that starts with "message"
        // is a key to the language texts, others are the full wording; the last column is the
        // object name of the input that must end up with the focus.
        QTest::addColumn<QString>("breaks");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // An empty marked input is refused naming its caption; the others in their own words.
        QTest::newRow("no account") << "account" << "Заполните поле \"Счет для поступления средств\"." << "cbZenk";
        QTest::newRow("no payer") << "payer" << "message200" << "edtIdPay";
        QTest::newRow("no description") << "description" << "Заполните поле \"Назначение платежа\"." << "mDescription";
        QTest::newRow("zero amount") << "amount" << "message202" << "edtSum";
    }
    void issueChecks()
    {
        QFETCH(QString, breaks);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Session s;
        TfmOpPayrequestCreate d;
        d.Prepare();
        d.show();
        // The focus check at the end depends on the dialog being on screen, so its exposure is
        // awaited.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The accounts arrive from a background thread. Without the wait, the list cleared for the
        // account case could be filled again, and the other cases could be refused for lack of an
        // account.
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        d.edtSystemNum->setText(QStringLiteral("77"));
        d.edtIdPay->setText(QStringLiteral("100200300400500"));
        d.mDescription->setPlainText(QStringLiteral("Заказ"));
        d.edtSum->setText(QStringLiteral("10,00"));
        // Each case also breaks the amount, refused last: the first in order is the one shown.
        if (breaks == u"account")
            d.cbZenk->clear();
        if (breaks == u"description")
            d.mDescription->setPlainText(QStringLiteral("  \n "));
        if (breaks == u"payer")
            d.edtIdPay->clear();
        d.edtSum->setText(QStringLiteral("0,00"));
        d.btnCreate->click();
        const QString said = message.startsWith(QLatin1String("message")) ? s.Lang(message.toLatin1().constData()) : message;
        QCOMPARE(s.Boxes(), QStringList{"E:" + said});
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(s.Sent(QStringLiteral("create_payrequest")).isEmpty());
    }

    // An invoice "До востребования" needs no payer; the fields go out in order and the answer is added to the
    // result memo while the dialog stays.
    void issue_data()
    {
        QTest::addColumn<bool>("poste");
        QTest::addColumn<QStringList>("sent");
        const QString day = QDate::currentDate().addDays(10).toString(QStringLiteral("yyyy-MM-dd"));
        // The two rows mirror each other: to nobody carries actual_day and leaves id_pay empty, to
        // a payer does the opposite. Parameters that do not apply are still sent, with no value.
        QTest::newRow("to nobody") << true
                                   << QStringList{"poste_restante=1", "sum=1234.50", "can_more=1", "can_less=0",
                                                  "description=Заказ № 5", "zenk_shop=40817840000000000002",
                                                  "actual_day=" + day, "system_num=С-5", "id_pay=", "zenk_pay="};
        QTest::newRow("to a payer") << false
                                    << QStringList{"poste_restante=0", "sum=1234.50", "can_more=1", "can_less=0",
                                                   "description=Заказ № 5", "zenk_shop=40817840000000000002",
                                                   "actual_day=", "system_num=С-5", "id_pay=123456789012345",
                                                   "zenk_pay="};
    }
    void issue()
    {
        QFETCH(bool, poste);
        QFETCH(QStringList, sent);
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("create_payrequest"));
        TfmOpPayrequestCreate d;
        d.Prepare();
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        // Entry 1 is the account 40817840000000000002; the currency label shows its sixth to
        // eighth digits, 840.
        d.cbZenk->setCurrentIndex(1);
        QCOMPARE(d.lblCurr->text(), QStringLiteral("840"));
        d.edtSystemNum->setText(QStringLiteral("С-5"));
        if (poste)
            d.cbPosteRestante->setChecked(true);
        else
            QTest::keyClicks(d.edtIdPay, QStringLiteral("123456789012345"));
        // The typed group space and comma must not reach the server: 1 234,50 goes out as 1234.50.
        d.edtSum->setText(QStringLiteral("1 234,50"));
        d.chkCanMore->setChecked(true);
        d.mDescription->setPlainText(QStringLiteral("Заказ № 5"));
        d.btnCreate->click();
        // The second click shows that an answer is added below the earlier one in mResult and that
        // the dialog can issue again without being reopened.
        d.btnCreate->click();
        const auto requests = s.Sent(QStringLiteral("create_payrequest"));
        QCOMPARE(requests.size(), 2);
        QCOMPARE(OwnParams(requests[0]), sent);
        QCOMPARE(d.mResult->toPlainText(),
                 QStringLiteral("Счет № 1000000000000204 выписан.\nСчет № 1000000000000204 выписан."));
        QVERIFY(d.isVisible());
        QVERIFY(s.Boxes().isEmpty());
    }

    // Paying: the fields in order with "date_pay" in the fixed layout whatever the locale's time format; a
    // refusal keeps the dialog with its input, an acceptance closes it.
    void pay()
    {
        // The American locale writes time on a twelve-hour clock, so a date_pay built from the
        // locale would miss the pattern checked below.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getparams_in_payrequest"));
        // The first payment is refused by this handler; the fixture loaded later under the same
        // command takes its place, so the second click succeeds in the same dialog.
        s.f.server->onCommand(QStringLiteral("pay_in_payrequest"), [](const RecordedRequest&) {
            return standin::Answer::refusal(12, QStringLiteral("Недостаточно средств"));
        });
        TfmOpPayrequestPay d;
        d.payrequest_num = QStringLiteral("1000000000000101");
        d.Prepare();
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        QVERIFY(d.lblCanMore->isVisible() && !d.lblCanLess->isVisible() && d.btnRefuse->isVisible());
        QCOMPARE(d.edtSum->text(), QStringLiteral("1\u00A0500,00"));
        d.edtSum->setText(QStringLiteral("1 600,00"));
        d.btnPay->click();
        QCOMPARE(s.Boxes(), QStringList{"E:Недостаточно средств"});
        QVERIFY(d.isVisible());
        QCOMPARE(d.edtSum->text(), QStringLiteral("1 600,00"));

        s.Fixture(QStringLiteral("accounts"), QStringLiteral("pay_in_payrequest"));
        d.btnPay->click();
        // The default locale is process-wide, so it is set to C after the last click and before
        // the final checks, which return from the function when they fail.
        QLocale::setDefault(QLocale::c());
        const auto sent = s.Sent(QStringLiteral("pay_in_payrequest"));
        QCOMPARE(sent.size(), 2);
        QStringList own = OwnParams(sent[1]);
        // The time of payment changes from run to run, so it is taken out and matched by pattern;
        // the rest can then be compared as a fixed list.
        const QString date = own.takeAt(2);
        QVERIFY2(QRegularExpression(QStringLiteral("^date_pay=\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                     .match(date)
                     .hasMatch(),
                 qPrintable(date));
        QCOMPARE(own, QStringList({"payrequest_num=1000000000000101", "zenk=40817810000000000001", "sum=1600.00",
                                   "num_point=" + QString::number(dmApi->ConfigKRV->Place->NumPoint()),
                                   "auto_rate=0"}));
        QCOMPARE(s.Boxes().value(1), QStringLiteral("I:Счет оплачен."));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
};

BREVANTO_QTEST(TestPayrequests)

} // namespace tst_Payrequests

#include "tst_Payrequests.moc"
