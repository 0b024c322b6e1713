// The corrective credit, the corrective debit and the overdraft write-off against the stand-in: the order of
// the checks, the balance and overdraft limits, what goes on the wire, the ID field, the name lookup on its own
// channel and what a refusal leaves behind.

#include "accounts/AccountsOpeners.h"
#include "accounts/zenks/SubCorr.h"
#include "accounts/zenks/SubCorrCredit.h"
#include "accounts/zenks/SubCorrOver.h"
#include "accounts/zenks/ThreadGetInfoSubDialer.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/text/TextUtils.h"
#include "platform/Currency.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/SubdealerIdEdit.h"
#include "shell/dialogs/AmountField.h"
#include "tests/support/FormLoad.h"
#include "tests/support/EmptyAmountInput.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SubCorr {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;

namespace {

// Fifteen digits, the full length the ID field takes: creditWithoutAccountTable cuts it to
// fourteen to get an incomplete ID, and creditIdField tries a sixteenth digit on top of it.
const QString kUid = QStringLiteral("100000000000042");
// The first row that SubAccounts answers, so this is the account the dialogs send when a test
// picks none.
const QString kSubZenk = QStringLiteral("40817810000000000042");
// The first row of the getlist_zenk answer in Session; tests that leave the own account alone
// expect it on the wire.
const QString kOwnZenk = QStringLiteral("40817810000000000001");

// Returns a request's parameters as "name=value" strings, in the order they were recorded and
// without those every command carries. The tests compare the result with whole lists, so a
// parameter added, dropped or moved in a dialog shows up as a failure.
QStringList OwnParams(const RecordedRequest& request)
{
    // These names are filtered out by name alone, wherever they stand in the request. A new
    // parameter common to the commands has to be added here, or the exact comparisons break; a
    // command's own parameter must not share one of these names, or it disappears from them.
    static const QStringList channel{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                     "lang", "program",      "mac_address",        "semtra_protocol_version"};
    QStringList own;
    for (const auto& [name, value] : request.params)
        if (!channel.contains(name))
            own.append(name + u'=' + value);
    return own;
}

// Builds a table for an answer. The cells carry no names, so each row has to list its values in
// the order of the columns.
AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    return t;
}

// An answer that holds this one table and is otherwise left at its defaults.
Answer WithTable(const AnswerTable& table)
{
    Answer a;
    a.tables.append(table);
    return a;
}

// The subdealer's accounts: the first with the given overdraft and balance.
Answer SubAccounts(const QString& over, const QString& balance)
{
    // The balance fills both "summ" and "balance" of the first row. The second row is fixed and
    // has a zero overdraft, which creditFindByAccount sees as "-0,00 USD". Both arguments are
    // strings with the overdraft first, so swapping them compiles: ("500.00", "200.00") means
    // overdraft 500 and balance 200.
    return WithTable(Table(QStringLiteral("zenks"), {"zenk", "name", "curr", "summ", "over", "balance"},
                           {{kSubZenk, "Текущий", "RUB", balance, over, balance},
                            {"40817840000000000042", "Валютный", "USD", "310.25", "0.00", "310.25"}}));
}

// "12,50" or "12.50", as the program writes amounts.
QString Amount(const char* text)
{
    // The text is given with a dot and always comes back with two decimals and the program's
    // separator, so "25.5" becomes "25,50" where that separator is a comma. Inputs and expected
    // values pass through the same conversion.
    return Currency::parse(QLatin1String(text))->toString(2, DecimalSeparator());
}

struct Session : testsupport::SessionKit
{
    Session()
    {
        InitGSxBigInt();
        standin::Server& s = *f.server;
        // The order of the rows matters: index 0 is the RUB account most checks expect, index 1
        // the USD one that debitKeepsOwnAccountForNext chooses.
        s.onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) {
            return WithTable(Table(QStringLiteral("zenk"), {"zenk", "curr", "summ", "name"},
                                   {{kOwnZenk, "RUB", "15000.00", "Основной"},
                                    {"40817840000000000002", "USD", "320.50", "Долларовый"}}));
        });
        // Overdraft 500 and balance 200 are the limits that the rows of writeOffLimits_data are
        // worked out from.
        s.onCommand(QStringLiteral("sub_getlist_zenk"),
                    [](const RecordedRequest&) { return SubAccounts(QStringLiteral("500.00"), QStringLiteral("200.00")); });
        // The codes run one ahead of the combo index: choosing index 0 sends respons_person=1,
        // index 1 sends respons_person=2.
        s.onCommand(QStringLiteral("getlist_respons_person"), [](const RecordedRequest&) {
            return WithTable(Table(QStringLiteral("respons_person"), {"code", "name"},
                                   {{"1", "Иванова Анна Петровна"}, {"2", "Петров Сергей Иванович"}}));
        });
        // The single row behind "bankself=ПАО Банк - 40702810000000000007" and "bankself_code=7"
        // in creditBasisFields: name and account are joined into one text, the code goes
        // separately.
        s.onCommand(QStringLiteral("getlist_bankself"), [](const RecordedRequest&) {
            return WithTable(Table(QStringLiteral("bankself"), {"bank_code", "bank_name", "settlaccount"},
                                   {{"7", "ПАО Банк", "40702810000000000007"}}));
        });
        // The name can come by two commands: this one returns it as the result text, get_corr_name
        // as a value called "name". The label tells them apart, since the debit shows "ID (name)"
        // from this one and the credit shows the bare name from the other.
        s.onCommand(QStringLiteral("sub_getparams_id"), [](const RecordedRequest&) {
            Answer a;
            a.resultText = QStringLiteral("ООО Субдилер");
            return a;
        });
        s.onCommand(QStringLiteral("get_corr_name"), [](const RecordedRequest&) {
            return Answer().value(QStringLiteral("name"), QStringLiteral("ООО Субдилер"));
        });
        // Logging in comes after the handlers are registered, so a list requested during the login
        // or right after it already has its answer.
        LogInWithKeyFile();
        RecordMessages();
    }
    // This body runs before the SessionKit base is destroyed, so the server can still answer while
    // the wait lets the two kinds of worker finish. Tests declare the session before their dialog,
    // hence the dialog is gone by the time this runs.
    ~Session()
    {
        // No lookup may outlive the session it was started in.
        (void)QTest::qWaitFor(
            [] { return TThreadGetInfoSubDialer::Running() == 0 && TThreadListZenk::Running() == 0; }, 10000);
        // The modal runner and the openers are global and would outlive the test. Some runners
        // hold references to a test's local variables, so one left in place would be called with
        // dangling references by a later test.
        SetModalRunner({});
        Openers().Clear();
    }
};

