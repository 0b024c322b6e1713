// The status-and-result dialog against the stand-in: the operation's information, the completion it sends in
// direct mode, and the returning mode other screens hold through the shell's typed entry.
#include "operations/actions/ActionsOpeners.h"
#include "operations/actions/DlgStatus.h"
#include "shell/dialogs/DateField.h"
#include "tests/operations/ActionTestKit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DlgStatus {

using namespace actiontest;
using standin::Answer;
using standin::Step;
using testsupport::DialogScript;

namespace {
// Runs the status dialog in its two modes: one sends the completion of an operation to the server,
// the other just hands the result and comment back to its caller. In both the user picks success
// or error, types a result and presses OK, and Choose imitates the first of these steps. Modal
// runs are played by DialogScript, whose callbacks act inside the open dialog, while some tests
// call the dialog's methods directly. Session supplies the answers and records requests and boxes,
// which show whether anything was sent.
const QString kTransact = QStringLiteral("1000000000000102");

// QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is sent
// by hand. Without it the handler that unlocks OK and the comment would not run.
void Choose(TfmDlgStatus& d, int index)
{
    d.cbOk->setCurrentIndex(index);
    emit d.cbOk->activated(index);
}
} // namespace

class TestDlgStatus : public QObject
{
    Q_OBJECT

private slots:
    // Clears the modal runner after every test, even one that stopped halfway.
    void cleanup() { SetModalRunner({}); }

    void directModeSendsTheCompletion()
    {
        Session s;
        s.Fixture(QStringLiteral("getparams_finoperation"));
        bool refuse = true;
        // refuse is captured by reference, so the test can turn the server from refusing to
        // accepting between two clicks of OK. Code 0 means success, here with a text of the
        // server's own.
        s.f.server->onCommand(QStringLiteral("set_self_status"), [&refuse](const RecordedRequest&) {
            return refuse ? Answer::refusal(5, QStringLiteral("Операция уже завершена")) : Answer::refusal(0, QStringLiteral("Завершено"));
        });
        DialogScript script;
        bool shownOk = false;
        // Plays the whole conversation inside the modal call. The callback has to return an int,
        // so QVERIFY cannot be used in it; a failed step returns 0, the rejected result, and the
        // test then fails at GetDlgStatus.
        script.then([&](QDialog& dialog) {
            auto& d = static_cast<TfmDlgStatus&>(dialog);
            // What the operation's answer gives, in the memo's order.
            const QStringList info = d.mmInfo->toPlainText().split(QLatin1Char('\n'));
            const QStringList expected{"Номер транзакции: 1000000000000102", "Дата операции: 15.01.2024 11:02:41",
                                       "Сумма к зачислению: 15000.00", "Валюта: российский рубль",
                                       "ID плательщика: 100000000000042", "Плательщик: Щукина Ёлка Эдуардовна",
                                       "Форма: 7202", "Получатель: ООО «Северный ветер»", "Шлюз проведения: 41", "",
                                       "Параметры: ", "Номер счета = 40702810500000001234"};
            // The memo has three more lines after the expected ones; their number is checked but
            // not their text. The comma operator prints the memo and returns 0.
            if (info.mid(0, expected.size()) != expected || info.size() != expected.size() + 3)
                return qWarning() << info, 0;
            // Before success or error is chosen, OK and the comment are locked.
            if (d.FHow != QLatin1String("41") || d.btnOk->isEnabled() || d.mCommentPay->isEnabled())
                return 0;
            Choose(d, 1);   // "Операция с ошибкой"
            if (!d.btnOk->isEnabled() || !d.mCommentPay->isEnabled())
                return 0;

            // No result: the message, nothing sent.
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            if (!s.Sent(QStringLiteral("set_self_status")).isEmpty())
                return 0;
            d.edtResult->setText(QStringLiteral("   "));   // blanks are no result either
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            if (!s.Sent(QStringLiteral("set_self_status")).isEmpty())
                return 0;
            d.edtResult->setText(QStringLiteral("Возврат"));
            d.mCommentPay->setPlainText(QStringLiteral("Деньги вернутся на счет"));
            // After the refusal the dialog stays open with its entries, so the next click sends
            // the same data again.
            QTest::mouseClick(d.btnOk, Qt::LeftButton);    // refused: the dialog stays
            if (d.result() == QDialog::Accepted)
                return 0;
            refuse = false;
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            shownOk = true;
            return d.result();
        });
        QVERIFY(GetDlgStatus(kTransact));
        // Set on the last step of the script, so the test cannot pass without having reached it.
        QVERIFY(shownOk);
        // No result is refused by the kit naming the result's caption, blanks alike.
        QCOMPARE(s.Boxes().size(), 4);
        QVERIFY(s.Boxes()[0].startsWith(QStringLiteral("E:Заполните поле \"")));
        QCOMPARE(s.Boxes()[1], s.Boxes()[0]);
        QCOMPARE(s.Boxes().mid(2), (QStringList{"E:Операция уже завершена", "I:Завершено"}));

        const RecordedRequest info = s.Sent(QStringLiteral("getparams_finoperation")).value(0);
        QCOMPARE(info.path, QStringLiteral("/semtra/statistics.py"));
        QCOMPARE(OwnParams(info), (QStringList{"transact_num=" + kTransact, "how_log=1"}));
        const QList<RecordedRequest> sent = s.Sent(QStringLiteral("set_self_status"));
        // The refused and the accepted attempt each sent one request; the two clicks without a
        // result sent none.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].path, QStringLiteral("/semtra/municipal.py"));
        // Date and time were left alone, so today at 00:00:00 goes out, not the moment of the
        // click.
        const QString midnight = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        // The second entry of the list, "Операция с ошибкой", is sent as ok=0.
        QCOMPARE(OwnParams(sent[1]), (QStringList{"comment_pay=Деньги вернутся на счет", "date_out=" + midnight, "ok=0",
                                                  "result=Возврат", "transact=" + kTransact}));
    }

