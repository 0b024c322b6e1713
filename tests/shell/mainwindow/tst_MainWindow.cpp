// The main window: access by command number over the one command table, tab screens opened once, the
// login hand-over, hot keys, timers, log clean-up and the start-up sequence.
#include "core/Abort.h"
#include "core/ThreadLog.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserFolders.h"
#include "core/service/AccessHelpers.h"
#include "core/service/dmApi.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/ui/Skins.h"
#include "core/answers/HybridArray.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/ShellOpeners.h"
#include "shell/Version.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/About.h"
#include "shell/mainwindow/ApplicationStart.h"
#include "shell/mainwindow/EncashmentBackupUtils.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/MainTimers.h"
#include "shell/mainwindow/QtTranslation.h"
#include "shell/mainwindow/StartForm.h"
#include "shell/registration/RegistrationOpeners.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MainWindow {

namespace {

// Lives in the test, not in the screen, so its counts can still be read after the screen is
// deleted. FakeScreen writes to it through a reference: a test that opens a screen declares its
// log before the Session, so that the window and its screens go first.
struct ScreenLog
{
    int created = 0;
    // Counts close events only. A screen that is deleted without being closed raises `destroyed`
    // and leaves this alone, which is how a test tells the two ways of going apart.
    int closed = 0;
    int destroyed = 0;
    int hotKeyOne = 0;
    // One item for each screen created, in order; a second opening that brings back the existing
    // screen adds none.
    QList<TOpenArgs> args;
};

// A real TChildForm that reports its creation, arguments, close event, destruction and hot key to
// a ScreenLog, so the tests see what the main window does to a screen without needing a real one.
class FakeScreen : public TChildForm
{
public:
    FakeScreen(QWidget* owner, QWidget* sheet, ScreenLog& log, const TOpenArgs& args, bool hotKeys)
        : TChildForm(owner, sheet), FLog(log)
    {
        ++FLog.created;
        FLog.args << args;
        if (hotKeys) {
            FOne = new QAction(this);
            // The screen is the context object of the connection, so the handler goes with it and
            // cannot run on a deleted screen.
            connect(FOne, &QAction::triggered, this, [this] { ++FLog.hotKeyOne; });
        }
    }
    ~FakeScreen() override { ++FLog.destroyed; }
    // Answers only for StepOne, and only when the screen was built with hotKeys; otherwise it
    // gives null, the answer of a screen that has no action for the key.
    QAction* HotKeyAction(THotKey key) override { return key == THotKey::StepOne ? FOne : nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++FLog.closed;
        // The event must go on to TChildForm, whose handling of a close the main window's own
        // closing path depends on; the fake only counts.
        TChildForm::closeEvent(event);
    }

private:
    ScreenLog& FLog;
    QAction* FOne = nullptr;
};

// Registers an opener that builds a FakeScreen under a real opener's name, so the table's entries
// lead to it. The log is captured by reference and hotKeys by value; the registration lasts until
// Openers() is cleared in cleanup().
void RegisterFake(const QString& name, ScreenLog& log, bool hotKeys = false)
{
    Openers().RegisterScreen(name, [&log, hotKeys](QWidget* owner, QWidget* sheet, const TOpenArgs& args) {
        return new FakeScreen(owner, sheet, log, args, hotKeys);
    });
}

// Every screen and dialog the table names, so that only the access rule decides.
void RegisterEverything()
{
    // Entries that are neither tabs nor dialogs get nothing registered, as they name no screen to
    // build. The dialogs answer false at once, so triggering one never waits for a user.
    for (const TMainEntry& e : MainEntries()) {
        if (e.Kind == TEntryKind::Tab)
            Openers().RegisterScreen(e.Opener, [](QWidget* owner, QWidget* sheet, const TOpenArgs&) {
                return new TChildForm(owner, sheet);
            });
        else if (e.Kind == TEntryKind::Dialog)
            Openers().RegisterDialog(e.Opener, [](QWidget*, const TOpenArgs&) { return false; });
    }
}

QString ReadLog()
{
    // The flush comes before the reading, so that lines written just before the call are already
    // in the file. A file that cannot be opened gives an empty string.
    dmApi->Log()->Flush();
    QFile f(dmApi->Log()->CurrentFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A service object over throw-away folders, the main window and a login that grants the numbers asked for.
class Session
{
public:
    // The service fixture is a member and so exists before this body runs; the window is made only
    // here, over a ready service. Replacing Authorize lets the login run through the window's
    // normal path without a login dialog.
    explicit Session()
    {
        window = std::make_unique<TfmMain>();
        window->Authorize = [this](QString& server) { return Login(server); };
    }
    // The window goes while all the other members still live. Left to the members' own order it
    // would go after `granted`, `nextId` and `serverText`, which its Authorize handler uses
    // through this object.
    ~Session() { window.reset(); }

    // The numbers must be stored before the click, because the click calls Authorize and Login()
    // reads them from `granted`. They stay until the next call; an empty list makes a login with
    // no rights.
    void LogIn(const QList<int32_t>& numbers)
    {
        granted = numbers;
        window->mMnInputClick();
    }

    // Declared before the window because the window works over this service; a test may also
    // replace the service inside it, as theLogFolderIsTheOneTheLogIsWrittenTo does.
    testsupport::ServiceFixture f;
    std::unique_ptr<TfmMain> window;
    QList<int32_t> granted;
    int logins = 0;
    // While empty, the identifier is made from the count of logins; once set, it is used for every
    // later login of this session.
    QByteArray nextId;
    QString serverText = QStringLiteral("Демо-сервер");

private:
    // Stands in for the login dialog: writes a key file, opens it as a user key, puts the granted
    // numbers into the key and hands it to the service. A failure returns false before the
    // service's key, the authorization flag or the server text is changed here.
    bool Login(QString& server)
    {
        f.LogIn();
        const QString keyFile = f.api->PathSettings + QStringLiteral("demo.dat");
        testkey::KeyFields fields;
        // Counted before the identifier is built, so the first login gives "100" + "1" = "1001"
        // and the second "1002". Tests that compare the status pane, the title or the clipboard
        // rely on these numbers.
        ++logins;
        fields.id = nextId.isEmpty() ? "100" + QByteArray::number(logins) : nextId;
        if (!testkey::WriteKeyFile(keyFile, fields))
            return false;
        IUserKeyPtr key = CreateUserKey();
        QString reason;
        // The key is read back from the file just written, so the login uses real key loading; the
        // reason of a failure goes to the test output, since the caller only sees false.
        if (!key->Open(keyFile, reason)) {
            qWarning("login: %s", qPrintable(reason));
            return false;
        }
        // The rights go in before the key is handed to the service, so nobody can see the new key
        // with no rights or with another login's.
        key->SetAccessComands(granted);
        f.api->UserKey = key;
        f.api->ConfigKRV->Authorization->SetIsAuth(true);
        // Filled only on success; the window shows this text in its server pane.
        server = serverText;
        return true;
    }
};

// Every opener of the table, and the typed entry points that show an entry's screen under a name of their own,
// registered so that each asks the stand-in for something before it shows anything: whatever a path opens
// shows in `opened` and in the stand-in's record.
class SendingOpeners
{
public:
    // The handlers capture this object, so nothing may open a screen through them after it is
    // gone. It registers under the table's own opener names first, then under the typed names that
    // the table does not carry for these ways.
    SendingOpeners()
    {
        for (const TMainEntry& e : MainEntries()) {
            // A copy for the handlers to capture by value, since they run long after the loop has
            // moved on.
            const QString name = e.Opener;
            if (e.Kind == TEntryKind::Tab)
                Openers().RegisterScreen(name, [this, name](QWidget* owner, QWidget* sheet, const TOpenArgs&) {
                    // Recorded and sent before the screen is built, so a way that reaches the
                    // opener at all is noticed, even if the screen is thrown away at once.
                    Send(name);
                    return new TChildForm(owner, sheet);
                });
            else if (e.Kind == TEntryKind::Dialog)
                Openers().RegisterDialog(name, [this, name](QWidget*, const TOpenArgs&) { return Send(name); });
        }
        for (const char* typed : {"GetSubTransfer", "ViewHistoryBalance", "ShowSupportDialog"}) {
            const QString name = QString::fromLatin1(typed);
            Openers().RegisterDialog(name, [this, name](QWidget*, const TOpenArgs&) { return Send(name); });
        }
        // This screen has a typed hook besides its registry entry, so it must be replaced
        // separately for the ShowFinStOnline way to be seen.
        Openers().SetFinStOnline(
            [this](const TFinStFilters&, QWidget*) { return Send(QStringLiteral("ShowFinStOnline")); });
        pickers::EntryPoints().GetSubdialer = [this](bool, QString&, QString&, QWidget*) {
            return Send(QStringLiteral("GetSubdialer"));
        };
    }
    // The GetSubdialer hook captures this object and must be taken back before the object goes;
    // the registry's openers are cleared by cleanup().
    ~SendingOpeners() { pickers::EntryPoints() = {}; }

    // Names in the order they were opened. The walking test clears it before each way, so that
    // what is in it belongs to that way alone.
    QStringList opened;

private:
    bool Send(const QString& name)
    {
        opened << name;
        IResultCMDPtr res;
        QString err;
        dmApi->CMD()->SendCMD(QStringLiteral("open_") + name, QStringLiteral("semtra/krv.py"), CreateHybridArray(), 1,
                              0, res, err, QString(), nullptr, true, false, false);
        return false;
    }
};

// One way to an entry's screen or dialog.
struct TWay
{
    // Points into the table that MainEntries() gives. The walk at the end of
    // everyWayToAnEntryPassesItsRight compares these addresses with the table's, so a pointer to a
    // copy of an entry would not count.
    const TMainEntry* entry;
    // Serves both as the label in a fault report and as the value SaysWhy() compares, so its
    // wording must be the same in both places.
    QString path;
    std::function<void(TfmMain&)> run;
};

// The main window's own ways are closed as the disabled control is; the others, which another screen takes,
// say which right is missing.
bool SaysWhy(const TWay& way)
{
    // Any path text not listed here is expected to end in an error box when the right is missing.
    // A new way that belongs to the main window itself must therefore be added to this list, or
    // the test will wait for a box that rightly never comes.
    return way.path != QLatin1String("its control") && way.path != QLatin1String("its command")
           && way.path != QLatin1String("its sheet") && way.path != QLatin1String("a notification indicator");
}

// Every way the program has to the screen or dialog of each entry that a right guards: its control, the command
// itself (hidden commands, the hand-offs of other screens), the registry's opener it names, and the typed entry
// points, sheet and indicators that show the same screen.
QList<TWay> WaysToGuardedEntries()
{
    QList<TWay> ways;
    for (const TMainEntry& e : MainEntries()) {
        // Numbers below 1 need no right in the key, so there is no refusal to test for them; kinds
        // other than tab and dialog have no screen of their own.
        if ((e.Kind != TEntryKind::Tab && e.Kind != TEntryKind::Dialog) || e.Command < 1)
            continue;
        // The pointer is captured by value, so the stored functions stay valid after the loop
        // variable is gone.
        const TMainEntry* entry = &e;
        // A hidden entry has no control to press and gets the ways below only.
        if (e.Visible)
            ways.append({entry, QStringLiteral("its control"),
                         [entry](TfmMain& w) { w.EntryAction(entry->Key)->trigger(); }});
        ways.append({entry, QStringLiteral("its command"), [entry](TfmMain& w) { w.Trigger(entry->Key); }});
        // A screen that another command opens for everybody is no one's to guard.
        bool guarded = true;
        // Looks at every entry with the same opener and arguments. If one of them has a number
        // below 1, the opener may be used by anyone, and a key without this entry's number would
        // rightly open it; such entries get no "its opener" way.
        for (const TMainEntry* other : EntriesOpening(e.Opener, e.Args))
            guarded = guarded && other->Command > 0;
        if (guarded && e.Kind == TEntryKind::Dialog)
            ways.append({entry, QStringLiteral("its opener"),
                         [entry](TfmMain& w) { RunDialog(entry->Opener, entry->Args, &w); }});
        if (guarded && e.Kind == TEntryKind::Tab)
            ways.append({entry, QStringLiteral("its opener"), [entry](TfmMain& w) {
                             // The screen is deleted at once, because this way goes past the
                             // window's own book-keeping of open screens. Deleting a null pointer
                             // does nothing, so an opener that gives no screen is fine too.
                             delete Openers().OpenScreen(entry->Opener, &w, w.Sheet(entry->Sheet), entry->Args);
                         }});
    }
    // A lambda returning void, because QVERIFY2 leaves its function with a plain return and so
    // cannot stand in a function that returns a list.
    const auto add = [&ways](const char* key, const char* path, std::function<void(TfmMain&)> run) {
        const TMainEntry* entry = FindMainEntry(QString::fromUtf8(key));
        // A key missing from the table fails the test here and adds no way. The return leaves only
        // this lambda, so the remaining ways are still collected.
        QVERIFY2(entry, key);
        ways.append({entry, QString::fromUtf8(path), std::move(run)});
    };
    add("pmUsers/Чат поддержки клиентов", "a notification indicator", [](TfmMain& w) {
        // The indicator is reached by a mouse release alone, with no press before it. The event
        // carries both the position inside the widget and the same point on the screen.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w.FGifNew->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the window need not be shown for this
        // way to work.
        QApplication::sendEvent(w.FGifNew, &release);
    });
    add("pmUsers/Чат поддержки клиентов", "ShowSupportDialog", [](TfmMain& w) {
        ShowSupportDialog(QStringLiteral("100"), QStringLiteral("7"), QStringLiteral("Иванов"),
                          QStringLiteral("2024-01-15"), QStringLiteral("Вопрос"), &w);
    });
    add("pmUsers/Корректирующее зачисление средств", "GetSubTransfer",
        [](TfmMain& w) { GetSubTransfer(QStringLiteral("100"), &w); });
    add("pmUsers/История баланса", "ViewHistoryBalance",
        [](TfmMain& w) { ViewHistoryBalance(QStringLiteral("42301810000000000001"), &w); });
    add("pmUsers/Регистрация пользователей", "GetFmMassReg", [](TfmMain& w) { GetFmMassReg(&w); });
    add("pmCard/Генерация карт", "GenerateCard2", [](TfmMain& w) { GenerateCard2(&w); });
    add("pmManagement/Обновления", "UpdateAdd", [](TfmMain& w) { UpdateAdd(QStringLiteral("1.0.0.0"), &w); });
    add("pmStat/Отчетность по ЭДС (ф259)", "GetDateBeginEnd", [](TfmMain& w) { GetDateBeginEnd(&w); });
    add("pmStat/Финансовая статистика", "ShowFinStOnline", [](TfmMain& w) { ShowFinStOnline({}, &w); });
    // No command runs here: selecting a standing tab is itself a way to its screen, since the
    // screen is created when its sheet is shown.
    add("pmStat/Финансовая статистика", "its sheet",
        [](TfmMain& w) { w.pgCtrlMain->setCurrentWidget(w.Sheet(QStringLiteral("tsFinStOnline"))); });
    return ways;
}

int SheetIndex(const TfmMain& w, const char* name)
{
    // Gives -1 when the sheet is not a page of the tab control. Looked up anew at each use instead
    // of being kept by the tests as a fixed number.
    return w.pgCtrlMain->indexOf(w.Sheet(QString::fromLatin1(name)));
}

bool TabVisible(const TfmMain& w, const char* name)
{
    // A sheet that is not in the tab control has index -1, which Qt reports as not visible.
    return w.pgCtrlMain->isTabVisible(SheetIndex(w, name));
}

// Also for a sheet whose tab is not shown: the state it opens with.
bool TabEnabled(const TfmMain& w, const char* name)
{
    // Asks by the sheet and not by a tab index, so that the answer does not depend on the tab
    // being shown.
    return w.pgCtrlMain->IsSheetEnabled(w.Sheet(QString::fromLatin1(name)));
}

void MakeDayFolder(const QDir& root, const QString& name, const QStringList& files)
{
    // mkpath also makes missing parents and succeeds when the folder is already there.
    root.mkpath(name);
    for (const QString& file : files) {
        QFile f(root.filePath(name + u'/' + file));
        // A failure here is recorded for the running test but returns from this helper only; the
        // caller goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("line\n");
    }
}

} // namespace

// Each test starts from an empty opener registry and fresh recording services for messages and
// folders, so it registers just the screens it needs and reads from the records what a user would
// have seen. Most build a Session, which brings its own service object and main window.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;
    std::shared_ptr<ui::RecordingDesktopService> m_desktop;

private slots:
    void init()
    {
        // Cleared before the test as well as after it, so that openers registered elsewhere in the
        // same test program do not enable entries here.
        Openers().Clear();
        m_messages = std::make_shared<ui::RecordingMessageService>();
        // Message boxes go into a list instead of waiting for a click; a real box would stop the
        // test.
        ui::setMessageService(m_messages);
        m_desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(m_desktop);
    }
    void cleanup()
    {
        // The registered functions capture variables of the test that has just ended, so they must
        // not stay for the next one.
        Openers().Clear();
        ui::setMessageService(nullptr);
        ui::setDesktopService(nullptr);
    }

    void theTableIsConsistent()
    {
        // A sheet added to or taken from the table needs this number changed with it, which guards
        // against losing one by accident.
        QCOMPARE(MainSheets().size(), 85);
        // The first place matters: theEventsTabCannotBeClosed closes the tab with index 0 and
        // expects it to be this sheet.
        QCOMPARE(MainSheets().first().Name, QStringLiteral("tsHello"));
        QSet<QString> keys, sheets;
        for (const TSheetDef& s : MainSheets())
            sheets.insert(s.Name);
        for (const TMainEntry& e : MainEntries()) {
            // Trigger(), EntryAction() and FindMainEntry() find an entry by its key alone, so two
            // entries with the same key could not be told apart.
            QVERIFY2(!keys.contains(e.Key), qPrintable(e.Key));
            keys.insert(e.Key);
            // A tab entry naming a sheet outside the sheet table would have no page to open its
            // screen in.
            if (e.Kind == TEntryKind::Tab)
                QVERIFY2(sheets.contains(e.Sheet), qPrintable(e.Key + " -> " + e.Sheet));
        }
        // Hidden commands are reachable by name.
        QVERIFY(FindMainEntry(QStringLiteral("Регистрация/Терминалы оплаты")));
        QVERIFY(!FindMainEntry(QStringLiteral("Регистрация/Терминалы оплаты"))->Visible);
    }

    void beforeLoginOnlyNegativeNumbersRespond()
    {
        // The shell's own screens and dialogs as the program registers them.
        RegisterShellOpeners();
        InstallRegistrationOpeners();
        Session s;
        TfmMain& w = *s.window;
        // The expected keys are written out instead of being worked out from the command numbers,
        // so a wrong number in the table is caught too.
        const QStringList toolbar{QStringLiteral("bnLogin"), QStringLiteral("bnOptions"), QStringLiteral("bnExit")};
        const QStringList setup{QStringLiteral("pmSetup/Настройки программы"), QStringLiteral("pmSetup/Перегенерация ключа"),
                                QStringLiteral("pmSetup/О программе..."), QStringLiteral("pmSetup/Лог программы")};
        for (const TMainEntry& e : MainEntries()) {
            QAction* a = w.EntryAction(e.Key);
            // Entries without a control of their own have no action to check.
            if (!a)
                continue;
            // An empty parent marks a button of the toolbar itself. Items of drop-downs other than
            // the settings one are left out of this check.
            if (e.Parent.isEmpty())
                QVERIFY2(a->isEnabled() == toolbar.contains(e.Key), qPrintable(e.Key));
            else if (e.Parent == QLatin1String("pmSetup"))
                QVERIFY2(a->isEnabled() == setup.contains(e.Key), qPrintable(e.Key));
        }
        // Being enabled is not enough: the tip must no longer be the hint shown for a screen that
        // is not there, which proves that the openers were found.
        for (const QString& key : setup)
            QVERIFY2(w.EntryAction(key)->toolTip() != NotYetAvailableHint(), qPrintable(key));

        QVERIFY(TabVisible(w, "tsHello") && TabEnabled(w, "tsHello"));
        // Two sheets stand in the tab row before any login, visible but disabled; other sheets,
        // such as the user list, have no visible tab until they are opened.
        QVERIFY(TabVisible(w, "tsOpZenk") && !TabEnabled(w, "tsOpZenk"));
        QVERIFY(TabVisible(w, "tsFinStOnline") && !TabEnabled(w, "tsFinStOnline"));
        QVERIFY(!TabVisible(w, "tsAdmListUsers"));
        QVERIFY(!w.pnlInformator->isEnabled());

        QVERIFY(w.Trigger(QStringLiteral("pmSetup/Лог программы")));
        QCOMPARE(m_desktop->opened, QStringList{PathData() + QStringLiteral("Logs/")});
        // Trigger returns false when the command is refused, even though the key names an existing
        // entry.
        QVERIFY(!w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
    }

    void theLogFolderIsTheOneTheLogIsWrittenTo()
    {
        Session s;
        TfmMain& w = *s.window;
        QTemporaryDir tmp;
        // An ordinary file made to stand in the way: no folder can be created beneath it, so
        // "file/logs" fails on any run.
        QFile(tmp.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
        auto restartWithLogsIn = [&s](const QString& folder) {
            s.f.api->ConfigKRV->Main->SetDirLogs(folder);
            // The old service must be gone before the new one is made. Assigning the result of
            // make_unique alone would build the second while the first was still alive. The folder
            // is stored in the settings first, for the new service to read.
            s.f.api.reset();
            s.f.api = std::make_unique<TdmApi>();   // the log folder is fixed at the start
        };

        // A folder that cannot exist: said, nothing opened.
        const QString impossible = tmp.filePath(QStringLiteral("file/logs"));
        restartWithLogsIn(impossible);
        // True although the folder cannot be opened: the result says that the command was run, and
        // the failure is told in the message box.
        QVERIFY(w.Trigger(QStringLiteral("pmSetup/Лог программы")));
        QVERIFY(m_desktop->opened.isEmpty());
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QVERIFY(m_messages->lastText().contains(impossible));

        const QString elsewhere = tmp.filePath(QStringLiteral("MyLogs"));
        QVERIFY(QDir().mkpath(elsewhere));
        restartWithLogsIn(elsewhere);
        QVERIFY(w.Trigger(QStringLiteral("pmSetup/Лог программы")));
        // The folder is given back with a slash at its end, whether or not the settings had one.
        QCOMPARE(m_desktop->opened, QStringList{elsewhere + u'/'});
        QCOMPARE(dmApi->LogDir(), elsewhere + u'/');
    }

    void statusPanesShowTheirTextWhole()
    {
        Session s;
        TfmMain& w = *s.window;
        // An identifier and a server address longer than usual, chosen so that both panes must
        // grow beyond their designed widths.
        s.nextId = "123456789012345";
        s.serverText = QStringLiteral("processing-backoffice.ulvenor.example:44300");
        w.resize(1200, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        s.LogIn({});
        QCOMPARE(w.spID->text(), QStringLiteral("ID: 123456789012345"));
        w.RzStatusBar->clearMessage();   // a status tip under the pointer hides the panes meanwhile
        for (QLabel* pane : {w.spID, w.spServer}) {
            // Layout and visibility settle only after events have been handled, so these checks
            // are repeated for a while instead of being made once.
            QTRY_VERIFY(pane->isVisible());
            // Compares the room inside the frame with the width of the text in the pane's own
            // font, so a text cut by a few pixels fails as well.
            QTRY_VERIFY2(pane->contentsRect().width() >= pane->fontMetrics().horizontalAdvance(pane->text()),
                         qPrintable(pane->objectName()));
        }
        // Short texts keep the designed widths.
        QVERIFY(w.spID->width() >= 125 && w.spServer->width() >= 150);
    }

    void theStoredSkinComesBackAfterARestart()
    {
        QTemporaryDir program, appData;
        // The start reads the language files from the program folder; with a fresh temporary
        // folder they have to be put there first.
        testsupport::SeedLanguageFiles(program.filePath(QStringLiteral("Template/LANG")));
        const QString skin = ui::SkinManager::SkinNames().at(2);
        {
            // Each block is one run of the program: the start object's end is the program's end,
            // and only what was stored in the data folder reaches the second block.
            TApplicationStart start(program.path() + u'/', appData.path());
            QVERIFY(start.Start());
            dmApi->ConfigKRV->Color->SetSkinName(skin);
        }
        // The skin belongs to the process and not to the start object. Without switching it off,
        // the second run would find it active and prove nothing about the stored name.
        ui::SkinManager::SwitchOff();
        {
            TApplicationStart start(program.path() + u'/', appData.path());
            QVERIFY(start.Start());
            start.ShowMain();
            QVERIFY(QTest::qWaitForWindowExposed(start.MainWindow()));
            QVERIFY(ui::SkinManager::Active());
            QCOMPARE(ui::SkinManager::Current(), skin);
        }
        // Later tests in the same process would otherwise run with this skin.
        ui::SkinManager::SwitchOff();
        QVERIFY(m_messages->shown.isEmpty());
    }

    void ctrlTabWalksOnlyTheVisibleSheets()
    {
        ScreenLog users, zenk;
        RegisterFake(QStringLiteral("TfmAdmListUsers"), users);
        RegisterFake(QStringLiteral("TfmOpZenk"), zenk);
        Session s;
        TfmMain& w = *s.window;
        // Number 41011 is left out of the key, so the financial statistics tab stays in the row as
        // a visible but disabled one that the keys must step over.
        s.LogIn({73401, 73402, 12331});   // "Финансовая статистика" stays visible but disabled
        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Opening the user list made it current, so the walk is set back to a known beginning.
        w.pgCtrlMain->setCurrentWidget(w.tsHello);

        const QSet<QString> reachable{QStringLiteral("tsHello"), QStringLiteral("tsOpZenk"),
                                      QStringLiteral("tsAdmListUsers")};
        struct Walk { Qt::Key key; Qt::KeyboardModifiers modifiers; };
        for (const Walk& walk : {Walk{Qt::Key_Tab, Qt::ControlModifier},
                                 Walk{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                                 Walk{Qt::Key_PageDown, Qt::ControlModifier}}) {
            QSet<QString> seen;
            // Six presses over three reachable sheets go round twice, which also takes the walk
            // over the end of the row in each direction.
            for (int i = 0; i < 6; ++i) {
                // Sent to the current page, as a user's key press inside a screen would be, and
                // not to the tab control.
                QTest::keyClick(w.pgCtrlMain->currentWidget(), walk.key, walk.modifiers);
                const int index = w.pgCtrlMain->currentIndex();
                QVERIFY2(w.pgCtrlMain->isTabVisible(index), qPrintable(w.pgCtrlMain->widget(index)->objectName()));
                seen.insert(w.pgCtrlMain->widget(index)->objectName());
            }
            // Equality of the sets proves both halves: no reachable sheet was missed, and no
            // hidden or disabled one was entered.
            QCOMPARE(seen, reachable);
        }
        // The arrow keys on the tab bar itself likewise.
        for (int i = 0; i < 6; ++i) {
            // Three steps to the right and then three to the left, so the hidden tabs are met from
            // both sides.
            QTest::keyClick(w.pgCtrlMain->tabBar(), i < 3 ? Qt::Key_Right : Qt::Key_Left);
            QVERIFY(w.pgCtrlMain->isTabVisible(w.pgCtrlMain->currentIndex()));
        }
    }

    void theToolbarOverflowShowsTheHiddenButtons()
    {
        RegisterShellOpeners();
        Session s;
        TfmMain& w = *s.window;
        w.resize(700, 480);   // as narrow as at a large scale: the last buttons do not fit
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The name is the one Qt itself gives to a toolbar's extension button, as there is no
        // public access to it.
        auto* extension = w.sPanelBrevanto->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension);
        QTRY_VERIFY(extension->isVisible());
        auto hidden = [&w](const char* key) {
            // isHidden asks whether the button itself was hidden by the toolbar, which is what
            // happens to buttons that do not fit.
            return w.sPanelBrevanto->widgetForAction(w.EntryAction(QString::fromLatin1(key)))->isHidden();
        };
        QVERIFY(hidden("bnOptions") && hidden("bnExit") && !hidden("bnLogin"));

        QTest::mouseClick(extension, Qt::LeftButton);
        QMenu* overflow = w.ToolbarOverflow();
        QTRY_VERIFY(overflow->isVisible());
        QHash<QString, QAction*> items;
        // Collected by caption, since the overflow's items need not be the same action objects as
        // the toolbar's. Separators have no caption and are left out.
        for (QAction* a : overflow->actions())
            if (!a->isSeparator())
                items.insert(a->text(), a);
        // The login button still fits on the bar and so must not be offered a second time.
        QVERIFY(!items.contains(QStringLiteral("Войти")));
        QVERIFY(items.contains(QStringLiteral("Выход")) && items.value(QStringLiteral("Выход"))->isEnabled());
        QAction* setup = items.value(QStringLiteral("Настройки"));
        // A toolbar button with a drop-down must keep its menu in the overflow, or its commands
        // could not be reached in a narrow window.
        QVERIFY(setup && setup->isEnabled() && setup->menu());
        QAction* log = nullptr;
        for (QAction* a : setup->menu()->actions())
            if (a->text() == QStringLiteral("Лог программы"))
                log = a;
        QVERIFY(log && log->isEnabled());
        // Buttons the user may not use yet stay disabled there too.
        if (QAction* users = items.value(QStringLiteral("Пользователи")))
            QVERIFY(!users->isEnabled());
        overflow->hide();
        // Triggered directly after the menu is hidden; the recorded folder shows that the
        // overflow's item really runs the command.
        log->trigger();
        QCOMPARE(m_desktop->opened.size(), 1);
    }

    void qtsOwnTextsFollowTheProgramsLanguage()
    {
        Session s;
        TfmMain& w = *s.window;
        QCOMPARE(dmApi->ConfigKRV->Main->Lang(), QStringLiteral("ru"));
        w.show();   // the first showing applies the language
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto cancelText = [] {
            // The box is never shown; making it is enough for Qt to give its buttons their
            // translated texts. The & that marks a keyboard shortcut is taken out before
            // comparing.
            QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                            QMessageBox::Ok | QMessageBox::Cancel);
            return box.button(QMessageBox::Cancel)->text().remove(u'&');
        };
        QCOMPARE(cancelText(), QStringLiteral("Отмена"));
        // The translations folder appearing in the log is taken as the sign that the file could
        // not be loaded.
        QVERIFY2(!ReadLog().contains(QtTranslationsFolder()), "the translation was loaded");
        {
            // Qt's own file dialog, as the program shows it where the desktop offers none.
            QFileDialog files(nullptr, QStringLiteral("Выберите файл"), QDir::tempPath());
            // A desktop's own dialog would bring its own texts, and there would be no Qt buttons
            // inside to look at.
            files.setOption(QFileDialog::DontUseNativeDialog);
            files.show();
            QVERIFY(QTest::qWaitForWindowExposed(&files));
            auto* buttons = files.findChild<QDialogButtonBox*>();
            QVERIFY(buttons && buttons->button(QDialogButtonBox::Cancel));
            QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
            // Only when the variable names a folder is a picture saved there for a person to look
            // at; an ordinary run skips it.
            const QByteArray dir = qgetenv("SCREENSHOT_DIR");
            if (!dir.isEmpty())
                QVERIFY(files.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/FileDialogRu.png")));
        }

        // Both directions are tried, because going back to English has to remove the Russian texts
        // and a second change has to install them again.
        w.SetGlobalLang(QStringLiteral("en"));
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
        w.SetGlobalLang(QStringLiteral("ru"));
        QCOMPARE(cancelText(), QStringLiteral("Отмена"));
        QString err;
        // A language name that holds a path must be refused, so that no file outside the
        // translations folder is loaded. An empty name is accepted.
        QVERIFY(!InstallQtTranslation(QStringLiteral("../ru"), err));
        QVERIFY(InstallQtTranslation(QString(), err));
    }

    void theClockSpeaksTheProgramsLanguage()
    {
        Session s;
        TfmMain& w = *s.window;
        const QDateTime now(QDate(2026, 12, 14), QTime(10, 0, 5));
        // A fixed clock makes the text exact; with the real time the seconds could change between
        // the call and the comparison.
        w.SetClock([now] { return now; });
        QCOMPARE(dmApi->ConfigKRV->Main->Lang(), QStringLiteral("ru"));
        w.TimerTimeTimer();
        QCOMPARE(w.spDateTime->text(), QStringLiteral("14.12.2026 10:00:05"));
        // The difference is in days: 0.125 of a day is three hours, so 10:00:05 becomes 07:00:05.
        // The prefix appears only when the difference is not zero.
        dmApi->TimeDifference = 0.125;
        w.TimerTimeTimer();
        QCOMPARE(w.spDateTime->text(), QStringLiteral("В Москве: 14.12.2026 07:00:05"));
        // Whatever the system's locale, no month of another language.
        QVERIFY(!ClockText(now, 0, LanguageLocale(QStringLiteral("ru"))).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));
        QCOMPARE(LanguageLocale(QStringLiteral("en")).language(), QLocale::English);
        QCOMPARE(LanguageLocale(QString()), QLocale::system());
    }

    void anEntryBecomesLiveWhenItsOpenerIsRegistered()
    {
        Session s;
        TfmMain& w = *s.window;
        QAction* params = w.EntryAction(QStringLiteral("pmSetup/Настройки программы"));
        // This command needs no login, so it is disabled here only because its opener is not
        // registered.
        QVERIFY(!params->isEnabled());
        int runs = 0;
        Openers().RegisterDialog(QStringLiteral("TfmParams"), [&runs](QWidget* parent, const TOpenArgs&) {
            ++runs;
            return parent != nullptr;
        });
        // Nothing tells the window to refresh in between: registering an opener must by itself
        // bring the entry to life in a window that already exists.
        QVERIFY(params->isEnabled());
        QCOMPARE(params->toolTip(), QStringLiteral("Настройки программы"));
        params->trigger();
        QCOMPARE(runs, 1);
        // A tip the language file gave stays when the access is applied again.
        params->setToolTip(QStringLiteral("Program settings"));
        // Applying the access swaps only the "not yet available" hint for the usual tip;
        // overwriting any other text would bring back the untranslated one.
        w.ApplyAccess();
        QCOMPARE(params->toolTip(), QStringLiteral("Program settings"));

        // A screen of another subsystem: granted but not built stays disabled until registered.
        s.LogIn({73401});
        QAction* users = w.EntryAction(QStringLiteral("pmUsers/Список пользователей"));
        QVERIFY(!users->isEnabled());
        ScreenLog log;
        RegisterFake(QStringLiteral("TfmAdmListUsers"), log);
        QVERIFY(users->isEnabled());
    }

    void afterLoginTheKeyDecidesEveryControl_data()
    {
        QTest::addColumn<QList<int32_t>>("granted");
        QTest::newRow("nothing granted") << QList<int32_t>{};
        // A mix of toolbar, drop-down and sheet numbers, so that granted and refused entries lie
        // side by side.
        QTest::newRow("some granted") << QList<int32_t>{73401, 41011, 78911, 12331, 75700};
    }
    void afterLoginTheKeyDecidesEveryControl()
    {
        QFETCH(QList<int32_t>, granted);
        // With every opener registered, a disabled control can only mean a missing right.
        RegisterEverything();
        Session s;
        TfmMain& w = *s.window;
        s.LogIn(granted);
        QVERIFY(w.LoggedIn());
        int checked = 0;
        for (const TMainEntry& e : MainEntries()) {
            QAction* a = w.EntryAction(e.Key);
            if (!a)
                continue;
            ++checked;
            // The whole rule after a login: a number below 1 is open to every user, any other must
            // be in the key.
            const bool expected = e.Command < 1 || granted.contains(e.Command);
            QVERIFY2(a->isEnabled() == expected, qPrintable(e.Key));
        }
        // Guards the loop itself: if EntryAction stopped finding the actions, every entry would be
        // skipped and the loop would pass without a check.
        QVERIFY(checked > 60);
        // These two must be enabled in both rows, also with nothing granted, so they pin down
        // entries that need no right.
        QVERIFY(w.EntryAction(QStringLiteral("pmManagement/Антифрод"))->isEnabled());
        QVERIFY(w.EntryAction(QStringLiteral("pmStat/Проводки по счету"))->isEnabled());
        QCOMPARE(w.EntryAction(QStringLiteral("pmProvider/Настройка тарифов"))->isEnabled(), granted.contains(78911));
        QCOMPARE(w.EntryAction(QStringLiteral("bnRegistry"))->isEnabled(), granted.contains(75700));
        QCOMPARE(TabEnabled(w, "tsFinStOnline"), granted.contains(41011));
        QCOMPARE(TabEnabled(w, "tsOpZenk"), granted.contains(12331));
        QVERIFY(TabVisible(w, "tsFinStOnline") && TabVisible(w, "tsOpZenk"));
        // Tabs of number 0 are enabled for every logged-in user once opened.
        QVERIFY(TabEnabled(w, "tsAdmAntifraud"));

        QCOMPARE(w.spID->text(), QStringLiteral("ID: 1001"));
        // The server text comes back through the argument of Authorize.
        QCOMPARE(w.spServer->text(), QStringLiteral("Демо-сервер"));
        QCOMPARE(w.spUserName->text(), QStringLiteral("Иванов Иван"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Иванов Иван (1001). Brevanto"));
        QVERIFY(w.pnlInformator->isEnabled());
        QVERIFY(w.tmrCrl->isActive());
    }

    // A skin shown after the login (the settings' preview) or another language brings the language file's texts
    // back, yet the title still names the user.
    void theLanguageFileAfterTheLoginKeepsTheUsersTitle()
    {
        Session s;
        s.LogIn({});
        // The title is taken after the login and compared with itself later, so the test does not
        // depend on the user's name in the key file.
        const QString title = s.window->windowTitle();
        QVERIFY(title.endsWith(QStringLiteral("). Brevanto")));
        QVERIFY(ui::SkinManager::Apply(QStringLiteral("Office Blue (internal)")));
        // Puts the language file's texts on the window again, the title among them; the user's
        // part must then be added once more.
        s.window->ReapplyInterface();
        QCOMPARE(s.window->windowTitle(), title);
        ui::SkinManager::SwitchOff();
        // The loop ends with Russian, the language the session began with.
        for (const char* language : {"en", "ru"}) {
            s.window->SetGlobalLang(QLatin1String(language));
            QVERIFY2(s.window->windowTitle() == title, language);
        }
    }

    // A closed sheet's page is made when the sheet is first shown: its tab then carries the table's caption and
    // the state the key gives it, and the page holds the screen or, without one, the hint that it is not there.
    void aSheetsPageMadeWhenFirstShownKeepsCaptionAndAccess_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("entry");   // opens it; empty for a standing tab that is selected
        QTest::addColumn<bool>("withScreen");
        QTest::addColumn<bool>("granted");
        // The rows cover a sheet that opens by its command and has a screen, and two standing tabs
        // without one; the last of these must show its hint even though the key refuses it.
        QTest::newRow("opened, granted") << "tsAdmListUsers" << "pmUsers/Список пользователей" << true << true;
        QTest::newRow("standing, no screen, granted") << "tsOpZenk" << "" << false << true;
        QTest::newRow("standing, no screen, not granted") << "tsFinStOnline" << "" << false << false;
    }
    void aSheetsPageMadeWhenFirstShownKeepsCaptionAndAccess()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, entry);
        QFETCH(bool, withScreen);
        QFETCH(bool, granted);
        ScreenLog log;
        if (withScreen)
            RegisterFake(QStringLiteral("TfmAdmListUsers"), log);
        const TSheetDef* def = nullptr;
        for (const TSheetDef& d : MainSheets())
            if (d.Name == sheet)
                def = &d;
        QVERIFY(def);
        Session s;
        TfmMain& w = *s.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // 73401 is the number of the command that opens the user list, and is in every key here;
        // the sheet's own number is added only for the granted rows.
        s.LogIn(granted ? QList<int32_t>{73401, def->Command} : QList<int32_t>{73401});
        QWidget* page = w.Sheet(sheet);
        QVERIFY(page);
        // The page carries its sheet's number already before it is first shown, so the access rule
        // can judge it without its contents.
        QCOMPARE(CommandNumber(page), def->Command);

        if (entry.isEmpty()) {
            QVERIFY(TabVisible(w, qPrintable(sheet)));
            w.pgCtrlMain->setCurrentWidget(page);
        } else {
            QVERIFY(!TabVisible(w, qPrintable(sheet)));
            QVERIFY(w.Trigger(entry));
        }
        // Lets work that was put off until the sheet is shown take place before the page is looked
        // at.
        QApplication::processEvents();
        const int index = SheetIndex(w, qPrintable(sheet));
        QVERIFY(index >= 0);
        QCOMPARE(w.pgCtrlMain->currentIndex(), index);
        QCOMPARE(w.pgCtrlMain->tabText(index), def->Caption);
        QCOMPARE(w.pgCtrlMain->isTabEnabled(index), granted);
        QVERIFY(page->isVisible());

        QLabel* hint = nullptr;
        // Only labels lying directly on the page count; a label deeper down would belong to the
        // screen and not to the page.
        for (QLabel* label : page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->text() == NotYetAvailableHint())
                hint = label;
        if (withScreen) {
            QCOMPARE(log.created, 1);
            TChildForm* screen = w.Screen(QStringLiteral("TfmAdmListUsers"));
            QVERIFY(screen && screen->isVisible() && screen->parentWidget() == page);
            // Either there was never a hint or it is hidden; both are right, so long as the user
            // does not see it behind the screen.
            QVERIFY(!hint || hint->isHidden());
            // Closed by the user and opened again: the same page, the screen in it again.
            w.pgCtrlMainClose(index);
            QVERIFY(!TabVisible(w, qPrintable(sheet)));
            QVERIFY(w.Trigger(entry));
            // The screen is made anew, while the page under it is the same object as before.
            QCOMPARE(log.created, 2);
            QCOMPARE(w.pgCtrlMain->currentWidget(), page);
            QCOMPARE(w.pgCtrlMain->tabText(w.pgCtrlMain->currentIndex()), def->Caption);
        } else {
            QVERIFY(hint);
            // The label is disabled, so that it reads as greyed text and not as content.
            QVERIFY(hint->isVisible() && !hint->isEnabled());
            QCOMPARE(hint->alignment(), Qt::AlignCenter);
            // A label left at its natural size would sit in a corner in spite of its centred
            // alignment; more than half the page's width shows that it is laid out.
            QVERIFY(hint->width() > page->width() / 2);   // fills the page, the hint centred in it
        }
    }

    // A drop-down's items come into it when it first drops down: in the table's order, with its captions,
    // groups, shortcuts and the states the key gives them.
    void aDropDownFilledWhenFirstOpenedHoldsTheTablesItems()
    {
        RegisterEverything();
        Session s;
        TfmMain& w = *s.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QList<int32_t> granted{73401, 78911, 75700};
        s.LogIn(granted);
        int menus = 0;
        for (const TMainEntry& m : MainEntries()) {
            // Hidden menus have no button on the toolbar and so nothing to drop down.
            if (m.Kind != TEntryKind::Menu || !m.Visible)
                continue;
            auto* button = w.sPanelBrevanto->findChild<QToolButton*>(m.Name + QStringLiteral("Button"));
            QVERIFY2(button && button->menu(), qPrintable(m.Name));
            QMenu* menu = button->menu();
            // popup returns at once, unlike exec, so the menu can be hidden on the next line;
            // showing it is what fills it.
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            menu->hide();
            QList<QAction*> items;
            int separators = 0;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator())
                    ++separators;
                else
                    items << a;
            }
            int expectedSeparators = 0;
            int i = 0;
            for (const TMainEntry& e : MainEntries()) {
                // Repeats the filling rule from the table: visible entries whose parent is this
                // menu, taken in table order, which is the order the items are compared in.
                if (!e.Visible || e.Parent != m.Opener)
                    continue;
                QVERIFY2(i < items.size(), qPrintable(e.Key));
                QAction* a = items.at(i++);
                // The same action object, not a copy with the same text, so that enabling it
                // through EntryAction reaches the menu item as well.
                QCOMPARE(a, w.EntryAction(e.Key));
                QCOMPARE(a->text(), e.Caption);
                QCOMPARE(a->shortcut(), QKeySequence(e.Shortcut));
                QCOMPARE(a->isEnabled(), e.Command < 1 || granted.contains(e.Command));
                // `i` has already been raised here, so it is 1 for the first item: a separator
                // asked for before the first item is not expected, as it would divide nothing.
                if (e.Has(efSeparatorBefore) && i > 1)
                    ++expectedSeparators;
            }
            // The loop proves that each expected item is there; this proves that there are no
            // others.
            QCOMPARE(items.size(), i);
            QCOMPARE(separators, expectedSeparators);
            ++menus;
            // Opened again: nothing added twice.
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            menu->hide();
            QCOMPARE(menu->actions().size(), items.size() + separators);
        }
        // A lower bound, so that a table or a lookup yielding no menus cannot let the loop pass
        // unchecked.
        QVERIFY(menus >= 8);
    }

