// The deposits list, the deposit opening and the top-up against the stand-in: what the list sends in each
// mode, the items that follow the signature, the contract saved as a PDF and printed, and the term's end.

#include "accounts/deposits/DepositList.h"
#include "accounts/deposits/PayDeposit.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/service/PrintDataSources.h"
#include "platform/MemTable.h"
#include "platform/report/Report.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DepositList {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;

namespace {

// Names that OwnParams drops before a comparison. A command's own parameter that bears one of
// these names would vanish from the expected lists too, so a name belongs here only if no test
// needs to see it.
const QStringList kChannel{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                           "lang", "program",      "mac_address",        "semtra_protocol_version"};
// Each name doubles as the name of its answer file, so a command added here needs
// standin/accounts/<command>.xml. Env leaves out the ones a test says it answers itself.
const QStringList kFixtures{"getlist_deposit_type",        "adm_getlist_deposit",     "getlist_deposit",
                            "adm_getparams_print_deposit", "adm_write_deposit",       "create_deposit",
                            "fill_deposit_oper",           "getparams_print_deposit"};
// Rows are selected by these account numbers, so the list fixtures must hold both: one deposit
// with the signature in place and one still without it.
const QString kSigned = QStringLiteral("42303840000000000517");     // "system_write" "Да"
const QString kUnsigned = QStringLiteral("42303810000000000101");   // "Нет"

// Gives "name=value" strings in the order the request carried them. Comparing the result with a
// list therefore checks the order and the absence of extra parameters as well as the values; an
// empty list means that only channel parameters went out.
QStringList OwnParams(const RecordedRequest& r)
{
    QStringList own;
    for (const auto& [name, value] : r.params)
        if (!kChannel.contains(name))
            own << name + u'=' + value;
    return own;
}

// Builds an answer with a single table. Cells are matched to columns by position alone, so each
// row must follow the order of `columns`; the same text serves as both halves of a column's pair.
Answer Table(const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = QStringLiteral("t");
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    Answer a;
    a.tables.append(t);
    return a;
}

// The surroundings of one test: a logged-in service, scripted server answers, and recorders in
// place of message boxes and the desktop. The recorders are installed process-wide, so the
// destructor has to take them out again. Declare it before any screen or dialog: locals die in
// reverse order, and the form then goes while the server and the recorders still exist.
struct Env
{
    // `own`: commands the test answers itself.
    explicit Env(const QStringList& own = {})
    {
        // A failed login only leaves a warning in the log and construction goes on, so when a test
        // fails oddly in its later checks, look for this line first.
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        // This command and getlist_zenk are registered whatever `own` holds; naming them there
        // changes nothing.
        f.server->onCommand(QStringLiteral("getlist_curr_mini"), [](const RecordedRequest&) {
            return Table({"code", "small_name", "full_name"}, {{"810", "RUR", "Российский рубль"}, {"840", "USD", "Доллар США"}});
        });
        f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
        // Commands named in `own` get no fixture at all, so the handler the test registers
        // afterwards is the only one and nothing depends on how a second registration for the same
        // command is treated.
        for (const QString& cmd : kFixtures)
            if (!own.contains(cmd))
                f.server->onCommandFixture(cmd, QStringLiteral("standin/accounts/") + cmd + QStringLiteral(".xml"));
    }
    ~Env()
    {
        // Test runners capture locals of their test by reference, so one left installed would
        // reach into a dead stack frame when the next test opens a dialog. The locale goes back to
        // C because some tests switch the default to Russian, which would change how numbers are
        // written in the tests after them.
        SetModalRunner({});
        ui::setMessageService(nullptr);
        ui::setDesktopService(nullptr);
        QLocale::setDefault(QLocale::c());
    }
    // Requests of one command, oldest first. Many callers take last(), which needs at least one
    // element, so a test must already have caused the request.
    QList<RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*f.server, cmd); }
    QStringList Boxes() const { return testsupport::Boxes(*messages); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
    std::shared_ptr<ui::RecordingDesktopService> desktop;
};

