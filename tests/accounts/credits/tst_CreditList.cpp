// The credits list, the application dialogs and a credit's history against the stand-in: what each sends,
// the sums per status, and what is written or refused.

#include "accounts/credits/CreditApplication.h"
#include "accounts/credits/CreditHistory.h"
#include "accounts/credits/CreditList.h"
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/SummaryPanel.h"
#include "tests/platform/XlsxReader.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CreditList {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;

namespace {

// Parameters that OwnParams leaves out, so that a test's expected list holds only what the command
// itself adds. A parameter missing here shows up in each comparison of the file.
const QStringList kChannel{"cmd", "ext_transact", "device_fingerprint", "login", "password", "mac_address"};
const QString kCredit = QStringLiteral("45507810000000000101");
// Env answers each of these from standin/accounts/ with the command's name plus ".xml", unless the
// test names the command as its own. A command added here needs a file of that name in that
// folder.
const QStringList kFixtures{"getlist_borrow_type",        "sub_getlist_borrow", "print_borrow",
                            "write_borrow",               "extradition_amount_borrow",
                            "rejection_borrow",           "extradition_borrow", "getlist_borrow_history"};
const QString kPdf = QStringLiteral("JVBERi0xLjQKJSVFT0YK");   // "%PDF-1.4\n%%EOF\n"

// Gives "name=value" strings in the order they were sent. Comparing whole lists therefore also
// pins the order, and tells a parameter sent empty ("zenk=") from one not sent at all.
QStringList OwnParams(const RecordedRequest& r)
{
    QStringList own;
    for (const auto& [name, value] : r.params)
        if (!kChannel.contains(name))
            own << name + u'=' + value;
    return own;
}

Answer Tables(const QList<AnswerTable>& tables)
{
    Answer a;
    a.tables = tables;
    return a;
}

// The same text serves as both parts of a column. Cells are matched to columns by position, so a
// row must follow the order of the column list.
AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    return t;
}

// An answer for the credits list. In a row the amount is the fourth cell, the indebtedness the
// seventh and the delayed amount the eighth; the panel sums these three. With no rows the table
// and its columns are still there, which is a different case from an answer without the table.
Answer Credits(const QList<QStringList>& rows)
{
    return Tables({Table(QStringLiteral("borrow"),
                         {"zenk", "num", "user_name", "amount", "date_output", "status_text", "indebtedness",
                          "amount_delay", "system_write"},
                         rows)});
}

// A table of a single key and value, the shape in which a contract template or a PDF report comes
// back as base64 text.
AnswerTable KeyValue(const QString& key, const QString& value)
{
    return Table(QStringLiteral("kv"), {"key", "value"}, {{key, value}});
}

// Writes a picture only when BREVANTO_SHOTS names a folder, so an ordinary run leaves no files
// behind. The fixed size makes pictures from different runs comparable. The widget keeps that size
// afterwards.
void Shot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("BREVANTO_SHOTS");
    if (dir.isEmpty())
        return;
    w.resize(1300, 640);
    QDir().mkpath(dir);
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

struct Env
{
    explicit Env(const QStringList& own = {})
    {
        QString reason;
        // A failed login does not stop the test here. The warning puts the reason into the log
        // ahead of whatever checks follow.
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        // The answer must be registered before GetListKeywords asks for it. The pointer that comes
        // back is not used, so the call matters for loading the keywords, not for its result.
        f.server->onCommandFixture(QStringLiteral("getlist_keywords"),
                                   QStringLiteral("standin/dictionaries/getlist_keywords.xml"));
        IResultCMDPtr keywords;
        TLocalData::GetListKeywords(keywords);
        // A command in `own` is skipped, and the test registers a handler for it afterwards.
        // Naming a command that is neither in kFixtures nor "getlist_zenk" changes nothing.
        for (const QString& cmd : kFixtures)
            if (!own.contains(cmd))
                f.server->onCommandFixture(cmd, QStringLiteral("standin/accounts/") + cmd + QStringLiteral(".xml"));
        // Its file lies under standin/users, so the loop above cannot cover it.
        if (!own.contains(QStringLiteral("getlist_zenk")))
            f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
    }
    // Both settings outlive the test. The runners capture the test's local variables by reference,
    // so one left in place would work on destroyed variables as soon as a later test opened a
    // dialog.
    ~Env()
    {
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }
    QList<RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*f.server, cmd); }
    // The recorded boxes as text with a letter for the kind in front, such as "I:" for information
    // and "E:" for an error. An empty list proves that the user was told nothing.
    QStringList Boxes() const { return testsupport::Boxes(*messages); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

} // namespace

