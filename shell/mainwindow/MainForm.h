#pragma once

#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainTimers.h"
#include "shell/mainwindow/SheetTabs.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

// The program's main window: the toolbar with its drop-down menus, the tabbed work area and the status bar.
// Every control comes from the command table (shell/mainwindow/MainEntries.h) and is enabled by one rule: the access
// by command number, and for a screen or dialog of another subsystem, that its opener is registered.
// Its creation needs no service object; everything that reads the settings runs when it is first shown.
class TfmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    // The login dialog: true when a session was opened, with the server's display text. The program's own
    // login by default; tests put theirs here.
    std::function<bool(QString& ServerText)> Authorize;
    void SetClock(TMainClock clock);

    int NextWizard() const { return FNextWizard; }
    void SetNextWizard(int value) { FNextWizard = value; }
    QString ReadedMessages() const { return FReadedMessages; }
    QString GetReadedMessages() const { return FReadedMessages; }
    QString ApplicationTitle() const { return FApplicationTitle; }
    bool LoggedIn() const { return FLoggedIn; }

    // Runs the command as its control would (visible or not); false when there is no such command or it is
    // not available now.
    bool Trigger(const QString& key);
    // Whether the command may run now: the access rule and, for another subsystem's screen, its opener.
    bool EntryAvailable(const QString& key) const;
    // The visible control of a command; null for one without a control.
    QAction* EntryAction(const QString& key) const;
    // A toolbar button's drop-down, with its items.
    QMenu* Menu(const QString& name) const;
    QWidget* Sheet(const QString& name) const { return FSheets.value(name); }
    // The live screen of a screen class; null while none exists.
    TChildForm* Screen(const QString& className) const { return FScreens.value(className); }

    // Handlers.
    void mMnInputClick();
    void pgCtrlMainChange(int index);
    void pgCtrlMainClose(int index);
    void AllFormNil();
    void SetGlobalLang(const QString& code);
    void ShowUserInterface();
    // After a skin change: the language file and the skin's colours applied to the window again; the access
    // rule keeps every control's state.
    void ReapplyInterface();
    // The menu of the toolbar buttons that do not fit (shown by the toolbar's extension button).
    void ShowToolbarOverflow();
    QMenu* ToolbarOverflow() const { return FOverflowMenu; }
    void CreateImagePanel();
    // The feed of the previous login gone: no band, every indicator hidden at rest with its designed hint.
    void ClearNotifications();
    void DoTerminate();
    void JvScrollMaxBand1Expand(int number);
    void btnShowInformatorClick();
    // How long "Обновить" waits for the notifications before it offers to cancel the request.
    int InformerPatienceMs = 10000;
    // Whether a notifications request is still out.
    bool InformerWaiting() const { return FInformerWaiting; }
    void btnImgClick();
    void ID1Click();
    void StepOneExecute();
    void StepTwoExecute();
    void TimerTimeTimer();
    void tmrInformatorTimer();
    void tmrFirstTimer();
    void tmrCrlTimer();
    void TimerClearLogsTimer();
    // Enables toolbar buttons, menu items and tabs for the current user key (none before a login).
    void ApplyAccess();
    // "Меню/Интерфейс транзакций" is enabled once a service provider has been registered or saved.
    void EnableTransactInterface();
    bool TransactInterfaceEnabled() const { return FTransactInterface; }

    QToolBar* sPanelBrevanto = nullptr;
    TSheetTabs* pgCtrlMain = nullptr;
    QWidget* tsHello = nullptr;
    QWidget* TabDef = nullptr;
    QSplitter* splHello = nullptr;
    QWidget* pnlInformator = nullptr;
    QScrollArea* ScrollMaxNews = nullptr;
    QPushButton* btnShowInformator = nullptr;
    QCheckBox* chkOnlyNew = nullptr;
    QToolButton* btnInformatorSetup = nullptr;
    QWidget* WebBrowserMain = nullptr;
    QToolButton* btnTabList = nullptr;
    QStatusBar* RzStatusBar = nullptr;
    QWidget* spImages = nullptr;
    QLabel* spID = nullptr;
    QLabel* spServer = nullptr;
    QLabel* spUserName = nullptr;
    QLabel* spDateTime = nullptr;
    QMenu* pmID = nullptr;
    QAction* StepOne = nullptr;
    QAction* StepTwo = nullptr;
    QTimer* TimerTime = nullptr;
    QTimer* tmrInformator = nullptr;
    QTimer* tmrFirst = nullptr;
    QTimer* tmrCrl = nullptr;
    QTimer* TimerClearLogs = nullptr;
    QLabel* FGifMessages = nullptr;
    QLabel* FGifNew = nullptr;
    QLabel* FGifMoney = nullptr;
    QStringList FInformatorNumList;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void BuildToolbar();
    // Puts a drop-down's items into it, once.
    void FillMenu(QMenu* menu) const;
    void BuildTabs();
    void BuildHello(QWidget* sheet);
    void BuildStatusBar();
    void CreateFolders();

    // Runs a handler; the silent abort ends it quietly, any other error goes to the error box.
    void Guard(const std::function<void()>& handler);
    void RunEntry(const TMainEntry& entry);
    void OpenScreen(const TMainEntry& entry);
    TChildForm* CreateScreen(const QString& className, QWidget* sheet, const TOpenArgs& args);
    TOpenArgs ArgsFor(const TMainEntry& entry) const;
    bool IsLive(const TMainEntry& entry) const;
    void ShowSheet(QWidget* sheet);
    // Every screen embedded in the sheet: closed (its close handlers run) or freed at once.
    void DiscardScreens(QWidget* sheet, bool runCloseHandlers);
    void ForgetScreen(TChildForm* screen);
    void UpdateCloseButtons();
    // No screen of the sheet is in the middle of something that its close would cut off.
    bool ScreensCanChange(QWidget* sheet) const;
    // Every screen of the sheet that cannot change now ends what holds it when the tab is closed.
    bool ScreensStopForClose(QWidget* sheet) const;
    // Closes the sheets whose close waited for their screens to stop, once they have.
    void CloseStoppedSheets();
    void UpdatePlaceholder(QWidget* sheet);
    void BindHotKeys(TChildForm* screen);
    // Closes every screen that lives in a window of its own (a login replaces every open screen).
    void CloseDetachedScreens();
    void OpenSite(const TMainEntry& entry);
    void OpenLogFolder();
    // Makes the next visible, enabled sheet in that direction active (past the last to the first when
    // `wrap`); false when there is none.
    bool WalkTabs(int step, bool wrap);
    QString CurrentTitleTail() const;
    // The language file's texts on the window itself, its title kept once a user is logged in.
    void ApplyOwnLanguage();
    void WriteLog(const QString& text, bool error) const;

    TMainClock FClock;
    int FNextWizard = 0;
    QString FReadedMessages;
    // The notifications request the panel waits for; an earlier one's result is dropped.
    void InformerIdle();
    quint64 FInformerRequest = 0;
    bool FInformerWaiting = false;
    QString FInformerCaption;   // the button's caption (of the language file) while it shows the wait
    QString FApplicationTitle;
    bool FShown = false;
    bool FLoggedIn = false;
    bool FTransactInterface = false;
    QHash<QString, QAction*> FActions;   // entry key -> its visible control
    QHash<QString, QMenu*> FMenus;
    struct TPendingItem
    {
        QAction* Action = nullptr;
        bool SeparatorBefore = false;
    };
    mutable QHash<QMenu*, QList<TPendingItem>> FPendingItems;   // the items of a drop-down not yet opened
    QHash<QString, QWidget*> FSheets;
    QHash<QWidget*, QLabel*> FPlaceholders;
    QHash<QString, QPointer<TChildForm>> FScreens;   // screen class -> its one live instance
    QPointer<TChildForm> FHotKeyScreen;
    QList<QPointer<QWidget>> FCloseAfterStop;   // sheets closed while their screens were stopping
    QMenu* FOverflowMenu = nullptr;
    QToolButton* FOverflowButton = nullptr;
};

// The program's main window while it exists.
extern TfmMain* fmMain;
