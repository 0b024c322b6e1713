// The commission block: its enabling rules, the amount edits, what it reads and writes (wire order, bounds, the
// export options) and names taken from the editor that hosts it.
#include "core/answers/HybridArray.h"
#include "core/text/TextUtils.h"
#include "platform/ui/RecordingMessageService.h"
#include "services/tariffs/CommissionBlock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHash>
#include <QRadioButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CommissionBlock {

namespace {

// The first string starts the wire names, as in pay_commission_percent; the second goes into the
// widget names, as in blkCommis and rbCommisAsHow. The last member can replace single wire names
// and is empty here.
TCommissionBlockSetup PayCommission()
{
    return {QStringLiteral("pay_commission"), QStringLiteral("Commis"), false, true, true, {}};
}

// The block does not fill its combos itself; its host does, and this stands in for it. Some setups
// have no cbCalcType, hence the null check. The item data is what gets written, so index 1 is sent
// as 2.
void FillCombos(TCommissionBlock& b)
{
    for (QComboBox* c : {b.cbPercentType, b.cbPercentRule, b.cbRound, b.cbCalcType}) {
        if (!c)
            continue;
        c->addItem("первый", "1");
        c->addItem("второй", "2");
    }
    b.cbPlusCurr->addItem("В валюте операции", "-1");
    b.cbPlusCurr->addItem("RUB - Рубль", "810");
}

// Keeps the order of GetNames, which lets writesInWireOrder check the order of the parameters
// along with their values.
QStringList Pairs(const IHybridArrayPtr& p)
{
    QStringList out;
    for (const QString& n : p->GetNames())
        out.append(n + '=' + p->GetItems(n).toString());
    return out;
}

QString Local(const char* text)
{
    return QString::fromLatin1(text).replace('.', DecimalSeparator());
}

// Delivers the event directly, because the widgets here are never shown and cannot take real
// focus. sendEvent returns after the event is handled, so the result can be checked at once.
void Focus(QWidget* w, QEvent::Type type)
{
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestCommissionBlock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGSxBigInt(); }

    void enabling()
    {
        TCommissionBlock b(PayCommission());
        QCOMPARE(b.objectName(), QString("blkCommis"));
        QCOMPARE(b.findChild<QRadioButton*>("rbCommisAsHow"), b.rbAsHow);
        QVERIFY(b.rbAsHow->isChecked());
        QVERIFY(!b.pnlFormula->isEnabled());
        QVERIFY(!b.gbExport->isEnabled());
        QVERIFY(b.rbAddWithClientSum->isChecked());
        QVERIFY(b.rbUpClient->isChecked());

        // The formula choice opens the panel, but each bound still waits for its own box and the
        // excess panel for rbExportEnabled.
        b.rbFormula->setChecked(true);
        QVERIFY(b.pnlFormula->isEnabled());
        QVERIFY(b.gbExport->isEnabled());
        QVERIFY(!b.edtMin->isEnabled());          // box not ticked
        QVERIFY(!b.pnlExcess->isEnabled());       // the export commission is added
        b.chkMin->setChecked(true);
        QVERIFY(b.edtMin->isEnabled());
        QVERIFY(!b.edtMax->isEnabled());
        b.rbExportEnabled->setChecked(true);
        QVERIFY(b.pnlExcess->isEnabled());

        // Going back to "as gateway" overrules the inner choices: edtMin is disabled although its
        // box was ticked above, and the export options close with it.
        b.rbAsHow->setChecked(true);
        QVERIFY(!b.edtMin->isEnabled());
        QVERIFY(!b.pnlExcess->isEnabled());
        QVERIFY(!b.rbExportEnabled->isEnabled());

        // This setup builds a block without the export group and the calculation type, so both
        // pointers are null and calc_type is absent from its keyword suffixes.
        TCommissionBlock reward({"pay_compensation", "Compensation", true, false, false, {}});
        QCOMPARE(reward.rbAsHow->text(), QString("Не выплачивать"));
        QVERIFY(!reward.gbExport && !reward.cbCalcType);
        QCOMPARE(reward.KeywordSuffixes(), QStringList({"percent_type", "percent_rule", "rounding"}));
    }

