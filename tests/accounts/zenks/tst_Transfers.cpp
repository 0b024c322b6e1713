// Transfers against the stand-in over the older command path: the transfer to another user's account (its
// fields on the wire, a refusal that keeps the input, the recipient lookup and the web cabinet page that
// opens only as https on the configured host) and the transfer between own accounts with the deposit
// confirmation.

#include "tests/accounts/TransferTestKit.h"

#include "accounts/AccountsOpeners.h"
#include "accounts/zenks/OpPayID.h"
#include "accounts/zenks/PayZenk.h"
#include "core/local/ConfigKRV.h"
#include "platform/IniFile.h"
#include "tests/shell/DialogScript.h"
#include "tests/standin/Demo.h"
#include "tests/standin/TransferHandlers.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Transfers {

using namespace trftest;

namespace {

// Catches what the desktop would open, without a browser.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    // Both schemes are caught, so a page opened as plain http would be recorded and fail the
    // comparison rather than start a browser. Qt calls the slot by the name given here, so
    // renaming it breaks the capture.
    UrlSink()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    // The handlers are process-wide and point at this object, so they have to be removed before it
    // is gone.
    ~UrlSink() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    QStringList opened;
public slots:
    // The fully encoded form keeps escapes such as %20 and %26 visible; a prettier form could hide
    // whether the recipient was escaped.
    void open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }
};

// A null host removes the key, while an empty one is written as an empty value, so the two cases
// stay distinct. The file name comes from dmApi, so the caller creates its Session first.
void SetWebCabinet(const QString& host)
{
    QString reason;
    TIniFile ini(dmApi->ConfigKRV->ConfigFileName);
    if (host.isNull())
        ini.DeleteKey(QStringLiteral("Sites"), QStringLiteral("WebCabinet"), reason);
    else
        ini.WriteString(QStringLiteral("Sites"), QStringLiteral("WebCabinet"), host, reason);
}

// Uses show() rather than a modal loop, so the test goes on at once and can press buttons itself.
// The caller owns the dialog and can still read result() and the fields after it closes.
std::unique_ptr<TfmOpPayID> PayDialog()
{
    auto d = std::make_unique<TfmOpPayID>();
    d->show();
    return d;
}

} // namespace

