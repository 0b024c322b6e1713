// The gateway's additional entry and their list on the demo set: the checks, the request, a refusal that
// keeps the dialog, the list's filters, widths kept across fetches and a refused list that keeps its rows.
#include "tests/settlement/bankflows/BankFlowsTesting.h"

#include "settlement/bankflows/AdmGateFlow.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_GateFlows {

using namespace bankflowtest;

namespace {

// One refusal in the error box: the window's own words for a rule, or the kit's naming an empty input's caption.
bool OneRefusal(const QStringList& boxes, const QString& message)
{
    // Exactly one box may appear. The second form accepts any caption, so it shows that an empty
    // field was named but not which one.
    return boxes.size() == 1 && (boxes[0] == "E:" + message || boxes[0].startsWith(QStringLiteral("E:Заполните поле \"")));
}

const QString kAdd = QStringLiteral("adm_add_adv_gateflow");
const QString kList = QStringLiteral("adm_getlist_gateflow");

} // namespace

class TestGateFlows : public QObject
{
    Q_OBJECT
private slots:
    // Goes from an untouched dialog through each failed check to a refused request and then an
    // accepted one, all on the same object, to show that the input survives the refusal.
    void entryChecksSendsAndKeepsARefusedOne()
    {
        Session s;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        TfmAdmGateFlow d;
        testsupport::Loaded(d);
        QCOMPARE(d.cbGate->count(), 6);
        // No type is chosen at the start, which is what lets the first step below fail with
        // message519.
        QCOMPARE(d.cbType->currentIndex(), -1);
        // Each entry pairs the message expected now with the action that removes its cause. The
        // order must follow the order in which CheckInput tests the fields, since a pass reaches
        // the next rule only once the earlier ones are met.
        const QList<std::pair<const char*, std::function<void()>>> steps{
            {"message519", [&] { ComboSetValue(d.cbType, "out"); }},
            {"message467", [&] { d.cbGate->setCurrentIndex(2); }},
            {"message462", [&] { d.edtSum->setText("-1 250,5"); }},
            {"message520", [&] { d.memNote->setPlainText("Штраф"); }}};
        for (const auto& [message, mend] : steps) {
            s.ClearBoxes();
            QVERIFY(!d.CheckInput());
            QVERIFY2(OneRefusal(s.Boxes(), LangMessage(message)), qPrintable(s.Boxes().join(u'|')));
            mend();
        }
        s.ClearBoxes();
        s.Answer(kAdd, QStringLiteral("adm_bank_out_flow_refused"));
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{"E:Документ с таким номером уже проведен"});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.memNote->toPlainText(), QStringLiteral("Штраф"));
        // Puts the demo answer back in place of the refusal, so the second click sends the same
        // input and goes through.
        Demo(s, kAdd);
        s.ClearBoxes();
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{"I:Движение по шлюзу проведено."});
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The typed "-1 250,5" is sent as -1250.5: the space is dropped, the comma becomes a point
        // and the minus sign is kept, so negative sums are allowed here.
        QCOMPARE(OwnParams(s.Sent(kAdd).last()), (QStringList{"type=out", "gate=103", "sum=-1250.5", "note=Штраф"}));
        // The default locale belongs to the whole process, so it is reset for the tests that run
        // after this one.
        QLocale::setDefault(QLocale::c());
    }

    void listFiltersWidthsAndRefusal()
    {
        Session s;
        TfmAdmGateFlowList list(nullptr);
        testsupport::Loaded(list);
        // The list puts an extra first item before the six gates of the entry dialog, which makes
        // seven. Index 1 is therefore the first gate, sent below as how=101.
        QCOMPARE(list.cbGate->itemText(0), LangMessage("message230"));
        QCOMPARE(list.cbGate->count(), 7);
        list.dtpBegin->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(0, 0, 0)));
        list.dtpEnd->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59)));
        list.btnShow->click();
        // With neither filter chosen both go out as -1 and are not left out of the request.
        QCOMPARE(OwnParams(s.Sent(kList).last()), (QStringList{"date_start=2024-01-15 00:00:00",
                                                               "date_end=2024-01-15 23:59:59", "type=-1", "how=-1"}));
        QCOMPARE(list.sgList->rowCount(), 3);
        QCOMPARE(list.sgList->item(1, 3)->text(), QStringLiteral("Киберплат, точка 12"));
        // The width the user set survives the next fetch.
        list.sgList->setColumnWidth(2, 211);
        ComboSetValue(list.cbType, QStringLiteral("in"));
        list.cbGate->setCurrentIndex(1);
        list.btnShow->click();
        QCOMPARE(list.sgList->columnWidth(2), 211);
        QCOMPARE(Param(s.Sent(kList).last(), "how"), QStringLiteral("101"));
        QCOMPARE(Param(s.Sent(kList).last(), "type"), QStringLiteral("in"));
        // A refusal says why and leaves the rows.
        s.Answer(kList, QStringLiteral("adm_getlist_gateflow_refused"));
        s.ClearBoxes();
        list.btnShow->click();
        // The list reports a refusal in an information box, "I:", where the entry dialog above
        // uses an error box, "E:".
        QCOMPARE(s.Boxes(), QStringList{"I:Нет прав на просмотр"});
        QCOMPARE(list.sgList->rowCount(), 3);
        list.resize(1000, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        Shot(list, QStringLiteral("gate-flow-list.png"));
    }
};

BREVANTO_QTEST(TestGateFlows)

} // namespace tst_GateFlows

#include "tst_GateFlows.moc"