    // The block's amounts are the amount field: a loaded value shows with two decimals, a negative one too, and
    // goes back as it came; nothing turns a typed word into 0. The block reads what it sends before it is written,
    // refusing a word or a percent above 100 with the input named after the block.
    void amountEdits()
    {
        TAmountEdit e(QStringLiteral("Процент"));
        QCOMPARE(e.text(), Local("0.00"));
        // Rounds to two places and does not cut: -3.456 gives -3.46. The field shows the local
        // separator, while WireText always uses a point.
        e.SetWireText("-3.456");
        QCOMPARE(e.text(), Local("-3.46"));
        QCOMPARE(e.WireText(), QString("-3.46"));
        // An empty wire value counts as zero, unlike the typed word below, which gives an empty
        // WireText.
        e.SetWireText("");
        QCOMPARE(e.WireText(), QString("0.00"));
        e.setText(Local("12.5"));
        QCOMPARE(e.WireText(), QString("12.50"));
        e.setText("abc");
        // Leaving the field is when a typed text could be reformatted, so the word is checked
        // after it.
        Focus(&e, QEvent::FocusOut);
        QCOMPARE(e.text(), QString("abc"));
        QCOMPARE(e.WireText(), QString());

        // This class has no init(), so the recorder is installed here and taken away again at the
        // end of the test.
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        TCommissionBlock b(PayCommission());
        b.SetCaption("Комиссия с плательщика");
        b.rbFormula->setChecked(true);
        // Three ways to fail: a word, a number outside 0 to 100, and a text with two commas that
        // cannot be read as one number. Each time the typed text stays in the field for the user
        // to correct.
        for (const auto& [typed, refusal] :
             {std::pair<QString, QString>{"сто", "В поле \"Комиссия с плательщика: процент\" должно быть число, а не \"сто\"."},
              {"150", "В поле \"Комиссия с плательщика: процент\" должно быть число от 0,00 до 100,00."},
              {"1 234,560,00", "В поле \"Комиссия с плательщика: процент\" должно быть число, а не \"1 234,560,00\"."}}) {
            b.edtPersent->setText(typed);
            QVERIFY(!b.Take());
            QCOMPARE(messages->lastText(), refusal);
            QCOMPARE(b.edtPersent->text(), typed);
        }
        b.edtPersent->setText("1,5");
        b.edtMin->setText("сто");   // its box is unticked: not sent, not read
        QVERIFY(b.Take());
        // The text in edtMin has not changed; ticking the box is what makes Take read it, and so
        // refuse it.
        b.chkMin->setChecked(true);
        QVERIFY(!b.Take());
        QCOMPARE(messages->lastText(),
                 QString("В поле \"Комиссия с плательщика: минимальная сумма\" должно быть число, а не \"сто\"."));
        ui::setMessageService(nullptr);
    }

    void writesInWireOrder()
    {
        TCommissionBlock b(PayCommission());
        // Filled before SetDefaults so that there are items to select. Combos left alone are then
        // written with their first item: 1, and -1 for the currency.
        FillCombos(b);
        b.SetDefaults();
        b.rbFormula->setChecked(true);
        b.edtPersent->setText(Local("1.5"));
        b.edtMin->setText(Local("5"));            // the box stays unticked
        b.chkMax->setChecked(true);
        b.edtMax->setText(Local("100"));
        b.cbRound->setCurrentIndex(1);
        b.edtComent->setText("без сдачи");
        const IHybridArrayPtr p = CreateHybridArray();
        b.Write(p);
        // The 5 typed for the minimum goes out as 0.00 because its box is unticked, while the
        // ticked maximum goes out as 100.00. The excess is empty because the export commission is
        // added.
        QCOMPARE(Pairs(p), QStringList({"pay_commission_rounding=2", "pay_commission_comment=без сдачи",
                                        "pay_commission_active=1", "pay_commission_maxlimit=100.00",
                                        "pay_commission_minlimit=0.00", "pay_commission_percent=1.50",
                                        "pay_commission_percent_rule=1", "pay_commission_percent_type=1",
                                        "pay_commission_plusmoney=0.00", "pay_commission_curr=-1",
                                        "pay_commission_calc_type=1", "pay_commission_add_export_commission=1",
                                        "pay_commission_excess_export_commission="}));
    }