// Saves a picture only when BREVANTO_SHOTS names a folder; otherwise it does nothing. The result
// of the save is not checked, so an unwritable folder does not fail a test.
void Shot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name));
}

// Moves to the deposit's row and then refreshes the actions explicitly, so the enabled states read
// right afterwards belong to this row and do not wait for the event loop.
void SelectDeposit(TfmPayDepositList& screen, const QString& zenk)
{
    screen.DataSet()->SetRecNo(screen.FindRow(QStringLiteral("zenk"), zenk));
    screen.UpdateActions();
}

// The texts of the report the service object would have shown.
QStringList ShownReport(Env& env, const std::function<void()>& work)
{
    QStringList texts;
    // The hook stands in for the preview only while `work` runs. It holds references to this
    // call's locals, so it must be cleared before the function returns. If Prepare fails, the hook
    // reports false and the list stays empty, which the caller sees as missing texts.
    env.f.api->Print->ShowReport = [&](TReport& report, QString& err) {
        if (!report.Prepare(err))
            return false;
        for (int p = 0; p < report.PageCount(); ++p)
            for (const TReportPageItem& item : report.Page(p).items)
                texts << item.text;
        return true;
    };
    work();
    env.f.api->Print->ShowReport = nullptr;
    return texts;
}

} // namespace

// The slots share no members; what can leak from one to the next is process-wide: the openers'
// registry, the modal runner, the default locale and the installed services. Env resets the last
// three, while tests that fill the registry clear it themselves before and after.
class TestDepositList : public QObject
{
    Q_OBJECT
private slots:
    void adminModeSendsEveryFilter();
    void ownModeHasNoIdAndNoSigning();
    void failedTypesDisableShow();
    void signatureGovernsTheContractItems();
    void supportTopicWaitsForItsOpener();
    void contractSavedAsPdf();
    void brokenContractWritesNothing();
    void openingSendsBothAccountBoxes();
    void openingWithoutTypeWarns();
    void endDateOfTheTerm_data();
    void endDateOfTheTerm();
    void topUpShowsTheReward();
    void cancelAfterTopUpReturnsTrue();
    void topUpFromTheMenuBar();
    void contractPrintPreview();
    void openersAreRegistered();
};

void TestDepositList::adminModeSendsEveryFilter()
{
    Env env;
    TfmPayDepositList screen(true, nullptr);
    testsupport::Loaded(screen);
    // The list asks for types with active=-1, whereas the opening dialog sends no parameter with
    // the same command. That dialog makes three buttons of the fixture's answer; here there are
    // four entries, the first being -1, the value sent when no type is chosen.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_deposit_type")).last()), QStringList{"active=-1"});
    QCOMPARE(screen.cbType->count(), 4);
    QCOMPARE(screen.cbType->itemData(0).toString(), QStringLiteral("-1"));
    // Filters left alone are still sent, as -1 or, for the client, as "all"; none is omitted.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("adm_getlist_deposit")).last()),
             (QStringList{"type=-1", "status=-1", "status_compensation=-1", "status_output=-1", "deposit=-1", "uid=all"}));
    QCOMPARE(screen.DataSet()->RecordCount(), 6);
    QVERIFY(screen.pnlId->isVisibleTo(&screen));
    QVERIFY(screen.actSign->isVisible() && screen.miSignContract->isVisible());

    // Changing filters sends nothing by itself: it only marks the Show button, and Refresh sends
    // the request and takes the mark off. The two lists are numbered differently, so index 2 goes
    // out as type=2 but as status=1.
    screen.cbType->setCurrentIndex(2);
    screen.cbStatus->setCurrentIndex(2);
    screen.edtNumDeposit->setText(kSigned);
    screen.edtId->setText(QStringLiteral("720000000000042"));
    QVERIFY(screen.ShowMarked());
    QVERIFY(screen.Refresh());
    QVERIFY(!screen.ShowMarked());
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("adm_getlist_deposit")).last()),
             (QStringList{"type=2", "status=1", "status_compensation=-1", "status_output=-1", "deposit=" + kSigned,
                          "uid=720000000000042"}));
    QVERIFY(env.Sent(QStringLiteral("getlist_deposit")).isEmpty());

    // The filters are emptied again before the picture, so that it shows the whole list. The
    // closing check on the boxes covers everything the test did, this refresh included.
    screen.resize(1300, 520);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.edtNumDeposit->clear();
    screen.edtId->clear();
    screen.cbType->setCurrentIndex(0);
    screen.cbStatus->setCurrentIndex(0);
    screen.Refresh();
    Shot(screen, QStringLiteral("deposits-list.png"));
    QVERIFY(env.Boxes().isEmpty());
}

