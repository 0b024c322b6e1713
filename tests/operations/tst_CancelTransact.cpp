// Cancelling a payment by its number against the stand-in: the check, the lists it fills, the number edited
// after a check, the final status sent and a search pattern that may be checked but not cancelled.

#include "core/dictionaries/LocalData.h"
#include "operations/management/CancelTransact.h"
#include "tests/operations/FreeTransactTestKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CancelTransact {

namespace {

using freetest::Env;

// Drives the cancelling dialog through its two steps, checking a number and then cancelling it,
// and follows which controls each step enables. Cancel scripts the server's answers and holds the
// dialog, while Env records requests and message boxes. A successful check fills the lists and
// unlocks cancelling; editing the number takes this back until the next check. The tests click the
// buttons without running the dialog modally, so the outcome is read from its result().
struct Cancel
{
    explicit Cancel(Env& env, bool checkFixture = true)
    {
        // The dialog member is built before this body runs, so the answers are ready for the first
        // click, not for the dialog's construction. With false the check's answer is left to a
        // handler of the test.
        if (checkFixture)
            env.Fixture(QStringLiteral("adm_check_repealing"));
        env.Fixture(QStringLiteral("getlist_status_transact"));
        env.Fixture(QStringLiteral("set_self_status"));
        env.FixtureFrom(QStringLiteral("getlist_result"), QStringLiteral("dictionaries"));
    }
    TfmCancelTransact dialog;
};

} // namespace

class TestCancelTransact : public QObject
{
    Q_OBJECT
private slots:
    void failedCheckKeepsSearch();
    void checkThenEditedNumber();
    void cancelWithNothingChosen();
    void patternCheckedButNotCancelled();
};

// A refused check must leave the dialog as it was: the server's text is shown, Search stays
// enabled for another try, and nothing belonging to the cancelling step opens.
void TestCancelTransact::failedCheckKeepsSearch()
{
    Env env;
    Cancel c(env, false);
    QVERIFY(!c.dialog.btnSearch->isEnabled());
    env.f.server->onCommand(QStringLiteral("adm_check_repealing"), [](const standin::RecordedRequest&) {
        return standin::Answer::refusal(5, QStringLiteral("Платеж не найден"));
    });
    c.dialog.edtTransact->setText(QStringLiteral("1000000000000101"));
    QVERIFY(c.dialog.btnSearch->isEnabled());
    c.dialog.btnSearch->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Платеж не найден")});
    QVERIFY(c.dialog.btnSearch->isEnabled());
    QVERIFY(!c.dialog.btnCancelTransact->isEnabled());
    QVERIFY(!c.dialog.cbStatus->isEnabled());
    QVERIFY(!c.dialog.cbResults->isEnabled());
    // The lists are requested after a successful check, so a refusal has to stop the chain before
    // this request.
    QVERIFY(env.Sent(QStringLiteral("getlist_status_transact")).isEmpty());
}