// Each test builds its own Env, so recorded requests and boxes start from none and the tests do
// not depend on one another. Screens are loaded and driven through their actions and buttons. The
// dialogs are opened by the functions under test, so a runner set with SetModalRunner takes the
// user's part: it gets the dialog, reads and fills it, clicks, and returns the modal result.
class TestCreditList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void listEmptyAnswer();
    void listSumsPerStatus();
    void listRequestDefaults();
    void listSigningNeedsAFetchedRow();
    void listContractSuffix();
    void listExport();
    void listOpener();

    void approvalAmount();
    void rejectionCauseAsTyped();
    void payoutWithoutApproval();
    void payoutWithoutAccounts();

    void historyWithoutTransacts();
    void historyExportXlsx();
    void historyDemoPdf();
    void historyPdf();
};

// Qt Test calls this once, ahead of the first test, so the locale holds for the whole class.
void TestCreditList::initTestCase()
{
    // A "," locale: amounts written with "." must still count fully.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// The default locale belongs to the process, not to this class. It goes back to "C", not to
// whatever was set before, since that is not kept.
void TestCreditList::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
}

// The server answers with a table without rows. The actions that need a credit are disabled and a
// new one can still be entered; the panel keeps its caption but has no lines, and the footer shows
// zeros instead of staying blank.
void TestCreditList::listEmptyAnswer()
{
    Env env({"sub_getlist_borrow"});
    env.f.server->onCommand(QStringLiteral("sub_getlist_borrow"), [](const RecordedRequest&) { return Credits({}); });
    TfmPayCreditList screen(true, nullptr);
    testsupport::Loaded(screen);
    QVERIFY(screen.WasShow());
    for (QAction* a : {screen.aEditBorrow, screen.aSaveOrder, screen.aWriteOrder, screen.aCreateRecordInput,
                       screen.aPayBorrow})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(screen.aNewBorrow->isEnabled());
    QCOMPARE(screen.SummaryPanel()->height(), 52);
    QVERIFY(screen.SummaryPanel()->Lines().isEmpty());
    QVERIFY(screen.SummaryPanel()->Caption().startsWith(QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО КРЕДИТАМ")));
    QVERIFY(screen.SummaryPanel()->Caption().contains(QStringLiteral("ТЕКУЩАЯ ПРОСРОЧКА")));
    // simplified() turns each run of white space, no-break spaces included, into one plain space.
    // The expected text therefore needs neither the padding nor the thousands separator as it is
    // really shown.
    QCOMPARE(screen.FooterLabel()->text().simplified(), QStringLiteral("ИТОГО 0,00 0,00 0,00"));
    QVERIFY(env.Boxes().isEmpty());
}

// Three credits in two statuses, with amounts that are empty or not a number mixed in. Such a cell
// counts as zero and must not end the loading.
void TestCreditList::listSumsPerStatus()
{
    Env env({"sub_getlist_borrow"});
    env.f.server->onCommand(QStringLiteral("sub_getlist_borrow"), [](const RecordedRequest&) {
        return Credits({{"1", "a", "", "1500.25", "", "Выдан", "100.50", "", "Нет"},
                        {"2", "b", "", "", "", "Заявка", "", "abc", "Нет"},
                        {"3", "c", "", "1000", "", "Выдан", "abc", "2.5", "Нет"}});
    });
    TfmPayCreditList screen(true, nullptr);
    testsupport::Loaded(screen);
    // The fetch completed although one amount is no number: grid and panel agree.
    QVERIFY(env.Boxes().isEmpty());
    QCOMPARE(screen.DataSet()->RecordCount(), 3);
    const QStringList lines = screen.SummaryPanel()->Lines();
    QCOMPARE(lines.size(), 2);
    // The two "Выдан" rows give 1500.25 + 1000 = 2500.25 for the amount, 100.50 + "abc" as zero =
    // 100.50 for the debt, and an empty cell + 2.5 = 2.50 for the delay.
    QCOMPARE(lines.at(0).simplified(), QStringLiteral("Выдан 2 500,25 100,50 2,50"));
    // The empty amount, the empty debt and the "abc" of the delay leave zeros, but the status
    // still gets its line.
    QCOMPARE(lines.at(1).simplified(), QStringLiteral("Заявка 0,00 0,00 0,00"));
    QCOMPARE(screen.FooterLabel()->text().simplified(), QStringLiteral("ИТОГО 2 500,25 100,50 2,50"));
    // The same columns on every line: the text padded to 60, each sum in at least 20.
    QCOMPARE(lines.at(0).size(), 60 + 3 * 21);
    // Both lines and the caption must come to the same length, 60 + 63 = 123 characters, or the
    // sums would not stand under their headings.
    QCOMPARE(lines.at(1).size(), lines.at(0).size());
    QCOMPARE(screen.SummaryPanel()->Caption().size(), lines.at(0).size());
    QCOMPARE(screen.SummaryPanel()->LineLabels().at(1)->y(), TSummaryPanel::FirstLineTop + TSummaryPanel::LineStep);
    // No row is picked here: a filled list is enough to enable the actions on a credit.
    for (QAction* a : {screen.aEditBorrow, screen.aWriteOrder, screen.aPayBorrow})
        QVERIFY(a->isEnabled());
    // A lone credit is admin-only for signing.
    TfmPayCreditList own(false, nullptr);
    // The same three rows, but with false for the constructor's first argument, the list is not
    // the administrators' one. Signing stays disabled although there is a row to sign.
    testsupport::Loaded(own);
    QVERIFY(!own.aWriteOrder->isEnabled());
    // isVisibleTo asks whether the edit would show if the screen did, so the check does not depend
    // on the screen being open.
    QVERIFY(!own.edtId->isVisibleTo(&own));
}

// First the request of an untouched screen, then the one with every filter filled in. Unset combos
// go out as -1, an empty client ID as "all" and an empty contract number as an empty value.
void TestCreditList::listRequestDefaults()
{
    Env env;
    TfmPayCreditList screen(true, nullptr);
    testsupport::Loaded(screen);
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("sub_getlist_borrow")).last()),
             (QStringList{"contract_number=", "status=-1", "type=-1", "zenk=-1", "uid=all"}));
    QCOMPARE(env.Sent(QStringLiteral("sub_getlist_borrow")).last().path, QStringLiteral("/semtra/borrow.py"));
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_borrow_type")).last()), QStringList{"active=-1"});
    QVERIFY(screen.cbStatus->count() > 1);
    // The "all" entry heads the statuses, so the combo must hold more than this one item.
    QCOMPARE(screen.cbStatus->itemText(0), QStringLiteral("==ВСЕ=="));
    // The demo's four credits in three statuses.
    QCOMPARE(screen.SummaryPanel()->Lines().size(), 3);
    Shot(screen, QStringLiteral("credits-list"));

    // The edits' names differ from the parameters they fill: edtNumCredit goes out as "zenk",
    // edtOrderNum as "contract_number" and edtId as "uid".
    screen.edtNumCredit->setText(QStringLiteral("45507810000000000102"));
    screen.edtOrderNum->setText(QStringLiteral("К-2024/102"));
    screen.edtId->setText(QStringLiteral("720000000000042"));
    screen.cbType->setCurrentIndex(1);
    // The mark says that the filters have changed since the last fetch. Here it comes from the
    // client ID or the type, and the click fetches and takes it off again.
    QVERIFY(screen.ShowMarked());
    screen.btnShow->click();
    QVERIFY(!screen.ShowMarked());
    // The number edits do not mark "Показать".
    screen.edtNumCredit->setText(QStringLiteral("1"));
    screen.edtOrderNum->setText(QStringLiteral("2"));
    QVERIFY(!screen.ShowMarked());
    screen.edtNumCredit->setText(QStringLiteral("45507810000000000102"));
    screen.edtOrderNum->setText(QStringLiteral("К-2024/102"));
    // The type is read from the combo, so the test does not depend on the number the demo gives
    // its first type.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("sub_getlist_borrow")).last()),
             (QStringList{"contract_number=К-2024/102", "status=-1", "type=" + ComboGetValue(screen.cbType),
                          "zenk=45507810000000000102", "uid=720000000000042"}));
}