void TestDepositList::ownModeHasNoIdAndNoSigning()
{
    Env env;
    TfmPayDepositList screen(false, nullptr);
    testsupport::Loaded(screen);
    // A child widget reports isVisible() as false until its window is shown. Without this call the
    // checks below would pass for any widget; with it they prove that the mode hides them. The
    // admin test uses isVisibleTo() instead, which needs no shown window.
    screen.show();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_deposit")).last()),
             (QStringList{"type=-1", "status=-1", "status_compensation=-1", "status_output=-1", "deposit=-1"}));
    QVERIFY(env.Sent(QStringLiteral("adm_getlist_deposit")).isEmpty());
    QVERIFY(!screen.pnlId->isVisible() && !screen.lblId->isVisible());
    // An unsigned deposit is chosen on purpose: in admin mode this row enables signing, so the
    // disabled item below can only come from the mode.
    SelectDeposit(screen, kUnsigned);
    QVERIFY(!screen.actSign->isVisible() && !screen.miSignContract->isVisible());
    QVERIFY(!screen.miSignContract->isEnabled());
    // The menu's item does nothing here either.
    screen.SignContract();
    QVERIFY(env.Sent(QStringLiteral("adm_write_deposit")).isEmpty());
}

void TestDepositList::failedTypesDisableShow()
{
    Env env({"getlist_deposit_type"});
    env.f.server->onCommand(QStringLiteral("getlist_deposit_type"),
                            [](const RecordedRequest&) { return Answer::refusal(5, QStringLiteral("Нет доступа к типам")); });
    TfmPayDepositList screen(true, nullptr);
    testsupport::Loaded(screen);
    QCOMPARE(screen.cbType->count(), 0);
    QVERIFY(!screen.btnShow->isEnabled());
    // Without types there is no list request either: Refresh fails early. The single box at the
    // end shows that the refusal is reported once, on loading, and not repeated by this second
    // attempt.
    QVERIFY(!screen.Refresh());
    QVERIFY(!screen.btnShow->isEnabled());
    QVERIFY(env.Sent(QStringLiteral("adm_getlist_deposit")).isEmpty());
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Нет доступа к типам")});
}

void TestDepositList::signatureGovernsTheContractItems()
{
    Env env;
    TfmPayDepositList screen(true, nullptr);
    testsupport::Loaded(screen);
    // A signed contract is closed to printing, saving and signing, while opening a deposit and
    // viewing its parameters do not depend on the signature.
    SelectDeposit(screen, kSigned);
    for (QAction* a : {screen.actPrint, screen.miSaveContract, screen.actSign, screen.miSignContract})
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(screen.btnCreate->isEnabled() && screen.btnDepositParam->isEnabled());

    SelectDeposit(screen, kUnsigned);
    for (QAction* a : {screen.actPrint, screen.miSaveContract, screen.actSign, screen.miSignContract})
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    // Signing sends only the account, then changes the cell in the loaded row. The one list
    // request counted below is the one from loading, and the items turn grey without SelectDeposit
    // being called again, so signing refreshes the actions itself.
    screen.miSignContract->trigger();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("adm_write_deposit")).last()), QStringList{"deposit=" + kUnsigned});
    // The row shows the signature at once, with no new list request.
    QCOMPARE(env.Sent(QStringLiteral("adm_getlist_deposit")).size(), 1);
    QCOMPARE(screen.CurrentValue(QStringLiteral("zenk")), kUnsigned);
    QCOMPARE(screen.CurrentValue(QStringLiteral("system_write")), QStringLiteral("Да"));
    QVERIFY(!screen.miSignContract->isEnabled() && !screen.miSaveContract->isEnabled());
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:Договор подписан системой.")});
}