// Waits until the combo has the expected number of rows and is no longer editable; a matching
// count alone does not count as loaded. The wait keeps the event loop turning, which lets a list
// fetched by a worker reach the combo. It returns false after ten seconds.
bool WaitAccounts(QComboBox& combo, int count)
{
    return QTest::qWaitFor([&] { return combo.count() == count && !combo.isEditable(); }, 10000);
}

// A corrective credit ready to send: prepared lists, the subdealer loaded, a person, a bank order.
void FillCredit(TfmSubTransfer& d)
{
    // GetData has to run before this helper, because it fills the person and bank lists:
    // setCurrentIndex(0) on an empty combo leaves it at -1. Setting the ID fetches the subdealer's
    // accounts. The basis is not touched, so the dialog's preset bank basis applies and the order
    // number is needed.
    d.edtId->setText(kUid);
    d.cbResponsPerson->setCurrentIndex(0);
    d.cbBankself->setCurrentIndex(0);
    d.edtPayOrder->setText(QStringLiteral("123"));
    d.edtSumm->setText(Amount("100"));
}

// The variable is both the switch and the target folder. When it is unset or empty nothing is
// written, so the tests that call this still run their checks.
void Shot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name));
}

} // namespace

// Covers three dialogs: TfmSubTransfer (credit), TfmSubCorr (debit) and TfmSubCorrOver
// (write-off). Qt Test runs a slot once for each row of its "_data" twin. Every test creates its
// own Session, so recorded requests and message boxes start afresh and a count such as "one
// request sent" refers to that test alone.
class TestSubCorr : public QObject
{
    Q_OBJECT

private slots:
    // ---------------------------------------------------------------- corrective credit

    void creditChecks_data()
    {
        // "breaks" names the one input to spoil, "focus" the object name of the widget that must
        // end up with the focus. "message" is read in two ways: a text starting with "message" is
        // a language key, anything else is the beginning of the field's caption.
        QTest::addColumn<QString>("breaks");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no ID") << "id" << "ID субдилера" << "edtId";
        QTest::newRow("zero amount") << "amount" << "message431" << "edtSumm";
        QTest::newRow("no person") << "person" << "Ответственное лицо" << "cbResponsPerson";
        QTest::newRow("bank without order") << "order" << "согласно платежного поручения" << "edtPayOrder";
        QTest::newRow("bank without account") << "bankself" << "на р/счет" << "cbBankself";
        QTest::newRow("other without text") << "other" << "Другое" << "edtOther";
    }
    // Starts from a form that could be sent and spoils one input per row, so the refusal can only
    // come from the check under test.
    void creditChecks()
    {
        QFETCH(QString, breaks);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Session s;
        TfmSubTransfer d;
        testsupport::Loaded(d);
        QVERIFY(d.GetData());
        FillCredit(d);
        // The focus is checked further down, and QApplication::focusWidget() needs a shown window
        // to report one.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        if (breaks == u"id")
            d.edtId->clear();
        else if (breaks == u"amount")
            d.edtSumm->setText(Amount("0"));
        else if (breaks == u"person")
            d.cbResponsPerson->setCurrentIndex(-1);
        else if (breaks == u"order")
            d.edtPayOrder->clear();
        else if (breaks == u"bankself")
            d.cbBankself->setCurrentIndex(-1);
        else if (breaks == u"other")
            d.rbOther->setChecked(true);
        // Every later check would fail too: the first in order is the one shown.
        if (breaks == u"id")
            d.edtSumm->setText(Amount("0"));
        // Drops whatever was shown while the form was being filled, so that the count of one below
        // is the refusal alone.
        s.messages->shown.clear();
        d.btnOk->click();
        // An empty input is refused by the kit naming its caption, a zero amount in the window's words.
        QCOMPARE(s.Boxes().size(), 1);
        // For "message431" the whole box must equal the translated text. For a caption such as "ID
        // субдилера" only the beginning is compared, so captions that run on after the given words
        // still match.
        if (message.startsWith(QLatin1String("message")))
            QCOMPARE(s.Boxes().first(), QStringLiteral("E:") + s.Lang(message.toLatin1().constData()));
        else
            QVERIFY2(s.Boxes().first().startsWith(QStringLiteral("E:Заполните поле \"") + message),
                     qPrintable(s.Boxes().first()));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(s.Sent(QStringLiteral("sub_pay_transfer")).isEmpty());
    }

    // The chosen subdealer's name and accounts fit in the size the dialog opened with.
    void choosingTheSubdealerKeepsTheSize()
    {
        Session s;
        TfmSubTransfer d;
        testsupport::Loaded(d);
        QVERIFY(d.GetData());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QSize opened = d.size();
        d.edtId->setText(kUid);
        // The accounts come with the ID, the name from a worker of its own a moment later.
        QVERIFY(QTest::qWaitFor([&] { return d.cbZenk->count() > 0; }, 5000));
        // Leaves time for the name to arrive and be laid out before the size is compared. Without
        // the pause the check could pass merely because the label was still short.
        QTest::qWait(300);
        QCOMPARE(d.size(), opened);
        // The window's size alone would not show a layout that now wants more room, so the minimum
        // width is checked against the opening width as well.
        QVERIFY(d.minimumSizeHint().width() <= opened.width());
    }

