// A typed amount means the same under every system locale: the cash-desk entry, the bank income and expense,
// the gateway entry and the cash-out send what was typed by the program's own rule (blanks group digits,
// "," and "." are decimal marks), and refuse a text with two marks, a word or a third decimal in the amount
// field's box naming the field instead of guessing or calling it zero.
#include "tests/settlement/bankflows/BankFlowsTesting.h"

#include "core/dictionaries/LocalData.h"
#include "settlement/bankflows/AdmBankIn.h"
#include "settlement/bankflows/AdmBankOutFlow.h"
#include "settlement/bankflows/AdmGateFlow.h"
#include "settlement/bankflows/CashOut.h"
#include "settlement/cashdesk/AdmCashFlow.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AmountsUnderLocales {

using namespace bankflowtest;

namespace {

// Fills one dialog so that only the amount decides, types `typed` as the amount and confirms.
using TEnter = std::function<void(const QString& typed)>;

// One row of the table: the command whose requests are counted, the caption a refusal must name,
// the action that enters the text, and the parameter in which the amount goes out. A row that
// leaves out the last one gets "sum".
struct TEntryDialog
{
    const char* name;
    QString cmd;
    QString caption;   // named by the box a refused amount shows
    TEnter enter;
    QString param = QStringLiteral("sum");
};

// Each action builds its own dialog on the stack, fills the other inputs with acceptable values
// and clicks the button. The click is handled before it returns, so the request or the error box
// is already recorded when the dialog is destroyed and the test looks.
QList<TEntryDialog> EntryDialogs()
{
    return {
        {"cash-desk entry", QStringLiteral("adm_add_cashflow"), QStringLiteral("Сумма"),
         [](const QString& typed) {
             TfmAdmCashFlow d;
             // The dialog is loaded before a type is picked, because choosing by value or by index
             // needs the list to be filled first.
             testsupport::Loaded(d);
             ComboSetValue(d.cbType, QStringLiteral("in"));
             d.edtSum->setText(typed);
             d.memIncome->setPlainText(QStringLiteral("Взнос"));
             d.btnOk->click();
         }},
        {"bank income", QStringLiteral("adm_bank_in_flow"), QStringLiteral("Сумма"),
         [](const QString& typed) {
             TfmAdmBankIn d;
             testsupport::Loaded(d);
             d.cbBank->setCurrentIndex(0);
             d.edtSum->setText(typed);
             d.edtDocNum->setText(QStringLiteral("77"));
             d.edtName->setText(QStringLiteral("ООО Вектор"));
             d.edtBik->setText(QStringLiteral("044525111"));
             d.edtAccount->setText(QStringLiteral("40702810000000000001"));
             d.memStatement->setPlainText(QStringLiteral("Возврат"));
             d.dtpDate->setDate(QDate(2024, 1, 15));
             d.btnOk->click();
         }},
        {"bank expense", QStringLiteral("adm_bank_out_flow"), QStringLiteral("Сумма"),
         [](const QString& typed) {
             TfmAdmBankOutFlow d;
             testsupport::Loaded(d);
             d.cbBank->setCurrentIndex(1);
             d.edtSum->setText(typed);
             d.edtDocNum->setText(QStringLiteral("118"));
             d.memStatement->setPlainText(QStringLiteral("Оплата по договору"));
             d.dtpSend->setDate(QDate(2024, 1, 15));
             d.cbGate->setCurrentIndex(1);
             d.btnOk->click();
         }},
        {"bank expense's commission", QStringLiteral("adm_bank_out_flow"), QStringLiteral("Комиссия банка"),
         [](const QString& typed) {
             TfmAdmBankOutFlow d;
             testsupport::Loaded(d);
             d.cbBank->setCurrentIndex(1);
             // The amount is fixed at a good value, so the commission alone decides. This row and
             // the one above share a command and differ in the parameter that is read back.
             d.edtSum->setText(QStringLiteral("100"));
             d.edtDocNum->setText(QStringLiteral("118"));
             d.memStatement->setPlainText(QStringLiteral("Оплата по договору"));
             d.cbGate->setCurrentIndex(1);
             // The commission goes out just when its box is ticked. Without this line a typed
             // commission would be left out and the row would prove nothing.
             d.chkComiss->setChecked(true);
             d.edtComiss->setText(typed);
             d.btnOk->click();
         },
         QStringLiteral("comiss")},
        {"gateway entry", QStringLiteral("adm_add_adv_gateflow"), QStringLiteral("Сумма"),
         [](const QString& typed) {
             TfmAdmGateFlow d;
             testsupport::Loaded(d);
             ComboSetValue(d.cbType, QStringLiteral("out"));
             d.cbGate->setCurrentIndex(2);
             d.edtSum->setText(typed);
             d.memNote->setPlainText(QStringLiteral("Штраф"));
             d.btnOk->click();
         }},
        {"cash-out", QStringLiteral("sub_pay_corr"), QStringLiteral("Сумма списания"),
         [](const QString& typed) {
             // Unlike the dialogs above, this one is filled without waiting for a load: its inputs
             // here are plain text fields with no list to choose from.
             TfmCashOut d;
             d.edtZenk->setText(QStringLiteral("40702810000000000011"));
             d.edtSerial->setText(QStringLiteral("АБ"));
             d.edtPage->setText(QStringLiteral("0042"));
             d.edtSymbol->setText(QStringLiteral("55"));
             d.edtSum->setText(typed);
             d.btnOk->click();
         }},
    };
}

} // namespace