// Signing with an empty list must send nothing and show nothing. With one row it must send that
// row's number.
void TestCreditList::listSigningNeedsAFetchedRow()
{
    Env env({"sub_getlist_borrow"});
    env.f.server->onCommand(QStringLiteral("sub_getlist_borrow"), [](const RecordedRequest&) { return Credits({}); });
    {
        TfmPayCreditList screen(true, nullptr);
        testsupport::Loaded(screen);
        // The handler is called directly as well as through the action. This tests its own check
        // for a row, not just the disabled state of the action.
        screen.aWriteOrderExecute();
        screen.aWriteOrder->trigger();
    }
    QVERIFY(env.Sent(QStringLiteral("write_borrow")).isEmpty());
    QVERIFY(env.Boxes().isEmpty());

    // A second handler for the same command takes the place of the first, so the next screen gets
    // one credit.
    env.f.server->onCommand(QStringLiteral("sub_getlist_borrow"), [](const RecordedRequest&) {
        return Credits({{kCredit, "a", "", "10", "", "Выдан", "", "", "Нет"}});
    });
    TfmPayCreditList screen(true, nullptr);
    testsupport::Loaded(screen);
    screen.aWriteOrder->trigger();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("write_borrow")).last()), QStringList{"zenk=" + kCredit});
    // The list's answer says "Нет" in this column, so the new text was put into the row by the
    // signing and not fetched.
    QCOMPARE(screen.CurrentValue(QStringLiteral("system_write")), QStringLiteral("Договор подписан"));
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:Договор подписан")});
}