// The tests share no dialog or session: each slot builds its own Session, fills a real dialog,
// clicks, and then compares the requests the server recorded with the message boxes shown.
// Requests are read right after a click, without waiting, so they rely on the command being
// finished when click() returns. The account lists are different: they arrive later and need a
// wait before an index is chosen.
class TestTransfers : public QObject
{
    Q_OBJECT
private slots:
    // The amount goes out with "." whatever group separators were typed; the recipient without spaces; with
    // protection off its code and days still go as they stand.
    void payIdFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("blank groups") << QStringLiteral("1 234,50") << QStringLiteral("1234.50");
        QTest::newRow("no-break groups") << QStringLiteral("1\u00A0234\u00A0567,89") << QStringLiteral("1234567.89");
        // One decimal digit stays one: the text becomes "1000.5", not "1000.50", so separators are
        // replaced but the number is not reformatted.
        QTest::newRow("narrow no-break") << QStringLiteral("1\u202F000,5") << QStringLiteral("1000.5");
        QTest::newRow("whole") << QStringLiteral("15") << QStringLiteral("15");
    }
    void payIdFields()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("pay_id"));
        auto d = PayDialog();
        // The indexes chosen below depend on these three accounts having arrived.
        QVERIFY(WaitAccounts(*d->cbZenk, 3));
        QCOMPARE(d->cbZenk->currentText(), QString::fromUtf8("810 40817810000000000001 (15\u00A0000,00) Основной"));
        QCOMPARE(d->lblCurr->text(), QStringLiteral("810"));
        // Moving off the first account proves that both the currency label and the sent "zenk"
        // follow the selection.
        d->cbZenk->setCurrentIndex(1);
        QCOMPARE(d->lblCurr->text(), QStringLiteral("840"));
        // Leading, inner and trailing blanks must all go: the wire value is "4230197800000003".
        d->edtZenkPay->setText(QStringLiteral(" 4230 1978 0000 0003 "));
        d->edtSumm->setText(typed);
        d->memComment->setPlainText(QStringLiteral("за заказ"));
        d->btnPay->click();

        const auto pay = s.Sent(QStringLiteral("pay_id"));
        QCOMPARE(pay.size(), 1);
        QStringList own = OwnParams(pay[0]);
        QCOMPARE(own.size(), 9);
        // The sixth field carries the time of sending and differs on each run, so it is taken out
        // and checked for form only. mid(9) skips the key and its "=", leaving the date text; the
        // other eight fields are then compared exactly, in order.
        const QString date = own.takeAt(5);
        QVERIFY2(QDateTime::fromString(date.mid(9), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid(), qPrintable(date));
        QCOMPARE(own, QStringList({"zenk=40817840000000000002", "zenk_shop=4230197800000003", "sum=" + sent,
                                   "comment=за заказ", "auto_rate=0", "protect=0", "protect_code=", "protect_day=3"}));
        QCOMPARE(s.Boxes(), QStringList({"I:Перевод выполнен. Средства зачислены на счет получателя."}));
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    // A refusal is an error with the server's text; the dialog stays with what was typed.
    void refusalKeepsInput()
    {
        Session s;
        // This handler stays in place, so the second attempt below is refused as well; only its
        // fields are examined.
        s.f.server->onCommand(QStringLiteral("pay_id"), [](const RecordedRequest&) {
            return standin::Answer::refusal(31, QStringLiteral("Недостаточно средств на счете"));
        });
        s.Fixture(QStringLiteral("operations"), QStringLiteral("check_zenk"));
        auto d = PayDialog();
        QVERIFY(WaitAccounts(*d->cbZenk, 3));
        d->edtZenkPay->setText(QStringLiteral("42301978000000000003"));
        d->btnUserInfo->click();
        d->edtSumm->setText(QStringLiteral("99 000,00"));
        d->memComment->setPlainText(QStringLiteral("Оплата по договору № 17"));
        d->chkProtect->setChecked(true);
        d->edtProtectCode->setText(QStringLiteral("abc"));
        d->btnPay->click();
        Shot(*d, QStringLiteral("transfer.png"));
        QCOMPARE(s.Sent(QStringLiteral("pay_id")).size(), 1);
        QCOMPARE(s.Boxes(), QStringList({"E:Недостаточно средств на счете"}));
        QVERIFY(d->isVisible());
        // Rejected is also the result a QDialog starts with, so it is the visibility check above
        // that shows the dialog stayed open.
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(d->edtZenkPay->text(), QStringLiteral("42301978000000000003"));
        QCOMPARE(d->edtSumm->text(), QStringLiteral("99 000,00"));
        QCOMPARE(d->edtProtectCode->text(), QStringLiteral("abc"));

        // A second try after the refusal goes out with protection on.
        d->btnPay->click();
        const auto pay = s.Sent(QStringLiteral("pay_id"));
        // The first request is kept in the record, so the retry is the second entry.
        QCOMPARE(pay.size(), 2);
        QCOMPARE(pay[1].param(QStringLiteral("protect")), QStringLiteral("1"));
        QCOMPARE(pay[1].param(QStringLiteral("protect_code")), QStringLiteral("abc"));
    }

    // The checkbox governs the code edit, the generate button and the day count together: all
    // three start disabled and become enabled when it is ticked.
    void protection()
    {
        Session s;
        auto d = PayDialog();
        QVERIFY(!d->edtProtectCode->isEnabled() && !d->btnGenerate->isEnabled() && !d->udProtectDay->isEnabled());
        d->chkProtect->setChecked(true);
        QVERIFY(d->edtProtectCode->isEnabled() && d->btnGenerate->isEnabled() && d->udProtectDay->isEnabled());
        d->btnGenerate->click();
        const QString code = d->edtProtectCode->text();
        QCOMPARE(code.size(), 10);
        d->btnGenerate->click();
        // Two clicks must give different codes, which rules out a fixed value; the first code was
        // copied before the second click.
        QVERIFY(d->edtProtectCode->text() != code);
        d->chkProtect->setChecked(false);
        QVERIFY(!d->edtProtectCode->isEnabled());
    }

    // The lookup gets the recipient as typed; the label shows who it is; the cabinet page opens only as
    // https on the configured host, the recipient encoded as one query value.
    void recipientLookup_data()
    {
        QTest::addColumn<QString>("host");   // null: no [Sites] WebCabinet at all
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("opened");
        const QString page = QStringLiteral("https://cab.example.com/?find_variant=zenk&find_zenk=");
        // The blank is kept here and escaped as %20, unlike the payment, which strips blanks from
        // the recipient.
        QTest::newRow("bare host") << QStringLiteral("cab.example.com") << QStringLiteral("4230 1978")
                                   << QStringList{page + "4230%201978"};
        // A host already carrying its scheme and a final slash must give the same address, without
        // a doubled scheme or slash.
        QTest::newRow("https with slash") << QStringLiteral("https://cab.example.com/") << QStringLiteral("42301978")
                                          << QStringList{page + "42301978"};
        // Unescaped, "&" would start a second parameter and "#" a fragment; as %26, %3D and %23
        // they remain part of find_zenk.
        QTest::newRow("query text stays one value")
            << QStringLiteral("cab.example.com") << QStringLiteral("1&cmd=x#y")
            << QStringList{page + "1%26cmd%3Dx%23y"};
        // An empty list means no page is opened, yet the lookup request and the label are still
        // expected.
        QTest::newRow("plain http refused") << QStringLiteral("http://cab.example.com") << QStringLiteral("42301978")
                                            << QStringList{};
        QTest::newRow("other scheme refused") << QStringLiteral("file:///etc") << QStringLiteral("42301978")
                                              << QStringList{};
        // QString() is null and deletes the key; the literal "" in the next row is not null and
        // writes an empty value.
        QTest::newRow("no host set") << QString() << QStringLiteral("42301978") << QStringList{};
        QTest::newRow("empty host") << QStringLiteral("") << QStringLiteral("42301978") << QStringList{};
    }
    void recipientLookup()
    {
        QFETCH(QString, host);
        QFETCH(QString, typed);
        QFETCH(QStringList, opened);
        Session s;
        s.Fixture(QStringLiteral("operations"), QStringLiteral("check_zenk"));
        // Set before the dialog is built, so the host is in place whether it is read at
        // construction or at the click.
        SetWebCabinet(host);
        // Declared before the dialog, so it is destroyed after it and is listening by the time of
        // the click.
        UrlSink sink;
        auto d = PayDialog();
        d->edtZenkPay->setText(typed);
        d->btnUserInfo->click();
        const auto check = s.Sent(QStringLiteral("check_zenk"));
        QCOMPARE(check.size(), 1);
        QCOMPARE(OwnParams(check[0]), QStringList({"zenk=" + typed}));
        QCOMPARE(d->lblUserInfo->text(), QStringLiteral("100000000000042 (Демо Получатель)"));
        QCOMPARE(sink.opened, opened);
        // A host that is turned down is passed over silently: the user gets the label and no
        // message.
        QVERIFY(s.Boxes().isEmpty());
    }

    // Nothing found: the label shows the empty brackets; a refused lookup leaves it as it was.
    void recipientNotFound()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("check_zenk"), [](const RecordedRequest&) { return standin::Answer(); });
        auto d = PayDialog();
        d->edtZenkPay->setText(QStringLiteral("1"));
        d->btnUserInfo->click();
        // The label is built as "id (name)", so an answer with neither leaves a blank and empty
        // brackets.
        QCOMPARE(d->lblUserInfo->text(), QStringLiteral(" ()"));
        s.f.server->script(QStringLiteral("check_zenk"), {standin::Step::retryCode(5, QStringLiteral("Счет не найден"))});
        d->btnUserInfo->click();
        QCOMPARE(d->lblUserInfo->text(), QStringLiteral(" ()"));
        // Searched for within the joined boxes, so this check does not depend on the message's
        // kind or the text around it.
        QVERIFY(s.Boxes().join(u' ').contains(QStringLiteral("Счет не найден")));
    }

    // 1025 asks; OK sends the same fields once more with "access_deposit" = "1" as the fifth and closes on
    // success; Cancel sends nothing more, shows the first answer and keeps the dialog.
    void depositConfirmation_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void depositConfirmation()
    {
        QFETCH(bool, confirm);
        Session s;
        standin::installTransferHandlers(*s.f.server);
        TfmPayZenk d;
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenkFrom, 3));
        QVERIFY(WaitAccounts(*d.cbZenkTo, 3));
        QCOMPARE(d.lblCurr->text(), QStringLiteral("810"));
        d.cbZenkFrom->setCurrentIndex(2);
        QCOMPARE(d.lblCurr->text(), QStringLiteral("978"));
        d.cbZenkTo->setCurrentIndex(2);   // the same account on both sides goes out unchanged
        d.edtSumm->setText(QStringLiteral("2 500,75"));
        // The question is asked while the click is being handled, so the reply must be queued
        // beforehand.
        s.messages->answers.enqueue(confirm ? ui::Answer::Ok : ui::Answer::Cancel);
        d.btnPay->click();

        const auto sent = s.Sent(QStringLiteral("transfer_zenk"));
        // The amount is named "summ" in this command but "sum" in pay_id; "2 500,75" goes out as
        // "2500.75".
        const QStringList first{"zenk_from=42301978000000000003", "zenk_to=42301978000000000003", "summ=2500.75",
                                "auto_rate=0"};
        QCOMPARE(sent.size(), confirm ? 2 : 1);
        QCOMPARE(OwnParams(sent[0]), first);
        QStringList boxes = s.Boxes();
        // value() gives an empty string for a missing box, so a lack of messages fails as a
        // comparison rather than an out-of-range access. The "C:" prefix marks the question, "I:"
        // a plain notice.
        QCOMPARE(boxes.value(0), "C:" + s.Lang("message245"));
        if (confirm) {
            QCOMPARE(OwnParams(sent[1]), first + QStringList{"access_deposit=1"});
            QCOMPARE(boxes.value(1), QStringLiteral("I:Перевод по своим счетам выполнен: 2500.75 со счета "
                                                    "42301978000000000003 на счет 42301978000000000003."));
            QCOMPARE(d.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(boxes.value(1), QStringLiteral("I:Списание со счета вклада требует подтверждения."));
            QVERIFY(d.isVisible());
            QCOMPARE(d.edtSumm->text(), QStringLiteral("2 500,75"));
        }
        // Two boxes on either path: the question, then the success text or the first answer's
        // text.
        QCOMPARE(boxes.size(), 2);
    }

    // Any other refusal is shown without a question and keeps the dialog.
    void otherRefusal()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("transfer_zenk"), [](const RecordedRequest&) {
            return standin::Answer::refusal(12, QStringLiteral("Счет заблокирован"));
        });
        TfmPayZenk d;
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenkFrom, 3));
        QVERIFY(WaitAccounts(*d.cbZenkTo, 3));
        // The amount is left untouched and the request is still expected to go out, so the refusal
        // comes from the server.
        d.btnPay->click();
        QCOMPARE(s.Sent(QStringLiteral("transfer_zenk")).size(), 1);
        // This dialog shows a refusal as a notice, "I:", where the transfer to another user shows
        // an error, "E:".
        QCOMPARE(s.Boxes(), QStringList({"I:Счет заблокирован"}));
        QVERIFY(d.isVisible());
    }

    // Over the demo set: the accounts, the recipient lookup, the transfer and the confirmed own transfer.
    void demoSet()
    {
        Session s(false);
        QString why;
        QVERIFY2(standin::installDemo(*s.f.server, standin::DemoUser(), {}, &why), qPrintable(why));
        standin::installTransferHandlers(*s.f.server);

        TfmOpPayID pay;
        pay.show();
        // The number of demo accounts is not assumed, so any filled list will do.
        QVERIFY(WaitAnyAccounts(*pay.cbZenk));
        // An account's text begins with its three-character currency code, which lets the label be
        // checked without naming an account.
        QCOMPARE(pay.lblCurr->text(), pay.cbZenk->currentText().left(3));
        pay.edtZenkPay->setText(QStringLiteral("42301978000000000003"));
        pay.btnUserInfo->click();
        QVERIFY2(pay.lblUserInfo->text().endsWith(QStringLiteral(" (Демо Получатель)")), qPrintable(pay.lblUserInfo->text()));
        pay.edtSumm->setText(QStringLiteral("10,00"));
        pay.btnPay->click();
        QCOMPARE(pay.result(), int(QDialog::Accepted));

        TfmPayZenk own;
        own.show();
        QVERIFY(WaitAnyAccounts(*own.cbZenkFrom));
        QVERIFY(WaitAnyAccounts(*own.cbZenkTo));
        // The last account is chosen as the target to bring up the deposit confirmation, which the
        // request count and the second box confirm.
        own.cbZenkTo->setCurrentIndex(own.cbZenkTo->count() - 1);
        own.edtSumm->setText(QStringLiteral("5,00"));
        own.btnPay->click();
        // The first request and its confirmed repeat. No reply is queued here, so the test relies
        // on the question being accepted by default.
        QCOMPARE(s.Sent(QStringLiteral("transfer_zenk")).size(), 2);
        QCOMPARE(own.result(), int(QDialog::Accepted));
        const QStringList boxes = s.Boxes();
        // One box from the transfer to another user, then the question and the outcome of the own
        // transfer.
        QCOMPARE(boxes.size(), 3);
        QVERIFY(boxes.value(0).startsWith(QStringLiteral("I:")));
        QCOMPARE(boxes.value(1), "C:" + s.Lang("message245"));
    }

    // The operation details hand the recipient over by the edit's name.
    void openerTakesRecipient()
    {
        Session s;
        RegisterAccountsOpeners();
        for (const char* name : {"TfmOpPayID", "TfmPayZenk", "TfmDictBank"})
            QVERIFY2(Openers().HasDialog(QLatin1String(name)), name);
        testsupport::DialogScript script;
        QString recipient;
        script.then([&](QDialog& d) {
            // Read while the dialog is still open, because the opener controls its lifetime and
            // the edit may be gone once RunDialog returns.
            recipient = d.findChild<QLineEdit*>(QStringLiteral("edtZenkPay"))->text();
            return int(QDialog::Rejected);
        });
        // The key is matched to an edit by its object name, so renaming the edit would break
        // callers that pass it. RunDialog returns false because the script answers Rejected.
        QVERIFY(!RunDialog(QStringLiteral("TfmOpPayID"), {{QStringLiteral("edtZenkPay"), QStringLiteral("42301978")}}));
        // The script records the name without the leading "T" that the opener is called with.
        QCOMPARE(script.shown, QStringList({"fmOpPayID"}));
        QCOMPARE(recipient, QStringLiteral("42301978"));
    }
};

BREVANTO_QTEST(TestTransfers)

} // namespace tst_Transfers

#include "tst_Transfers.moc"
