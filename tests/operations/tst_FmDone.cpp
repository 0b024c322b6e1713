// The annulment dialog against the stand-in: the comment check, one operation (plain or completed by hand),
// and the walk over the opener's list above an amount with its failure report.
#include "operations/actions/FmDone.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "tests/operations/ActionTestKit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FmDone {

using namespace actiontest;
using standin::Answer;
using testsupport::DialogScript;

namespace {

// The statistics' columns the dialog reads: rows of transact, done and a decimal sum.
std::unique_ptr<TMemTable> List(const QList<QStringList>& rows)
{
    // Each row needs three strings, and the third has to read as a decimal because the parse
    // result is dereferenced at once. Rows are posted in the order given, so a test can count on a
    // row's place in the list.
    auto t = std::make_unique<TMemTable>();
    t->SetFieldDefs({{QStringLiteral("transact"), TFieldType::String, 0, {}, true},
                     {QStringLiteral("done"), TFieldType::String, 0, {}, true},
                     {QStringLiteral("sum"), TFieldType::Decimal, 0, {}, true}});
    t->Open();
    for (const QStringList& r : rows) {
        t->Append();
        t->SetValue(0, r[0]);
        t->SetValue(1, r[1]);
        t->SetValue(2, QVariant::fromValue(*Decimal::parse(r[2])));
        t->Post();
    }
    return t;
}

QStringList Annulled(const Session& s, const QString& cmd = QStringLiteral("annulate_transact"))
{
    QStringList out;
    for (const RecordedRequest& r : s.Sent(cmd))
        out << r.param(QStringLiteral("transact_old"));
    return out;
}

} // namespace