    // Works on the dialog without GetDlgStatus, so the operation's number is set by hand and the
    // OK handler is called directly.
    void successChoiceAndChangedTime()
    {
        Session s;
        s.Fixture(QStringLiteral("set_self_status"));
        TfmDlgStatus d;
        d.FTransact = kTransact;
        Choose(d, 0);
        d.edtResult->setText(QStringLiteral("Зачислено"));
        d.dtpBegin->setDate(QDate(2024, 2, 29));
        // Minutes and seconds of one digit are padded: 23, 5 and 9 go out as 23:05:09, joined to
        // the date from the other field.
        d.timeBegin->setTime(QTime(23, 5, 9));
        d.btnOkClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const QStringList own = OwnParams(s.Sent(QStringLiteral("set_self_status")).value(0));
        QVERIFY(own.contains(QStringLiteral("date_out=2024-02-29 23:05:09")));
        // Index 0 is the success entry and is sent as ok=1.
        QVERIFY(own.contains(QStringLiteral("ok=1")));
        QCOMPARE(s.Boxes(), QStringList{"I:Операция завершена"});
    }

    // Failing to load the information does not keep the user from the dialog: it opens with an
    // empty memo after the server's text has been shown in a box.
    void failedInformationStillShowsTheDialog()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("getparams_finoperation"), [](const RecordedRequest&) {
            return Answer::refusal(3, QStringLiteral("Нет такой операции"));
        });
        DialogScript script;
        // The starting word differs from an empty memo, so the comparison below also proves that
        // the dialog opened and the script ran.
        QString memo = QStringLiteral("unset");
        script.then([&](QDialog& dialog) {
            memo = static_cast<TfmDlgStatus&>(dialog).mmInfo->toPlainText();
            return int(QDialog::Rejected);
        });
        QVERIFY(!GetDlgStatus(kTransact));
        QCOMPARE(memo, QString());
        QCOMPARE(s.Boxes(), QStringList{"E:Нет такой операции"});

        // An answer without the parameters table: the values stay and the box says why.
        s.messages->shown.clear();
        s.f.server->onCommand(QStringLiteral("getparams_finoperation"), [](const RecordedRequest&) {
            // One value and no table: the value is written to the memo before the missing table is
            // noticed, so both the text and the error box are expected.
            return Answer().value(QStringLiteral("transact"), QStringLiteral("Номер: 1"));
        });
        TfmDlgStatus d;
        d.GetFinOperationParams();
        QVERIFY(d.mmInfo->toPlainText().startsWith(QStringLiteral("Номер: 1\n")));
        QCOMPARE(s.messages->shown.size(), 1);
        QCOMPARE(s.messages->shown[0].kind, ui::MessageKind::Error);
    }

    // Other screens get this mode through an interface held by the shell, and one object serves
    // several Show calls. What the user entered earlier is offered again the next time.
    void returningModeThroughTheShell()
    {
        Session s;
        // Has to come before the registration below, since it checks the null pointer and the box
        // given while no creator is known.
        QVERIFY(!CreateDlgStatusBack(kTransact));   // nothing registered yet: the box says so
        QCOMPARE(s.messages->shown.size(), 1);
        RegisterActionsOpeners();
        std::unique_ptr<IDlgStatusBack> back = CreateDlgStatusBack(kTransact);
        QVERIFY(back);

        DialogScript script;
        // First run: an error with a result and a comment, confirmed by OK. The scripted reactions
        // are used in the order they were added.
        script.then([](QDialog& dialog) {
            auto& d = static_cast<TfmDlgStatus&>(dialog);
            Choose(d, 1);
            d.edtResult->setText(QStringLiteral("Отказ банка"));
            d.mCommentPay->setPlainText(QStringLiteral("Неверные реквизиты"));
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            return d.result();
        });
        QString earlier[3];
        // Second run: the fields are copied before anything is changed, to show what the dialog
        // remembered, and then it is closed without OK.
        script.then([&earlier](QDialog& dialog) {
            auto& d = static_cast<TfmDlgStatus&>(dialog);
            earlier[0] = d.cbOk->currentText();
            earlier[1] = d.edtResult->text();
            earlier[2] = d.mCommentPay->toPlainText();
            d.reject();   // the window's close button
            return d.result();
        });
        QString result, comment;
        QVERIFY(back->Show(result, comment));
        QCOMPARE(result, QStringLiteral("Отказ банка"));
        QCOMPARE(comment, QStringLiteral("Неверные реквизиты"));
        // The same two strings still hold the first run's texts here. A rejected Show returns
        // false and empties them, so the caller cannot take old values for new ones.
        QVERIFY(!back->Show(result, comment));
        QCOMPARE(earlier[0], QStringLiteral("Операция с ошибкой"));
        QCOMPARE(earlier[1], QStringLiteral("Отказ банка"));
        QCOMPARE(earlier[2], QStringLiteral("Неверные реквизиты"));
        QVERIFY(result.isEmpty() && comment.isEmpty());
        QVERIFY(s.f.server->requests().isEmpty());   // nothing is sent in this mode
    }

    void screenshot()
    {
        if (qEnvironmentVariableIsEmpty("BREVANTO_SHOTS"))
            QSKIP("screenshots only");
        Session s;
        s.Fixture(QStringLiteral("getparams_finoperation"));
        TfmDlgStatus d;
        // The number is set before the information is requested, because the request is made for
        // this operation.
        d.FTransact = kTransact;
        d.GetFinOperationParams();
        Choose(d, 0);
        d.edtResult->setText(QStringLiteral("Зачислено получателю"));
        d.show();
        QApplication::processEvents();
        Shot(d, QStringLiteral("dlg-status.png"));
    }
};

BREVANTO_QTEST(TestDlgStatus)

} // namespace tst_DlgStatus

#include "tst_DlgStatus.moc"
