// Under every machine locale (C, en_US, de_DE, ru_RU, set as a user's machine sets them) the limits' count reads
// digit groups one way and refuses a foreign group mark, and the currency-pair screen shows its date one way.
#include "core/text/ProgramLocale.h"
#include "platform/ui/RecordingMessageService.h"
#include "services/forms/MnTransactCurr.h"
#include "services/gateways/TransactLimit.h"
#include "services/tariffs/CommissionBlock.h"
#include "shell/dialogs/DateField.h"
#include "tests/support/AmountInputTable.h"
#include "tests/support/ProcessLocale.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ControlsUnderMachineLocales {

using namespace testsupport;

// One slot starts the program again for each machine locale and the other does the checking inside
// that second program. ChildLocale() tells the two apart: empty in the parent, set in the child,
// so each slot skips where the other one works.
class TestControlsUnderMachineLocales : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs this before the other slots in parent and child alike, so the controls in the child
    // are built after the program's locale is applied over the machine's.
    void initTestCase() { ApplyProgramLocale(); }

    void underEveryMachineLocale_data() { AddMachineLocaleRows(); }
    void underEveryMachineLocale()
    {
        QFETCH(QString, locale);
        // Without this guard a child that reached this slot would start a further program.
        if (!ChildLocale().isEmpty())
            QSKIP("the parent's check");
        // Collects the child's output, so that a failure there is printed with the parent's failed
        // check.
        QString out;
        QVERIFY2(RunUnderProcessLocale("TestControlsUnderMachineLocales", "inTheChildProgram", locale, out),
                 qPrintable(out));
    }

    // Run by underEveryMachineLocale in a program of its own.
    void inTheChildProgram()
    {
        const QString locale = ChildLocale();
        if (locale.isEmpty())
            QSKIP("runs under a machine locale only");
        // Proves that the machine locale took effect; otherwise the checks below could pass
        // without having met a foreign locale.
        QCOMPARE(QLocale::system().name(), SystemLocaleName(locale));
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);

        TfmTransactLimit limits(QStringLiteral("101"));
        limits.show();
        QVERIFY(QTest::qWaitForWindowExposed(&limits));
        limits.chkDay->setChecked(true);
        // A blank is the accepted group mark, so "1 000" is stored as "1000". The amount "1,5" is
        // stored with a point and two decimals, "1.50".
        ClickAndType(limits.edtDayCount, QStringLiteral("1 000"));
        ClickAndType(limits.edtDayAmount, QStringLiteral("1,5"));
        limits.btnSaveClick();
        QCOMPARE(limits.result(), int(QDialog::Accepted));
        THowLimits written;
        limits.WriteTo(written);
        QCOMPARE(written.LimitFieldsCountDay, QStringLiteral("1000"));
        QCOMPARE(written.LimitFieldsAmountDay, QStringLiteral("1.50"));

        TfmTransactLimit again(QStringLiteral("101"));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        again.chkDay->setChecked(true);
        // In de_DE the point groups digits, so a reading by the machine's locale would take this
        // for 1000.
        ClickAndType(again.edtDayCount, QStringLiteral("1.000"));
        again.btnSaveClick();
        // The recorder has been listening since before the first dialog, so a count of one also
        // shows that the first save raised no message.
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(messages->shown.first().text,
                 QStringLiteral("В поле \"Количество (дневной лимит)\" должно быть целое число, а не \"1.000\"."));
        QVERIFY(again.isVisible());

        // A tariff commission's percent reads the same way.
        TCommissionBlock block({QStringLiteral("pay_commission"), QStringLiteral("Commis"), false, false, false, {}});
        block.rbFormula->setChecked(true);
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));
        // Here comma and point both serve as the decimal mark. Each turn writes into a fresh
        // array, so the second cannot pass on the first one's value.
        for (const QString& typed : {QStringLiteral("1,5"), QStringLiteral("1.5")}) {
            ClickAndType(block.edtPersent, typed);
            QVERIFY2(block.Take(), qPrintable(typed));
            const IHybridArrayPtr written = CreateHybridArray();
            block.Write(written);
            QCOMPARE(written->GetItems(QStringLiteral("pay_commission_percent")).toString(), QStringLiteral("1.50"));
        }
        ui::setMessageService(nullptr);

        TfmMnTransactCurrItem item;
        item.dtpDate->setDate(QDate(2024, 1, 15));
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        // A day above 12 makes a swapped day and month visible.
        QCOMPARE(item.dtpDate->text(), QStringLiteral("15.01.2024"));
        // A date typed over it reads by the program's rule, not the machine's.
        QTest::mouseClick(item.dtpDate, Qt::LeftButton, {}, QPoint(2, item.dtpDate->height() / 2));
        // The click near the left edge puts the cursor in the day, and the digits then fill 15, 06
        // and 2026 in turn.
        QTest::keyClicks(item.dtpDate, QStringLiteral("15062026"));
        QCOMPARE(item.dtpDate->date(), QDate(2026, 6, 15));
    }
};

BREVANTO_QTEST(TestControlsUnderMachineLocales)

} // namespace tst_ControlsUnderMachineLocales

#include "tst_ControlsUnderMachineLocales.moc"