    // Each row pairs a radio button with the two values that encode it. Adding is 1 with an empty
    // excess; the other three send 0 and differ only in the excess: 1 to raise, 0 for a loss, 2
    // for an error.
    void exportOptions_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("excess");
        QTest::newRow("added") << "rbAddCommisWithClientSum" << "1" << "";
        QTest::newRow("raise") << "rbUpCommis" << "0" << "1";
        QTest::newRow("loss") << "rbExportCommisLoss" << "0" << "0";
        QTest::newRow("error") << "rbExportCommisError" << "0" << "2";
    }

    void exportOptions()
    {
        QFETCH(QString, option);
        QFETCH(QString, add);
        QFETCH(QString, excess);
        TCommissionBlock b(PayCommission());
        b.rbFormula->setChecked(true);
        // The three excess options belong to a panel that is disabled until rbExportEnabled is
        // chosen, so that comes first.
        if (option != "rbAddCommisWithClientSum")
            b.rbExportEnabled->setChecked(true);
        auto* rb = b.findChild<QRadioButton*>(option);
        // Stops here on a wrong button name, before the pointer is used.
        QVERIFY(rb);
        rb->setChecked(true);
        IHybridArrayPtr p = CreateHybridArray();
        b.Write(p);
        QCOMPARE(p->GetItems("pay_commission_add_export_commission").toString(), add);
        QCOMPARE(p->GetItems("pay_commission_excess_export_commission").toString(), excess);

        // and back: the same choice after reading what was written
        TCommissionBlock again(PayCommission());
        // Read asks for each value by its full wire name through a function, so the written
        // parameters serve directly as the source.
        again.Read([&p](const QString& name) { return p->GetItems(name).toString(); });
        QVERIFY(again.findChild<QRadioButton*>(option)->isChecked());
    }

    void reads()
    {
        // Some names Write sends, such as percent_type and plusmoney, are left out. The lookup
        // returns an empty string for them, and Read has to cope with that.
        QHash<QString, QString> row{{"pay_commission_active", "1"},
                                    {"pay_commission_percent", "2.5"},
                                    {"pay_commission_minlimit", "0.00"},
                                    {"pay_commission_maxlimit", "300"},
                                    {"pay_commission_curr", "810"},
                                    {"pay_commission_rounding", "2"},
                                    {"pay_commission_add_export_commission", "0"},
                                    {"pay_commission_excess_export_commission", ""},
                                    {"pay_commission_comment", "c"}};
        TCommissionBlock b(PayCommission());
        FillCombos(b);
        b.Read([&row](const QString& name) { return row.value(name); });
        QVERIFY(b.ByFormula());
        QCOMPARE(b.edtPersent->text(), Local("2.50"));
        // The tick is derived from the value: a bound of 0.00 means no limit and leaves the box
        // off, while 300 ticks it and enables the field.
        QVERIFY(!b.chkMin->isChecked());
        QVERIFY(!b.edtMin->isEnabled());
        QVERIFY(b.chkMax->isChecked());
        QVERIFY(b.edtMax->isEnabled());
        QCOMPARE(ComboValue(b.cbPlusCurr), QString("810"));
        QCOMPARE(ComboValue(b.cbRound), QString("2"));
        QCOMPARE(b.edtComent->text(), QString("c"));
        // an empty excess means the export commission is added, whatever the add flag says
        QVERIFY(b.rbAddWithClientSum->isChecked());
        IHybridArrayPtr p = CreateHybridArray();
        // Written back, the unticked minimum is 0.00 again and 300 comes out with two decimals, so
        // the bounds keep their meaning.
        b.Write(p);
        QCOMPARE(p->GetItems("pay_commission_minlimit").toString(), QString("0.00"));
        QCOMPARE(p->GetItems("pay_commission_maxlimit").toString(), QString("300.00"));
    }

    void namesFromTheHost()
    {
        // A suffix listed in the map takes the given name as a whole: add_export_commission
        // becomes add_export. A suffix not listed still gets the prefix, as in
        // export_excess_export_commission.
        TCommissionBlockSetup setup{"export", "Export", false, false, true,
                                  {{"percent", "export_percent"}, {"add_export_commission", "add_export"}}};
        TCommissionBlock b(setup);
        IHybridArrayPtr p = CreateHybridArray();
        b.Write(p);
        QVERIFY(p->NameExist("export_percent"));
        QVERIFY(p->NameExist("add_export"));
        QVERIFY(p->NameExist("export_excess_export_commission"));
        // The replacement is a finished name, not a new prefix, so the suffix must not be added to
        // it a second time.
        QVERIFY(!p->NameExist("export_percent_percent"));
        QCOMPARE(b.findChild<QRadioButton*>("rbExportFormula"), b.rbFormula);
    }
};

BREVANTO_QTEST(TestCommissionBlock)

} // namespace tst_CommissionBlock

#include "tst_CommissionBlock.moc"