void TestDepositList::supportTopicWaitsForItsOpener()
{
    Env env;
    // The support chat's right, which its correspondence takes, and the administration list's own number.
    env.f.api->UserKey->SetAccessComands({32311, 73311});
    // With an empty registry the first trigger finds no opener and must answer with the hint
    // instead of failing. The second part registers one and goes through the other action, so both
    // are shown to lead to the same place.
    Openers().Clear();
    TfmPayDepositList screen(true, nullptr);
    testsupport::Loaded(screen);
    SelectDeposit(screen, kSigned);
    screen.miSupport->trigger();
    QCOMPARE(env.Boxes(), QStringList{"I:" + NotYetAvailableHint()});

    // The arguments are copied out because the reference is good only during the call. The opener
    // captures this local, so the registry is cleared as soon as the action has run.
    TOpenArgs passed;
    Openers().RegisterDialog(QStringLiteral("ShowSupportDialog"), [&](QWidget*, const TOpenArgs& args) {
        passed = args;
        return true;
    });
    screen.actSupport->trigger();
    Openers().Clear();
    QCOMPARE(passed.value(QStringLiteral("UserID")).toString(), QStringLiteral("720000000000042"));
    QCOMPARE(passed.value(QStringLiteral("Topic")).toString(), QStringLiteral("5102"));
    QCOMPARE(passed.value(QStringLiteral("UserName")).toString(), QStringLiteral("Соколова Анна Петровна"));
    QCOMPARE(passed.value(QStringLiteral("DateCreate")).toString(), QStringLiteral("2024-03-15 10:30:00"));
    QCOMPARE(passed.value(QStringLiteral("Title")).toString(), QStringLiteral("Архивный"));
    QCOMPARE(screen.CurrentValue(QStringLiteral("zenk")), kSigned);
}

void TestDepositList::contractSavedAsPdf()
{
    Env env;
    QTemporaryDir dir;
    TfmPayDepositList screen(true, nullptr);
    testsupport::Loaded(screen);
    SelectDeposit(screen, kUnsigned);
    const QByteArray pdfStart("%PDF-1.4");

    // The queued name is what the save dialog will return. It has no extension, and the file is
    // expected as contract.pdf. No answer is queued for the question that follows, so the
    // recorder's default applies, and the document is opened.
    env.messages->files.enqueue(dir.filePath(QStringLiteral("contract")));
    screen.miSaveContract->trigger();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("adm_getparams_print_deposit")).last()),
             (QStringList{"deposit=" + kUnsigned, "uid=720000000000042"}));
    QFile saved(dir.filePath(QStringLiteral("contract.pdf")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().startsWith(pdfStart));
    QCOMPARE(env.Boxes(), QStringList{"C:Договор успешно сохранен (" + saved.fileName() + ")\n\rОткрыть договор?"});
    QCOMPARE(env.desktop->opened, QStringList{saved.fileName()});

    // Capitals are kept; declining the question opens nothing.
    env.messages->shown.clear();
    env.messages->files.enqueue(dir.filePath(QStringLiteral("X.PDF")));
    env.messages->answers.enqueue(ui::Answer::Cancel);
    // Printing from the list also ends in a saved file. The extension is recognised regardless of
    // case, so X.PDF does not become X.PDF.pdf, and the count of opened files stays at 1 from the
    // first save because the question is declined.
    screen.actPrint->trigger();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("X.PDF"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("X.PDF.pdf"))));
    QCOMPARE(env.desktop->opened.size(), 1);
}

