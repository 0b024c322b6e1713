// The search dialog of the operation lists against the stand-in: what it shows of a record and reads
// back, the amounts it lets into the server's condition, "Очистить фильтр", the operation codes and the
// accounts it loads itself.
#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/LangFile.h"
#include "operations/finstat/FinStSearch.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/AdmCmdList.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FinStSearch {

using namespace standin;
using testsupport::ServiceFixture;

namespace {

const QStringList kZenks{QStringLiteral("100200300=RUB 100200300 (1\u00A0500,00) Основной"),
                         QStringLiteral("100200302=USD 100200302 (25.50) Валютный")};

QList<RecordedRequest> RequestsOf(const Server& server, const QString& cmd)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests())
        if (r.cmd() == cmd)
            out.append(r);
    return out;
}

// Builds the name-to-value map that SetPrograms and SetPoints take: the shown name comes first,
// the code second, so {"Кошелек", "3"} shows the name and filters by 3.
IHybridArrayPtr Map(const QList<QPair<QString, QString>>& entries)
{
    IHybridArrayPtr m = CreateHybridArray();
    for (const auto& [name, value] : entries)
        m->SetItems(name, value);
    return m;
}

// A logged-in service object whose stand-in answers the currencies, the accounts and the commands
// from the fixtures; the commands table as the financial statistics keep it.
struct Session
{
    // With accounts == false no answer is registered for getlist_zenk, which leaves the test free
    // to install its own, such as a refusal. The answers have to be registered before the
    // getlist_cmd request below, because that one is sent from this constructor.
    explicit Session(bool accounts = true)
    {
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        if (accounts)
            f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_cmd"), QStringLiteral("standin/operations/getlist_cmd.xml"));
        IResultCMDPtr res;
        QString err;
        IDataSetPtr table;
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("fin"), QStringLiteral("1"));
        // The three steps run left to right and stop at the first failure, so err holds the reason
        // of the step that failed. qFatal ends the whole run: a check macro would only leave the
        // constructor, and the test would go on with an empty commands table.
        if (!f.api->SendCMDUI(QStringLiteral("Получение справочника команд"), QStringLiteral("getlist_cmd"),
                              QStringLiteral("semtra/rights.py"), params, 2, 100, res, err)
            || !listload::FirstTable(res, table, err) || !CopyTo(table, commands, nullptr, err))
            qFatal("commands table: %s", qPrintable(err));
    }

    // Declared before the table, so the service is built first and destroyed last. Dialogs get a
    // pointer to commands, so a test must declare its Session before the dialog, which is then
    // destroyed while the table still exists.
    ServiceFixture f;
    TMemTable commands;
};

// Every field the dialog writes, none at its "no filter" value.
TTypeLocal FullRecord()
{
    // The values are tied to other fixtures and have to change with them: zenk is a key of kZenks,
    // program_code and point_code are in the maps of recordShownAndReadBack, and the command codes
    // are in the getlist_cmd table. subj stays at its default because the dialog resets it.
    TTypeLocal t;
    t.typelocal = QStringLiteral("1");
    t.check_num = QStringLiteral("77");
    t.optdata = QStringLiteral("9001234567");
    t.subj_param = QStringLiteral("12,15");
    t.zenk = QStringLiteral("100200302");
    t.object_num = QStringLiteral("19,9");
    t.transact_num = QStringLiteral("1000000000000555,1000000000000556");
    t.real_how = QStringLiteral("44");
    t.curr = QStringLiteral("840");
    t.curr_corr = QStringLiteral("810");
    t.sum = QStringLiteral("10.25");
    t.sum2 = QStringLiteral("20");
    // Type 7 is the range, the one comparison that uses both amounts, so sum and sum2 are both
    // shown and enabled.
    t.sum_type = QStringLiteral("7");
    t.card_index = QStringLiteral("12%");
    t.card_number = QStringLiteral("4276?");
    t.subj_code = QStringLiteral("8");
    t.program_code = QStringLiteral("3");
    t.is_archive = QStringLiteral("1");
    t.point_code = QStringLiteral("102");
    t.cmd_codes = QStringLiteral("2003,2001");
    return t;
}