    // Crediting the overdraft replaces the basis: the request ends in type=4 with the text of
    // message450 and has none of the bank fields, although the bank basis was never switched off.
    void creditIntoOverdraftSendsTypeFour()
    {
        Session s;
        TfmSubTransfer d;
        testsupport::Loaded(d);
        QVERIFY(d.GetData());
        FillCredit(d);
        d.edtPayOrder->clear();   // a bank basis without an order passes when lending
        // click() emits clicked as a user's press would, which setChecked() does not. The two
        // checks below are its side effects: the basis group is disabled and chbFromOver is
        // cleared.
        d.chbToOver->click();
        QVERIFY(!d.gbBasis->isEnabled());
        QVERIFY(!d.chbFromOver->isChecked());
        // With this box cleared a successful send resets the form and leaves the dialog open.
        // creditBasisFields leaves the box alone and ends with the dialog accepted.
        d.chbClose->setChecked(false);
        // An amount typed with a blank between the thousands and the program's own separator must
        // go out as the plain "1234.50".
        d.edtSumm->setText(QStringLiteral("1 234") + DecimalSeparator() + QStringLiteral("50"));
        d.btnOk->click();

        const auto sent = s.Sent(QStringLiteral("sub_pay_transfer"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].path, QStringLiteral("/semtra/subdealer.py"));
        QCOMPARE(OwnParams(sent[0]),
                 (QStringList{"uid=" + kUid, "zenk=" + kSubZenk, "zenk_transfer=" + kOwnZenk, "sum=1234.50",
                              "description=Пополнение субдилерского счета", "respons_person=1", "to_over=1",
                              "from_over=0", "resp_type=" + s.Lang("message450"), "type=4"}));
        // Left open for the next amount.
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(d.edtSumm->text(), Amount("0"));
        QVERIFY(d.lblOver->text().isEmpty());
    }

