// The blocking of users and of amounts against the stand-in server: what is read, what is sent, and when
// nothing may be sent.
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"
#include "users/operations/AdmBlockSumm.h"
#include "users/operations/Blocking.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Blocking {

using namespace standin;
using namespace usertest;
using testsupport::ServiceFixture;

namespace {

const QString kUid = QStringLiteral("100000000000042");

// The codes matter by position: index 2 in a cause list is sent as 13. "Запрос банка" at index 1
// is also the cause that BlockState gives for the full block.
void ServeReasons(ServiceFixture& f)
{
    f.server->onCommand(QStringLiteral("getlist_fin_reasons_blocking"), [](const RecordedRequest&) {
        return WithTables({Table(QStringLiteral("fin_reasons_blocking"), {"code", "name"},
                                 {{"11", "Мошенничество"}, {"12", "Запрос банка"}, {"13", "Прочее"}})});
    });
}

// Only the two statuses vary: "1" is blocked, while "0" and an empty text are not. The full
// block's cause is among the served reasons and the financial one's is not, so one answer covers
// both the matched and the unmatched case.
Answer BlockState(const QString& full, const QString& fin)
{
    Answer a;
    a.value(QStringLiteral("full_block_status"), full)
        .value(QStringLiteral("full_cause"), QStringLiteral("Запрос банка"))
        .value(QStringLiteral("full_comment"), QStringLiteral("по письму банка"))
        .value(QStringLiteral("full_adm_person_name"), QStringLiteral("Петров"))
        .value(QStringLiteral("fin_block_status"), fin)
        .value(QStringLiteral("fin_cause"), QStringLiteral("Причина, которой нет в списке"))
        .value(QStringLiteral("fin_comment"), QStringLiteral("проверка"))
        .value(QStringLiteral("fin_adm_person_name"), QStringLiteral("Сидоров"));
    return a;
}

} // namespace