class TestFmDone : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, also after a failed one, so a modal runner set
    // in one test doesn't reach the next.
    void cleanup() { SetModalRunner({}); }

    void oneOperation()
    {
        Session s;
        // The handler holds this flag by reference, so one server answers the first request with a
        // refusal and, once the flag is cleared, the second with code 0.
        bool refuse = true;
        s.f.server->onCommand(QStringLiteral("annulate_transact"), [&refuse](const RecordedRequest&) {
            return refuse ? Answer::refusal(9, QStringLiteral("Операция уже аннулирована"))
                          : Answer::refusal(0, QStringLiteral("Транзакция аннулирована"));
        });
        auto list = List({{"t1", "1", "10"}, {"t2", "1", "20"}, {"t3", "0", "30"}});
        // Record numbers start at zero: 1 stands on t2, the operation the request must name
        // further down.
        list->SetRecNo(1);
        TFmDone d(list.get(), TAnulateType::atOneTransact, false, Currency());
        QVERIFY(d.rbReverse->isChecked() && !d.rbRollback->isChecked());
        QCOMPARE(d.windowTitle(), QStringLiteral("Brevanto"));

        d.bnSaveStatusClick();   // no comment
        QCOMPARE(s.Boxes(), QStringList{"E:Не заполнено поле комментарий."});
        QVERIFY(s.Sent(QStringLiteral("annulate_transact")).isEmpty());

        d.mmComment->setPlainText(QStringLiteral("  "));   // blanks are a comment
        d.rbRollback->setChecked(true);
        QVERIFY(!d.rbReverse->isChecked());
        d.bnSaveStatusClick();
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Операция уже аннулирована"));
        QVERIFY(d.result() != QDialog::Accepted);
        // A refusal leaves the dialog open with the comment kept, which lets the second press send
        // the same text.
        QCOMPARE(d.mmComment->toPlainText(), QStringLiteral("  "));
        refuse = false;
        d.bnSaveStatusClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Транзакция аннулирована"));
        QCOMPARE(list->RecNo(), 1);

        const QList<RecordedRequest> sent = s.Sent(QStringLiteral("annulate_transact"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].path, QStringLiteral("/semtra/fin.py"));
        // The two blanks arrive untrimmed. Type 1 goes with the chosen rollback button; the
        // reverse button, checked at opening, gives 0 in the next test.
        QCOMPARE(OwnParams(sent[1]), (QStringList{"comment=  ", "annulate_type=1", "transact_old=t2"}));
        // Each request had a bag of its own: the first one's mark is not sent again.
        QVERIFY(sent[0].param(QStringLiteral("ext_transact")) != sent[1].param(QStringLiteral("ext_transact")));
    }

    void oneOperationCompletedByHand()
    {
        Session s;
        s.Fixture(QStringLiteral("anullate_self_operation"));
        auto list = List({{"t7", "1", "10"}});
        DialogScript script;
        script.then([](QDialog& dialog) {
            auto& d = static_cast<TFmDone&>(dialog);
            d.mmComment->setPlainText(QStringLiteral("Ошибка оператора"));
            QTest::mouseClick(d.bnSaveStatus, Qt::LeftButton);
            return d.result();
        });
        // With the third argument true the operation goes to another command and path than in the
        // test above. The script fills in and answers the dialog before this call returns.
        QVERIFY(GetDoneAndAnnulaneTransact(list.get(), TAnulateType::atOneTransact, true, Currency()));
        // value(0) gives an empty request when nothing was sent, so the comparisons fail with a
        // message where an index would run past the end of the list.
        const RecordedRequest sent = s.Sent(QStringLiteral("anullate_self_operation")).value(0);
        QCOMPARE(sent.path, QStringLiteral("/semtra/municipal.py"));
        QCOMPARE(OwnParams(sent), (QStringList{"comment=Ошибка оператора", "annulate_type=0", "transact_old=t7"}));
        QCOMPARE(s.Boxes(), QStringList{"I:Операция ручной обработки аннулирована"});
    }

    void manyAboveTheAmount()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("annulate_transact"), [](const RecordedRequest& r) {
            return r.param(QStringLiteral("transact_old")) == QLatin1String("t5")
                       ? Answer::refusal(4, QStringLiteral("Недостаточно средств"))
                       : Answer();
        });
        // Equal to the bound, just above it, in processing, refused, a failure, no number, far above.
        auto list = List({{"t1", "1", "100.5"},
                          {"t2", "1", "100.5001"},
                          {"t3", "0", "900"},
                          {"t4", "-2", "900"},
                          {"t5", "1", "200"},
                          {"", "1", "900"},
                          {"t6", "1", "1000000"}});
        // The list stands on t4, neither first nor last, so the record number checked below shows
        // that the walk leaves the opener's position as it was.
        list->SetRecNo(3);
        TFmDone d(list.get(), TAnulateType::atManyTransact, false, *Currency::parse(QStringLiteral("100.50")));
        d.mmComment->setPlainText(QStringLiteral("Сбой"));
        d.bnSaveStatusClick();
        // Traced against the bound 100.50: t1 at 100.5 is equal and left out, t2 at 100.5001 goes.
        // t3 and t4 have a done value other than 1, and the row without a number can't be named,
        // so they are passed over. t5 is sent and refused, yet t6 after it still goes.
        QCOMPARE(Annulled(s), (QStringList{"t2", "t5", "t6"}));
        // One box covers the whole walk and lists the refused operation with the server's reason;
        // t2 and t6 are not mentioned.
        QCOMPARE(s.Boxes(), QStringList{"E:\n\rt5:Недостаточно средств"});
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(list->RecNo(), 3);

        // Pressed again: every operation is sent again, the server decides.
        s.f.server->clearRequests();
        d.bnSaveStatusClick();
        QCOMPARE(Annulled(s), (QStringList{"t2", "t5", "t6"}));

        // Without a failure the dialog closes with OK.
        auto ok = List({{"t8", "1", "150"}});
        TFmDone clean(ok.get(), TAnulateType::atManyTransact, false, *Currency::parse(QStringLiteral("100.50")));
        clean.mmComment->setPlainText(QStringLiteral("Сбой"));
        // Both dialogs share the session's messages, so the earlier failure reports are dropped
        // before this dialog's boxes are compared.
        s.messages->shown.clear();
        clean.bnSaveStatusClick();
        QCOMPARE(clean.result(), int(QDialog::Accepted));
        QCOMPARE(s.Boxes(), QStringList{"I:Аннулировано операций: 1."});
    }

    void screenshot()
    {
        if (qEnvironmentVariableIsEmpty("BREVANTO_SHOTS"))
            QSKIP("screenshots only");
        Session s;
        auto list = List({{"t1", "1", "10"}});
        TFmDone d(list.get(), TAnulateType::atOneTransact, false, Currency());
        d.mmComment->setPlainText(QStringLiteral("Ошибочный платеж, заявление клиента № 17"));
        d.show();
        // Pending layout and paint events are run before the picture is taken, as the test body
        // has no running event loop.
        QApplication::processEvents();
        Shot(d, QStringLiteral("annulment.png"));
    }
};

BREVANTO_QTEST(TestFmDone)

} // namespace tst_FmDone

#include "tst_FmDone.moc"