void TestDepositList::brokenContractWritesNothing()
{
    // Env is built anew for each template, so the count of exactly one box refers to that case
    // alone. The directory is checked as a whole, which also catches a partly written file or one
    // under another name.
    for (const QString& tmpl : {QString(), QStringLiteral("%%not base64%%")}) {
        Env env({"adm_getparams_print_deposit"});
        env.f.server->onCommand(QStringLiteral("adm_getparams_print_deposit"), [&](const RecordedRequest&) {
            return Answer().value(QStringLiteral("template"), tmpl);
        });
        QTemporaryDir dir;
        TfmPayDepositList screen(true, nullptr);
        testsupport::Loaded(screen);
        SelectDeposit(screen, kUnsigned);
        env.messages->files.enqueue(dir.filePath(QStringLiteral("c.pdf")));
        screen.miSaveContract->trigger();
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(env.Boxes().size(), 1);
        QVERIFY2(env.Boxes().at(0).startsWith(QStringLiteral("E:Произошла ошибка при сохранении файла: ")),
                 qPrintable(env.Boxes().at(0)));
        QVERIFY(env.desktop->opened.isEmpty());
    }
    // A refused request asks for no file at all.
    Env env({"adm_getparams_print_deposit"});
    env.f.server->onCommand(QStringLiteral("adm_getparams_print_deposit"),
                            [](const RecordedRequest&) { return Answer::refusal(3, QStringLiteral("Договор не найден")); });
    TfmPayDepositList screen(true, nullptr);
    testsupport::Loaded(screen);
    SelectDeposit(screen, kUnsigned);
    // This name is a probe: a save dialog would take it from the queue. That one entry is still
    // there afterwards proves that the server's refusal ended the work before a file was asked
    // for.
    env.messages->files.enqueue(QStringLiteral("/nonexistent/never.pdf"));
    screen.miSaveContract->trigger();
    QCOMPARE(env.messages->files.size(), 1);
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Договор не найден")});
}

void TestDepositList::openingSendsBothAccountBoxes()
{
    Env env;
    QString err;
    QVERIFY2(TLocalData::UpdateCurrMini(err), qPrintable(err));
    TfmPayDepositCreate dialog;
    testsupport::Loaded(dialog);
    QVERIFY(dialog.LoadTypes());
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_deposit_type")).last()), QStringList());
    QCOMPARE(dialog.FTypeButtons->buttons().size(), 3);
    // A new account is the initial choice, so the currency can be picked and the existing account
    // cannot. The accounts are still loaded into the disabled box, and they arrive through the
    // event loop, hence the wait of up to five seconds.
    QVERIFY(dialog.cbCurr->isEnabled() && !dialog.cbZenk->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!ComboGetValue(dialog.cbZenk).isEmpty(), 5000);
    const QString zenk = ComboGetValue(dialog.cbZenk);
    const QStringList zenkAsked = OwnParams(env.Sent(QStringLiteral("getlist_zenk")).last());
    QVERIFY2(zenkAsked.contains(QStringLiteral("summ=0.00")) && zenkAsked.contains(QStringLiteral("stat_code=3")),
             qPrintable(zenkAsked.join(u' ')));

    // The group is addressed by button id, which counts from 0: id 1 is the second type and goes
    // out as type=2.
    dialog.FTypeButtons->button(1)->click();
    QCOMPARE(dialog.lblPeriodVal->text(), QStringLiteral("6 месяцев"));
    QCOMPARE(dialog.lblPersentVal->text(), QStringLiteral("9,50") + env.f.api->LangMsg.GetMessage(QStringLiteral("message231")));
    ComboSetValue(dialog.cbCurr, QStringLiteral("840"));
    dialog.adjustSize();
    Shot(dialog, QStringLiteral("deposit-create.png"));
    // Both account boxes are sent whichever is active: new_zenk=1 says that the currency counts,
    // yet the account of the disabled box travels along. Acceptance only sets the result here, as
    // the dialog was never run modally, so the same object can be used again for the old-account
    // case.
    dialog.btnCreate->click();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("create_deposit")).last()),
             (QStringList{"type=2", "new_zenk=1", "zenk=" + zenk, "new_zenk_curr=840"}));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(env.Boxes().isEmpty());

    dialog.rbOldZenk->click();
    QVERIFY(!dialog.cbCurr->isEnabled() && dialog.cbZenk->isEnabled());
    dialog.btnCreate->click();
    QVERIFY(OwnParams(env.Sent(QStringLiteral("create_deposit")).last()).contains(QStringLiteral("new_zenk=0")));
}

