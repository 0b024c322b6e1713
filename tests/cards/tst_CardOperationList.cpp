// The pending card operations against the stand-in: the request as the fields build it, and completing or
// refusing an operation after the operator's answer.
#include "cards/stock/CardOperationList.h"
#include "platform/MemTable.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "tests/cards/CardsTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CardOperationList {

using namespace cardstest;

// Runs the list of pending operations over a session that records requests and message boxes. Each
// case loads the form first, which fetches the list once, so later counts of that command start at
// 1. The actions work on the current record, so the cases that use them move to a record before
// triggering one. An action that succeeds fetches the list again, while a cancelled or refused one
// does not; the counts of the list request tell these apart.
class TestCardOperationList : public QObject
{
    Q_OBJECT

private slots:
    // Checks the request twice: as the untouched fields build it, then with each kind of field
    // filled in.
    void blankFieldsGoAsMinusOne()
    {
        Session t;
        Serve(*t.f.server);
        TfmCardOperationList s(nullptr);
        testsupport::Loaded(s);
        QCOMPARE(s.DataSet()->RecordCount(), 4);
        QCOMPARE(s.cbNumPoint->itemText(0), QStringLiteral("==ВСЕ=="));
        auto r = t.sent(QStringLiteral("getlist_card_pending")).last();
        QCOMPARE(r.path, QStringLiteral("/semtra/admin.py"));
        // An unset filter is still sent, as "-1"; none of the seven names may be left out.
        for (const char* name : {"uid", "transact", "card_number", "sum", "num_point", "date_start", "date_end"})
            QCOMPARE(r.param(QLatin1String(name)), QStringLiteral("-1"));

        // Blanks alone count as an empty field and go out as "-1".
        s.edtOwnerId->setText(QStringLiteral("   "));
        s.edtTransact->setText(QStringLiteral(" 9001%"));
        s.edtCardNumber->setText(QStringLiteral("2200?"));
        s.edtSum->setText(QStringLiteral("1500.00"));
        s.chkPeriod->setChecked(true);
        // Only the begin is set; the end keeps its own value, which is today. The dates go without
        // a time.
        s.dtpBegin->setDate(QDate(2024, 1, 2));
        QVERIFY(s.Refresh());
        r = t.sent(QStringLiteral("getlist_card_pending")).last();
        QCOMPARE(r.param(QStringLiteral("uid")), QStringLiteral("-1"));
        // A transaction number is its digits and wildcards, the blanks around them left out.
        QCOMPARE(r.param(QStringLiteral("transact")), QStringLiteral("9001%"));
        QCOMPARE(r.param(QStringLiteral("card_number")), QStringLiteral("2200?"));
        QCOMPARE(r.param(QStringLiteral("sum")), QStringLiteral("1500.00"));
        QCOMPARE(r.param(QStringLiteral("date_start")), QStringLiteral("2024-01-02"));
        QCOMPARE(r.param(QStringLiteral("date_end")), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }

    void completeOrRefuseAfterYes()
    {
        Session t;
        Serve(*t.f.server);
        TfmCardOperationList s(nullptr);
        testsupport::Loaded(s);
        // Records count from 0, so this is the third one, transaction 90012003.
        s.DataSet()->SetRecNo(2);
        auto* complete = s.findChild<QAction*>(QStringLiteral("miComplete"));
        auto* refuse = s.findChild<QAction*>(QStringLiteral("miRefuse"));

        // No sends nothing.
        t.messages->answers.enqueue(ui::Answer::No);
        complete->trigger();
        QCOMPARE(t.sent(QStringLiteral("adm_delivery_confirm")).size(), 0);
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("W?:Вы Уверены, что хотите установить транзакцию в успешную ?")});

        t.messages->shown.clear();
        complete->trigger();
        QCOMPARE(t.sent(QStringLiteral("adm_delivery_confirm")).last().param(QStringLiteral("transact")),
                 QStringLiteral("90012003"));
        // The load and the fetch after the completion; the No before it fetched nothing.
        QCOMPARE(t.sent(QStringLiteral("getlist_card_pending")).size(), 2);
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Транзакция проведена"));
        // The list was fetched again, yet the current record is still the same transaction, so the
        // refusal below goes to it as well.
        QCOMPARE(s.CurrentValue(QStringLiteral("transact")), QStringLiteral("90012003"));