    void aDropDownItemsShortcutWorksBeforeItFirstDropsDown()
    {
        ScreenLog storage;
        RegisterFake(QStringLiteral("TfmAdmStorage"), storage);
        Session s;
        TfmMain& w = *s.window;
        s.LogIn({51211});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Qt runs a shortcut only in the active window, so the key is pressed after the activation
        // has arrived.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // No drop-down has been opened yet. The action must therefore belong to the window from
        // the start and not only once its menu is filled.
        QTest::keyClick(w.pgCtrlMain->currentWidget(), Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(storage.created, 1);
        QVERIFY(TabVisible(w, "tsAdmStorage"));
    }

    // The one gate: for every entry a right guards and every way to it, a key without that entry's number opens
    // nothing and sends nothing (another screen's way says why in the error box, the main window's own ways show
    // nothing), while a key with it opens it by the same way.
    void everyWayToAnEntryPassesItsRight()
    {
        Session s;
        TfmMain& w = *s.window;
        // Made after the session and so destroyed before it: the window exists already when these
        // openers are registered.
        SendingOpeners openers;
        // Every number that guards anything. A refused login holds all of them but the ones under
        // test, so a refusal can only come from the one missing right.
        QSet<int32_t> every;
        for (const TMainEntry& e : MainEntries())
            if (e.Command > 0)
                every.insert(e.Command);
        // Sheets have numbers of their own, which may differ from that of the command opening
        // them.
        for (const TSheetDef& sheet : MainSheets())
            if (sheet.Command > 0)
                every.insert(sheet.Command);
        const QList<TWay> ways = WaysToGuardedEntries();
        QStringList faults;
        for (const TWay& way : ways) {
            QSet<int32_t> without = every;
            // Another entry may open the same screen with the same arguments under its own number.
            // Leaving that number in the key would rightly open the screen, so those numbers are
            // taken out as well.
            without.remove(way.entry->Command);
            for (const TMainEntry* other : EntriesOpening(way.entry->Opener, way.entry->Args))
                without.remove(other->Command);
            // The refused run comes first; the login before the granted run then replaces whatever
            // is open, so the screen has to be opened anew and cannot merely be brought forward.
            for (const bool granted : {false, true}) {
                s.LogIn(granted ? every.values() : without.values());
                // Cleared after the login and before the way, so that requests or boxes of the
                // login are not counted against the way.
                openers.opened.clear();
                s.f.server->clearRequests();
                m_messages->shown.clear();
                way.run(w);
                // Lets calls that were queued by the way arrive before the records are read.
                QCoreApplication::processEvents();
                const QString row = way.entry->Key + QStringLiteral(" by ") + way.path;
                bool said = false;
                for (const auto& box : m_messages->shown)
                    said = said || (box.kind == ui::MessageKind::Error && box.text.contains(QStringLiteral("Недостаточно прав")));
                // Four things must hold without the right: nothing opened, nothing sent, the
                // refusal told exactly when SaysWhy() asks for it, and no box besides that one.
                // Two boxes for one refusal are a fault too.
                if (!granted && (!openers.opened.isEmpty() || s.f.server->requestCount() > 0
                                 || said != SaysWhy(way) || m_messages->shown.size() != (said ? 1 : 0)))
                    faults << row + QStringLiteral(" without its right: ") + openers.opened.join(u',');
                // Without this half, a way that never works at all would pass as well guarded.
                if (granted && (openers.opened.isEmpty() || s.f.server->requestCount() == 0))
                    faults << row + QStringLiteral(" with its right opens nothing");
            }
        }
        // Every guarded entry is walked at least by its command.
        QSet<const TMainEntry*> walked;
        // Compared by address with the table, so that an entry left out of WaysToGuardedEntries()
        // is found by its key.
        for (const TWay& way : ways)
            walked.insert(way.entry);
        for (const TMainEntry& e : MainEntries())
            if ((e.Kind == TEntryKind::Tab || e.Kind == TEntryKind::Dialog) && e.Command > 0)
                QVERIFY2(walked.contains(&e), qPrintable(e.Key));
        // Faults are gathered and printed together, because stopping at the first would hide which
        // other ways fail.
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" ways fail (above)")));
    }

    // A login replaces every open screen, also one that lives in a window of its own, and closes every other
    // window the previous login opened.
    void aNewLoginClosesTheScreensInWindowsOfTheirOwn()
    {
        Session s;
        s.LogIn({});
        // The window deletes itself when closed, so it is held by a QPointer, which becomes null
        // then; a plain pointer would be left pointing at nothing.
        QPointer<QWidget> window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Given the window as both its owner and its sheet, the screen is embedded, so it is the
        // window around it that must be closed.
        new TChildForm(window, window);
        window->show();
        auto* loose = new TChildForm(s.window.get());
        loose->show();
        // On the stack and without delete-on-close: closing only hides it, so it can still be
        // asked afterwards.
        QWidget other(nullptr, Qt::Window);   // no screen in it: it still holds what the previous login showed
        other.show();
        s.LogIn({});
        // Delete-on-close removes the window only when control is back in the event loop, hence
        // the repeated check.
        QTRY_VERIFY(!window);
        QVERIFY(loose->isHidden());
        QVERIFY(other.isHidden());
    }

    void aCancelledLoginChangesNothing()
    {
        Session s;
        TfmMain& w = *s.window;
        // Replaces the session's own handler with one that does what a user closing the login
        // dialog would.
        w.Authorize = [](QString&) { return false; };
        w.mMnInputClick();
        QVERIFY(!w.LoggedIn());
        QVERIFY(!w.tmrCrl->isActive());
        QVERIFY(!w.EntryAction(QStringLiteral("bnUsers"))->isEnabled());
    }

    void aTabScreenOpensOnceAndIsForgottenWhenClosed()
    {
        ScreenLog users, deposits;
        RegisterFake(QStringLiteral("TfmAdmListUsers"), users);
        RegisterFake(QStringLiteral("TfmPayDepositList"), deposits);
        Session s;
        TfmMain& w = *s.window;
        s.LogIn({73401, 73402, 73311, 53311});

        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
        // Another tab is made current first, so the second command has to bring the screen back
        // and not just leave it in front.
        w.pgCtrlMain->setCurrentWidget(w.tsHello);
        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
        QCOMPARE(users.created, 1);
        QVERIFY(TabVisible(w, "tsAdmListUsers"));
        QCOMPARE(w.pgCtrlMain->currentIndex(), SheetIndex(w, "tsAdmListUsers"));
        TChildForm* screen = w.Screen(QStringLiteral("TfmAdmListUsers"));
        QVERIFY(screen && screen->AsChild() && !screen->isWindow());
        // The screen must know its sheet as its parent, because it is shown inside that tab and
        // not as a window.
        QCOMPARE(screen->TempParent(), w.Sheet(QStringLiteral("tsAdmListUsers")));

        // A new screen gets its fields; a second opening keeps the first screen and its fields.
        QVERIFY(w.Trigger(QStringLiteral("pmDepositAndCredit/Вклады")));
        // Two entries of the table lead to the same screen with different fields; the fields of
        // the one used first win.
        QVERIFY(w.Trigger(QStringLiteral("Операции/Депозиты и вклады/Список вкладов")));
        QCOMPARE(deposits.created, 1);
        QCOMPARE(deposits.args.first().value(QStringLiteral("FAdmin")).toBool(), true);

        w.pgCtrlMainClose(SheetIndex(w, "tsAdmListUsers"));
        QCOMPARE(users.closed, 1);
        QCOMPARE(users.destroyed, 1);
        QVERIFY(!TabVisible(w, "tsAdmListUsers"));
        // Closing a tab returns to the events sheet and not to a neighbouring tab.
        QCOMPARE(w.pgCtrlMain->currentWidget(), w.tsHello);
        // The window must drop its pointer to the closed screen, or the next opening would bring
        // forward a deleted one.
        QVERIFY(!w.Screen(QStringLiteral("TfmAdmListUsers")));
        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
        QCOMPARE(users.created, 2);
    }

    void theEventsTabCannotBeClosed()
    {
        ScreenLog users;
        RegisterFake(QStringLiteral("TfmAdmListUsers"), users);
        Session s;
        TfmMain& w = *s.window;
        s.LogIn({73401, 73402});
        w.pgCtrlMainClose(0);
        QVERIFY(TabVisible(w, "tsHello"));
        QCOMPARE(w.pgCtrlMain->currentWidget(), w.tsHello);
        // Which side the close button stands on depends on the style, so the right side is asked
        // first and then the left; null means the tab has none.
        auto closeButton = [&w](int index) {
            QWidget* b = w.pgCtrlMain->tabBar()->tabButton(index, QTabBar::RightSide);
            return b ? b : w.pgCtrlMain->tabBar()->tabButton(index, QTabBar::LeftSide);
        };
        // Both "no button" and "a hidden button" satisfy the rule, as the user can press neither.
        QVERIFY(!closeButton(0) || closeButton(0)->isHidden());
        // Only the active tab other than "События" offers its close button.
        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
        const int users_ = SheetIndex(w, "tsAdmListUsers");
        QVERIFY(closeButton(users_) && !closeButton(users_)->isHidden());
        QVERIFY(!closeButton(SheetIndex(w, "tsOpZenk")) || closeButton(SheetIndex(w, "tsOpZenk"))->isHidden());
    }

    void aNewLoginClosesEveryScreen()
    {
        ScreenLog users, fin, zenk;
        RegisterFake(QStringLiteral("TfmAdmListUsers"), users);
        RegisterFake(QStringLiteral("TfmFinStOnline"), fin);
        RegisterFake(QStringLiteral("TfmOpZenk"), zenk);
        Session s;
        TfmMain& w = *s.window;
        s.LogIn({73401, 73402, 41011, 12331});
        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
        w.pgCtrlMain->setCurrentIndex(SheetIndex(w, "tsFinStOnline"));   // created when its sheet is shown
        QCOMPARE(fin.created, 1);
        w.pgCtrlMain->setCurrentIndex(SheetIndex(w, "tsOpZenk"));
        QCOMPARE(zenk.created, 1);

        s.LogIn({73401, 73402, 41011, 12331});
        // A screen opened by a command is closed, so its close handler runs; the screens of the
        // standing tabs are deleted without a close event, so their `closed` stays 0.
        QCOMPARE(users.closed, 1);     // its close handler ran
        QCOMPARE(users.destroyed, 1);
        QCOMPARE(fin.closed, 0);       // freed at once
        QCOMPARE(fin.destroyed, 1);
        QCOMPARE(zenk.destroyed, 1);
        QVERIFY(!TabVisible(w, "tsAdmListUsers"));
        // The standing tabs stay in the row although their screens are gone; the tab of the user
        // list disappears with its screen.
        QVERIFY(TabVisible(w, "tsFinStOnline") && TabVisible(w, "tsOpZenk"));
        QCOMPARE(w.pgCtrlMain->currentWidget(), w.tsHello);
        QCOMPARE(w.spID->text(), QStringLiteral("ID: 1002"));

        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
        QCOMPARE(users.created, 2);
        w.pgCtrlMain->setCurrentIndex(SheetIndex(w, "tsFinStOnline"));
        // Showing the sheet again makes a new screen for the new user.
        QCOMPARE(fin.created, 2);
    }

    void hotKeysFollowTheScreenAndNeverOutliveIt()
    {
        ScreenLog users;
        RegisterFake(QStringLiteral("TfmAdmListUsers"), users, true);
        Session s;
        TfmMain& w = *s.window;
        s.LogIn({73401, 73402});
        // With no screen open the hot key falls to the main window itself, which only writes a
        // line into the log.
        w.StepOneExecute();
        QVERIFY(ReadLog().contains(QStringLiteral("Main : Ctrl + Alt + T")));
        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Список пользователей")));
        w.pgCtrlMain->setCurrentWidget(w.tsHello);
        // The events sheet is in front, yet the key goes to the screen opened last: the hand-over
        // follows the opened screen and not the current tab.
        w.StepOneExecute();
        QCOMPARE(users.hotKeyOne, 1);
        w.pgCtrlMainClose(SheetIndex(w, "tsAdmListUsers"));
        dmApi->Log()->WriteInfo(QStringLiteral("between"));   // the log drops a line equal to the last
        w.StepOneExecute();
        QCOMPARE(users.hotKeyOne, 1);
        // One line from before the screen was opened and one from after it was closed; none from
        // the press that the screen took.
        QCOMPARE(ReadLog().count(QStringLiteral("Main : Ctrl + Alt + T")), 2);
    }

    void readNewsNumbersAreJoinedAndForgottenAtLogin()
    {
        Session s;
        TfmMain& w = *s.window;
        s.LogIn({});
        w.JvScrollMaxBand1Expand(12);
        w.JvScrollMaxBand1Expand(15);
        // Joined with a comma and without a space, in the order in which they were read.
        QCOMPARE(w.ReadedMessages(), QStringLiteral("12,15"));
        s.LogIn({});
        QCOMPARE(w.ReadedMessages(), QString());
    }

    void workersStartOnTheirScheduleOnlyWhenProvided()
    {
        QList<TInformerParams> informers;
        int crlRuns = 0;
        Openers().SetThreadInformer([&informers](const TInformerParams& p) { informers << p; });
        Openers().SetThreadCRL([&crlRuns] {
            // The second run throws, to show that the timer's handler catches the error and logs
            // it, so that it does not escape into the event loop.
            if (++crlRuns == 2)
                throw std::runtime_error("no thread");
        });
        Session s;
        TfmMain& w = *s.window;
        w.btnShowInformatorClick();   // nobody logged in: nothing starts
        // The worker starts with a delay, so its absence can be judged only after waiting a
        // little.
        QTest::qWait(30);
        QVERIFY(informers.isEmpty());

        s.LogIn({89021});
        QTRY_COMPARE(informers.size(), 1);
        QVERIFY(!w.btnShowInformator->isEnabled());   // the worker enables it again
        QCOMPARE(informers.first().ReadedMessages, QString());
        QVERIFY(informers.first().OnlyNew);
        QCOMPARE(informers.first().UserKey, dmApi->UserKey);
        // The callback the worker gets leads back to the window's list of read news.
        informers.first().BandExpand(7);
        QCOMPARE(w.ReadedMessages(), QStringLiteral("7"));

        QVERIFY(w.tmrCrl->isActive());
        w.tmrCrlTimer();
        w.tmrCrlTimer();
        QCOMPARE(crlRuns, 2);
        QVERIFY(ReadLog().contains(QStringLiteral("tmrCrlTimer: no thread")));

        // Without workers the refresh leaves the button alone.
        Openers().Clear();
        w.btnShowInformator->setEnabled(true);
        w.btnShowInformatorClick();
        QVERIFY(w.btnShowInformator->isEnabled());
    }

    void theIdIsCopiedOnlyWhileLoggedIn()
    {
        Session s;
        TfmMain& w = *s.window;
        // A known text in the clipboard shows that the first click left it alone, which an empty
        // clipboard would not prove.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        w.ID1Click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        s.LogIn({});
        w.ID1Click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1001"));
    }

    void handlerErrorsAreShownAndSilentAbortsAreNot()
    {
        Openers().RegisterDialog(QStringLiteral("TfmSecOneKey"),
                                 [](QWidget*, const TOpenArgs&) -> bool { throw std::runtime_error("сбой диалога"); });
        // The return type is written out because the body has no return statement: Abort() leaves
        // it by an exception.
        Openers().RegisterDialog(QStringLiteral("TfmSecWeb"), [](QWidget*, const TOpenArgs&) -> bool { Abort(); });
        Session s;
        TfmMain& w = *s.window;
        s.LogIn({24032, 24503});
        // Trigger is true although the dialog threw: the command was allowed and run, and the
        // error has been shown already.
        QVERIFY(w.Trigger(QStringLiteral("pmSetup/Одноразовые ключи администратора")));
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QCOMPARE(m_messages->lastText(), QStringLiteral("сбой диалога"));
        QVERIFY(w.Trigger(QStringLiteral("pmSetup/Доступ в Web-кабинет")));
        // Still one box: an abort ends the command without telling the user anything.
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(w.Trigger(QStringLiteral("Пин-коды/Статистика продаж")));
        QCOMPARE(m_messages->lastText(), QStringLiteral("Код не реализован"));
        QVERIFY(w.isVisible() == false && w.LoggedIn());
    }

    void dialogsReceiveTheirFields()
    {
        QList<TOpenArgs> seen;
        // One recorder for all three dialogs; the items of `seen` follow the order of the triggers
        // below, so the indexes in the checks depend on that order.
        auto record = [&seen](QWidget*, const TOpenArgs& args) {
            seen << args;
            return false;
        };
        Openers().RegisterDialog(QStringLiteral("TfmSubCorrOver"), record);
        Openers().RegisterDialog(QStringLiteral("TfmRegDealer"), record);
        Openers().RegisterDialog(QStringLiteral("TfmRegSubdealer"), record);
        ScreenLog history;
        RegisterFake(QStringLiteral("TfmHistoryBalance"), history);
        Session s;
        TfmMain& w = *s.window;
        const QDateTime now(QDate(2026, 12, 14), QTime(10, 0));
        w.SetClock([now] { return now; });
        s.LogIn({79069, 42172});
        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Списание овердрафта")));
        QVERIFY(w.Trigger(QStringLiteral("Администрирование/Принудительное списание овердрафта")));
        QVERIFY(w.Trigger(QStringLiteral("Регистрация/Регистрация в качестве дилера/Дилер по денежным переводам")));
        QVERIFY(w.Trigger(QStringLiteral("pmUsers/Регистрация юридического лица или ИП")));
        QCOMPARE(seen.size(), 4);
        // The first two triggers open the same dialog and differ only in this field, which comes
        // from the table entry.
        QCOMPARE(seen[0].value(QStringLiteral("admin")).toBool(), false);
        QCOMPARE(seen[1].value(QStringLiteral("admin")).toBool(), true);
        QCOMPARE(seen[2].value(QStringLiteral("CodeGroup")).toInt(), 316);
        QCOMPARE(seen[3].value(QStringLiteral("FSubdealer")).toBool(), true);
        QVERIFY(seen[3].contains(QStringLiteral("FRegServer")));

        QVERIFY(w.Trigger(QStringLiteral("pmUsers/История баланса")));
        // The period is worked out when the command runs, from the window's clock: with the clock
        // at 14 December 10:00 it begins on 7 December 10:00.
        QCOMPARE(history.args.first().value(QStringLiteral("dtpBegin")).toDateTime(), now.addDays(-7));
        QCOMPARE(history.args.first().value(QStringLiteral("dtpEnd")).toDateTime(), now);
    }

    void clockText_data()
    {
        QTest::addColumn<double>("difference");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("shiftMs");
        QTest::newRow("no login") << 0.0 << QString() << qint64(0);
        // The difference counts in days and is subtracted: 0.125 of a day is three hours, so the
        // shift is minus three hours. In the next row -0.5 gives plus twelve, and 10:00:05 becomes
        // 22:00:05.
        QTest::newRow("server three hours behind") << 0.125 << QStringLiteral("В Москве: ") << qint64(-3 * 3600000);
        QTest::newRow("server ahead") << -0.5 << QStringLiteral("В Москве: ") << qint64(12 * 3600000);
    }
    void clockText()
    {
        QFETCH(double, difference);
        QFETCH(QString, prefix);
        QFETCH(qint64, shiftMs);
        const QDateTime now(QDate(2026, 12, 14), QTime(10, 0, 5));
        QCOMPARE(ClockText(now, difference), prefix + DefaultDateTimeText(now.addMSecs(shiftMs)));
        QVERIFY(DefaultDateTimeText(now).contains(QStringLiteral("10:00:05")));

        Session s;
        TfmMain& w = *s.window;
        w.SetClock([now] { return now; });
        dmApi->TimeDifference = difference;
        w.TimerTimeTimer();
        // The window adds the locale of the program's language to the same function, so its text
        // is compared with a call that is given that locale.
        QCOMPARE(w.spDateTime->text(), ClockText(now, difference, LanguageLocale(dmApi->ConfigKRV->Main->Lang())));
    }

    void logCleanup_data()
    {
        QTest::addColumn<bool>("saveLogs");
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("gone");
        const QStringList none;
        // The clock stands at 14 December. 7 December is exactly seven days back and goes, 8
        // December stays; the limit itself counts as due.
        QTest::newRow("week") << true << int(spWeek) << QStringList{"2026-12-07", "2026-11-01"};
        // Within a month 7 December stays and only 1 November goes.
        QTest::newRow("month") << true << int(spMonth) << QStringList{"2026-11-01"};
        QTest::newRow("all kept") << true << int(spAll) << none;
        QTest::newRow("nothing stored") << true << int(spNone) << none;
        // With logging switched off the period no longer counts: all dated folders go, today's
        // too.
        QTest::newRow("logs off") << false << int(spWeek)
                                  << QStringList{"2026-12-14", "2026-12-08", "2026-12-07", "2026-11-01"};
    }
    void logCleanup()
    {
        QFETCH(bool, saveLogs);
        QFETCH(int, period);
        QFETCH(QStringList, gone);
        QTemporaryDir tmp;
        const QDir root(tmp.filePath(QStringLiteral("Logs")));
        QDir().mkpath(root.path());
        const QStringList dated{"2026-12-14", "2026-12-08", "2026-12-07", "2026-11-01"};
        for (const QString& day : dated)
            MakeDayFolder(root, day, {QStringLiteral("Brevanto.log"), QStringLiteral("Informator.log")});
        // Never ours: a dated folder holding something else, names that are no dates, a file, a link.
        MakeDayFolder(root, QStringLiteral("2026-10-01"), {QStringLiteral("Brevanto.log"), QStringLiteral("notes.txt")});
        MakeDayFolder(root, QStringLiteral("2026-13-01"), {QStringLiteral("Brevanto.log")});
        MakeDayFolder(root, QStringLiteral("archive"), {QStringLiteral("Brevanto.log")});
        // A date as its name is not enough: an ordinary file must be left alone.
        QFile(root.filePath(QStringLiteral("2026-09-01"))).open(QIODevice::WriteOnly);
        QTemporaryDir outside;
        MakeDayFolder(QDir(outside.path()), QStringLiteral("keep"), {QStringLiteral("Brevanto.log")});
        // Following the link would delete logs outside the root, so its target is checked at the
        // end.
        QFile::link(outside.filePath(QStringLiteral("keep")), root.filePath(QStringLiteral("2026-08-01")));

        // The enum travels through the test data as an int and is turned back here. The day is
        // passed in, so the result does not depend on when the test runs.
        ClearLogs(root.path() + u'/', saveLogs, TStoragePeriodType(period), QDateTime(QDate(2026, 12, 14), QTime(10, 0)),
                  nullptr);

        QVERIFY(root.exists());
        for (const QString& day : dated)
            QVERIFY2(root.exists(day) != gone.contains(day), qPrintable(day));
        QVERIFY(root.exists(QStringLiteral("2026-10-01/notes.txt")));
        // Our file leaves a foreign folder exactly when the folder's day is due.
        QCOMPARE(root.exists(QStringLiteral("2026-10-01/Brevanto.log")), saveLogs && (period == spAll || period == spNone));
        QVERIFY(root.exists(QStringLiteral("2026-13-01/Brevanto.log")));
        QVERIFY(root.exists(QStringLiteral("archive/Brevanto.log")));
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("2026-09-01"))).isFile());
        QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("keep/Brevanto.log"))));
    }

    void aLogRootThatCannotBeEnteredIsReported()
    {
        QTemporaryDir tmp;
        TThreadLog log(tmp.filePath(QStringLiteral("Brevanto.log")));
        const QString missing = tmp.filePath(QStringLiteral("nowhere"));
        ClearLogs(missing, true, spWeek, QDateTime::currentDateTime(), &log);
        ClearLogs(missing, false, spWeek, QDateTime::currentDateTime(), &log);
        log.Flush();
        QFile f(log.CurrentFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Two calls leave the message in the log once, and the folder is named with a slash added
        // at its end.
        QCOMPARE(text.count(QStringLiteral("Не удается очистить каталог: \r") + missing + u'/'), 1);
        // The cleaning must not make the folder it was asked to empty.
        QVERIFY(!QFileInfo::exists(missing));
    }

    void theWindowCleansItsOwnLogFolder()
    {
        Session s;
        TfmMain& w = *s.window;
        dmApi->ConfigKRV->Main->SetSaveLogs(true);
        dmApi->ConfigKRV->Main->SetStoragelPeriod(spWeek);
        const QDir root(dmApi->LogDir());
        // Years in the past, so it is due whatever the real date; the window uses its own clock
        // here.
        MakeDayFolder(root, QStringLiteral("2020-01-01"), {QStringLiteral("Brevanto.log")});
        w.TimerClearLogsTimer();
        QVERIFY(!root.exists(QStringLiteral("2020-01-01")));
        QVERIFY(root.exists());
        // 21600000 ms is six hours; the timer of the next check has the same interval.
        QCOMPARE(w.TimerClearLogs->interval(), 21600000);
        QVERIFY(w.TimerClearLogs->isActive());
        QCOMPARE(w.tmrCrl->interval(), 21600000);
    }

    void foldersThatCannotBeMadeAreShownAndTheStartGoesOn()
    {
        testsupport::ServiceFixture f;
        // Ordinary files take the names of two folders the window wants to make, so that making
        // them fails.
        QFile(PathData() + QStringLiteral("Registers")).open(QIODevice::WriteOnly);
        QTemporaryDir temp;
        QFile(temp.filePath(QStringLiteral("Ulvenor"))).open(QIODevice::WriteOnly);
        const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray oldTemp = qgetenv("TMPDIR");
        // Qt takes the temporary folder from this variable, so the window made below looks for its
        // folders in the prepared one.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        {
            TfmMain w;
            // One box for each failed folder. A folder beneath one that has just failed gives no
            // third box.
            QCOMPARE(m_messages->shown.size(), 2);   // "Ulvenor/Oruma-Brevanto" is not tried
            QVERIFY(m_messages->shown[0].text.startsWith(QStringLiteral("Cant create dir: ") + PathData()
                                                         + QStringLiteral("Registers. Error code: ")));
            QVERIFY(m_messages->shown[1].text.startsWith(QStringLiteral("Cant create dir: ") + temp.path()));
            QVERIFY(!m_messages->shown[1].text.contains(QStringLiteral("Oruma-Brevanto")));
        }
        // Put back exactly as it was: a variable that was not set must be removed and not left
        // empty.
        if (hadTemp)
            qputenv("TMPDIR", oldTemp);
        else
            qunsetenv("TMPDIR");
        m_messages->shown.clear();
        // The start goes on normally with a usable temporary folder; the nested folder that was
        // not tried before is now made.
        TfmMain w;
        QVERIFY(m_messages->shown.size() == 1);   // only "Registers", which is still a file
        QVERIFY(QFileInfo(QDir::tempPath() + QStringLiteral("/Ulvenor/Oruma-Brevanto")).isDir());
    }

    void checkAndFixDirectoryMakesEveryMissingParent()
    {
        QTemporaryDir tmp;
        // Starts with an old text to show that a success clears the error and does not just leave
        // it.
        QString error = QStringLiteral("old");
        const QString deep = tmp.filePath(QStringLiteral("a/b/c"));
        QVERIFY(uEncashmentBackupUtils::CheckAndFixDirectory(deep, error));
        QVERIFY(error.isEmpty() && QFileInfo(deep).isDir());
        // A folder that already exists is a success, so the call can be repeated at each start.
        QVERIFY(uEncashmentBackupUtils::CheckAndFixDirectory(deep, error));
        QFile(tmp.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
        QVERIFY(!uEncashmentBackupUtils::CheckAndFixDirectory(tmp.filePath(QStringLiteral("file/sub")), error));
        QVERIFY(error.startsWith(QStringLiteral("Cant create dir: ") + tmp.filePath(QStringLiteral("file/sub"))
                                 + QStringLiteral(". Error code: ")));
    }

    void theStartRunsInOrderAndStopsOnAFolderFailure()
    {
        QTemporaryDir program, appData;
        testsupport::SeedLanguageFiles(program.filePath(QStringLiteral("Template/LANG")));
        {
            TApplicationStart start(program.path() + u'/', appData.path());
            QVERIFY(start.Start());
            // The order is part of the contract: folders come before anything that writes into
            // them, and the main window exists before the service object.
            QCOMPARE(start.Steps(), (QStringList{"folders", "splash", "main window", "service object", "splash closed"}));
            QVERIFY(start.MainWindow() && start.Service() && dmApi == start.Service());
            // Start() only builds the window; showing it is left to ShowMain().
            QVERIFY(!start.MainWindow()->isVisible());
            QVERIFY(QFileInfo(PathData() + QStringLiteral("Registers")).isDir());
            // The splash may still exist among the top-level windows, but it must no longer be
            // visible.
            for (QWidget* top : QApplication::topLevelWidgets())
                QVERIFY(!qobject_cast<TfmStartForm*>(top) || !top->isVisible());
            // The about box shows the release line the start set, not an empty one.
            TfmAbout about;
            about.PrepareShowing();
            QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblRights"))->text(),
                     QStringLiteral("г.Москва, Июль 2023г."));
        }
        // The end of the start object takes the service with it, and the global pointer must not
        // be left pointing at it.
        QCOMPARE(dmApi, nullptr);
        QVERIFY(m_messages->shown.isEmpty());

        // The data folder cannot be made: a file stands where its parent should be.
        QTemporaryDir blockedData;
        QFile blocker(blockedData.filePath(QStringLiteral("Zentavo")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TApplicationStart failing(program.path() + u'/', blockedData.path());
        QVERIFY(!failing.Start());
        // A failed folder step is not recorded, and nothing after it is begun: no splash, no
        // window, no service.
        QCOMPARE(failing.Steps(), QStringList());
        QVERIFY(!failing.MainWindow());
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
    }

    void theSplashShowsTheVersion()
    {
        QCOMPARE(VersionText(ParseVersion(QStringLiteral("1.2.18.831"))), QStringLiteral("Версия: 1.2.18.831"));
        // A part that is no number and parts that are missing both count as 0, so "2.x" reads as
        // 2.0.0.0.
        QCOMPARE(VersionText(ParseVersion(QStringLiteral("2.x"))), QStringLiteral("Версия: 2.0.0.0"));
        TfmStartForm splash;
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.size(), QSize(595, 441));
        splash.show();
        QCOMPARE(splash.lblVersion->text(), ProgramVersionText());
        // Checked against the version the build was given as well, since the line before would
        // also pass if both texts were wrong alike.
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Версия: ") + QStringLiteral(BREVANTO_VERSION));
    }

    void anEmbeddedScreenFillsItsSheetAndAnOrdinaryOneIsAWindow()
    {
        QWidget owner;
        QWidget sheet(&owner);
        sheet.resize(400, 300);
        // Passing a sheet makes the form a child that fills it; without one, as for `window`
        // below, the same class makes a window of its own.
        TChildForm embedded(&owner, &sheet);
        owner.show();
        sheet.show();
        QVERIFY(embedded.AsChild() && !embedded.isWindow());
        sheet.resize(500, 320);
        // The form follows the sheet's new size through an event, so the size may arrive a little
        // later.
        QTRY_COMPARE(embedded.size(), QSize(500, 320));
        TChildForm window(&owner);
        QVERIFY(!window.AsChild() && window.isWindow());
        QVERIFY(window.CanChange());
    }
};

BREVANTO_QTEST(TestMainWindow)

} // namespace tst_MainWindow

#include "tst_MainWindow.moc"
