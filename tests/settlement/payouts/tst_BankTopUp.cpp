// The bank top-up and the payment order on the demo set: countries and banks from one answer, the requisites
// panel, issued invoices replacing each other, a refused invoice that prints nothing, the printed invoice's text,
// and the payment order's payer and lists.
#include "PayoutTesting.h"

#include "core/dictionaries/LoadDB.h"
#include "core/service/PrintDataSources.h"
#include "core/text/AmountInWords.h"
#include "platform/report/Report.h"
#include "settlement/payouts/InBank.h"
#include "settlement/payouts/PayOrder.h"
#include "shell/dialogs/AmountField.h"

#include "tests/support/PdfText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_BankTopUp {

using namespace payouttest;

class TestBankTopUp : public QObject
{
    Q_OBJECT
private slots:
    void countriesBanksAndTheRequisitesPanel()
    {
        Session s;
        TfmInBank d;
        d.Prepare();
        // Five banks of two countries: each country once, in the order met.
        QCOMPARE(d.cbCountry->count(), 2);
        QCOMPARE(d.cbCountry->itemText(0), QStringLiteral("Россия"));
        QCOMPARE(d.cbCountry->itemData(1).toString(), QStringLiteral("112"));
        ComboSetValue(d.cbCountry, QStringLiteral("643"));
        QCOMPARE(d.cbBank->count(), 3);
        QCOMPARE(d.cbBank->itemText(1), QStringLiteral("Сбербанк Москва"));
        // A bank whose requisites are all hidden leaves the sizes.
        s.Answer(QStringLiteral("get_bank_requisite"), QStringLiteral("get_bank_requisite_hidden"));
        const int height = d.pnlRequisites->height();
        d.cbBank->setCurrentIndex(0);
        QCOMPARE(s.LastParams(QStringLiteral("get_bank_requisite")), QStringList{"bank_code=9"});
        QVERIFY(d.pnlRequisites->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(d.pnlRequisites->height(), height);
        // Six of seven shown.
        s.Demo(QStringLiteral("get_bank_requisite"), QStringLiteral("settlement/get_bank_requisite"));
        d.cbBank->setCurrentIndex(1);
        const QList<QLineEdit*> edits = d.pnlRequisites->findChildren<QLineEdit*>();
        QCOMPARE(edits.size(), 6);
        QCOMPARE(d.pnlRequisites->height(), 5 * 24 + 8 + 28);
        QCOMPARE(edits.first()->x(), 190);
        // Another country: no bank is chosen, so no bank's requisites stay on show.
        ComboSetValue(d.cbCountry, QStringLiteral("112"));
        QVERIFY(d.pnlRequisites->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(d.pnlRequisites->height(), 5 * 24 + 8 + 28);
        ComboSetValue(d.cbCountry, QStringLiteral("643"));
        d.cbBank->setCurrentIndex(1);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Shot(d, QStringLiteral("bank-top-up.png"));
    }

    // A choice of country and of bank, with requisites shown or all hidden, leaves the dialog as it opened.
    void theDialogKeepsItsSizeThroughTheChoices()
    {
        Session s;
        TfmInBank d;
        d.Prepare();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QSize opened = d.size();
        ComboSetValue(d.cbCountry, QStringLiteral("643"));
        d.cbBank->setCurrentIndex(1);
        QApplication::processEvents();
        QCOMPARE(d.pnlRequisites->findChildren<QLineEdit*>().size(), 6);
        QCOMPARE(d.size(), opened);
        QCOMPARE(d.pnlRequisites->visibleRegion().boundingRect().height(), d.pnlRequisites->height());
        s.Answer(QStringLiteral("get_bank_requisite"), QStringLiteral("get_bank_requisite_hidden"));
        d.cbBank->setCurrentIndex(0);
        ComboSetValue(d.cbCountry, QStringLiteral("112"));
        QApplication::processEvents();
        QCOMPARE(d.size(), opened);
    }

    void onlyAnIssuedInvoiceIsPrinted()
    {
        Session s;
        s.CopyReport(QStringLiteral("BankTopUpInvoice.fr3"));
        QTemporaryDir out;
        int printed = 0;
        dmApi->Print->ShowReport = [&](TReport& report, QString& e) {
            return report.ExportToPdf(out.filePath(QString::number(++printed) + QStringLiteral(".pdf")), e);
        };
        TfmInBank d;
        d.Prepare();
        ComboSetValue(d.cbCountry, QStringLiteral("643"));
        d.cbBank->setCurrentIndex(1);
        d.edtSum->setText(QStringLiteral("1 500,00"));
        s.Answer(QStringLiteral("create_bankorder"), QStringLiteral("create_bankorder_refused"));
        // The account list arrives in the background; no invoice goes out for no account.
        QTRY_VERIFY_WITH_TIMEOUT(TThreadListZenk::Running() == 0, 30000);
        QVERIFY(d.cbZenk->currentIndex() >= 0);
        d.btnCreateClick();
        QCOMPARE(s.LastParams(QStringLiteral("create_bankorder")),
                 QStringList({"bank_code=11", "zenk=" + ComboGetValue(d.cbZenk), "sum=1500.00"}));
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Сумма меньше допустимой."));
        QVERIFY(!d.btnPrint->isEnabled());
        QCOMPARE(d.edtSum->text(), QStringLiteral("1 500,00"));
        d.btnPrintClick();
        QCOMPARE(printed, 0);

        s.Demo(QStringLiteral("create_bankorder"), QStringLiteral("settlement/create_bankorder"));
        d.btnCreateClick();
        QVERIFY(d.btnPrint->isEnabled());
        QCOMPARE(d.edtSum->text(), QStringLiteral("0"));
        s.Answer(QStringLiteral("create_bankorder"), QStringLiteral("create_bankorder_second"));
        d.btnCreateClick();
        // A refusal now keeps the second invoice.
        s.Answer(QStringLiteral("create_bankorder"), QStringLiteral("create_bankorder_refused"));
        d.btnCreateClick();
        d.btnPrintClick();
        QCOMPARE(printed, 1);
        const QString text = testsupport::PdfLayoutText(out.filePath(QStringLiteral("1.pdf")));
        QVERIFY2(!text.isEmpty(), "pdftotext is missing or failed");
        QVERIFY(text.contains(QStringLiteral("СЧЕТ № ИБ-1002")));
        QVERIFY(!text.contains(QStringLiteral("ИБ-1001")));
        QVERIFY(text.contains(QStringLiteral("р/с 40702810000000000001")));
        const QString words = RealToRouble(2750.50);
        QVERIFY(!words.isEmpty());
        QVERIFY2(text.simplified().contains(words.simplified().left(20)), qPrintable(text));

        // Another country prints nothing, and says so.
        ComboSetValue(d.cbCountry, QStringLiteral("112"));
        d.btnPrintClick();
        QCOMPARE(printed, 1);
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Код не реализован"));
    }

    void paymentOrderFillsThePayerAndItsLists()
    {
        Session s;
        s.CopyReport(QStringLiteral("PayOrderBlank.fr3"));
        TfmPayOrder d;
        d.Prepare();
        QCOMPARE(d.cbZenk->count(), 6);
        // The balance is the account list's own "summ", shown as the program shows amounts.
        QVERIFY2(d.cbZenk->itemText(0).startsWith(QStringLiteral("100200300; (1"))
                     && d.cbZenk->itemText(0).endsWith(QStringLiteral("500,00 RUB) Основной")),
                 qPrintable(d.cbZenk->itemText(0)));
        QCOMPARE(d.cb101->itemText(0), QStringLiteral("01 (Налогоплательщик (юр. лицо))"));
        QCOMPARE(d.cbPayType->count(), 2);
        QVERIFY(d.FillPayer());
        QCOMPARE(s.LastParams(QStringLiteral("get_bank_requisite")), QStringList{"bank_code=9"});
        QCOMPARE(d.edtPayerInn->text(), QStringLiteral("7701000001"));
        QCOMPARE(d.edtPayerCorr->text(), QStringLiteral("30101810400000000225"));
        QCOMPARE(d.edtDate->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        // The sum is read by the amount rule: the words follow the amount meant, and a text that is not one
        // amount is named by the check, the order left unchecked and the text kept.
        for (const QString& typed : {QStringLiteral("сто"), QStringLiteral("1 234,560,00"), QString()}) {
            d.edtSum->setText(typed);
            QVERIFY(d.edtSumWords->text().isEmpty());
            s.ClearBoxes();
            d.btnCheck->click();
            QVERIFY(!d.btnSend->isEnabled());
            QCOMPARE(s.Boxes().size(), 1);
            QVERIFY2(s.Boxes()[0].startsWith(QLatin1String("E:")) && s.Boxes()[0].contains(u"\"Сумма платежа\""),
                     qPrintable(s.Boxes()[0]));
            QCOMPARE(d.edtSum->text(), typed);
        }
        d.edtSum->setText(QStringLiteral("1 500,50"));
        QCOMPARE(d.edtSumWords->text(), RealToRouble(1500.5));
        d.edtSum->setText(QStringLiteral("100"));
        QCOMPARE(d.edtSumWords->text(), RealToRouble(100));
        QVERIFY(!d.btnSend->isEnabled());
        d.btnCheck->click();
        QVERIFY(d.btnSend->isEnabled());
        // Sending and templates have no command: they say so.
        for (QPushButton* none : {d.btnSend, d.btnTemplate}) {
            s.ClearBoxes();
            none->click();
            QCOMPARE(s.Boxes(), QStringList{"I:" + NotImplementedText()});
        }
        d.edtBik->setText(QStringLiteral("044525225"));
        d.btnBikClick();
        QCOMPARE(s.LastParams(QStringLiteral("bik_to_info")), QStringList{"bik=044525225"});
        QCOMPARE(d.edtRecipientBank->text(), QStringLiteral("ПАО Сбербанк г.Москва"));
        int printed = 0;
        dmApi->Print->ShowReport = [&](TReport& report, QString& e) {
            ++printed;
            return report.Prepare(e);
        };
        d.btnPrintClick();
        QCOMPARE(printed, 1);
        QVERIFY2(!s.Boxes().contains(QStringLiteral("E:")), qPrintable(s.Boxes().join('|')));

        // The centre's requisites refused: Execute shows nothing.
        s.Answer(QStringLiteral("get_bank_requisite"), QStringLiteral("get_bank_requisite_refused"));
        s.dialogs.shown.clear();
        QVERIFY(!d.Execute());
        QVERIFY(s.dialogs.shown.isEmpty());
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Реквизиты банка недоступны."));
    }
};

BREVANTO_QTEST(TestBankTopUp)

} // namespace tst_BankTopUp

#include "tst_BankTopUp.moc"