// The contract is saved under the chosen name, and ".pdf" is added only where it is missing:
// "c.pdf" stays as it is and "d" becomes "d.pdf".
void TestCreditList::listContractSuffix()
{
    Env env({"print_borrow"});
    QString base64 = QStringLiteral("JVBERi0xLjQKJSVFT0YK");
    // The handler reads base64 by reference at each request, so clearing the variable further down
    // changes the server's answer without a new handler.
    env.f.server->onCommand(QStringLiteral("print_borrow"),
                            [&](const RecordedRequest&) { return Tables({KeyValue("template", base64)}); });
    QTemporaryDir dir;
    TfmPayCreditList screen(true, nullptr);
    testsupport::Loaded(screen);
    for (const QString& name : {QStringLiteral("c.pdf"), QStringLiteral("d")}) {
        // File names and replies are taken from queues, so both must be queued before the action
        // runs: the name for the save dialog, the reply for the question whether to open the file.
        env.messages->files.enqueue(dir.filePath(name));
        env.messages->answers.enqueue(ui::Answer::Cancel);   // not opened
        screen.aSaveOrder->trigger();
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"c.pdf", "d.pdf"}));
    QFile file(dir.filePath(QStringLiteral("d.pdf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-1.4"));
    // The contract printed is that of the current row, read here from the screen because the
    // credits come from the demo file.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("print_borrow")).last()),
             QStringList{"zenk=" + screen.CurrentValue(QStringLiteral("zenk"))});

    // An empty template writes nothing and says so.
    base64.clear();
    // The boxes of the two successful saves are dropped, so the count below covers the failure
    // alone. No reply is queued this time, as a failed save asks nothing.
    env.messages->shown.clear();
    env.messages->files.enqueue(dir.filePath(QStringLiteral("e")));
    screen.aSaveOrder->trigger();
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("e.pdf"))));
    QCOMPARE(env.Boxes().size(), 1);
    QVERIFY(env.Boxes().first().startsWith(QStringLiteral("E:Произошла ошибка при сохранении файла: ")));
}