// Checks the dialogs that block a user and an amount by what they request, show and send. A test
// logs in, installs its answers, builds the dialog and calls FormShow, which loads the data; only
// then do the widgets hold anything to act on. Presses that need a confirmation take their reply
// from the message recorder, which agrees unless a test has queued another answer. Each run has
// its own recorder, so the counts of messages cover that run alone.
class TestBlocking : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // The service is global, so it is detached before the next test installs its own recorder.
    void cleanup() { ui::setMessageService(nullptr); }

    void readsBothBlocks()
    {
        ServiceFixture f;
        f.LogIn();
        ServeReasons(f);
        f.server->onCommand(QStringLiteral("adm_getparams_block_user"), [](const RecordedRequest&) {
            return BlockState(QStringLiteral("1"), QStringLiteral("1"));
        });
        TfmBlocking dialog(kUid);
        // Until FormShow has read the state the dialog claims nothing about it and offers no
        // action.
        QCOMPARE(dialog.Full.Status->text(), QStringLiteral("Нет данных"));
        QVERIFY(!dialog.Full.Button->isEnabled());
        // Called directly, so the data is loaded without a window having to appear.
        dialog.FormShow();

        const RecordedRequest state = RequestsOf(*f.server, QStringLiteral("adm_getparams_block_user")).last();
        QCOMPARE(state.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(OwnParams(state), QStringList{"uid=" + kUid});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_fin_reasons_blocking")).last().path,
                 QStringLiteral("/semtra/direct.py"));

        QVERIFY(dialog.FBlockFull);
        QVERIFY(dialog.FBlockFinOperation);
        // Both boxes must behave alike, though they are filled from different fields of the same
        // answer.
        for (const TfmBlocking::TBlockBox* box : {&dialog.Full, &dialog.Fin}) {
            QCOMPARE(box->Status->text(), QStringLiteral("Заблокирован"));
            QCOMPARE(box->Button->text(), QStringLiteral("Разблокировать"));
            QVERIFY(box->Button->isEnabled());
            QCOMPARE(box->Cause->count(), 3);
        }
        // The server gives the cause as text, and the box selects the entry with the same name.
        QCOMPARE(dialog.Full.Cause->currentText(), QStringLiteral("Запрос банка"));
        QCOMPARE(dialog.Full.Comment->toPlainText(), QStringLiteral("по письму банка"));
        QCOMPARE(dialog.Full.Person->text(), QStringLiteral("Петров"));
        // A cause that is not among the reasons leaves the list without a choice.
        QCOMPARE(dialog.Fin.Cause->currentIndex(), -1);
        QCOMPARE(dialog.Fin.Person->text(), QStringLiteral("Сидоров"));
        // The unmatched cause is passed over quietly, without a message.
        QVERIFY(m_messages->shown.isEmpty());
        Screenshot(dialog, QStringLiteral("blocking"));
    }

    void buttons_data()
    {
        // The four rows combine each box with lifting and setting a block. The caption afterwards
        // names the opposite action, the one that has become possible.
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("status");   // the box's block status as the server gives it
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("captionAfter");

        QTest::newRow("lift full") << true << "1" << "Вы действительно хотите снять блокировку?"
                                   << "adm_unblock_user" << "Заблокировать";
        QTest::newRow("set full") << true << "0" << "Вы действительно хотите установить блокировку?"
                                  << "adm_block_user" << "Разблокировать";
        QTest::newRow("lift fin") << false << "1" << "Вы действительно хотите снять фин. блокировку?"
                                  << "adm_unblock_user" << "Заблокировать";
        // Uses an empty status where the full block uses "0", as both have to count as not
        // blocked.
        QTest::newRow("set fin") << false << "" << "Вы действительно хотите установить фин. блокировку?"
                                 << "adm_block_user" << "Разблокировать";
    }

    void buttons()
    {
        QFETCH(bool, full);
        QFETCH(QString, status);
        QFETCH(QString, question);
        QFETCH(QString, cmd);
        QFETCH(QString, captionAfter);

        ServiceFixture f;
        QString reason;
        // The reason text is printed if the login fails, so the log tells more than a bare false.
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        ServeReasons(f);
        // The other box is always blocked, so a change of this one must leave it alone.
        f.server->onCommand(QStringLiteral("adm_getparams_block_user"), [=](const RecordedRequest&) {
            // The status under test goes to the chosen box and "1" to the other. For "set fin" the
            // full block is "1" and the financial status is empty.
            return full ? BlockState(status, QStringLiteral("1")) : BlockState(QStringLiteral("1"), status);
        });
        TfmBlocking dialog(kUid);
        dialog.FormShow();
        // The window has to be open, because the test checks that it stays visible after a
        // declined question.
        dialog.show();
        TfmBlocking::TBlockBox& box = full ? dialog.Full : dialog.Fin;
        TfmBlocking::TBlockBox& other = full ? dialog.Fin : dialog.Full;
        // Index 2 is the reason with code 13, the value expected in the request below.
        box.Cause->setCurrentIndex(2);
        box.Comment->setPlainText(QStringLiteral("комментарий"));

        // Declined: nothing is sent.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        box.Button->click();
        QCOMPARE(m_messages->shown.last().title, QStringLiteral("Подтвердите операцию"));
        QCOMPARE(m_messages->shown.last().text, question);
        // Only the command is looked for; the reading requests made by FormShow do not count.
        QVERIFY(RequestsOf(*f.server, cmd).isEmpty());
        QVERIFY(dialog.isVisible());

        // Removes the declined question, so that the next press can be counted as two messages:
        // the question and the report of success.
        m_messages->shown.clear();
        box.Button->click();
        const RecordedRequest sent = RequestsOf(*f.server, cmd).last();
        QCOMPARE(sent.path, QStringLiteral("/semtra/admin.py"));
        // The block type tells the server which of the two blocks is meant, as both use the same
        // commands.
        QCOMPARE(OwnParams(sent), (QStringList{"uid=" + kUid, full ? "block_type=full" : "block_type=fin", "cause=13",
                                               "comment=комментарий"}));
        QCOMPARE(m_messages->shown.size(), 2);
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Information);
        // This command has no handler here, so the server answers with its default success and the
        // dialog shows that text.
        QCOMPARE(m_messages->shown.last().text, Answer().resultText);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(box.Button->text(), captionAfter);
        // The flag must have turned over: a status of "1" ends as false, "0" or an empty one as
        // true.
        QCOMPARE(full ? dialog.FBlockFull : dialog.FBlockFinOperation, status != QLatin1String("1"));
        // The served state names other people, so the dialog has to set this name itself once the
        // change succeeds.
        QCOMPARE(box.Person->text(), QStringLiteral("Иванов Иван"));
        QCOMPARE(other.Button->text(), QStringLiteral("Разблокировать"));
        // The other block was set from the start and must still be set.
        QVERIFY(full ? dialog.FBlockFinOperation : dialog.FBlockFull);
    }

    void noReasonSendsEmptyCause()
    {
        ServiceFixture f;
        f.LogIn();
        ServeReasons(f);
        f.server->onCommand(QStringLiteral("adm_getparams_block_user"), [](const RecordedRequest&) {
            return BlockState(QStringLiteral("0"), QStringLiteral("0"));
        });
        TfmBlocking dialog(kUid);
        dialog.FormShow();
        // Neither a reason nor a comment is entered before the press, and the operation still goes
        // to the server.
        dialog.Fin.Button->click();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_block_user")).last().param(QStringLiteral("cause")),
                 QString());
        // The served state does contain a comment for this box, but with status "0" it must not
        // find its way into the new request.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_block_user")).last().param(QStringLiteral("comment")),
                 QString());
    }

    void unknownStateSendsNothing()
    {
        ServiceFixture f;
        f.LogIn();
        ServeReasons(f);
        f.server->onCommand(QStringLiteral("adm_getparams_block_user"), [](const RecordedRequest&) {
            // The refusal leaves the state unknown, which is a different case from a user without
            // blocks.
            return Answer::refusal(44, QStringLiteral("Пользователь не найден"));
        });
        TfmBlocking dialog(kUid);
        dialog.FormShow();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QCOMPARE(m_messages->lastText(), QStringLiteral("Пользователь не найден"));
        QVERIFY(!dialog.StateKnown());
        for (TfmBlocking::TBlockBox* box : {&dialog.Full, &dialog.Fin}) {
            QCOMPARE(box->Status->text(), QStringLiteral("Нет данных"));
            QCOMPARE(box->Button->text(), QStringLiteral("Нет данных"));
            // With the state unknown the dialog cannot tell whether to block or unblock, so it
            // offers neither.
            QVERIFY(!box->Button->isEnabled());
        }
        // Even a direct press sends nothing.
        dialog.btnFullClick();
        // The slots are called past the disabled buttons, so the guard inside them is what is
        // being checked.
        dialog.btnFinClick();
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_block_user")).isEmpty());
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_unblock_user")).isEmpty());
        // The single message is still the one from loading, so not even the confirmation question
        // was asked.
        QCOMPARE(m_messages->shown.size(), 1);
    }

    void missingReasonsAndRefusal()
    {
        ServiceFixture f;
        f.LogIn();
        // Only the reasons fail; the state of the blocks is still answered normally.
        f.server->script(QStringLiteral("getlist_fin_reasons_blocking"), {Step::http(500)});
        f.server->onCommand(QStringLiteral("adm_getparams_block_user"), [](const RecordedRequest&) {
            return BlockState(QStringLiteral("0"), QStringLiteral("1"));
        });
        f.server->onCommand(QStringLiteral("adm_block_user"), [](const RecordedRequest&) {
            return Answer::refusal(7, QStringLiteral("Нет прав на блокировку"));
        });
        TfmBlocking dialog(kUid);
        dialog.FormShow();
        QCOMPARE(m_messages->shown.size(), 1);   // the reasons' failure
        QCOMPARE(dialog.Full.Cause->count(), 0);
        // A reason is not required for blocking, so an empty reason list does not disable the
        // button.
        QVERIFY(dialog.Full.Button->isEnabled());

        dialog.show();
        dialog.Full.Comment->setPlainText(QStringLiteral("оставить"));
        dialog.Full.Button->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Нет прав на блокировку"));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QVERIFY(dialog.isVisible());
        // After a refusal the flag and the caption keep describing the state on the server, where
        // nothing has changed.
        QVERIFY(!dialog.FBlockFull);
        QCOMPARE(dialog.Full.Button->text(), QStringLiteral("Заблокировать"));
        // The typed comment is kept, so the user can try again without entering it anew.
        QCOMPARE(dialog.Full.Comment->toPlainText(), QStringLiteral("оставить"));
    }

    // ---- Amount blocking

    void amountBlock()
    {
        ServiceFixture f;
        f.LogIn();
        ServeReasons(f);
        // Here the list has a column for the amount already blocked, which the dialog displays
        // beside the balance.
        f.server->onCommand(QStringLiteral("adm_getlist_zenk"), [](const RecordedRequest&) {
            return WithTables({Table(QStringLiteral("zenk_list"), {"zenk", "summ", "block", "name"},
                                     {{"40817810000000000001", "1500.00", "0.00", "Основной"},
                                      {"40817810000000000002", "20.50", "10.00", "Резерв"}})});
        });
        TfmAdmBlockSumm dialog(kUid);
        dialog.FormShow();
        const RecordedRequest list = RequestsOf(*f.server, QStringLiteral("adm_getlist_zenk")).last();
        QCOMPARE(OwnParams(list), QStringList{"uid=" + kUid});
        QCOMPARE(dialog.cbZenk->count(), 2);
        // The balance 20.50 is shown with a decimal comma, as part of the text and not as the
        // value that is sent.
        QCOMPARE(dialog.cbZenk->itemText(1), QStringLiteral("40817810000000000002 (Доступный остаток: 20,50 руб.)"));
        // An account has to be chosen deliberately; none is selected after loading.
        QCOMPARE(dialog.cbZenk->currentIndex(), -1);
        QCOMPARE(dialog.cbCause->count(), 3);
        QCOMPARE(dialog.edtAmount->text(), QStringLiteral("0,00"));
        dialog.show();

        // The checks, in order; nothing is sent.
        struct TCheck
        {
            int account;
            QString comment;
            QString message;
        };
        // The first case has a comment but no account, the second an account but no comment, so
        // each message can only come from its own check. The reason is unset in both.
        for (const TCheck& c :
             {TCheck{-1, QStringLiteral("x"),
                      QStringLiteral("Необходимо указать номер счета для блокировки средств.")},
              TCheck{0, QString(),
                      QStringLiteral("Нужно указать причину и имя сотрудника осуществляющего блокировку средств.")}}) {
            dialog.cbZenk->setCurrentIndex(c.account);
            dialog.mComment->setPlainText(c.comment);
            dialog.btnBlock->click();
            QCOMPARE(m_messages->lastText(), c.message);
            QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
            QVERIFY(dialog.isVisible());
        }
        // Checked once after the loop, so it covers both failed attempts.
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_set_balance_block")).isEmpty());

        dialog.cbZenk->setCurrentIndex(1);
        // Choosing the account fills in its sums: 20.50 becomes "20,50" and the blocked 10.00
        // becomes "10,00".
        QCOMPARE(dialog.edtSumm->text(), QStringLiteral("20,50"));
        QCOMPARE(dialog.edtBlock->text(), QStringLiteral("10,00"));

        // A refusal keeps the dialog with its input; then the default amount lifts the block, no reason given.
        f.server->script(QStringLiteral("adm_set_balance_block"), {Step::retryCode(12, QStringLiteral("Счет закрыт"))});
        // Typed once for two presses: the second request can only contain this comment if the
        // refusal left the input in place.
        dialog.mComment->setPlainText(QStringLiteral("снять блокировку"));
        dialog.btnBlock->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Счет закрыт"));
        QVERIFY(dialog.isVisible());
        // The scripted refusal served one request, so this press receives the default success.
        dialog.btnBlock->click();
        const RecordedRequest sent = RequestsOf(*f.server, QStringLiteral("adm_set_balance_block")).last();
        QCOMPARE(sent.path, QStringLiteral("/semtra/admin.py"));
        // The amount shown as "0,00" is sent with a point as "0.00". The empty cause shows that a
        // reason is optional here while the comment is not.
        QCOMPARE(OwnParams(sent), (QStringList{"zenk=40817810000000000002", "amount=0.00", "comment=снять блокировку",
                                               "cause="}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Information);
    }

    void amountBlockWithoutAccounts()
    {
        ServiceFixture f;
        f.LogIn();
        ServeReasons(f);
        // An answer that cannot be parsed must be reported like any other failure, and only once.
        f.server->script(QStringLiteral("adm_getlist_zenk"), {Step::malformedXml()});
        TfmAdmBlockSumm dialog(kUid);
        dialog.FormShow();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
        QCOMPARE(dialog.cbZenk->count(), 0);
        // The reasons are loaded independently of the accounts, so they are there although the
        // account list is empty.
        QCOMPARE(dialog.cbCause->count(), 3);
        Screenshot(dialog, QStringLiteral("amount-block"));
    }

private:
    // Does nothing unless the environment variable is set, so an ordinary run writes no pictures.
    static void Screenshot(QWidget& w, const QString& name)
    {
        if (!qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
            return;
        w.show();
        QApplication::processEvents();
        w.grab().save(QStringLiteral("/tmp/shot-") + name + QStringLiteral(".png"));
    }

    // Shared with the message service, so a test can queue answers and read messages while the
    // dialogs use the same object.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestBlocking)

} // namespace tst_Blocking

#include "tst_Blocking.moc"