        t.messages->shown.clear();
        refuse->trigger();
        QCOMPARE(t.sent(QStringLiteral("adm_delivery_refuse")).last().param(QStringLiteral("transact")),
                 QStringLiteral("90012003"));
        // The question comes before the request and the result after it, so both texts and their
        // order are compared.
        QCOMPARE(t.boxes(), (QStringList{"W?:Вы Уверены, что хотите отказать транзакцию ?", "I:Транзакция отклонена"}));

        // A refusal is shown as an error and the list stays.
        t.f.server->onCommandFixture(QStringLiteral("adm_delivery_refuse"), kFolder + "single/refused.xml");
        t.messages->shown.clear();
        refuse->trigger();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Недостаточно прав для операции"));
        // Three fetches: the load, the completion and the accepted refusal. The one the server
        // turned down adds none.
        QCOMPARE(t.sent(QStringLiteral("getlist_card_pending")).size(), 3);
    }

    // The amount item asks for the amount, asks again with the typed text kept while it does not read, and
    // completes with the amount in the wire form; a cancel sends nothing.
    void partialCompletionSendsTheTypedAmount()
    {
        Session t;
        Serve(*t.f.server);
        TfmCardOperationList s(nullptr);
        testsupport::Loaded(s);
        s.DataSet()->SetRecNo(2);
        auto* partial = s.findChild<QAction*>(QStringLiteral("miChangeSum"));
        {
            // Each script lives in its own block, so the first is gone before the second takes
            // over the dialogs. With no steps queued, the dialog is cancelled.
            ModalScript script;
            partial->trigger();   // cancelled at once
            QCOMPARE(script.names, QStringList{QStringLiteral("TFmInput")});
        }
        QCOMPARE(t.sent(QStringLiteral("adm_delivery_confirm")).size(), 0);

        QString second;
        {
            ModalScript script;
            // A word in place of an amount: the form reports it and opens the dialog a second
            // time, where the next step runs.
            script.type(QStringLiteral("сто"));
            script.then([&](QDialog& d) {
                // The cast is unchecked; the first part has already compared the dialog's name
                // with TFmInput.
                auto& input = static_cast<TFmInput&>(d);
                second = input.edtInput->text();
                // The blank between the thousands is dropped and the decimal comma becomes a
                // point: "1 250,5" is sent as 1250.5.
                input.edtInput->setText(QStringLiteral("1 250,5"));
                return int(QDialog::Accepted);
            });
            partial->trigger();
        }
        QCOMPARE(second, QStringLiteral("сто"));
        const auto sent = t.sent(QStringLiteral("adm_delivery_confirm"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.last().param(QStringLiteral("transact")), QStringLiteral("90012003"));
        QCOMPARE(sent.last().param(QStringLiteral("amount")), QStringLiteral("1250.5"));
        // No yes-or-no question appears on this path; entering the amount stands in for it.
        QCOMPARE(t.boxes(), (QStringList{"E:В поле \"Сумма\" должно быть число, а не \"сто\".", "I:Транзакция проведена"}));
        QCOMPARE(t.sent(QStringLiteral("getlist_card_pending")).size(), 2);
    }

    // Without a current record both actions must return before the question, so there is neither a
    // box nor a request.
    void anEmptyListAsksNothing()
    {
        Session t;
        Serve(*t.f.server, {{QStringLiteral("getlist_card_pending"), QStringLiteral("single/getlist_card_pending_empty.xml")}});
        TfmCardOperationList s(nullptr);
        testsupport::Loaded(s);
        QCOMPARE(s.DataSet()->RecordCount(), 0);
        s.findChild<QAction*>(QStringLiteral("miComplete"))->trigger();
        s.findChild<QAction*>(QStringLiteral("miRefuse"))->trigger();
        QCOMPARE(t.boxes(), QStringList());
        // Counts cannot be negative, so a sum of 0 means that neither command was sent.
        QCOMPARE(t.sent(QStringLiteral("adm_delivery_confirm")).size() + t.sent(QStringLiteral("adm_delivery_refuse")).size(), 0);
    }
};

BREVANTO_QTEST(TestCardOperationList)

} // namespace tst_CardOperationList

#include "tst_CardOperationList.moc"