// The export adds ".xls" to "l" and leaves "m.xls" alone. Unlike the contract, it reports no
// success and asks nothing, so no reply is queued.
void TestCreditList::listExport()
{
    Env env;
    QTemporaryDir dir;
    TfmPayCreditList screen(true, nullptr);
    testsupport::Loaded(screen);
    for (const char* name : {"l", "m.xls"}) {
        env.messages->files.enqueue(dir.filePath(QLatin1String(name)));
        screen.btnExport->click();
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"l.xls", "m.xls"}));
    QVERIFY(env.Boxes().isEmpty());
}

// Checks only that the screen can be found under this name after registration; nothing is opened.
void TestCreditList::listOpener()
{
    Env env;
    RegisterCreditListOpeners();
    QVERIFY(Openers().HasScreen(QStringLiteral("TfmPayCreditList")));
}

// The amount takes a round trip: it arrives with a point, is shown in the form of the locale and
// goes back to the server with a point.
void TestCreditList::approvalAmount()
{
    Env env;
    QString shownSum;
    // The runner stands in for the modal loop. The cast is unchecked and relies on
    // IssuanceOfCredit opening this type of dialog and no other. btnOk sends the request and sets
    // the result that the runner passes back.
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmIssuanceOfCredit&>(d);
        shownSum = dialog.edtSum->text();
        dialog.btnOk->click();
        return dialog.result();
    });
    QVERIFY(IssuanceOfCredit(QStringLiteral("1500.25"), kCredit, QStringLiteral("ООО Ромашка"), QStringLiteral("К-1")));
    // The thousands separator is a no-break space, so a comparison with an ordinary space would
    // fail.
    QCOMPARE(shownSum, QStringLiteral("1\u00A0500,25"));
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("extradition_amount_borrow")).last()),
             (QStringList{"amount=1500.25", "zenk=" + kCredit}));
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:Кредит одобрен")});

    // Emptied so that it shows whether the runner was called again. An amount that is no number is
    // refused before a dialog opens, and the request count stays at the one from the approval
    // above.
    shownSum.clear();
    QVERIFY(!IssuanceOfCredit(QStringLiteral("abc"), kCredit, QString(), QString()));
    QVERIFY(shownSum.isEmpty());
    QCOMPARE(env.Sent(QStringLiteral("extradition_amount_borrow")).size(), 1);
}

// The comma and the space are the point of the text: the cause must arrive as one parameter,
// neither quoted nor split like a list.
void TestCreditList::rejectionCauseAsTyped()
{
    Env env;
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmRejectionBorrow&>(d);
        dialog.mmComment->setPlainText(QStringLiteral("a, b"));
        dialog.btnOk->click();
        return dialog.result();
    });
    QVERIFY(RejectionBorrow(kCredit));
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("rejection_borrow")).last()),
             (QStringList{"cause=a, b", "zenk=" + kCredit}));
}