void TestDepositList::openingWithoutTypeWarns()
{
    Env env({"create_deposit"});
    env.f.server->onCommand(QStringLiteral("create_deposit"),
                            [](const RecordedRequest&) { return Answer::refusal(4, QStringLiteral("Счет не пуст")); });
    QString err;
    QVERIFY2(TLocalData::UpdateCurrMini(err), qPrintable(err));
    TfmPayDepositCreate dialog;
    testsupport::Loaded(dialog);
    QVERIFY(dialog.LoadTypes());
    // The missing type is caught before anything is sent, and the box names the field. The second
    // half picks a type so that the request does go out and the server's own refusal text is what
    // appears.
    dialog.btnCreate->click();
    QVERIFY(env.Sent(QStringLiteral("create_deposit")).isEmpty());
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Заполните поле \"Выберите тип вклада\".")});

    env.messages->shown.clear();
    dialog.FTypeButtons->button(0)->click();
    dialog.btnCreate->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Счет не пуст")});
    // A dialog starts with the result Rejected, so this shows that a refusal by the server does
    // not accept it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestDepositList::endDateOfTheTerm_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("end");
    QTest::newRow("12 months from 15 March") << QDate(2024, 3, 15) << 12 << QDate(2025, 3, 15);
    QTest::newRow("1 month from 15 December") << QDate(2024, 12, 15) << 1 << QDate(2025, 1, 15);
    // When the target month is too short, the day falls back to its last one: 31 January plus one
    // month is 28 February 2025 or 29 February 2024, never a date in March.
    QTest::newRow("31 January, common year") << QDate(2025, 1, 31) << 1 << QDate(2025, 2, 28);
    QTest::newRow("31 January, leap year") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 29);
    QTest::newRow("31 August into September") << QDate(2024, 8, 31) << 1 << QDate(2024, 9, 30);
    // More than a year, with the remainder crossing into a new month: 24 months lead to 30
    // November 2025 and the 25th to 30 December 2025. A term of zero, next, returns the start
    // unchanged.
    QTest::newRow("25 months") << QDate(2023, 11, 30) << 25 << QDate(2025, 12, 30);
    QTest::newRow("no term") << QDate(2024, 5, 31) << 0 << QDate(2024, 5, 31);
}

void TestDepositList::endDateOfTheTerm()
{
    QFETCH(QDate, start);
    QFETCH(int, period);
    QFETCH(QDate, end);
    QCOMPARE(DepositEndDate(start, period), end);
}

void TestDepositList::topUpShowsTheReward()
{
    // The expected texts use a decimal comma, so the Russian locale is set before the dialog
    // exists; Env's destructor restores the default.
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    Env env({"adm_getlist_deposit"});
    env.f.server->onCommand(QStringLiteral("adm_getlist_deposit"), [](const RecordedRequest&) {
        return Table({"zenk", "curr", "name", "period_text", "persent", "period"},
                     {{"42303810000000000101", "RUR", "Сберегательный", "6 месяцев", "12.00", "6"},
                      {"42303840000000000102", "USD", "Валютный", "1 месяц", "7.25", "1"}});
    });
    TfmPayDepositFillOper dialog;
    testsupport::Loaded(dialog);
    // These fields are filled by hand because the dialog is built directly, without
    // PayDepositFillOper. The value -1 asks for every deposit of the client that has status 0.
    dialog.FID = QStringLiteral("720000000000042");
    dialog.FDeposit = QStringLiteral("-1");
    QVERIFY(dialog.LoadDeposits());
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("adm_getlist_deposit")).last()),
             (QStringList{"status=0", "deposit=-1", "uid=720000000000042"}));
    // The server's RUR is shown as RUB in the list but stays RUR beside the reward. Trailing zeros
    // of the rate go: 12.00 becomes 12%, while 7.25 becomes 7,25%.
    QCOMPARE(dialog.cbDeposit->itemText(0), QStringLiteral("RUR 42303810000000000101 (Сберегательный, 6 месяцев, 12%)"));
    QCOMPARE(dialog.cbDeposit->itemText(1), QStringLiteral("USD 42303840000000000102 (Валютный, 1 месяц, 7,25%)"));
    // The reward follows the typing at once: 10 000 at 12 % a year for 6 of 12 months is 10 000 ×
    // 0.12 × 6 / 12 = 600.
    dialog.edtSum->setText(QStringLiteral("10 000,00"));
    QCOMPARE(dialog.lblCompensationVal->text(), QStringLiteral("600 RUR"));
    QCOMPARE(dialog.lblPersentVal->text(), QStringLiteral("12%"));
    QCOMPARE(dialog.lblPeriodVal->text(), QStringLiteral("6 месяцев"));
    QCOMPARE(dialog.lblDateEndVal->text(),
             DepositEndDate(QDate::currentDate(), 6).toString(QStringLiteral("dd.MM.yyyy")));
    dialog.cbDeposit->setCurrentIndex(1);
    // 10 000 × 7.25 % for one month: 60.41666… brought to 60.42.
    QCOMPARE(dialog.lblCompensationVal->text(), QStringLiteral("60,42 USD"));
    QCOMPARE(dialog.lblCurr->text(), QStringLiteral("USD"));
    dialog.adjustSize();
    Shot(dialog, QStringLiteral("deposit-topup.png"));
    // An unreadable sum empties the reward, so the figure of the previous sum does not remain on
    // screen.
    dialog.edtSum->setText(QStringLiteral("abc"));
    QCOMPARE(dialog.lblCompensationVal->text(), QString());
}