class TestAmountsUnderLocales : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, also after a failed check has left it early, so
    // the last locale of the loop does not reach tests that run later in the same process.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void typedAmountKeepsItsValue()
    {
        Session s;
        const QString nb(QChar(0x00A0));
        // The expected text keeps the decimals as typed: "1 234,5" goes out as 1234.5 without
        // padding, and "1234,50" keeps its zero. The fourth row groups with a no-break space and a
        // narrow no-break space and must give 1234567.89. "1,555" is refused for its third decimal
        // and must not be read as 1555.
        const struct
        {
            QString typed;
            QString wire;   // empty: refused
        } amounts[] = {
            {QStringLiteral("1234,50"), QStringLiteral("1234.50")},
            {QStringLiteral("1234.50"), QStringLiteral("1234.50")},
            {QStringLiteral("1 234,5"), QStringLiteral("1234.5")},
            {QStringLiteral("1") + nb + QStringLiteral("234") + QChar(0x202F) + QStringLiteral("567,89"),
             QStringLiteral("1234567.89")},
            {QStringLiteral("1,234.50"), QString()},
            {QStringLiteral("1.234,50"), QString()},
            {QStringLiteral("1 500,50"), QStringLiteral("1500.50")},
            {QStringLiteral("1,555"), QString()},
            {QStringLiteral("1 234,560,00"), QString()},
            {QStringLiteral("сто"), QString()},
        };
        // These locales disagree about the marks: en_US reads "1,234.50" as a grouped number and
        // de_DE reads "1.234,50" as one, yet both texts must be refused under all four. With six
        // dialogs and ten texts the loop makes 240 entries.
        for (const char* locale : {"C", "en_US", "de_DE", "ru_RU"}) {
            // The default is changed before the dialogs are built, because a QLocale object that
            // already exists keeps the locale it was made with.
            QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
            for (const TEntryDialog& dialog : EntryDialogs())
                for (const auto& amount : amounts) {
                    const QString row = QStringLiteral("%1 under %2, typed \"%3\"")
                                            .arg(QLatin1String(dialog.name), QLatin1String(locale), amount.typed);
                    // One session serves all the rows, so a row is judged by how many requests it
                    // adds for its own command, not by the total.
                    const qsizetype before = s.Sent(dialog.cmd).size();
                    s.ClearBoxes();
                    dialog.enter(amount.typed);
                    const auto sent = s.Sent(dialog.cmd);
                    if (amount.wire.isEmpty()) {
                        QVERIFY2(sent.size() == before, qPrintable(row + QStringLiteral(": was sent")));
                        const QString boxes = s.Boxes().join(u'|');
                        // The caption is looked for together with its quotes. Without them "Сумма"
                        // would also be found in a box about "Сумма списания".
                        QVERIFY2(s.Boxes().size() == 1 && boxes.startsWith(QLatin1String("E:"))
                                     && boxes.contains(u'"' + dialog.caption + u'"'),
                                 qPrintable(row + QStringLiteral(": ") + boxes));
                    } else {
                        QVERIFY2(sent.size() == before + 1, qPrintable(row + QStringLiteral(": not sent ")
                                                                       + s.Boxes().join(u'|')));
                        // The values are compared as text, so 1234.5 and 1234.50 count as
                        // different and a change in the number of decimals is noticed.
                        const QString wire = Param(sent.last(), dialog.param);
                        QVERIFY2(wire == amount.wire, qPrintable(row + QStringLiteral(": sent ") + wire));
                    }
                }
        }
    }
};

BREVANTO_QTEST(TestAmountsUnderLocales)

} // namespace tst_AmountsUnderLocales

#include "tst_AmountsUnderLocales.moc"