    // "tail" lists what follows the eight parameters common to all credits. The value after
    // resp_type= is a language key, not the final text: no session exists yet when the rows are
    // built, so the test translates it later.
    void creditBasisFields_data()
    {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("bank") << "bank"
                              << QStringList{"payment_order=123", "payment_date=" + QDate::currentDate().toString("dd.MM.yyyy"),
                                             "bankself=ПАО Банк - 40702810000000000007", "bankself_code=7",
                                             "banksender=ООО Отправитель", "resp_type=message451", "type=1"};
        QTest::newRow("cash") << "cash" << QStringList{"resp_type=message452", "type=2"};
        QTest::newRow("other") << "other" << QStringList{"resp_note=взаимозачет", "resp_type=message453", "type=3"};
    }
    void creditBasisFields()
    {
        QFETCH(QString, basis);
        QFETCH(QStringList, tail);
        Session s;
        TfmSubTransfer d;
        // Loaded() alone must leave the date at today, so this is checked before GetData gets a
        // chance to set anything.
        testsupport::Loaded(d);
        // The menu opens the dialog unprepared: its required date already reads today, never the empty 1900.
        QCOMPARE(d.dtpPayDate->date(), QDate::currentDate());
        QCOMPARE(d.dtpPayDate->text(), QDate::currentDate().toString("dd.MM.yyyy"));
        QVERIFY(d.GetData());
        FillCredit(d);
        // The sender and the free text are filled in for every basis, so the exact comparison also
        // proves that inputs of the bases not chosen stay off the wire. For "cash", neither
        // banksender nor resp_note may appear.
        d.edtSender->setText(QStringLiteral("ООО Отправитель"));
        d.edtOther->setText(QStringLiteral("взаимозачет"));
        (basis == u"bank" ? d.rbBank : basis == u"cash" ? d.rbCash : d.rbOther)->setChecked(true);
        QCOMPARE(d.pnlBank->isEnabled(), basis == u"bank");
        QCOMPARE(d.edtOther->isEnabled(), basis == u"other");
        d.chbFromOver->setChecked(false);
        d.btnOk->click();
        const auto sent = s.Sent(QStringLiteral("sub_pay_transfer"));
        QCOMPARE(sent.size(), 1);
        const QStringList own = OwnParams(sent[0]);
        QStringList expected;
        // "resp_type=" is ten characters long, so mid(10) leaves the key: "resp_type=message452"
        // is looked up as "message452". Other entries are taken as they are.
        for (const QString& t : tail)
            expected << (t.startsWith(u"resp_type=") ? "resp_type=" + s.Lang(t.mid(10).toLatin1().constData()) : t);
        // Skips uid, zenk, zenk_transfer, sum, description, respons_person, to_over and from_over.
        // A new common parameter ahead of the basis fields would shift this offset.
        QCOMPARE(own.mid(8), expected);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.Boxes(), QStringList{QStringLiteral("I:Операция успешно завершена.")});
    }

    // The credit has to lift the balance at least to zero: -150 + 100 = -50 is refused, while -150
    // + 150 = 0 is just enough and is sent.
    void creditBalanceCheck_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("sent");
        QTest::newRow("100 on -150 refused") << "100" << false;
        QTest::newRow("150 on -150 sent") << "150" << true;
    }
    void creditBalanceCheck()
    {
        QFETCH(QString, amount);
        QFETCH(bool, sent);
        Session s;
        // Replaces the session's default answer. It must be registered before FillCredit sets the
        // ID, since that is when the accounts are fetched.
        s.f.server->onCommand(QStringLiteral("sub_getlist_zenk"), [](const RecordedRequest&) {
            return SubAccounts(QStringLiteral("500.00"), QStringLiteral("-150.00"));
        });
        TfmSubTransfer d;
        testsupport::Loaded(d);
        QVERIFY(d.GetData());
        FillCredit(d);
        // The overdraft arrives as "500.00" and is shown with a minus sign and the currency of the
        // selected account.
        QCOMPARE(d.lblOver->text(), QStringLiteral("-500,00 RUB"));
        // The test does not tick this box itself; the balance rule is checked in the state the
        // dialog has reached on its own.
        QVERIFY(d.chbFromOver->isChecked());
        d.edtSumm->setText(Amount(amount.toLatin1().constData()));
        d.btnOk->click();
        QCOMPARE(s.Sent(QStringLiteral("sub_pay_transfer")).size(), sent ? 1 : 0);
        if (!sent)
            QCOMPARE(s.Boxes(), QStringList{QStringLiteral("E:") + s.Lang("message449")});
    }

    // Without an account list to judge the balance by, nothing is sent.
    void creditWithoutAccountTable_data()
    {
        QTest::addColumn<bool>("tableless");
        QTest::newRow("answer without a table") << true;
        QTest::newRow("incomplete ID") << false;
    }
    void creditWithoutAccountTable()
    {
        QFETCH(bool, tableless);
        Session s;
        if (tableless)
            s.f.server->onCommand(QStringLiteral("sub_getlist_zenk"), [](const RecordedRequest&) { return Answer(); });
        TfmSubTransfer d;
        testsupport::Loaded(d);
        QVERIFY(d.GetData());
        FillCredit(d);
        // FillCredit has already loaded the accounts for the full ID. Cutting off the last digit
        // afterwards checks that those accounts no longer allow a send.
        if (!tableless)
            d.edtId->setText(kUid.left(14));
        // The steps above may have produced boxes of their own; only the answer to the OK click is
        // counted.
        s.messages->shown.clear();
        d.btnOk->click();
        QVERIFY(s.Sent(QStringLiteral("sub_pay_transfer")).isEmpty());
        QCOMPARE(s.Boxes().size(), 1);
        QVERIFY2(s.Boxes()[0].startsWith(u"E:"), qPrintable(s.Boxes()[0]));
        QVERIFY(d.result() != QDialog::Accepted);
    }

    // A refusal by the server is shown with the server's own text, without the success box, and
    // the dialog stays open with the ID and amount as typed, ready for another try.
    void creditRefusalKeepsInput()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("sub_pay_transfer"), [](const RecordedRequest&) {
            return Answer::refusal(17, QStringLiteral("Недостаточно средств на счете списания"));
        });
        TfmSubTransfer d;
        testsupport::Loaded(d);
        QVERIFY(d.GetData());
        FillCredit(d);
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{QStringLiteral("E:Недостаточно средств на счете списания")});
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(d.edtSumm->text(), Amount("100"));
        QCOMPARE(d.edtId->text(), kUid);
    }

    void creditIdField()
    {
        Session s;
        TfmSubTransfer d;
        testsupport::Loaded(d);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.edtId->setFocus();
        // Blanks and hyphens must be dropped on pasting: 4 + 4 + 4 + 3 digits remain, exactly the
        // fifteen of kUid.
        QGuiApplication::clipboard()->setText(QStringLiteral(" 1000-0000 0000 042 "));
        QTest::keyClick(d.edtId, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.edtId->text(), kUid);
        // The pasted ID loads the accounts and, on the lookup's own channel, the name.
        QCOMPARE(d.cbZenk->count(), 2);
        // An entry is made of currency, account and balance in brackets. The first row is selected
        // without any choice by the test. Unlike the name below, the accounts are checked without
        // waiting, because this dialog has them as soon as the ID is complete.
        QCOMPARE(d.cbZenk->currentText(), QStringLiteral("RUB ") + kSubZenk + QStringLiteral(" (200,00)"));
        QTRY_COMPARE_WITH_TIMEOUT(d.lblId->text(), QStringLiteral("ООО Субдилер"), 10000);
        const auto lookups = s.Sent(QStringLiteral("get_corr_name"));
        // One paste makes one lookup; the blanks and hyphens removed on the way must not set off
        // more of them.
        QCOMPARE(lookups.size(), 1);
        QCOMPARE(lookups[0].path, QStringLiteral("/semtra/notfin_service.py"));
        QCOMPARE(OwnParams(lookups[0]), QStringList{"id=" + kUid});
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("sub_getlist_zenk")).last()),
                 (QStringList{"stat_code=-1", "uid=" + kUid}));

        // A 16th digit and pasted letters are refused.
        QTest::keyClick(d.edtId, Qt::Key_7);
        QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
        QTest::keyClick(d.edtId, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(d.edtId, QStringLiteral("x-"));
        QCOMPARE(d.edtId->text(), kUid);
        // Refused keystrokes leave the ID unchanged and must not fetch the accounts again, so the
        // count stays at the one request from the first paste.
        QCOMPARE(s.Sent(QStringLiteral("sub_getlist_zenk")).size(), 1);
    }

    // Closing the dialog while its name lookup is still running: the lookup must finish on its own
    // without touching the deleted label or showing a box.
    void creditNameAfterClose()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("get_corr_name"), [](const RecordedRequest&) {
            // Holds the answer back long enough for the dialog to be deleted while the lookup is
            // in progress.
            QThread::msleep(400);
            return Answer().value(QStringLiteral("name"), QStringLiteral("поздно"));
        });
        // Created on the heap so that the test decides the moment of destruction; the QPointer
        // turns null when the label goes with its dialog.
        auto* d = new TfmSubTransfer;
        QPointer<QLabel> label = d->lblId;
        d->edtId->setText(kUid);
        QCOMPARE(TThreadGetInfoSubDialer::Running(), 1);
        delete d;
        QVERIFY(label.isNull());
        QVERIFY(QTest::qWaitFor([] { return TThreadGetInfoSubDialer::Running() == 0; }, 10000));
        QCOMPARE(s.Sent(QStringLiteral("get_corr_name")).size(), 1);
        QVERIFY(s.Boxes().isEmpty());
    }

    // Looks a subdealer up by account number. The account asked for is the second row, not the one
    // selected by default, so the combo value proves that the dialog selected the account that was
    // typed and did not stop at loading the list.
    void creditFindByAccount()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("check_zenk"), [](const RecordedRequest&) {
            return Answer().value(QStringLiteral("uid"), kUid).value(QStringLiteral("name"), QStringLiteral("ООО Субдилер"));
        });
        // The recording message service answers an input prompt from this queue, so the text has
        // to be there before the button is clicked.
        s.messages->inputs.enqueue(QStringLiteral("40817840000000000042"));
        TfmSubTransfer d;
        testsupport::Loaded(d);
        d.btnFindZenk->click();
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("check_zenk")).value(0)),
                 QStringList{"zenk=40817840000000000042"});
        QCOMPARE(d.edtId->text(), kUid);
        QCOMPARE(ComboGetValue(d.cbZenk), QStringLiteral("40817840000000000042"));
        QCOMPARE(d.lblOver->text(), QStringLiteral("-0,00 USD"));
    }

    // "..." beside the ID opens the subdealer pick-list; the chosen subdealer's accounts are fetched, his name
    // is the pick-list's; a cancelled pick changes nothing.
    void creditPicksSubdealer()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("sub_getlist_id"), [](const RecordedRequest&) {
            return WithTable(Table(QStringLiteral("sub"), {"uid", "name"}, {{kUid, "ООО Субдилер"}}));
        });
        bool confirm = false;
        int opened = 0;
        // Takes the place of showing a dialog modally. It captures "confirm" by reference, so the
        // same runner cancels on the first click and chooses on the second. Any dialog other than
        // the pick-list is rejected and not counted.
        SetModalRunner([&](QDialog& dialog) {
            auto* picker = dynamic_cast<TfmDlgSelectSubdealerOne*>(&dialog);
            if (!picker)
                return int(QDialog::Rejected);
            ++opened;
            if (!confirm)
                return int(QDialog::Rejected);
            picker->cbId->setCurrentIndex(0);
            picker->btnOkClick();
            // btnOkClick sets the result, so what is passed back is the pick-list's own verdict
            // and not one made up by the test.
            return dialog.result();
        });
        TfmSubTransfer d;
        testsupport::Loaded(d);
        d.btnId->click();
        QCOMPARE(opened, 1);
        QVERIFY(d.edtId->text().isEmpty());
        QVERIFY(s.Sent(QStringLiteral("sub_getlist_zenk")).isEmpty());
        confirm = true;
        d.btnId->click();
        QCOMPARE(opened, 2);
        QCOMPARE(d.edtId->text(), kUid);
        QCOMPARE(d.lblId->text(), kUid + QStringLiteral(" (ООО Субдилер)"));
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("sub_getlist_zenk")).value(0)),
                 (QStringList{"stat_code=-1", "uid=" + kUid}));
        QVERIFY(d.cbZenk->count() > 0);
        // The name came along with the pick, so looking it up again would be a needless request.
        QVERIFY(s.Sent(QStringLiteral("get_corr_name")).isEmpty());
        // The pick-list is shared beyond the dialog that opened it; dropping it keeps this test's
        // list of subdealers from reaching the next one.
        DropSharedSubdealerPicker();
    }

    void creditScreenshot()
    {
        Session s;
        TfmSubTransfer d;
        testsupport::Loaded(d);
        QVERIFY(d.GetData());
        FillCredit(d);
        d.edtSender->setText(QStringLiteral("ООО Отправитель"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The name arrives from a worker, so the picture is taken only once the label shows it.
        QTRY_COMPARE_WITH_TIMEOUT(d.lblId->text(), QStringLiteral("ООО Субдилер"), 10000);
        QVERIFY(d.lblCurr->text().startsWith(u"RUB"));
        Shot(d, QStringLiteral("corrective-credit.png"));
    }

    // ---------------------------------------------------------------- corrective debit

    void debitCallerIdLoadsBeforeShow()
    {
        Session s;
        s.f.api->UserKey->SetAccessComands({79063});   // the corrective debit's right
        RegisterAccountsOpeners();
        QString nameAtShow;
        int zenkRequestsAtShow = -1;
        // The runner is called at the point where the dialog would appear, so what it records is
        // the state the user would first see. The name must be there already, while the accounts
        // need only be on their way.
        SetModalRunner([&](QDialog& dialog) {
            auto& d = static_cast<TfmSubCorr&>(dialog);
            nameAtShow = d.lblId->text();
            // The accounts are fetched by a worker, whose request may not have reached the server
            // yet. A running worker therefore counts as one request; otherwise the check would
            // depend on timing.
            zenkRequestsAtShow = s.Sent(QStringLiteral("sub_getlist_zenk")).size()
                                 + (TThreadListZenk::Running() > 0 ? 1 : 0);
            // Lets the account list arrive before the dialog is rejected, so that the request is
            // on record for the comparison at the end.
            WaitAccounts(*d.cbZenk, 2);
            return int(QDialog::Rejected);
        });
        // The runner returns Rejected, so RunDialog has to report false. The uid goes in as a
        // named argument, the way another window would pass it.
        QVERIFY(!RunDialog(QStringLiteral("TfmSubCorr"), {{QStringLiteral("uid"), kUid}}));
        QCOMPARE(nameAtShow, kUid + QStringLiteral(" (ООО Субдилер)"));
        QVERIFY(zenkRequestsAtShow >= 1);
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("sub_getparams_id")).value(0)), QStringList{"uid=" + kUid});
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("sub_getlist_zenk")).value(0)),
                 (QStringList{"stat_code=-1", "uid=" + kUid}));
    }

    void debitKeepsOwnAccountForNext()
    {
        Session s;
        TfmSubCorr d;
        testsupport::Loaded(d);
        QVERIFY(WaitAccounts(*d.cbZenkSelf, 2));
        // Chooses the second account on purpose: if the reset after sending fell back to the first
        // row, the last check would notice.
        d.cbZenkSelf->setCurrentIndex(1);
        d.edtId->setText(kUid);
        // The debit loads the subdealer's accounts by a worker, so they have to be waited for; the
        // credit has them right after the ID is set.
        QVERIFY(WaitAccounts(*d.cbZenk, 2));
        d.edtSumm->setText(Amount("25.5"));
        d.chbClose->setChecked(false);
        d.btnOk->click();

        const auto sent = s.Sent(QStringLiteral("sub_pay_corr"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].path, QStringLiteral("/semtra/subdealer.py"));
        // The debit names no responsible person and sends the own account last, as zenk_self. The
        // line break is part of the description and goes out with it.
        QCOMPARE(OwnParams(sent[0]),
                 (QStringList{"uid=" + kUid, "zenk=" + kSubZenk, "sum=25.50",
                              "description=Корректирующее списание средств с субдилерского\nсчета",
                              "zenk_self=40817840000000000002"}));
        QCOMPARE(s.Boxes(), QStringList{QStringLiteral("I:Операция успешно завершена.")});
        QVERIFY(d.result() != QDialog::Accepted);
        // After a send the ID, the name, the amount and the subdealer's accounts are cleared for
        // the next debit, the label going back to its placeholder in angle brackets. The own
        // account alone is kept.
        QVERIFY(d.edtId->text().isEmpty());
        QCOMPARE(d.lblId->text(), u'<' + s.Lang("message430") + u'>');
        QCOMPARE(d.edtSumm->text(), Amount("0"));
        QCOMPARE(d.cbZenk->count(), 0);
        QCOMPARE(ComboGetValue(d.cbZenkSelf), QStringLiteral("40817840000000000002"));
    }

    void debitWithoutId()
    {
        Session s;
        TfmSubCorr d;
        testsupport::Loaded(d);
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{QStringLiteral("E:Заполните поле \"ID субдилера\".")});
        QVERIFY(s.Sent(QStringLiteral("sub_pay_corr")).isEmpty());
    }

    // ---------------------------------------------------------------- overdraft write-off

    void writeOffLimits_data()
    {
        // With overdraft 500 and balance 200, an amount above the overdraft is cut to 500 in
        // either mode, and one above the balance is cut to 200 unless forced. 600 exceeds both
        // limits and gets message433, so the overdraft is checked first. An amount equal to the
        // balance passes.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");   // empty: sent
        QTest::addColumn<QString>("after");     // the amount left in the edit
        QTest::newRow("300 cut to the balance") << false << "300" << "message434" << "200";
        QTest::newRow("forced 300 sent") << true << "300" << "" << "300";
        QTest::newRow("600 cut to the overdraft") << false << "600" << "message433" << "500";
        QTest::newRow("forced 600 cut to the overdraft") << true << "600" << "message433" << "500";
        QTest::newRow("200 sent") << false << "200" << "" << "200";
    }
    void writeOffLimits()
    {
        QFETCH(bool, admin);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(QString, after);
        Session s;
        TfmSubCorrOver d(admin);
        testsupport::Loaded(d);
        // The own accounts come from a worker and are waited for. The subdealer's come with the
        // ID, which is why the overdraft label can be read straight after setText.
        QVERIFY(WaitAccounts(*d.cbZenkTransfer, 2));
        d.edtId->setText(kUid);
        QCOMPARE(d.lblOver->text(), QStringLiteral("-500,00 RUB"));
        d.cbResponsPerson->setCurrentIndex(1);
        d.chbClose->setChecked(false);
        d.edtSumm->setText(Amount(amount.toLatin1().constData()));
        s.messages->shown.clear();
        d.btnOk->click();

        // The constructor's flag decides the command. The check further down makes sure the other
        // one was not sent as well.
        const QString cmd = admin ? QStringLiteral("adm_corr_over") : QStringLiteral("sub_corr_over");
        const auto sent = s.Sent(cmd);
        if (message.isEmpty()) {
            QCOMPARE(sent.size(), 1);
            // Only the accounts identify the parties.
            QCOMPARE(OwnParams(sent[0]),
                     (QStringList{"zenk=" + kSubZenk, "zenk_transfer=" + kOwnZenk, "sum=" + after + ".00",
                                  "description=Списание овердрафта с субдилерского счета", "respons_person=2"}));
            QCOMPARE(s.Sent(admin ? QStringLiteral("sub_corr_over") : QStringLiteral("adm_corr_over")).size(), 0);
            QCOMPARE(s.Boxes(), QStringList{QStringLiteral("I:Операция успешно завершена.")});
            QVERIFY(d.edtId->text().isEmpty());
            QVERIFY(d.lblOver->text().isEmpty());
            QCOMPARE(d.cbZenk->count(), 0);
        } else {
            QVERIFY(sent.isEmpty());
            QString text = s.Lang(message.toLatin1().constData());
            // message434 ends with the limit itself, so the balance of 200 is appended in the
            // program's notation; message433 stands without an amount.
            if (message == u"message434")
                text += Amount("200");
            QCOMPARE(s.Boxes(), QStringList{QStringLiteral("E:") + text});
            // The cut amount is left in the edit and nothing has been sent: the user sees the new
            // figure and has to press OK again to send it.
            QCOMPARE(d.edtSumm->text(), Amount(after.toLatin1().constData()));
        }
    }

    // Three clicks meet three checks in turn: no ID, then a zero amount, then no person. Before
    // each further click the previous obstacle is removed.
    void writeOffChecks()
    {
        Session s;
        TfmSubCorrOver d(false);
        testsupport::Loaded(d);
        d.btnOk->click();
        d.edtId->setText(kUid);
        d.edtSumm->setText(Amount("0"));
        d.btnOk->click();
        // Ten lies below both the balance of 200 and the overdraft of 500, so the missing person
        // is the one thing left to refuse.
        d.edtSumm->setText(Amount("10"));
        d.cbResponsPerson->setCurrentIndex(-1);
        d.btnOk->click();
        // Each refusal in the error box, the first naming the empty ID's caption.
        QCOMPARE(s.Boxes().size(), 3);
        QCOMPARE(s.Boxes().first(), QStringLiteral("E:Заполните поле \"ID субдилера\"."));
        for (const QString& box : s.Boxes())
            QVERIFY2(box.startsWith(QLatin1String("E:")), qPrintable(box));
        QVERIFY(s.Sent(QStringLiteral("sub_corr_over")).isEmpty());
        // The older path asked for the accounts with every currency and status.
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("sub_getlist_zenk")).value(0)),
                 (QStringList{"curr=-1", "stat_code=-1", "uid=" + kUid}));
    }

    // The forced write-off uses the same dialog class with another window title and header, both
    // taken from the language texts.
    void adminCaption()
    {
        Session s;
        TfmSubCorrOver d(true);
        testsupport::Loaded(d);
        d.show();
        QCOMPARE(d.windowTitle(), s.Lang("message435"));
        QCOMPARE(d.lblHeader->text(), s.Lang("message436"));
        d.edtId->setText(kUid);
        QVERIFY(WaitAccounts(*d.cbZenkTransfer, 2));
        Shot(d, QStringLiteral("overdraft-write-off.png"));
    }

    // A new responsible person is added, the list fetched again and the person chosen, in both dialogs.
    void addPerson_data()
    {
        QTest::addColumn<bool>("writeOff");
        QTest::newRow("credit") << false;
        QTest::newRow("write-off") << true;
    }
    void addPerson()
    {
        QFETCH(bool, writeOff);
        Session s;
        // Links the two handlers: the list has its third row only after the add command has come
        // in, so three persons in the combo prove that the list was fetched again.
        std::atomic<bool> added{false};
        s.f.server->onCommand(QStringLiteral("add_respons_person"), [&](const RecordedRequest&) {
            added = true;
            // The add command's answer carries the new person's code, which matches the row added
            // to the list; the dialog has to end with that code selected.
            Answer a = Answer().value(QStringLiteral("num"), QStringLiteral("3"));
            a.resultText = QStringLiteral("Добавлено");
            return a;
        });
        s.f.server->onCommand(QStringLiteral("getlist_respons_person"), [&](const RecordedRequest&) {
            QList<QStringList> rows{{"1", "Иванова Анна Петровна"}, {"2", "Петров Сергей Иванович"}};
            if (added)
                rows.append(QStringList{"3", "Новиков Олег"});
            return WithTable(Table(QStringLiteral("respons_person"), {"code", "name"}, rows));
        });
        std::unique_ptr<QDialog> dialog;
        QComboBox* persons = nullptr;
        QPushButton* add = nullptr;
        // The dialogs are prepared differently: the write-off has its persons after Loaded(), the
        // credit after GetData(). Everything below works through the shared pointers and is the
        // same for both.
        if (writeOff) {
            auto* d = new TfmSubCorrOver(false);
            testsupport::Loaded(*d);
            dialog.reset(d), persons = d->cbResponsPerson, add = d->btnAddPerson;
        } else {
            auto* d = new TfmSubTransfer;
            dialog.reset(d);
            QVERIFY(d->GetData());
            persons = d->cbResponsPerson, add = d->btnAddPerson;
        }
        QCOMPARE(persons->count(), 2);
        // Cancelled: nothing is sent.
        add->click();
        QVERIFY(s.Sent(QStringLiteral("add_respons_person")).isEmpty());
        // The first click found the input queue empty, which counts as a cancelled prompt. Now a
        // name is waiting there for the second click.
        s.messages->inputs.enqueue(QStringLiteral("Новиков Олег"));
        add->click();
        const auto sent = s.Sent(QStringLiteral("add_respons_person"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList{QStringLiteral("name=Новиков Олег")});
        if (!writeOff)
            QCOMPARE(sent[0].path, QStringLiteral("/semtra/direct.py"));
        QCOMPARE(persons->count(), 3);
        QCOMPARE(ComboGetValue(persons), QStringLiteral("3"));
        QVERIFY(s.Boxes().contains(QStringLiteral("I:Добавлено")));
    }

    // The pick-list gives the ID and the name (not fetched again); a new login gets a pick-list of its own.
    void pickListPerLogin()
    {
        Session s;
        // Switches the server's list between the two logins, so a pick-list kept from the first
        // login would give itself away by offering the old subdealer.
        std::atomic<int> login{1};
        s.f.server->onCommand(QStringLiteral("sub_getlist_id"), [&](const RecordedRequest&) {
            return WithTable(login == 1 ? Table(QStringLiteral("sub"), {"uid", "name"}, {{kUid, "ООО Первый"}})
                                        : Table(QStringLiteral("sub"), {"uid", "name"},
                                                {{"200000000000077", "ООО Второй"}}));
        });
        QStringList offered;
        SetModalRunner([&](QDialog& dialog) {
            auto& picker = dynamic_cast<TfmDlgSelectSubdealerOne&>(dialog);
            // Records the first entry at each opening; the comparison at the end needs one text
            // from each login, in that order.
            offered << picker.cbId->itemText(0);
            picker.cbId->setCurrentIndex(0);
            picker.btnOkClick();
            return dialog.result();
        });
        {
            // The inner scope destroys the first dialog before the second login, leaving the
            // shared pick-list as the thing that could carry over.
            TfmSubCorrOver d(false);
            testsupport::Loaded(d);
            d.btnId->click();
            QCOMPARE(d.edtId->text(), kUid);
            QCOMPARE(d.lblId->text(), kUid + QStringLiteral(" (ООО Первый)"));
            QCOMPARE(d.cbZenk->count(), 2);
            QVERIFY(s.Sent(QStringLiteral("sub_getparams_id")).isEmpty());
        }
        login = 2;
        QString reason;
        QVERIFY2(s.f.LogInWithKeyFile(reason), qPrintable(reason));
        TfmSubCorr d;
        testsupport::Loaded(d);
        d.btnId->click();
        QCOMPARE(offered, (QStringList{kUid + " ООО Первый", "200000000000077 ООО Второй"}));
        QCOMPARE(d.lblId->text(), QStringLiteral("200000000000077 (ООО Второй)"));
        QVERIFY(s.Sent(QStringLiteral("sub_getparams_id")).isEmpty());
        DropSharedSubdealerPicker();
    }

    // The debit, the credit and the write-off send the amount meant after a click into the preset "0,00", or
    // refuse it naming the field, with nothing sent and the dialog kept.
    void everyAmountInputSendsTheAmountMeant()
    {
        using testsupport::Opened;
        Session s;
        // Raises the overdraft and balance well above the defaults, so that the credit and
        // write-off limits leave room for the amounts the helpers type.
        s.f.server->onCommand(QStringLiteral("sub_getlist_zenk"), [](const RecordedRequest&) {
            return SubAccounts(QStringLiteral("5000.00"), QStringLiteral("5000.00"));
        });
        testsupport::AnswerSuccess(
            s, {QStringLiteral("sub_pay_corr"), QStringLiteral("sub_pay_transfer"), QStringLiteral("adm_corr_over")});
        // Each entry names the dialog, the command it sends, the parameter with the amount and the
        // field's caption, and ends in a function that opens a fresh dialog with everything but
        // the amount ready. The two helpers below go through the same list.
        const QList<testsupport::TAmountInput> inputs{
            {"debit", QStringLiteral("sub_pay_corr"), QStringLiteral("sum"), QStringLiteral("Сумма списания"), false,
             -1,
             [] {
                 auto d = std::make_unique<TfmSubCorr>();
                 testsupport::Loaded(*d);
                 d->edtId->setText(kUid);
                 d->chbClose->setChecked(false);
                 // The plain pointer is taken before the dialog is moved into Opened: the order in
                 // which arguments are evaluated is not fixed, and d is null once moved from.
                 TfmSubCorr* p = d.get();
                 return Opened(std::move(d), p->edtSumm, [p] { p->btnOk->click(); });
             }},
            {"credit", QStringLiteral("sub_pay_transfer"), QStringLiteral("sum"), QStringLiteral("Сумма зачисления"),
             false, -1,
             [] {
                 auto d = std::make_unique<TfmSubTransfer>();
                 testsupport::Loaded(*d);
                 (void)d->GetData();
                 FillCredit(*d);
                 // Keeps the dialog open after a successful send.
                 d->chbClose->setChecked(false);
                 TfmSubTransfer* p = d.get();
                 return Opened(std::move(d), p->edtSumm, [p] { p->btnOk->click(); });
             }},
            {"overdraft write-off", QStringLiteral("adm_corr_over"), QStringLiteral("sum"),
             QStringLiteral("Сумма списания"), false, -1,
             [] {
                 // The forced mode, which goes with the adm_corr_over command named above; the
                 // other mode would send sub_corr_over and the helpers would find no request.
                 auto d = std::make_unique<TfmSubCorrOver>(true);
                 testsupport::Loaded(*d);
                 d->edtId->setText(kUid);
                 (void)WaitAccounts(*d->cbZenk, 2);
                 d->cbResponsPerson->setCurrentIndex(0);
                 d->chbClose->setChecked(false);
                 TfmSubCorrOver* p = d.get();
                 return Opened(std::move(d), p->edtSumm, [p] { p->btnOk->click(); });
             }},
        };
        testsupport::WalkAmountInputs(s, inputs);
        testsupport::RefuseEmptyInputs(s, inputs);
    }

    // A refused debit or write-off shows the server's text and keeps everything as typed.
    void refusalKeepsInput_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::newRow("debit") << "sub_pay_corr";
        QTest::newRow("write-off") << "sub_corr_over";
    }
    void refusalKeepsInput()
    {
        QFETCH(QString, cmd);
        Session s;
        s.f.server->onCommand(cmd, [](const RecordedRequest&) {
            return Answer::refusal(12, QStringLiteral("Операция отклонена сервером"));
        });
        // Both dialogs have the same kinds of input, so pointers to them let one set of checks
        // serve both. The dialog is declared after the session and is therefore destroyed before
        // it.
        std::unique_ptr<QDialog> dialog;
        TSubdealerIdEdit* id = nullptr;
        QLineEdit* summ = nullptr;
        QPushButton* ok = nullptr;
        QComboBox* zenk = nullptr;
        if (cmd == u"sub_pay_corr") {
            auto* d = new TfmSubCorr;
            dialog.reset(d);
            id = d->edtId, summ = d->edtSumm, ok = d->btnOk, zenk = d->cbZenk;
            d->edtId->setText(kUid);
            QVERIFY(WaitAccounts(*d->cbZenk, 2));
        } else {
            auto* d = new TfmSubCorrOver(false);
            testsupport::Loaded(*d);
            dialog.reset(d);
            id = d->edtId, summ = d->edtSumm, ok = d->btnOk, zenk = d->cbZenk;
            d->edtId->setText(kUid);
            // Waits for the own accounts, which come from a worker. The write-off also needs a
            // responsible person, which the debit does not ask for.
            QVERIFY(WaitAccounts(*d->cbZenkTransfer, 2));
            d->cbResponsPerson->setCurrentIndex(0);
        }
        // Fifty is within the balance of 200 and the overdraft of 500, so the dialog's own limits
        // let it through and the refusal comes from the server.
        summ->setText(Amount("50"));
        s.messages->shown.clear();
        ok->click();
        QCOMPARE(s.Sent(cmd).size(), 1);
        QCOMPARE(s.Boxes(), QStringList{QStringLiteral("E:Операция отклонена сервером")});
        QVERIFY(dialog->result() != QDialog::Accepted);
        // Nothing is reset after a refusal: the ID, the amount and both loaded accounts stay, in
        // contrast to the cleared form after a successful send.
        QCOMPARE(id->text(), kUid);
        QCOMPARE(summ->text(), Amount("50"));
        QCOMPARE(zenk->count(), 2);
    }
};

BREVANTO_QTEST(TestSubCorr)

} // namespace tst_SubCorr

#include "tst_SubCorr.moc"