void TestDepositList::cancelAfterTopUpReturnsTrue()
{
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    Env env;
    QDir().mkpath(env.f.api->PathReport);
    int runs = 0;
    QString zenk;
    bool printBefore = true, printAfter = false;
    QString cancelCaption;
    // Plays the user in place of a modal loop. The first run types a sum and cancels; the second
    // tops up and then cancels. The cast to a reference throws if some other dialog is opened.
    SetModalRunner([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfmPayDepositFillOper&>(d);
        ++runs;
        // Only a warning is possible here: QVERIFY returns without a value, which a lambda
        // returning the dialog's result does not allow. The check on `zenk` after the runs turns a
        // missing account into a failure.
        if (!QTest::qWaitFor([&] { return !ComboGetValue(dialog.cbZenk).isEmpty(); }, 5000))
            qWarning("the accounts did not come");
        zenk = ComboGetValue(dialog.cbZenk);
        dialog.edtSum->setText(QStringLiteral("1 500,50"));
        if (runs == 2) {
            printBefore = dialog.btnPrint->isEnabled();
            dialog.btnFill->click();
            printAfter = dialog.btnPrint->isEnabled();
            cancelCaption = dialog.btnCancel->text();
        }
        dialog.btnCancel->click();
        return dialog.result();
    });
    // Both runs end with the Cancel button, so the return value cannot come from that alone: it is
    // false when nothing was sent and true once a top-up has gone through, which tells the caller
    // that the deposit changed.
    QVERIFY(!PayDepositFillOper(QStringLiteral("720000000000042"), kUnsigned, kUnsigned));
    QVERIFY(env.Sent(QStringLiteral("fill_deposit_oper")).isEmpty());
    QVERIFY(PayDepositFillOper(QStringLiteral("720000000000042"), kUnsigned, kUnsigned));
    QVERIFY(!zenk.isEmpty());
    QVERIFY(!printBefore && printAfter);
    QCOMPARE(cancelCaption, env.f.api->LangMsg.GetMessage(QStringLiteral("message624")));
    // The typed "1 500,50" goes out as 1500.50, without the grouping space and with a point.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("fill_deposit_oper")).last()),
             (QStringList{"auto_rate=0", "deposit=" + kUnsigned, "zenk=" + zenk, "sum=1500.50"}));
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("adm_getlist_deposit")).last()),
             (QStringList{"status=0", "deposit=" + kUnsigned, "uid=720000000000042"}));
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:Вклад успешно пополнен.")});
}