// Follows the controls through a whole cycle: check one number, edit it, check again. Search and
// Cancel swap their enabled state at each step.
void TestCancelTransact::checkThenEditedNumber()
{
    Env env;
    Cancel c(env);
    c.dialog.edtTransact->setText(QStringLiteral("1000000000000101"));
    c.dialog.btnSearch->click();
    // value(0) gives an empty request when none was sent, so a missing request fails the
    // comparison and does not crash the test.
    QCOMPARE(actiontest::OwnParams(env.Sent(QStringLiteral("adm_check_repealing")).value(0)),
             QStringList{"transact_repealing=1000000000000101"});
    QCOMPARE(env.Sent(QStringLiteral("adm_check_repealing")).value(0).path, QStringLiteral("/semtra/admin.py"));
    // Both lists are requested for the number that was just checked.
    QCOMPARE(env.Param(QStringLiteral("getlist_status_transact"), QStringLiteral("transact_num")),
             QStringLiteral("1000000000000101"));
    QCOMPARE(env.Param(QStringLiteral("getlist_result"), QStringLiteral("transact_num")),
             QStringLiteral("1000000000000101"));
    // The amount is grouped with a no-break space and has a decimal comma, so an ordinary space in
    // the expected text would not match.
    QCOMPARE(c.dialog.edtAmount->text(), QStringLiteral("1\u00A0500,00"));
    QCOMPARE(c.dialog.mComment->toPlainText(), QStringLiteral("Платеж проведен, отмена возможна"));
    QCOMPARE(c.dialog.FHow, QStringLiteral("41"));
    // Only the final statuses.
    QCOMPARE(c.dialog.cbStatus->count(), 3);
    QCOMPARE(c.dialog.cbStatus->itemText(0), QStringLiteral("Успешно завершен"));
    QCOMPARE(c.dialog.cbResults->count(), 4);
    QVERIFY(c.dialog.cbStatus->isEnabled() && c.dialog.cbResults->isEnabled() && c.dialog.mComment->isEnabled());
    QVERIFY(!c.dialog.btnSearch->isEnabled());
    QVERIFY(c.dialog.btnCancelTransact->isEnabled());

    // What the check found belongs to the old number. Once the text differs, the amount, the
    // comment and the lists are dropped and Cancel is locked, otherwise number ...102 could be
    // cancelled on the strength of the check of ...101.
    c.dialog.edtTransact->setText(QStringLiteral("1000000000000102"));
    QVERIFY(!c.dialog.btnCancelTransact->isEnabled());
    QVERIFY(c.dialog.btnSearch->isEnabled());
    QVERIFY(c.dialog.edtAmount->text().isEmpty());
    QVERIFY(c.dialog.mComment->toPlainText().isEmpty());
    QVERIFY(!c.dialog.cbStatus->isEnabled() && !c.dialog.lblResults->isEnabled());
    // The fixture answers any number alike, so the new number passes its own check and Cancel
    // opens again.
    c.dialog.btnSearch->click();
    QVERIFY(c.dialog.btnCancelTransact->isEnabled());
    QVERIFY(env.Boxes().isEmpty());
}

// Status and result are optional: left unchosen, they still go out, as empty parameters. The
// comment sent is the operator's text, not the one the check put into the field.
void TestCancelTransact::cancelWithNothingChosen()
{
    Env env;
    Cancel c(env);
    c.dialog.edtTransact->setText(QStringLiteral("1000000000000101"));
    c.dialog.btnSearch->click();
    c.dialog.mComment->setPlainText(QStringLiteral("по заявлению клиента"));
    c.dialog.btnCancelTransact->click();
    const auto sent = env.Sent(QStringLiteral("set_self_status"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(actiontest::OwnParams(sent.first()),
             (QStringList{"result=", "transact=1000000000000101", "status=", "comment_pay=по заявлению клиента"}));
    QCOMPARE(sent.first().path, QStringLiteral("/semtra/municipal.py"));
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:Операция завершена")});
    // The dialog was never run modally; accepting it sets the result all the same.
    QCOMPARE(c.dialog.result(), int(QDialog::Accepted));
}

// A pattern such as 12% is good enough for looking a payment up, so the check sends it unchanged
// and even unlocks Cancel. The number is tested again when Cancel is pressed, and the refusal
// comes before any request.
void TestCancelTransact::patternCheckedButNotCancelled()
{
    Env env;
    Cancel c(env);
    c.dialog.edtTransact->setText(QStringLiteral("12%"));
    c.dialog.btnSearch->click();
    QCOMPARE(env.Param(QStringLiteral("adm_check_repealing"), QStringLiteral("transact_repealing")), QStringLiteral("12%"));
    QVERIFY(c.dialog.btnCancelTransact->isEnabled());
    // With a status chosen, the refusal below can be put down to the number alone.
    c.dialog.cbStatus->setCurrentIndex(0);
    c.dialog.btnCancelTransact->click();
    QVERIFY(env.Sent(QStringLiteral("set_self_status")).isEmpty());
    QCOMPARE(env.Boxes().size(), 1);
    QVERIFY(env.Boxes().first().startsWith(QStringLiteral("E:")));
    QVERIFY(c.dialog.result() != int(QDialog::Accepted));
    // Shown just for the picture; the wait makes sure the window is on screen before it is taken.
    c.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.dialog));
    actiontest::Shot(c.dialog, QStringLiteral("cancel-transact.png"));
}

BREVANTO_QTEST(TestCancelTransact)

} // namespace tst_CancelTransact

#include "tst_CancelTransact.moc"