// The dialog shown, its first idle moment passed.
void Open(TfmFinStSearch& w)
{
    // show() does not block, unlike a modal call, so the test can go on working with the widgets
    // directly. The second round of events gives a turn to work that the first round has only
    // queued.
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

// Qt Test runs each private slot as a test, apart from init, cleanup and the _data slots, which
// supply rows to the slot of the same name. A failed check macro returns from the function it
// stands in, so checks inside a lambda would not stop the test; the modal tests therefore make
// their checks after the call.
class TestFinStSearch : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // init() runs before each test and each data row, so every one starts with an empty
        // recorder and can compare shown.size() with an absolute number.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup()
    {
        // The message service and the default locale are global to the process. cleanup() also
        // runs after a failed check has left the test early, so a ru_RU row cannot change how
        // later tests read amounts.
        ui::setMessageService(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    void recordShownAndReadBack()
    {
        Session s;
        TTypeLocal record = FullRecord();
        TfmFinStSearch w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Параметры поиска"));
        QCOMPARE(w.lblHeader->text(), QStringLiteral("Настройка параметров поиска"));
        w.SetZenks(kZenks);
        w.SetPrograms(Map({{"Кошелек", "3"}, {"Терминал", "5"}}));
        w.SetPoints(Map({{"==ВСЕ==", "-1"}, {"101 - Касса 1", "101"}, {"102 - Касса 2", "102"}}));
        w.SetCommands(&s.commands);
        w.SetTypeLocal(record);
        Open(w);

        QCOMPARE(w.edtCheckNum->text(), QStringLiteral("77"));
        QCOMPARE(w.edtTransactNum->text(), record.transact_num);
        QCOMPARE(w.edtSum->text(), QStringLiteral("10.25"));
        QCOMPARE(w.edtSum2->text(), QStringLiteral("20"));
        QVERIFY(w.edtSum->isEnabled() && w.edtSum2->isVisible());
        QCOMPARE(w.cbZenk->currentText(), QStringLiteral("USD 100200302 (25.50) Валютный"));
        // The pair "19,9" is the value of a single item, so one text stands for both codes.
        QCOMPARE(w.cbObjectNum->currentText(), QStringLiteral("Комиссия к начислению"));
        QCOMPARE(w.cbSubjCode->currentText(), QStringLiteral("Вывод средств на пластиковую карту"));
        QCOMPARE(w.cbSumType->currentText(), QStringLiteral("Диапазон"));
        QCOMPARE(w.cbProgramCode->currentText(), QStringLiteral("Кошелек"));
        QCOMPARE(w.cbPointCode->currentText(), QStringLiteral("102 - Касса 2"));
        // Compared by the item's value, not its text, since the currency names come from the
        // server's answer.
        QCOMPARE(ComboGetValue(w.cbCurr), QStringLiteral("840"));
        QCOMPARE(ComboGetValue(w.cbCurrCorr), QStringLiteral("810"));
        QVERIFY(w.chkArchive->isChecked());
        // The codes are turned into names through the commands table, in the record's order: 2003
        // gives transfer_id and 2001 gives pay_operator.
        QCOMPARE(w.edtCmdCodes->text(), QStringLiteral("transfer_id,pay_operator"));
        QVERIFY(w.edtCmdCodes->isEnabled());
        // Both currency lists from one request; the accounts were handed in.
        QCOMPARE(RequestsOf(*s.f.server, QStringLiteral("getlist_curr")).size(), 1);
        QVERIFY(RequestsOf(*s.f.server, QStringLiteral("getlist_zenk")).isEmpty());
        Screenshot(&w, QStringLiteral("finstat-search"));

        w.btnSearch->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Comparing the whole record catches any field lost on the way. The names on screen have
        // to turn back into codes, for example "transfer_id,pay_operator" into "2003,2001" and
        // "102 - Касса 2" into 102.
        TTypeLocal expected = record;
        QCOMPARE(w.TypeLocal(), expected);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void noFilterValuesShowEmptyAndReadBackAsNoFilter()
    {
        Session s;
        TTypeLocal record;
        record.sum = QStringLiteral("0.00");
        // sum_type stays at its default, so no comparison is chosen: the first amount is disabled
        // and the second hidden. The 150 must still reach the hidden field and come back from it.
        record.sum2 = QStringLiteral("150");
        record.subj = QStringLiteral("5");  // not shown: the dialog resets it
        record.cmd_codes = QStringLiteral("2001");  // no commands table to name it by
        TfmFinStSearch w;
        w.SetZenks(kZenks);
        w.SetTypeLocal(record);
        Open(w);
        QCOMPARE(w.edtCheckNum->text(), QString());
        QCOMPARE(w.edtCardIndex->text(), QString());
        QCOMPARE(w.edtSum2->text(), QStringLiteral("150"));
        QVERIFY(!w.edtSum->isEnabled());
        QVERIFY(!w.edtSum2->isVisible());
        // No commands table: the operation codes cannot be chosen.
        QVERIFY(!w.edtCmdCodes->isEnabled() && !w.btnCmdCodes->isEnabled());
        // Code 2001 has no name without the table, so the field stays empty, and reading that
        // empty field back drops the code from the record, as the last check of this test expects.
        QCOMPARE(w.edtCmdCodes->text(), QString());
        // Without maps the program and point lists keep their own items; the record's "-1" is not the
        // point list's item, so nothing is chosen there and no point is filtered.
        QCOMPARE(ComboGetValue(w.cbProgramCode), QStringLiteral("-1"));
        QCOMPARE(w.cbPointCode->count(), 1);
        QCOMPARE(w.cbPointCode->itemText(0), QStringLiteral("=ВСЕ="));
        QCOMPARE(w.cbPointCode->itemData(0).toString(), QStringLiteral("NULL"));

        w.btnSearch->click();
        const TTypeLocal& t = w.TypeLocal();
        QCOMPARE(t.subj, QStringLiteral("-1"));
        QCOMPARE(t.check_num, QStringLiteral("-1"));
        QCOMPARE(t.zenk, QStringLiteral("-1"));
        QCOMPARE(t.card_index, QString());  // card fields as typed
        QCOMPARE(t.sum, QStringLiteral("0.00"));
        QCOMPARE(t.sum2, QStringLiteral("150"));
        QCOMPARE(t.sum_type, QStringLiteral("-1"));
        QCOMPARE(t.program_code, QStringLiteral("-1"));
        QCOMPARE(t.point_code, QStringLiteral("-1"));
        QCOMPARE(t.cmd_codes, QString());
    }

    void typedTextsAndAccounts_data()
    {
        // account is the text typed into the combo, zenk the value expected in the record. Text
        // equal to a listed item gives that item's key, other text is taken as it stands, and
        // empty text gives "-1", the value for no filter.
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("zenk");
        QTest::newRow("digits not listed") << "40817810000000000555" << "40817810000000000555";
        QTest::newRow("a listed item's text") << "RUB 100200300 (1\u00A0500,00) Основной" << "100200300";
        QTest::newRow("letters matching no item") << "счет Иванова" << "счет Иванова";
        QTest::newRow("nothing typed") << "" << "-1";
    }
    void typedTextsAndAccounts()
    {
        QFETCH(QString, account);
        QFETCH(QString, zenk);
        Session s;
        TfmFinStSearch w;
        w.SetZenks(kZenks);
        w.SetTypeLocal(TTypeLocal());
        Open(w);
        // setEditText changes the text but not the current index, as when a user types over a
        // chosen item. The stored account must therefore come from the text and not from the item
        // chosen before.
        w.cbZenk->setEditText(account);
        w.edtCheckNum->setText(QStringLiteral("  "));
        w.edtOptData->setText(QStringLiteral(" 9001 "));
        w.btnSearch->click();
        QCOMPARE(w.TypeLocal().zenk, zenk);
        QCOMPARE(w.TypeLocal().check_num, QStringLiteral("-1"));      // blank: no filter
        QCOMPARE(w.TypeLocal().optdata, QStringLiteral(" 9001 "));   // stored untrimmed
    }

    void amountsReadAsNumbers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("sumType");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("sum2");
        QTest::addColumn<QString>("storedSum");
        QTest::addColumn<QString>("storedSum2");
        QTest::addColumn<QString>("condition");
        // Type 3 uses one amount. The empty second field is not an error here; it is stored as
        // "0.00".
        QTest::newRow(">= 100.50") << "C" << "3" << "100.50" << "" << "100.50" << "0.00" << ">=100.50";
        QTest::newRow("range") << "C" << "7" << "10" << "20" << "10" << "20" << "between 10 and 20";
        // Typed in the ru_RU form with grouped digits and a decimal comma, but stored as 1000.5,
        // so the condition sent to the server does not depend on the user's locale.
        QTest::newRow("local separator and groups") << "ru_RU" << "5" << "1 000,5" << "" << "1000.5" << "0.00"
                                                    << "<1000.5";
        // With no comparison neither amount is used, so "abc" is not refused: it becomes "0.00",
        // while the readable 7 is kept. The condition is "-1" whatever the amounts are.
        QTest::newRow("none with unused amounts") << "C" << "-1" << "abc" << "7" << "0.00" << "7" << "-1";
        // Type 1 is equality, so only the first amount counts. A negative one is accepted, and the
        // unreadable "x" turns into "0.00" without a message.
        QTest::newRow("not a range: second amount unused") << "C" << "1" << "-5" << "x" << "-5" << "0.00" << "=-5";
    }
    void amountsReadAsNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, sumType);
        QFETCH(QString, sum);
        QFETCH(QString, sum2);
        QFETCH(QString, storedSum);
        QFETCH(QString, storedSum2);
        QFETCH(QString, condition);
        // Set before the session and the dialog are built, because a changed default applies to
        // QLocale objects constructed afterwards. cleanup() puts the C locale back.
        QLocale::setDefault(QLocale(locale));
        Session s;
        TfmFinStSearch w;
        w.SetZenks(kZenks);
        w.SetTypeLocal(TTypeLocal());
        Open(w);
        // The comparison decides which amounts are used when the search is clicked. setText also
        // works on a disabled or hidden field, so the rows can place text where a user could not
        // type it.
        ComboSetValue(w.cbSumType, sumType);
        w.edtSum->setText(sum);
        w.edtSum2->setText(sum2);
        w.btnSearch->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.TypeLocal().sum_type, sumType);
        QCOMPARE(w.TypeLocal().sum, storedSum);
        QCOMPARE(w.TypeLocal().sum2, storedSum2);
        QString sent, reason;
        // Passes the stored record on to the function that builds the server's condition, so the
        // test covers the whole way from typed text to sent text, for example "1 000,5" with type
        // 5 to "<1000.5".
        QVERIFY2(OperationList::AmountCondition(w.TypeLocal(), sent, reason), qPrintable(reason));
        QCOMPARE(sent, condition);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void amountsThatDoNotReadAreRefused_data()
    {
        QTest::addColumn<QString>("sumType");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("sum2");
        // Tells which amount is at fault, and so which field must get the focus and whose text the
        // message must quote.
        QTest::addColumn<bool>("secondField");
        QTest::newRow("typed condition text") << "3" << "10; drop" << "" << false;
        // An empty amount is refused only where the comparison uses it. The same empty text in an
        // unused field is stored as "0.00" in amountsReadAsNumbers.
        QTest::newRow("empty used amount") << "1" << "" << "" << false;
        QTest::newRow("two separators") << "4" << "1.000.5" << "" << false;
        // The first amount reads as 10, so the refusal has to come from the second, which only a
        // range uses.
        QTest::newRow("range end") << "7" << "10" << "20 or 1=1" << true;
    }
    void amountsThatDoNotReadAreRefused()
    {
        QFETCH(QString, sumType);
        QFETCH(QString, sum);
        QFETCH(QString, sum2);
        QFETCH(bool, secondField);
        Session s;
        const TTypeLocal record = FullRecord();
        TTypeLocal filter = record;
        bool stayed = false;
        QLineEdit* focused = nullptr;
        QLineEdit* expectedFocus = nullptr;
        // The callback is set up before the call because GetFmSearchTransact does not return until
        // the dialog is closed. It copies what it sees into locals for the checks that follow.
        WhenModal<TfmFinStSearch>([&](TfmFinStSearch* w) {
            w->activateWindow();
            ComboSetValue(w->cbSumType, sumType);
            // A valid change beside the bad amount. The record must still hold 77 afterwards,
            // which shows that a refused search does not write part of the fields to the caller.
            w->edtCheckNum->setText(QStringLiteral("78"));
            w->edtSum->setText(sum);
            w->edtSum2->setText(sum2);
            w->btnSearch->click();
            stayed = w->isVisible();
            focused = qobject_cast<QLineEdit*>(w->focusWidget());
            expectedFocus = secondField ? w->edtSum2 : w->edtSum;
            // The refused search has left the dialog open, so it has to be closed here, or the
            // modal call would never return. Cancel also makes that call return false.
            w->btnCancel->click();
        });
        QVERIFY(!GetFmSearchTransact(&kZenks, nullptr, nullptr, filter, &s.commands));
        QVERIFY(stayed);
        QVERIFY(focused);
        QCOMPARE(focused, expectedFocus);
        QCOMPARE(filter, record);
        // Exactly one box for one refused click, and its text has to contain what was typed, so
        // the user can see which amount was not read.
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
        QVERIFY2(m_messages->shown.first().text.contains(secondField ? sum2 : sum),
                 qPrintable(m_messages->shown.first().text));
    }

    void clearKeepsTheAmountConditionAndEndsWithOk()
    {
        Session s;
        TTypeLocal filter = FullRecord();
        WhenModal<TfmFinStSearch>([](TfmFinStSearch* w) {
            // 999 differs from the record's 10.25, so the result shows whether the button keeps
            // the stored amount or the one in the field.
            w->edtSum->setText(QStringLiteral("999"));  // typed, not taken: the record's amounts stay
            w->btnClear->click();
        });
        QVERIFY(GetFmSearchTransact(&kZenks, nullptr, nullptr, filter, &s.commands));
        // Starts from a default record and puts back the four fields that survive clearing:
        // typelocal, both amounts and the comparison. Any other field, such as check_num 77 or the
        // codes "2003,2001", must be back at its default.
        TTypeLocal expected;
        expected.typelocal = QStringLiteral("1");
        expected.sum = QStringLiteral("10.25");
        expected.sum2 = QStringLiteral("20");
        expected.sum_type = QStringLiteral("7");
        QCOMPARE(filter, expected);
    }

    void okChangesTheCallersRecordCancelDoesNot()
    {
        Session s;
        TTypeLocal filter;
        WhenModal<TfmFinStSearch>([](TfmFinStSearch* w) {
            w->edtTransactNum->setText(QStringLiteral("1000000000000555"));
            w->btnCancel->click();
        });
        // The same filter goes through both calls. After Cancel it must still equal a default
        // record, so the number found after the second call can only come from the accepted
        // dialog.
        QVERIFY(!GetFmSearchTransact(&kZenks, nullptr, nullptr, filter, nullptr));
        QCOMPARE(filter, TTypeLocal());
        WhenModal<TfmFinStSearch>([](TfmFinStSearch* w) {
            w->edtTransactNum->setText(QStringLiteral("1000000000000555"));
            w->btnSearch->click();
        });
        QVERIFY(GetFmSearchTransact(&kZenks, nullptr, nullptr, filter, nullptr));
        QCOMPARE(filter.transact_num, QStringLiteral("1000000000000555"));
    }

    void operationCodesByName()
    {
        Session s;
        TfmFinStSearch w;
        w.SetZenks(kZenks);
        w.SetCommands(&s.commands);
        w.SetTypeLocal(TTypeLocal());
        Open(w);
        // The picker's names are appended after a ",".
        w.edtCmdCodes->setText(QStringLiteral("pay_shop"));
        WhenModal<TfmAdmCmdList>([&s](TfmAdmCmdList* form) {
            // Marks the first row of the table the test handed to the dialog. The picker returns
            // that row's name, so both work on the same table and the mark carries the choice. The
            // first row is pay_operator, which gives "pay_shop,pay_operator".
            s.commands.SetMarked(0, true);
            form->btnSelect->click();
        });
        w.btnCmdCodes->click();
        QCOMPARE(w.edtCmdCodes->text(), QStringLiteral("pay_shop,pay_operator"));

        // Two names, one unknown: one error box, the other's code alone.
        w.edtCmdCodes->setText(QStringLiteral("PAY_BANK, no_such_cmd"));
        w.btnSearch->click();
        // PAY_BANK is found although typed in capitals, and the space after the comma does not
        // become part of the next name. An unknown name does not stop the reading; it is left out,
        // and 2009 remains.
        QCOMPARE(w.TypeLocal().cmd_codes, QStringLiteral("2009"));
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().text, QStringLiteral("Для команды \"no_such_cmd\" не найден код!"));
    }

    void accountsLoadedAtTheFirstIdleMoment()
    {
        Session s;
        TTypeLocal record;
        record.zenk = QStringLiteral("100200301");
        TfmFinStSearch w;
        // An empty list counts as no accounts handed in, so the dialog has to load them itself.
        w.SetZenks({});
        w.SetTypeLocal(record);
        // Neither the constructor nor the setters may ask for the accounts; the request belongs to
        // the time after the dialog is shown.
        QVERIFY(RequestsOf(*s.f.server, QStringLiteral("getlist_zenk")).isEmpty());
        Open(w);
        const QList<RecordedRequest> asked = RequestsOf(*s.f.server, QStringLiteral("getlist_zenk"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().path, QStringLiteral("/semtra/zenk.py"));
        QCOMPARE(w.cbZenk->count(), 7);   // "all" and the six accounts
        // The list arrives after SetTypeLocal, when 100200301 had no item to match. The record's
        // account must still end up chosen once the items are there.
        QCOMPARE(ComboGetValue(w.cbZenk), QStringLiteral("100200301"));
        QCOMPARE(w.cbZenk->itemData(0).toString(), QStringLiteral("-1"));
        // Shown again: not loaded again.
        w.hide();
        // Open() gives the dialog idle time again, so a load that was not limited to the first
        // showing would appear as a second request.
        Open(w);
        QCOMPARE(RequestsOf(*s.f.server, QStringLiteral("getlist_zenk")).size(), 1);
    }

    void aFailedAccountLoadIsOnlyLogged()
    {
        // The accounts fixture is left out so that the refusal below is the answer to
        // getlist_zenk.
        Session s(false);
        s.f.server->onCommand(QStringLiteral("getlist_zenk"),
                              [](const RecordedRequest&) { return Answer::refusal(3, QStringLiteral("Нет доступа")); });
        TfmFinStSearch w;
        w.SetTypeLocal(TTypeLocal());
        Open(w);
        // Proves that the load was really tried; without it, the absence of a message would prove
        // nothing. The number of tries is left open.
        QVERIFY(!RequestsOf(*s.f.server, QStringLiteral("getlist_zenk")).isEmpty());
        QVERIFY(m_messages->shown.isEmpty());
        // Only the "all" item is left, and it is the chosen one, so the dialog stays usable and
        // the search simply does not filter by account.
        QCOMPARE(w.cbZenk->count(), 1);
        QCOMPARE(ComboGetValue(w.cbZenk), QStringLiteral("-1"));
        w.btnSearch->click();
        QCOMPARE(w.TypeLocal().zenk, QStringLiteral("-1"));
    }

    void languageFilesNameEveryComponent()
    {
        for (const char* lang : {"ru", "en"}) {
            TfmFinStSearch w;
            // Read before the language file is applied, to have the built-in texts to compare
            // with. Each language gets a new dialog, so English does not start from texts already
            // set by the Russian file.
            const QString builtTitle = w.windowTitle();
            const QString builtHint = w.edtCardIndex->toolTip();
            QStringList infos;
            TFormLangOptions options;
            // Collects the loader's remarks instead of showing them. Any remark fails the test
            // below, even when SetFormLang itself succeeds, and the joined texts say what it was
            // about.
            options.showInfo = [&infos](const QString& text) { infos.append(text); };
            QString error;
            // The directory macro and the path are joined as string literals at compile time, so
            // the test reads the language files in the source tree.
            const QString file = QStringLiteral(BREVANTO_SOURCE_DIR "/resources/LANG/") + QLatin1String(lang)
                                 + QStringLiteral(".xml");
            QVERIFY2(SetFormLang(&w, file, options, error), qPrintable(error));
            QVERIFY2(infos.isEmpty(), qPrintable(infos.join(u'\n')));
            // Looked up by object name, so the check also fails if the label is renamed or loses
            // its name.
            auto* lblCardIndex = w.findChild<QLabel*>(QStringLiteral("lblCardIndex"));
            QVERIFY(lblCardIndex);
            // The Russian file has to repeat the title the dialog is built with, so the two must
            // be changed together. The English file has to replace it.
            if (QLatin1String(lang) == QLatin1String("ru")) {
                QCOMPARE(w.windowTitle(), builtTitle);
                QCOMPARE(w.gbSumZenk->title(), QStringLiteral(" Сумма и счета: "));
                QCOMPARE(lblCardIndex->text(), QStringLiteral("Индекс карты:"));
            } else {
                QCOMPARE(w.windowTitle(), QStringLiteral("Search parameters"));
                QCOMPARE(w.gbSumZenk->title(), QStringLiteral(" Amount and accounts: "));
                QCOMPARE(lblCardIndex->text(), QStringLiteral("Card index:"));
            }
            // Holds for both languages: applying a file leaves this hint as it was built.
            QCOMPARE(w.edtCardIndex->toolTip(), builtHint);
        }
    }

private:
    // The test's own reference to the recorder it hands to the message service, used to read what
    // was shown.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestFinStSearch)

} // namespace tst_FinStSearch

#include "tst_FinStSearch.moc"