void TestDepositList::topUpFromTheMenuBar()
{
    Env env;
    env.f.api->UserKey->SetAccessComands({53313});   // the top-up's right
    Openers().Clear();
    RegisterPayDepositOpeners();
    QString chosen;
    SetModalRunner([&](QDialog& d) {
        chosen = ComboGetValue(static_cast<TfmPayDepositFillOper&>(d).cbDeposit);
        return int(QDialog::Rejected);
    });
    // No arguments are given, so the client falls back to the identifier in the user's key and the
    // deposit to -1. The runner rejects the dialog, and RunDialog therefore returns false.
    QVERIFY(!RunDialog(QStringLiteral("TfmPayDepositFillOper"), {}));
    Openers().Clear();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("adm_getlist_deposit")).last()),
             (QStringList{"status=0", "deposit=-1", "uid=" + env.f.api->UserKey->GetID().trimmed()}));
    QCOMPARE(chosen, kUnsigned);
}

void TestDepositList::contractPrintPreview()
{
    Env env;
    QDir().mkpath(env.f.api->PathReport);
    const QString name = QStringLiteral("DepositContract.fr3");
    // QFile::copy does not overwrite, so a template left by an earlier run has to go first.
    QFile::remove(env.f.api->PathReport + name);
    QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/") + name,
                        env.f.api->PathReport + name));
    TfmPayDepositFillOper dialog;
    testsupport::Loaded(dialog);
    dialog.FID = QStringLiteral("720000000000042");
    dialog.FDeposit = kUnsigned;
    QVERIFY(dialog.LoadDeposits());
    // The handler is called directly because the button is disabled until a top-up has been made,
    // and click() on a disabled button does nothing. The request uses the client's command, not
    // the adm_ one that the list sends.
    const QStringList texts = ShownReport(env, [&] { dialog.btnPrintClick(); });
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getparams_print_deposit")).last()), QStringList{"deposit=" + kUnsigned});
    QVERIFY(env.Boxes().isEmpty());
    QVERIFY(env.f.api->Print->ResPrint);
    // The list's contains() needs a whole item to match, which suits single cells. The joined text
    // finds a phrase inside a longer paragraph and serves as the failure output. The sum is
    // grouped with a non-breaking space, so an ordinary space would not match.
    const QString joined = texts.join(u'|');
    QVERIFY2(texts.contains(QStringLiteral("10\u00A0000,00 (десять тысяч рублей 00 копеек)")), qPrintable(joined));
    QVERIFY(texts.contains(QStringLiteral("12%")));
    QVERIFY(texts.contains(QStringLiteral("12 месяцев")));
    QVERIFY(texts.contains(QStringLiteral("15.03.2025")));
    QVERIFY(texts.contains(QStringLiteral("Паспорт 4510 123456")));
    QVERIFY(texts.contains(QStringLiteral("Соколов Петр Ильич")));
    QVERIFY(joined.contains(QStringLiteral("в лице Председателя правления Орлова Сергея Николаевича")));

    // Without the template the error box names the missing file.
    QFile::remove(env.f.api->PathReport + name);
    env.messages->shown.clear();
    dialog.btnPrintClick();
    QCOMPARE(env.Boxes(), QStringList{"E:Файл шаблона не найден: " + env.f.api->PathReport + name});
}

void TestDepositList::openersAreRegistered()
{
    Env env;
    Openers().Clear();
    RegisterDepositListOpeners();
    for (const char* name : {"TfmPayDepositCreate", "TfmPayDepositFillOper", "PayDepositFillOper"})
        QVERIFY2(Openers().HasDialog(QLatin1String(name)), name);
    QVERIFY(Openers().HasScreen(QStringLiteral("TfmPayDepositList")));
    // Declared before the screen so that it is destroyed after it. In the other order a parent
    // would delete its child first and the unique_ptr would delete it a second time.
    QWidget sheet;
    std::unique_ptr<TChildForm> own(Openers().Screen(QStringLiteral("TfmPayDepositList"))(
        nullptr, &sheet, {{QStringLiteral("FAdmin"), false}}));
    auto* list = qobject_cast<TfmPayDepositList*>(own.get());
    QVERIFY(list && !list->Admin());
    Openers().Clear();
}

BREVANTO_QTEST(TestDepositList)

} // namespace tst_DepositList

#include "tst_DepositList.moc"