// A payout for a credit without an approval date, then one with it. The line naming the date and
// the link that copies it are there only in the second case.
void TestCreditList::payoutWithoutApproval()
{
    Env env;
    // Both start as true, so the checks for false below also fail if the runner is never called.
    bool lineShown = true, linkShown = true;
    QDate date;
    QString account;
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmRecordOutputBorrow&>(d);
        lineShown = dialog.lblDateBegin->isVisibleTo(&dialog) && !dialog.lblDateBegin->text().isEmpty();
        linkShown = dialog.lblSetDate->isVisibleTo(&dialog);
        date = dialog.dtpBegin->date();
        account = dialog.cbZenk->currentData().toString();
        // Clearing the date after reading it shows that a payout without a date is accepted.
        // "date_output" is then sent with an empty value and is not left out.
        dialog.ClearDate();
        dialog.btnOk->click();
        return dialog.result();
    });
    QVERIFY(CreateRecordOutputBorrow(QStringLiteral("50000.5"), kCredit, QStringLiteral("ИП"), QString(),
                                     QStringLiteral("К-2")));
    QVERIFY(!lineShown);
    QVERIFY(!linkShown);
    QCOMPARE(date, QDate::currentDate());
    QVERIFY(!account.isEmpty());
    // The amount "50000.5" is filled up to two decimals. "zenk" is the credit itself and
    // "zenk_transfer" the account picked in the combo.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("extradition_borrow")).last()),
             (QStringList{"date_output=", "amount=50000.50", "zenk=" + kCredit, "zenk_transfer=" + account}));

    // With an approval date the line and the link are there, and the link sets the date.
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmRecordOutputBorrow&>(d);
        lineShown = dialog.lblDateBegin->text() == QStringLiteral("Дата одобрения кредита 20.01.2024");
        linkShown = dialog.lblSetDate->isVisibleTo(&dialog);
        // The link's handler is called directly. It must move the date from its first value to the
        // approval date, 20 January 2024.
        dialog.lblSetDateClick();
        date = dialog.dtpBegin->date();
        return int(QDialog::Rejected);
    });
    // The runner returns Rejected, so the function reports that no payout was made.
    QVERIFY(!CreateRecordOutputBorrow(QStringLiteral("1"), kCredit, QString(), QStringLiteral("2024-01-20"), QString()));
    QVERIFY(lineShown);
    QVERIFY(linkShown);
    QCOMPARE(date, QDate(2024, 1, 20));
}

// The accounts answer succeeds but holds no rows. The payout is refused with one error before the
// dialog opens, since there would be no account to choose.
void TestCreditList::payoutWithoutAccounts()
{
    Env env({"getlist_zenk"});
    env.f.server->onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) {
        return Tables({Table(QStringLiteral("zenk"), {"zenk", "name", "rest", "curr"}, {})});
    });
    bool shown = false;
    // This runner only notes that it was called. It returns Accepted, so a dialog opened by
    // mistake would not pass as a cancelled one.
    SetModalRunner([&](QDialog&) {
        shown = true;
        return int(QDialog::Accepted);
    });
    QVERIFY(!CreateRecordOutputBorrow(QStringLiteral("10.00"), kCredit, QString(), QString(), QString()));
    QVERIFY(!shown);
    QCOMPARE(env.Boxes().size(), 1);
    QVERIFY(env.Boxes().first().startsWith(QStringLiteral("E:")));
}

// The answer lacks the "transacts" table. The dialog still opens with the history it has and an
// empty second table, and one error reports what is missing.
void TestCreditList::historyWithoutTransacts()
{
    Env env({"getlist_borrow_history"});
    env.f.server->onCommand(QStringLiteral("getlist_borrow_history"), [](const RecordedRequest&) {
        return Tables({Table(QStringLiteral("history"), {"date", "event"}, {{"2024-01-15", "Заявка"}})});
    });
    // -1 cannot be a row count. A 0 below therefore means an empty table, not a runner that was
    // never called.
    int history = -1, transacts = -1;
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmCreditHistory&>(d);
        history = dialog.FDataSet->RecordCount();
        transacts = dialog.FDataSetTrn->RecordCount();
        return int(QDialog::Rejected);
    });
    QVERIFY(!LoadCreditHistory(kCredit));
    QCOMPARE(history, 1);
    QCOMPARE(transacts, 0);
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_borrow_history")).last()), QStringList{"zenk=" + kCredit});
    QCOMPARE(env.Boxes().size(), 1);
    QVERIFY(env.Boxes().first().startsWith(QStringLiteral("E:")));
}

void TestCreditList::historyExportXlsx()
{
    // The workbook is read back by a Python script. A missing openpyxl fails the test and does not
    // skip it, so the export cannot go unchecked unnoticed.
    if (!xlsxreader::available())
        QFAIL("/usr/bin/python3 has no openpyxl: python3-openpyxl is missing (scripts/install-deps installs it)");
    Env env;
    QTemporaryDir dir;
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmCreditHistory&>(d);
        env.messages->files.enqueue(dir.filePath(QStringLiteral("h.xlsx")));
        dialog.btnExport->click();
        return int(QDialog::Rejected);
    });
    LoadCreditHistory(kCredit);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"h.xlsx"});
    QVERIFY(env.Boxes().isEmpty());
    QJsonObject book;
    QString error;
    QVERIFY2(xlsxreader::read(dir.filePath(QStringLiteral("h.xlsx")), book, error), qPrintable(error));
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    // Cells are keyed by their address, and each is an object with its value under "v". B1 is the
    // heading of the second column.
    QCOMPARE(cells.value(QStringLiteral("B1")).toObject().value(QStringLiteral("v")).toString(),
             QStringLiteral("Событие"));
    // Row 1 holds the headings, so a last row of 4 leaves three below it.
    QCOMPARE(book.value(QStringLiteral("maxRow")).toInt(), 4);
}

// A suffix in capitals counts as a suffix: the file must be found as "report.PDF", with no ".pdf"
// added. The queued Cancel answers the question that follows a successful save.
void TestCreditList::historyDemoPdf()
{
    Env env;
    QTemporaryDir dir;
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmCreditHistory&>(d);
        env.messages->files.enqueue(dir.filePath(QStringLiteral("report.PDF")));
        env.messages->answers.enqueue(ui::Answer::Cancel);
        dialog.btnPdf->click();
        return int(QDialog::Rejected);
    });
    LoadCreditHistory(kCredit);
    QFile file(dir.filePath(QStringLiteral("report.PDF")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-1.4"));
    QCOMPARE(env.Boxes().size(), 1);
    QVERIFY(env.Boxes().first().startsWith(QStringLiteral("C:Файл успешно сохранен (")));
}

// Three presses of the PDF button in one dialog: cancelled, saved, and with an empty report.
void TestCreditList::historyPdf()
{
    Env env({"getlist_borrow_history"});
    QString pdf = kPdf;
    // The dialog uses one command for two purposes. With a "format" parameter the answer is the
    // PDF, without it the tables the dialog shows. pdf is read by reference, so the runner can
    // empty it between presses.
    env.f.server->onCommand(QStringLiteral("getlist_borrow_history"), [&](const RecordedRequest& r) {
        for (const auto& [name, value] : r.params)
            if (name == QLatin1String("format"))
                return Tables({KeyValue(QStringLiteral("pdf"), pdf)});
        return Tables({Table(QStringLiteral("history"), {"event"}, {{"x"}}),
                       Table(QStringLiteral("transacts"), {"transact"}, {{"1"}})});
    });
    QTemporaryDir dir;
    bool quietCancel = false;
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmCreditHistory&>(d);
        // Cancelled: fetched, nothing written, nothing asked.
        dialog.btnPdf->click();
        // Noted at this point because the next two presses add boxes of their own. With no file
        // name queued, the save dialog counts as cancelled.
        quietCancel = env.Boxes().isEmpty();
        // Saved under its ".pdf".
        env.messages->files.enqueue(dir.filePath(QStringLiteral("full")));
        env.messages->answers.enqueue(ui::Answer::Cancel);
        dialog.btnPdf->click();
        // An empty report writes nothing.
        pdf.clear();
        env.messages->files.enqueue(dir.filePath(QStringLiteral("empty")));
        dialog.btnPdf->click();
        return int(QDialog::Rejected);
    });
    LoadCreditHistory(kCredit);
    QVERIFY(quietCancel);
    const auto sent = env.Sent(QStringLiteral("getlist_borrow_history"));
    // One request when the dialog opens and one for each of the three presses. The cancelled press
    // is among them, because the report is fetched before the file name is asked for.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(OwnParams(sent.at(1)), (QStringList{"zenk=" + kCredit, "format=1"}));
    // Neither the cancelled press nor the empty report left a file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"full.pdf"});
    // The first box is the question after the successful save, the second the error for the empty
    // report. The cancelled press added none.
    const QStringList boxes = env.Boxes();
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes.at(0).startsWith(QStringLiteral("C:Файл успешно сохранен (")));
    QVERIFY(boxes.at(1).startsWith(QStringLiteral("E:Произошла ошибка при сохранении файла: ")));
}

BREVANTO_QTEST(TestCreditList)

} // namespace tst_CreditList

#include "tst_CreditList.moc"
