/*
 * Builds the main window's toolbar, drop-down menus, tab sheets and status bar from the command
 * and sheet tables, and runs the commands. A command goes from its control through Trigger, which
 * checks it and wraps it in Guard, to RunEntry, which acts on the entry's kind. Screens are made
 * on demand through the opener registry, live as children of a sheet and are remembered by class
 * name in FScreens; closing a tab hides its sheet and deletes its screens. The session's user key
 * decides access, and a successful login clears the previous user's screens and news. A request
 * counter lets late answers of the news worker be told from the current one.
 */
#include "shell/mainwindow/MainForm.h"

#include "core/Abort.h"
#include "core/ThreadLog.h"
#include "core/channel/OlderCMD.h"
#include "core/channel/SessionStamp.h"
#include "core/local/ConfigKRV.h"
#include "core/local/LangFile.h"
#include "core/local/UserFolders.h"
#include "core/service/AccessHelpers.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/IniFile.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/Skins.h"
#include "shell/ScreenRight.h"
#include "shell/login/Authorization.h"
#include "shell/login/LoginWindows.h"
#include "shell/mainwindow/EncashmentBackupUtils.h"
#include "shell/mainwindow/EventsTabMark.h"
#include "shell/mainwindow/FontPreload.h"
#include "shell/mainwindow/QtTranslation.h"
#include "shell/mainwindow/SitePages.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStandardPaths>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

// Set by the constructor and cleared by the destructor, but only while it still points to the
// window being destroyed, so a window made later keeps its own pointer.
TfmMain* fmMain = nullptr;

namespace {

// 6 * 60 * 60 * 1000 ms. It is the interval of tmrCrl and TimerClearLogs.
constexpr int kSixHours = 21600000;
// The property that keeps an indicator's designed hint for the next login.
constexpr char kDesignedHint[] = "designedHint";

// Without a desktop that names an icon theme, the common freedesktop theme still serves. It has to be the theme
// itself (a fallback theme is only asked below one that is set), and where the platform names no folders either,
// the freedesktop ones. A theme's icon is read at the size drawn, when drawn; the style's own reads every size of
// an icon the moment it is made.
void UseFreedesktopIconTheme()
{
    // hicolor is the freedesktop fallback theme that the others inherit from, so finding it, or no
    // name, counts as no theme chosen. A desktop that names any other theme is left as it is.
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    // The platform's own folders stay in front and the freedesktop ones are appended without
    // duplicates, so an Adwaita the platform already knows is found first.
    QStringList folders = QIcon::themeSearchPaths();
    QStringList freedesktop{QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        freedesktop << data + QStringLiteral("/icons");
    for (const QString& f : freedesktop)
        if (!folders.contains(f))
            folders << f;
    const QString adwaita = QStringLiteral("Adwaita");
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QLatin1Char('/') + adwaita + QStringLiteral("/index.theme"))) {
            // The paths are set before the name, so that the theme is looked up in the extended
            // list. When no folder holds Adwaita's index.theme, neither is changed and ThemeIcon
            // falls back on the style's icons.
            QIcon::setThemeSearchPaths(folders);
            QIcon::setThemeName(adwaita);
            return;
        }
}

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback)
{
    // The comma expression runs the theme search once, at the first icon asked for, and stores
    // true; later calls skip it. The search has to come before hasThemeIcon, which would otherwise
    // answer for the theme that was set before.
    static const bool themeSet = (UseFreedesktopIconTheme(), true);
    Q_UNUSED(themeSet);
    const QString themed = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(themed))
        return QIcon::fromTheme(themed);
    return QApplication::style()->standardIcon(fallback);
}

// Finds the button's row by its object name. A name missing from the table gets a null icon, and
// the button then shows its caption alone.
QIcon ButtonIcon(const QString& name)
{
    struct Row { const char* button; const char* theme; QStyle::StandardPixmap fallback; };
    static const Row rows[] = {
        {"bnLogin", "dialog-password", QStyle::SP_DialogYesButton},
        {"bnRegistry", "document-send", QStyle::SP_ArrowRight},
        {"bnUsers", "system-users", QStyle::SP_DirHomeIcon},
        {"bnSubs", "preferences-system", QStyle::SP_FileDialogDetailedView},
        {"bnATMs", "computer", QStyle::SP_ComputerIcon},
        {"bnCards", "media-removable", QStyle::SP_DriveHDIcon},
        {"bnPayments", "accessories-calculator", QStyle::SP_FileDialogContentsView},
        {"sSpeedButton1", "x-office-address-book", QStyle::SP_DirOpenIcon},
        {"bnReports", "x-office-spreadsheet", QStyle::SP_FileDialogListView},
        {"bnOptions", "preferences-other", QStyle::SP_FileDialogInfoView},
        {"bnExit", "application-exit", QStyle::SP_DialogCloseButton},
    };
    for (const Row& r : rows)
        if (name == QLatin1String(r.button))
            return ThemeIcon(r.theme, r.fallback);
    return {};
}

// A status-bar pane: the designed width is the least, and a longer text (an ID, a server name with its port)
// widens it instead of being cut.
class TPaneLabel : public QLabel
{
public:
    TPaneLabel(const QString& text, int least, QWidget* parent) : QLabel(text, parent), FLeast(least) {}
    QSize sizeHint() const override { return Widen(QLabel::sizeHint()); }
    // The minimum equals the preferred size, so a crowded status bar cannot squeeze the pane below
    // its text.
    QSize minimumSizeHint() const override { return Widen(QLabel::sizeHint()); }

private:
    // Takes the larger of the text's width and the designed one: with a least width of 125, a text
    // needing 90 gives 125 and a text needing 210 gives 210. A least width of 0 leaves the text's
    // own width.
    QSize Widen(QSize size) const
    {
        size.setWidth(qMax(size.width(), FLeast));
        return size;
    }
    int FLeast;
};

// A notification indicator drawn with a theme icon: its picture is read when the indicator first shows, since at
// login all three are hidden and most sessions show few of them.
class TIconIndicator : public QLabel
{
public:
    TIconIndicator(const char* icon, QStyle::StandardPixmap fallback, QWidget* parent)
        : QLabel(parent), FIcon(icon), FFallback(fallback)
    {
    }
    // Fixed, since CreateImagePanel calls adjustSize before the picture is loaded; the size of a
    // label still empty would put the next indicator in the wrong place.
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    // The null check loads the picture at the first show and reuses it later. It is set before the
    // base class handles the event.
    void showEvent(QShowEvent* event) override
    {
        if (pixmap().isNull())
            setPixmap(ThemeIcon(FIcon, FFallback).pixmap(kSize, kSize));
        QLabel::showEvent(event);
    }

private:
    static constexpr int kSize = 16;
    // The pointer is kept, not the text, so the name must outlive the indicator; CreateImagePanel
    // passes string literals.
    const char* FIcon;
    QStyle::StandardPixmap FFallback;
};

} // namespace

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent)
{
    // The global pointer and the clock are set before FormCreate, so that whatever runs during the
    // build finds both ready.
    fmMain = this;
    FClock = [] { return QDateTime::currentDateTime(); };
    FormCreate();
}

TfmMain::~TfmMain()
{
    // The screens still in their tabs go with the window; their close handlers do not run.
    if (fmMain == this)
        fmMain = nullptr;
    // Deleting a child takes it out of its parent's list, so spImages does not delete the
    // indicators again. Before the first login the pointers are null, and delete does nothing.
    delete FGifMessages;
    delete FGifNew;
    delete FGifMoney;
}

// An empty function brings the system clock back. FClock can therefore be called without a check
// in ArgsFor and in the timer handlers.
void TfmMain::SetClock(TMainClock clock)
{
    FClock = clock ? std::move(clock) : TMainClock([] { return QDateTime::currentDateTime(); });
}

// ---- Creation -------------------------------------------------------------------------------------------

void TfmMain::FormCreate()
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("Административный модуль Процессингового центра Ulvenor"));
    setMinimumSize(624, 400);
    PreloadFontDatabase();

    // The controls must exist before ApplyAccess below: it walks the actions in FActions and the
    // sheets of pgCtrlMain. The connections further down need the tab control as well.
    BuildToolbar();
    BuildTabs();
    BuildStatusBar();

    // StepOne and StepTwo have no visible control. Adding them to the window is what makes their
    // shortcuts work, and what they do depends on the screen bound by BindHotKeys.
    StepOne = new QAction(QStringLiteral("StepOne"), this);
    StepOne->setObjectName(QStringLiteral("StepOne"));
    StepOne->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    connect(StepOne, &QAction::triggered, this, [this] { Guard([this] { StepOneExecute(); }); });
    addAction(StepOne);
    StepTwo = new QAction(QStringLiteral("StepTwo"), this);
    StepTwo->setObjectName(QStringLiteral("StepTwo"));
    StepTwo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    connect(StepTwo, &QAction::triggered, this, [this] { Guard([this] { StepTwoExecute(); }); });
    addAction(StepTwo);

    // Makes a timer owned by the window without starting it. The tick is a member function called
    // inside Guard, so a std::exception thrown in it ends in a message instead of leaving through
    // Qt's event loop.
    auto makeTimer = [this](const char* name, int interval, bool singleShot, void (TfmMain::*tick)()) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        t->setSingleShot(singleShot);
        connect(t, &QTimer::timeout, this, [this, tick] { Guard([this, tick] { (this->*tick)(); }); });
        return t;
    };
    TimerTime = makeTimer("TimerTime", 1000, false, &TfmMain::TimerTimeTimer);
    tmrInformator = makeTimer("tmrInformator", 300000, false, &TfmMain::tmrInformatorTimer);
    tmrFirst = makeTimer("tmrFirst", 1000, false, &TfmMain::tmrFirstTimer);
    tmrCrl = makeTimer("tmrCrl", kSixHours, false, &TfmMain::tmrCrlTimer);
    TimerClearLogs = makeTimer("TimerClearLogs", kSixHours, false, &TfmMain::TimerClearLogsTimer);
    // These three run from the start. tmrFirst waits for FormShow and tmrCrl for the first login.
    // The news timer may tick every five minutes before a login too: btnShowInformatorClick
    // returns when there is no user key.
    TimerTime->start();
    tmrInformator->start();
    TimerClearLogs->start();

    ApplyAccess();
    // Openers may be registered after the window is built. The signal repeats the access pass, so
    // that their commands lose the "not yet available" hint and become usable.
    connect(&Openers(), &TOpenerRegistry::Changed, this, &TfmMain::ApplyAccess);

    // Only the three standing tabs are shown; the last two wait for a login.
    TabDef = tsHello;
    for (const char* name : {"tsOpZenk", "tsFinStOnline"})
        pgCtrlMain->SetSheetVisible(FSheets.value(QString::fromLatin1(name)), true);
    // The first tabs are shown and chosen before currentChanged is connected; otherwise this could
    // run pgCtrlMainChange, which creates screens for some sheets.
    pgCtrlMain->setCurrentWidget(tsHello);
    connect(pgCtrlMain, &QTabWidget::currentChanged, this,
            [this](int index) { Guard([this, index] { pgCtrlMainChange(index); }); });
    connect(pgCtrlMain, &QTabWidget::tabCloseRequested, this,
            [this](int index) { Guard([this, index] { pgCtrlMainClose(index); }); });
    // Called by hand, since the signal that normally leads to it was not connected during the
    // steps above.
    UpdateCloseButtons();

    FNextWizard = 0;
    CreateFolders();
}

void TfmMain::BuildToolbar()
{
    sPanelBrevanto = new QToolBar(this);
    sPanelBrevanto->setObjectName(QStringLiteral("sPanelBrevanto"));
    sPanelBrevanto->setMovable(false);
    sPanelBrevanto->setFloatable(false);
    sPanelBrevanto->setIconSize(QSize(48, 48));
    sPanelBrevanto->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    sPanelBrevanto->setFixedHeight(88);
    // Without this a right click on the toolbar would reach the main window's standard menu, from
    // which a toolbar can be hidden.
    sPanelBrevanto->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, sPanelBrevanto);

    // The drop-down menus first, so that the buttons can carry them. An item chosen in a drop-down runs once
    // the menu has closed and its button is back at rest: a dialog it opens would otherwise run inside the
    // menu's own loop, with the button drawn pressed behind it.
    const auto menuClosing = std::make_shared<bool>(false);
    for (const TMainEntry& e : MainEntries()) {
        // A hidden menu gets no QMenu. The loop below then finds none in FMenus for the items
        // under it and skips them too.
        if (e.Kind != TEntryKind::Menu || !e.Visible)
            continue;
        auto* menu = new QMenu(this);
        menu->setObjectName(e.Opener);
        menu->setToolTipsVisible(true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillMenu(menu); });
        // The flag holds from the menu's hiding until the next pass of the event loop, which
        // covers the triggered signal of the item just clicked. That item is run by a zero timer;
        // a shortcut pressed with no menu closing finds the flag false and runs at once.
        connect(menu, &QMenu::aboutToHide, this, [this, menuClosing] {
            *menuClosing = true;
            QTimer::singleShot(0, this, [menuClosing] { *menuClosing = false; });
        });
        FMenus.insert(e.Opener, menu);
    }
    for (const TMainEntry& e : MainEntries()) {
        if (!e.Visible || e.Parent.isEmpty())
            continue;
        QMenu* menu = FMenus.value(e.Parent);
        if (!menu)
            continue;
        // Into the menu when it first drops down; the item itself is there from the start for its shortcut,
        // its access state and the language file.
        auto* a = new QAction(e.Caption, menu);
        // Kept with its separator flag until FillMenu takes it. The action is already a child of
        // the menu, so it has an owner while it waits.
        FPendingItems[menu].append({a, e.Has(efSeparatorBefore)});
        a->setObjectName(e.Name);
        // The number travels with the action: ApplyAccess reads it back from there to decide the
        // enabled state.
        SetCommandNumber(a, e.Command);
        if (!e.Shortcut.isEmpty()) {
            a->setShortcut(QKeySequence(e.Shortcut));
            addAction(a);   // the shortcut works while the menu is closed
        }
        // The handler keeps a copy of the key and Trigger looks the entry up again, so
        // availability is judged at the moment of the click.
        const QString key = e.Key;
        connect(a, &QAction::triggered, this, [this, key, menuClosing] {
            if (*menuClosing)
                QTimer::singleShot(0, this, [this, key] { Trigger(key); });
            else
                Trigger(key);
        });
        FActions.insert(e.Key, a);
    }

    // The two lists go together by index: the separator placed after dividersAfter[i] is named
    // dividerNames[i]. "bnSubs", for instance, is at index 1, so the line after it becomes
    // "sSpeedButton2". A button added to one list needs its partner in the other.
    const QStringList dividersAfter{QStringLiteral("bnLogin"), QStringLiteral("bnSubs"),
                                    QStringLiteral("sSpeedButton1")};
    const QStringList dividerNames{QStringLiteral("bnSeparatorBrevanto1"), QStringLiteral("sSpeedButton2"),
                                   QStringLiteral("bnSeparatorBrevanto2")};
    // The second pass makes the buttons themselves, the entries without a parent. It follows the
    // menu pass because a Menu button needs its QMenu ready.
    for (const TMainEntry& e : MainEntries()) {
        if (!e.Visible || !e.Parent.isEmpty())
            continue;
        auto* a = new QAction(ButtonIcon(e.Name), e.Caption, this);
        a->setObjectName(e.Name);
        SetCommandNumber(a, e.Command);
        a->setToolTip(e.Hint.isEmpty() ? e.Caption : e.Hint);
        sPanelBrevanto->addAction(a);
        // The toolbar makes the tool button for an action on its own. The action carries the
        // entry's name, so the button gets that name with "Button" added and the two can be told
        // apart by findChild.
        if (auto* button = qobject_cast<QToolButton*>(sPanelBrevanto->widgetForAction(a))) {
            button->setObjectName(e.Name + QStringLiteral("Button"));
            button->setMinimumHeight(83);
            if (e.Kind == TEntryKind::Menu) {
                // The menu is there: the first loop made one for every visible entry of kind Menu,
                // under the same Opener.
                button->setMenu(FMenus.value(e.Opener));
                button->setPopupMode(QToolButton::InstantPopup);
                // The menu took the mouse, so the button never heard it leave: it would stay drawn raised.
                connect(FMenus.value(e.Opener), &QMenu::aboutToHide, button, [button] {
                    QTimer::singleShot(0, button, [button] {
                        if (button->rect().contains(button->mapFromGlobal(QCursor::pos())))
                            return;
                        // QWidget::underMouse reads this attribute, so it is cleared before the
                        // Leave event and the repaint. With the pointer still over the button the
                        // function has returned above, and the raised look stays.
                        button->setAttribute(Qt::WA_UnderMouse, false);
                        QEvent leave(QEvent::Leave);
                        QCoreApplication::sendEvent(button, &leave);
                        button->update();
                    });
                });
            }
        }
        if (e.Kind != TEntryKind::Menu) {
            const QString key = e.Key;
            connect(a, &QAction::triggered, this, [this, key] { Trigger(key); });
        } else {
            // A menu button runs no command of its own. It remembers its menu's name, from which
            // ShowToolbarOverflow builds a submenu when the button does not fit.
            a->setProperty("dropDown", e.Opener);
        }
        FActions.insert(e.Key, a);
        const int divider = dividersAfter.indexOf(e.Name);
        if (divider >= 0)
            sPanelBrevanto->addSeparator()->setObjectName(dividerNames.at(divider));
    }

    // Buttons that do not fit (a narrow window, a large scale) go behind the toolbar's extension button;
    // it drops down a menu of them, since the toolbar's own expansion cannot grow past its fixed height.
    FOverflowMenu = new QMenu(this);
    FOverflowMenu->setObjectName(QStringLiteral("pmToolbarOverflow"));
    FOverflowMenu->setToolTipsVisible(true);
    // Qt's internal name for the extension button. If a Qt build has no such child the pointer is
    // null, no filter is installed, and ShowToolbarOverflow returns before its popup.
    FOverflowButton = sPanelBrevanto->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    if (FOverflowButton)
        FOverflowButton->installEventFilter(this);
}

// Moves the waiting items into the menu. take() also removes them from the waiting list, so a
// second call adds nothing. A separator is put in only when something stands before it: items A, B
// with the flag, and C give A, a line, B, C, while a flag on A would draw no line at the top.
void TfmMain::FillMenu(QMenu* menu) const
{
    const QList<TPendingItem> items = FPendingItems.take(menu);
    for (const TPendingItem& item : items) {
        if (item.SeparatorBefore && !menu->actions().isEmpty())
            menu->addSeparator();
        menu->addAction(item.Action);
    }
}

// Fills the menu before handing it out, so a caller sees its items even if it has not dropped down
// yet. A name without a menu gives null, which ShowToolbarOverflow uses to tell a plain button
// from a drop-down.
QMenu* TfmMain::Menu(const QString& name) const
{
    QMenu* menu = FMenus.value(name);
    if (menu)
        FillMenu(menu);
    return menu;
}

void TfmMain::ShowToolbarOverflow()
{
    // clear() removes the actions but not the submenus made by addMenu, which are children of the
    // overflow menu and would pile up with each press. Deferring their deletion lets events under
    // way finish first. The toolbar's own actions survive clear(), since the window owns them.
    for (QMenu* sub : FOverflowMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    FOverflowMenu->clear();
    bool pendingSeparator = false;
    for (QAction* a : sPanelBrevanto->actions()) {
        QWidget* w = sPanelBrevanto->widgetForAction(a);
        if (!a->isVisible() || !w || !w->isHidden())
            continue;   // shown on the toolbar itself
        if (a->isSeparator()) {
            // A separator is only remembered here and drawn when another button follows. So there
            // is no line at the top, none at the end, and two dividers in a row give one.
            pendingSeparator = !FOverflowMenu->isEmpty();
            continue;
        }
        if (pendingSeparator)
            FOverflowMenu->addSeparator();
        pendingSeparator = false;
        if (QMenu* dropDown = Menu(a->property("dropDown").toString())) {
            QMenu* sub = FOverflowMenu->addMenu(a->icon(), a->text());
            sub->setObjectName(a->objectName() + QStringLiteral("Overflow"));
            sub->setToolTipsVisible(true);
            // The submenu shows the same QAction objects as the toolbar's menu, so states, tips
            // and handlers are shared. The submenu's own menuAction is new, which is why the
            // button's state and tip are copied to it below.
            sub->addActions(dropDown->actions());
            sub->menuAction()->setEnabled(a->isEnabled());
            sub->menuAction()->setToolTip(a->toolTip());
        } else {
            FOverflowMenu->addAction(a);
        }
    }
    if (FOverflowMenu->isEmpty() || !FOverflowButton)
        return;
    FOverflowMenu->popup(FOverflowButton->mapToGlobal(QPoint(0, FOverflowButton->height())));
}

// Makes the next visible and enabled tab in the direction of step current and returns true. At
// most count - 1 tabs are tried, so the search ends before it comes back to the starting one.
// Without wrap it gives up at the first or last tab; false means the current tab is unchanged.
bool TfmMain::WalkTabs(int step, bool wrap)
{
    // Hidden sheets are not there for the user: the keyboard passes over them as over disabled ones.
    const int count = pgCtrlMain->count();
    int index = pgCtrlMain->currentIndex();
    for (int pass = 1; pass < count; ++pass) {
        index += step;
        if (!wrap && (index < 0 || index >= count))
            return false;
        // Adding count keeps the left side non-negative, as -1 % 5 is -1 in C++. With 5 tabs, a
        // step back from 0 gives (-1 + 5) % 5 = 4 and a step forward from 4 gives (5 + 5) % 5 = 0.
        index = (index + count) % count;
        if (pgCtrlMain->isTabVisible(index) && pgCtrlMain->isTabEnabled(index)) {
            pgCtrlMain->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

void TfmMain::BuildTabs()
{
    pgCtrlMain = new TSheetTabs(this);
    pgCtrlMain->setObjectName(QStringLiteral("pgCtrlMain"));
    pgCtrlMain->setTabsClosable(true);
    pgCtrlMain->setMovable(false);
    pgCtrlMain->setUsesScrollButtons(true);
    pgCtrlMain->setDocumentMode(false);
    pgCtrlMain->installEventFilter(this);   // the keyboard's walk over the sheets
    // The tab bar handles arrow keys by itself when it has the focus, so it needs the filter as
    // well as the tab control.
    pgCtrlMain->tabBar()->installEventFilter(this);
    setCentralWidget(pgCtrlMain);

    const QIcon listIcon = ThemeIcon("x-office-document", QStyle::SP_FileDialogListView);
    // Each sheet is made here once and kept in FSheets by name. Opening and closing tabs later
    // changes only visibility and contents, so code may hold on to a sheet pointer between the
    // two. tsHello alone is filled and shown at once.
    for (const TSheetDef& s : MainSheets()) {
        auto* sheet = new QWidget();
        sheet->setObjectName(s.Name);
        SetCommandNumber(sheet, s.Command);
        FSheets.insert(s.Name, sheet);
        if (s.Name == QLatin1String("tsHello")) {
            tsHello = sheet;
            auto* layout = new QVBoxLayout(sheet);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            BuildHello(sheet);
            pgCtrlMain->addTab(sheet, ThemeIcon("dialog-information", QStyle::SP_MessageBoxInformation), s.Caption);
            continue;
        }
        // Its page is made when it is first shown (UpdatePlaceholder).
        pgCtrlMain->AddHiddenSheet(sheet, listIcon, s.Caption);
    }

    btnTabList = new QToolButton(pgCtrlMain);
    btnTabList->setObjectName(QStringLiteral("btnTabList"));
    btnTabList->setArrowType(Qt::DownArrow);
    btnTabList->setAutoRaise(true);
    btnTabList->setPopupMode(QToolButton::InstantPopup);
    auto* tabsMenu = new QMenu(btnTabList);
    btnTabList->setMenu(tabsMenu);
    // Rebuilt at every drop-down, so it reflects the tabs visible, enabled and current at that
    // moment.
    connect(tabsMenu, &QMenu::aboutToShow, this, [this, tabsMenu] {
        tabsMenu->clear();
        for (int i = 0; i < pgCtrlMain->count(); ++i) {
            if (!pgCtrlMain->isTabVisible(i))
                continue;
            QAction* a = tabsMenu->addAction(pgCtrlMain->tabText(i));
            a->setEnabled(pgCtrlMain->isTabEnabled(i));
            a->setCheckable(true);
            a->setChecked(i == pgCtrlMain->currentIndex());
            // The handler keeps the sheet rather than its index, so the item leads to the right
            // tab whatever its position is when clicked.
            QWidget* sheet = pgCtrlMain->widget(i);
            connect(a, &QAction::triggered, this, [this, sheet] { pgCtrlMain->setCurrentWidget(sheet); });
        }
    });
    pgCtrlMain->setCornerWidget(btnTabList, Qt::TopRightCorner);
    new TEventsTabMark(pgCtrlMain, tsHello);
}

void TfmMain::BuildHello(QWidget* sheet)
{
    sheet->setAutoFillBackground(true);
    QPalette pal = sheet->palette();
    pal.setColor(QPalette::Window, Qt::white);
    sheet->setPalette(pal);

    splHello = new QSplitter(Qt::Vertical, sheet);
    splHello->setObjectName(QStringLiteral("splHello"));
    sheet->layout()->addWidget(splHello);

    pnlInformator = new QWidget(splHello);
    pnlInformator->setObjectName(QStringLiteral("pnlInformator"));
    auto* row = new QHBoxLayout(pnlInformator);
    row->setContentsMargins(2, 2, 2, 2);
    ScrollMaxNews = new QScrollArea(pnlInformator);
    ScrollMaxNews->setObjectName(QStringLiteral("ScrollMaxNews"));
    ScrollMaxNews->setWidgetResizable(true);
    auto* bands = new QWidget();
    bands->setObjectName(QStringLiteral("ScrollMaxNewsBands"));
    auto* bandsLayout = new QVBoxLayout(bands);
    bandsLayout->setContentsMargins(0, 0, 0, 0);
    bandsLayout->addStretch();
    ScrollMaxNews->setWidget(bands);
    row->addWidget(ScrollMaxNews, 1);

    auto* side = new QWidget(pnlInformator);
    side->setObjectName(QStringLiteral("pnlInformatorControls"));
    side->setFixedWidth(161);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 2, 2, 2);
    auto* caption = new QLabel(QStringLiteral("Управление уведомлениями"), side);
    caption->setObjectName(QStringLiteral("lblInformator"));
    caption->setWordWrap(true);
    sideLayout->addWidget(caption);
    btnShowInformator = new QPushButton(QStringLiteral("Обновить"), side);
    btnShowInformator->setObjectName(QStringLiteral("btnShowInformator"));
    // One button with two roles. btnShowInformatorClick disables it while a request runs, and it
    // becomes clickable again during the wait when the patience timer turns it into "Отменить". A
    // click that finds FInformerWaiting set is therefore a cancel.
    connect(btnShowInformator, &QPushButton::clicked, this, [this] {
        Guard([this] {
            if (!FInformerWaiting) {
                btnShowInformatorClick();
                return;
            }
            // Cancelled: whatever the silent server still sends is dropped; "Обновить" asks again.
            ++FInformerRequest;
            InformerIdle();
        });
    });
    sideLayout->addWidget(btnShowInformator);
    chkOnlyNew = new QCheckBox(QStringLiteral("Только новые"), side);
    chkOnlyNew->setObjectName(QStringLiteral("chkOnlyNew"));
    chkOnlyNew->setChecked(true);
    sideLayout->addWidget(chkOnlyNew);
    btnInformatorSetup = new QToolButton(side);
    btnInformatorSetup->setObjectName(QStringLiteral("btnInformatorSetup"));
    btnInformatorSetup->setToolTip(QStringLiteral("Настройка уведомлений"));
    btnInformatorSetup->hide();
    sideLayout->addWidget(btnInformatorSetup);
    sideLayout->addStretch();
    row->addWidget(side);
    // The whole panel stays disabled until mMnInputClick enables it after a successful login.
    pnlInformator->setEnabled(false);

    // Nothing loads a page here, so the feed takes the tab and the empty area starts collapsed.
    WebBrowserMain = new QWidget(splHello);
    WebBrowserMain->setObjectName(QStringLiteral("WebBrowserMain"));
    splHello->setStretchFactor(0, 1);
    splHello->setStretchFactor(1, 0);
    splHello->setSizes({600, 0});
}

void TfmMain::BuildStatusBar()
{
    RzStatusBar = new QStatusBar(this);
    RzStatusBar->setObjectName(QStringLiteral("RzStatusBar"));
    setStatusBar(RzStatusBar);

    spImages = new QWidget(RzStatusBar);
    spImages->setObjectName(QStringLiteral("spImages"));
    spImages->setFixedWidth(3);
    RzStatusBar->addWidget(spImages);

    // Makes a framed pane whose width argument is its least width; a pane with 0, such as
    // spUserName, relies on its stretch factor to take the space left over.
    auto pane = [this](const char* name, int width, const QString& text) {
        auto* label = new TPaneLabel(text, width, RzStatusBar);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        return label;
    };
    // The built-in text is replaced by the language file's message in FormShow and by the key's ID
    // at login.
    spID = pane("spID", 125, QStringLiteral("Вход не выполнен"));
    spID->setContextMenuPolicy(Qt::CustomContextMenu);
    RzStatusBar->addWidget(spID);
    spServer = pane("spServer", 150, QString());
    RzStatusBar->addWidget(spServer);
    spUserName = pane("spUserName", 0, QString());
    RzStatusBar->addWidget(spUserName, 1);
    spDateTime = pane("spDateTime", 180, QString());
    spDateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RzStatusBar->addPermanentWidget(spDateTime);

    pmID = new QMenu(this);
    pmID->setObjectName(QStringLiteral("pmID"));
    QAction* copy = pmID->addAction(QStringLiteral("Копировать ID в буфер обмена"));
    copy->setObjectName(QStringLiteral("ID1"));
    connect(copy, &QAction::triggered, this, [this] { Guard([this] { ID1Click(); }); });
    connect(spID, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // pmIDPopup: the menu only while a user is logged in.
        if (FLoggedIn)
            pmID->popup(spID->mapToGlobal(pos));
    });
}

void TfmMain::CreateFolders()
{
    // No log exists yet: a failure is only shown.
    QString error;
    // The two folder trees are independent: a failure here is shown and the temporary folders are
    // still tried. The inner temporary folder is attempted only when its parent is in order, so
    // one cause does not bring two messages.
    if (!uEncashmentBackupUtils::CheckAndFixDirectory(PathData() + QStringLiteral("Registers"), error))
        ShowError(error);
    const QString temp = GetTempDir() + QStringLiteral("Ulvenor");
    if (!uEncashmentBackupUtils::CheckAndFixDirectory(temp, error))
        ShowError(error);
    else if (!uEncashmentBackupUtils::CheckAndFixDirectory(temp + QStringLiteral("/Oruma-Brevanto"), error))
        ShowError(error);
}

// ---- Showing --------------------------------------------------------------------------------------------

void TfmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt sends show events again when the window is hidden and shown or restored. FShown is set
    // before FormShow runs, so its work is started once even if it throws.
    if (FShown)
        return;
    FShown = true;
    Guard([this] { FormShow(); });
}

void TfmMain::FormShow()
{
    // The skin comes first because ShowUserInterface reads the application's palette. An unknown
    // skin or a missing Qt translation is only logged, and the window still opens.
    if (dmApi && dmApi->ConfigKRV) {
        // The stored skin comes back as the settings dialog shows it; a name no longer known leaves none.
        const QString skin = dmApi->ConfigKRV->Color->SkinName();
        if (!skin.isEmpty() && !ui::SkinManager::Apply(skin))
            WriteLog(QStringLiteral("Скин не найден: ") + skin, true);
        QString err;
        if (!InstallQtTranslation(dmApi->ConfigKRV->Main->Lang(), err))
            WriteLog(err, true);
        dmApi->SetFormLang(this);
        ShowUserInterface();
    }
    // Taken after SetFormLang, so the stored title has the language file's caption.
    FApplicationTitle = windowTitle() + CurrentTitleTail();
    if (dmApi)
        spID->setText(dmApi->LangMsg.GetMessage(QStringLiteral("message776")));
    tmrFirst->start();
}

// The last 21 characters of the stored title while a user is logged in, nothing before that.
// QString::right returns the whole string when it is not longer than that.
QString TfmMain::CurrentTitleTail() const
{
    return FLoggedIn ? FApplicationTitle.right(21) : QString();
}

// Needs dmApi: both callers, ReapplyInterface and SetGlobalLang, check it first. The title is
// saved before SetFormLang because that call may replace it.
void TfmMain::ApplyOwnLanguage()
{
    // The language file's caption is the window's title before a login only; after it the title names the user.
    const QString title = windowTitle();
    dmApi->SetFormLang(this);
    if (FLoggedIn)
        setWindowTitle(title);
}

void TfmMain::ReapplyInterface()
{
    if (!dmApi)
        return;
    ApplyOwnLanguage();
    ShowUserInterface();
    // The language file's texts came back; the access rule decides the states and hints again.
    ApplyAccess();
}

void TfmMain::ShowUserInterface()
{
    // The news list follows the skin's colours only while a skin is active.
    if (!ui::SkinManager::Active()) {
        // An empty palette sets no colour of its own, so the list goes back to the inherited ones
        // and colours left by an earlier skin disappear.
        ScrollMaxNews->setPalette(QPalette());
        return;
    }
    const QPalette pal = QApplication::palette();
    QPalette news = ScrollMaxNews->palette();
    // Only the background and text roles are taken over; the other roles keep what the list's
    // palette already had.
    news.setColor(QPalette::Window, pal.color(QPalette::Window));
    news.setColor(QPalette::WindowText, pal.color(QPalette::WindowText));
    ScrollMaxNews->setPalette(news);
}

// ---- Access ---------------------------------------------------------------------------------------------

bool TfmMain::IsLive(const TMainEntry& e) const
{
    // Only screens and dialogs depend on an opener being registered. RunEntry deals with the other
    // kinds itself, so they count as live, a menu included, whatever its items are.
    switch (e.Kind) {
    case TEntryKind::Tab:
        return Openers().HasScreen(e.Opener);
    case TEntryKind::Dialog:
        return Openers().HasDialog(e.Opener);
    default:
        return true;
    }
}

namespace {

// Looks the sheet up by its object name, which BuildTabs took from the same table. Null for any
// other widget; the argument itself must not be null.
const TSheetDef* SheetDefOf(const QWidget* sheet)
{
    for (const TSheetDef& def : MainSheets())
        if (def.Name == sheet->objectName())
            return &def;
    return nullptr;
}

// What the key lacks to open the sheet; empty when nothing.
QString SheetRefusal(const QWidget* sheet)
{
    const TSheetDef* def = SheetDefOf(sheet);
    if (!def)
        return MissingCommand(sheet->objectName(), CommandNumber(sheet));
    // Either of the sheet's two numbers is enough to open it, but a refusal names the main one,
    // Command, together with the sheet's caption.
    return SheetGranted(*def, SessionUserKey()) ? QString() : MissingCommand(def->Caption, def->Command);
}

} // namespace

// Sets the state of every control from two conditions: the key grants its number, and its opener
// is registered. It can be repeated at any time, and has to be after a login, a change in the
// registry or a reloaded language file, which can bring back texts it had replaced.
void TfmMain::ApplyAccess()
{
    const IUserKey* key = SessionUserKey();
    for (const TMainEntry& e : MainEntries()) {
        QAction* a = FActions.value(e.Key);
        if (!a)
            continue;
        const bool live = IsLive(e);
        a->setEnabled(IsEnable(CommandNumber(a), key) && live);
        // The tip of a live item is its own (built in, or from the language file): only the hint of an item
        // not yet available replaces it for a while.
        const QString notYet = NotYetAvailableHint();
        if (live) {
            // The saved tip is put back only if the temporary hint is still showing. A live item
            // with a tip of its own, perhaps freshly set by the language file, is left alone.
            if (a->toolTip() == notYet)
                a->setToolTip(a->property("liveTip").toString());
            a->setStatusTip(QString());
        } else {
            // On a second pass over an item still not available the tip is already the hint.
            // Saving it then would overwrite the real tip in "liveTip", and the item would show
            // the hint even after becoming live.
            if (a->toolTip() != notYet)
                a->setProperty("liveTip", a->toolTip());
            a->setToolTip(notYet);
            a->setStatusTip(notYet);
        }
    }
    for (const QPointer<QWidget>& sheet : pgCtrlMain->Sheets())
        pgCtrlMain->SetSheetEnabled(sheet, SheetRefusal(sheet).isEmpty());
}

void TfmMain::EnableTransactInterface()
{
    FTransactInterface = true;
    if (QAction* a = FActions.value(QStringLiteral("Меню/Интерфейс транзакций")))
        a->setEnabled(true);
}

// Judges by the command table and not by the control's state, so it also answers for entries that
// have no visible control. An unknown key gives false.
bool TfmMain::EntryAvailable(const QString& key) const
{
    const TMainEntry* e = FindMainEntry(key);
    return e && IsEnable(e->Command, SessionUserKey()) && IsLive(*e);
}

QAction* TfmMain::EntryAction(const QString& key) const
{
    return FActions.value(key);
}

// True means the command was available and has been run, not that it succeeded: Guard reports its
// failures to the user and does not pass them on.
bool TfmMain::Trigger(const QString& key)
{
    const TMainEntry* e = FindMainEntry(key);
    if (!e || !EntryAvailable(key))
        return false;
    Guard([this, e] { RunEntry(*e); });
    return true;
}

void TfmMain::Guard(const std::function<void()>& handler)
{
    // An EAbort ends the operation quietly and any other std::exception becomes an error box. Its
    // text is read as UTF-8, which is what toStdString() produces where this window throws.
    // Exceptions not derived from std::exception pass through.
    try {
        handler();
    } catch (const EAbort&) {
        // The operation has told the user already.
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// ---- Commands -------------------------------------------------------------------------------------------

void TfmMain::RunEntry(const TMainEntry& e)
{
    // Every way to a command passes here (its control, its shortcut, the indicators, the other screens): without
    // its number the command does nothing, as its disabled control would.
    if (!IsEnable(e.Command, SessionUserKey()))
        return;
    switch (e.Kind) {
    case TEntryKind::Menu:
    case TEntryKind::Nothing:
        return;
    case TEntryKind::Tab:
        OpenScreen(e);
        return;
    case TEntryKind::Dialog: {
        // The host is set before the dialog opens, so that a dialog using the older command object
        // speaks to the server in the current settings. Without that object or the settings the
        // step is skipped and the dialog still opens.
        if (e.Has(efOlderServer) && dmApi && dmApi->GetCMD_() && dmApi->ConfigKRV)
            dmApi->GetCMD_()->ServerName = dmApi->ConfigKRV->Authorization->Host();
        // Trigger has checked this already, but btnImgClick calls RunEntry directly, so the
        // registry is asked again here.
        if (!Openers().HasDialog(e.Opener)) {
            ShowInfo(NotYetAvailableHint());
            return;
        }
        // The dialog runs first and its result is tested before the flag. Cancelling it therefore
        // leaves the current session alone even for an entry marked efLoginAfterOk.
        if (Openers().OpenDialog(e.Opener, this, ArgsFor(e)) && e.Has(efLoginAfterOk))
            mMnInputClick();
        return;
    }
    case TEntryKind::Login:
        mMnInputClick();
        return;
    case TEntryKind::Exit:
        close();
        return;
    case TEntryKind::LogFolder:
        OpenLogFolder();
        return;
    case TEntryKind::Site:
        OpenSite(e);
        return;
    case TEntryKind::TerminalInfo: {
        if (!dmApi)
            return;
        const TLangMessages& m = dmApi->LangMsg;
        ShowInfo(m.GetMessage(QStringLiteral("fill_with_terminal1")) + QStringLiteral("Ulvenor")
                 + m.GetMessage(QStringLiteral("fill_with_terminal2")));
        return;
    }
    case TEntryKind::AdminClient:
        if (dmApi && !dmApi->StartAdminClient())
            ShowError(QStringLiteral("Не удалось запустить программу управления терминалами"));
        return;
    case TEntryKind::NotImplemented:
        // Guard, through which the callers reach this function, catches it and shows the entry's
        // text as an error box.
        throw std::runtime_error(e.Args.value(QStringLiteral("text")).toString().toStdString());
    }
}

// Starts from a copy of the table's arguments and adds those known only at run time; an added
// value replaces a table value of the same name.
TOpenArgs TfmMain::ArgsFor(const TMainEntry& e) const
{
    TOpenArgs args = e.Args;
    if (e.Has(efPeriodWeek)) {
        // The clock is read once, so both ends come from the same moment: at 10:30 on the 15th the
        // period runs from 10:30 on the 8th to 10:30 on the 15th.
        const QDateTime now = FClock();
        args.insert(QStringLiteral("dtpBegin"), now.addDays(-7));
        args.insert(QStringLiteral("dtpEnd"), now);
    }
    if (e.Has(efRegistration) && dmApi) {
        if (dmApi->ConfigKRV)
            args.insert(QStringLiteral("FRegServer"), dmApi->ConfigKRV->Authorization->Host());
        args.insert(QStringLiteral("Caption"), dmApi->LangMsg.GetMessage(QStringLiteral("reg_ulvenor_user")));
        args.insert(QStringLiteral("lblCaption"), dmApi->LangMsg.GetMessage(QStringLiteral("reg_user")));
    }
    return args;
}

void TfmMain::OpenLogFolder()
{
    // Where the log is written: [Main] DirLogs when set, the data folder's Logs/ otherwise.
    const QString folder = dmApi ? dmApi->LogDir() : PathData() + QStringLiteral("Logs/");
    if (!QFileInfo(folder).isDir()) {
        ShowError(QStringLiteral("Папка логов не существует: ") + QDir::toNativeSeparators(folder));
        return;
    }
    if (!ui::desktop().openFolder(folder))
        ShowError(QStringLiteral("Не удалось открыть папку логов: ") + QDir::toNativeSeparators(folder));
}

void TfmMain::OpenSite(const TMainEntry& e)
{
    OpenSitePage(e.Args.value(QStringLiteral("site")).toString(), e.Args.value(QStringLiteral("path")).toString());
}


// Brings a screen up in its sheet: finds the sheet, checks the key, then reuses the remembered
// instance or makes one, and finally shows the tab. The tab is left alone when access is refused
// or no screen could be made. A sheet name missing from the table throws, and Guard reports it.
void TfmMain::OpenScreen(const TMainEntry& e)
{
    QWidget* sheet = FSheets.value(e.Sheet);
    if (!sheet)
        throw std::runtime_error(("Нет вкладки для \"" + e.Opener + "\"").toStdString());
    // A command numbered 0 may lead into a sheet the key keeps closed: it is neither made current nor filled.
    const QString missing = SheetRefusal(sheet);
    if (!missing.isEmpty()) {
        ShowError(missing);
        return;
    }
    // FScreens remembers one instance for a class name. The QPointer is null when that screen has
    // been destroyed meanwhile, and a new one is then made.
    QPointer<TChildForm> screen = FScreens.value(e.Opener);
    // A screen of the other kind is left in its sheet; this sheet gets its own.
    if (screen && e.Has(efNewPerSheet) && screen->TempParent() != sheet) {
        // The one this sheet made earlier is brought forward again rather than stacked with a twin.
        const QMetaObject* kind = screen->metaObject();
        screen = nullptr;
        // Example: the first screen is in sheet A and the entry for sheet B finds none there, so a
        // second is made and remembered. When A is asked for again, the remembered one is in B;
        // this search finds A's own and makes it the remembered one. Comparing meta-objects
        // demands exactly the same class, not a derived one.
        for (TChildForm* other : sheet->findChildren<TChildForm*>())
            if (other->metaObject() == kind && other->TempParent() == sheet) {
                screen = other;
                FScreens.insert(e.Opener, screen);
                break;
            }
    }
    // Two commands may open one screen in different sheets: the one instance is shown where it lives.
    if (screen && screen->TempParent() && FSheets.values().contains(screen->TempParent()))
        sheet = screen->TempParent();
    if (!screen) {
        // ArgsFor is evaluated only for a new screen; an existing one keeps the period and the
        // other arguments it was opened with.
        if (!CreateScreen(e.Opener, sheet, ArgsFor(e)))
            return;
    } else if (e.Has(efShowAgain)) {
        screen->show();
    }
    ShowSheet(sheet);
}


// Makes a screen as a child of the sheet, remembers it and shows it. Null means that nothing was
// added: the key refuses the sheet, the class is not registered, which the user is told, or the
// opener returned none. It does not select the tab; that is ShowSheet's part.
TChildForm* TfmMain::CreateScreen(const QString& className, QWidget* sheet, const TOpenArgs& args)
{
    // Nothing is made in a sheet the key keeps closed, however the sheet was reached.
    if (!SheetRefusal(sheet).isEmpty())
        return nullptr;
    if (!Openers().HasScreen(className)) {
        ShowInfo(NotYetAvailableHint());
        return nullptr;
    }
    TChildForm* screen = Openers().OpenScreen(className, this, sheet, args);
    if (!screen)
        return nullptr;
    FScreens.insert(className, screen);
    // A direct connection, so the close button follows at once when the screen becomes busy or
    // free. The one below can end in the deletion of this very screen, so it must wait until the
    // screen's own code has returned.
    connect(screen, &TChildForm::canChangeChanged, this, &TfmMain::UpdateCloseButtons);
    // Queued: the screen is still inside what it ended when it says so.
    connect(screen, &TChildForm::canChangeChanged, this, &TfmMain::CloseStoppedSheets, Qt::QueuedConnection);
    screen->show();
    // Called after the screen is in the sheet, so a placeholder label made earlier is hidden.
    UpdatePlaceholder(sheet);
    return screen;
}

void TfmMain::ShowSheet(QWidget* sheet)
{
    pgCtrlMain->SetSheetVisible(sheet, true);
    const int index = pgCtrlMain->indexOf(sheet);
    // setCurrentIndex sends no signal when the tab is already current, so the change handler is
    // called by hand in that case. In the other case the signal calls it.
    if (pgCtrlMain->currentIndex() == index)
        pgCtrlMainChange(index);
    else
        pgCtrlMain->setCurrentIndex(index);
    UpdateCloseButtons();
}

// Removes the screen from the map, and with it entries whose screen has already been destroyed.
// erase returns the next position, so the iterator moves on only when nothing was removed.
void TfmMain::ForgetScreen(TChildForm* screen)
{
    for (auto it = FScreens.begin(); it != FScreens.end();) {
        if (!it.value() || it.value() == screen)
            it = FScreens.erase(it);
        else
            ++it;
    }
}

void TfmMain::DiscardScreens(QWidget* sheet, bool runCloseHandlers)
{
    const QList<TChildForm*> screens = sheet->findChildren<TChildForm*>(Qt::FindDirectChildrenOnly);
    for (TChildForm* s : screens) {
        // A screen may delete itself while closing. The QPointer is then null and the delete below
        // does nothing; otherwise the screen is deleted whatever close() answered. It is forgotten
        // before either step, so code run by its close handler no longer finds it in FScreens.
        QPointer<TChildForm> screen(s);
        ForgetScreen(s);
        if (runCloseHandlers)
            screen->close();
        delete screen.data();
    }
    UpdatePlaceholder(sheet);
}

void TfmMain::UpdatePlaceholder(QWidget* sheet)
{
    if (!sheet || sheet == tsHello)
        return;
    // Direct children only: what counts is a screen placed in the sheet itself, not one nested
    // inside another screen.
    const bool hasScreen = sheet->findChild<TChildForm*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
    QLabel* placeholder = FPlaceholders.value(sheet);
    if (!placeholder) {
        // Made the first time the sheet's tab is shown without a screen in it.
        if (hasScreen || !pgCtrlMain->IsSheetVisible(sheet))
            return;
        QLayout* layout = sheet->layout();
        if (!layout) {
            layout = new QVBoxLayout(sheet);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        placeholder = new QLabel(NotYetAvailableHint(), sheet);
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setEnabled(false);
        layout->addWidget(placeholder);
        FPlaceholders.insert(sheet, placeholder);
    }
    // Once made, the label is kept and only switched: hidden while the sheet has a screen, shown
    // again when the last one is gone.
    placeholder->setVisible(!hasScreen);
}

// True when no screen in the sheet is busy. A null or empty sheet has nothing that could object,
// so it counts as free.
bool TfmMain::ScreensCanChange(QWidget* sheet) const
{
    if (!sheet)
        return true;
    for (TChildForm* s : sheet->findChildren<TChildForm*>(Qt::FindDirectChildrenOnly))
        if (!s->CanChange())
            return false;
    return true;
}

// True when each busy screen is able to end its run for a close. One that is not makes the answer
// false, and pgCtrlMainClose then asks none of them to stop, so no work is broken off for a tab
// that would stay open anyway.
bool TfmMain::ScreensStopForClose(QWidget* sheet) const
{
    if (!sheet)
        return false;
    for (TChildForm* s : sheet->findChildren<TChildForm*>(Qt::FindDirectChildrenOnly))
        if (!s->CanChange() && !s->StopsForClose())
            return false;
    return true;
}

void TfmMain::CloseStoppedSheets()
{
    // A copy is walked because pgCtrlMainClose removes the sheet from FCloseAfterStop. A sheet
    // with a screen still running stays in the list until the next signal.
    const QList<QPointer<QWidget>> pending = FCloseAfterStop;
    for (const QPointer<QWidget>& sheet : pending)
        if (sheet && ScreensCanChange(sheet))
            pgCtrlMainClose(pgCtrlMain->indexOf(sheet));
    // Drops the entries whose sheet has been destroyed, which have become null pointers.
    FCloseAfterStop.removeAll(QPointer<QWidget>());
}

void TfmMain::UpdateCloseButtons()
{
    QTabBar* bar = pgCtrlMain->tabBar();
    for (int i = 0; i < pgCtrlMain->count(); ++i) {
        // Only the current tab offers its close button, and tsHello has none. The button stays
        // visible but disabled while the sheet holds a busy screen that cannot stop for the close.
        const bool closable = i == pgCtrlMain->currentIndex() && pgCtrlMain->widget(i) != tsHello;
        const bool canClose = ScreensCanChange(pgCtrlMain->widget(i)) || ScreensStopForClose(pgCtrlMain->widget(i));
        // The style decides on which side of a tab the close button sits, so both are asked; the
        // side without one gives null.
        for (QTabBar::ButtonPosition side : {QTabBar::RightSide, QTabBar::LeftSide})
            if (QWidget* button = bar->tabButton(i, side)) {
                button->setVisible(closable);
                button->setEnabled(canClose);
            }
    }
}

// Only forgets the screens and deletes none. After a login DiscardScreens finds them through their
// sheets.
void TfmMain::AllFormNil()
{
    FScreens.clear();
}

// ---- Tabs -----------------------------------------------------------------------------------------------

void TfmMain::pgCtrlMainChange(int index)
{
    // The index is -1 when no tab is current, and widget() then gives null.
    QWidget* sheet = pgCtrlMain->widget(index);
    if (!sheet)
        return;
    // These three sheets make their screen when selected, not only through a command. HasScreen is
    // asked first because CreateScreen would otherwise show its "not yet available" box each time
    // the user passes the tab; the placeholder says so instead.
    const QString name = sheet->objectName();
    if (name == QLatin1String("tsFinStOnline") && !Screen(QStringLiteral("TfmFinStOnline"))
        && Openers().HasScreen(QStringLiteral("TfmFinStOnline")))
        CreateScreen(QStringLiteral("TfmFinStOnline"), sheet, {});
    else if (name == QLatin1String("tsPayterm") && !Screen(QStringLiteral("TfmListPayterm"))
             && Openers().HasScreen(QStringLiteral("TfmListPayterm")))
        CreateScreen(QStringLiteral("TfmListPayterm"), sheet, {{QStringLiteral("CodeGroup"), 313}});
    else if (name == QLatin1String("tsOpZenk") && !Screen(QStringLiteral("TfmOpZenk"))
             && Openers().HasScreen(QStringLiteral("TfmOpZenk")))
        CreateScreen(QStringLiteral("TfmOpZenk"), sheet, {});

    // The hidden hot keys follow the screen of the active tab when it offers actions for them.
    for (TChildForm* s : sheet->findChildren<TChildForm*>(Qt::FindDirectChildrenOnly)) {
        // The first screen offering an action for either hot key is bound. A tab whose screens
        // offer none leaves the earlier binding in force.
        if (s->HotKeyAction(TChildForm::THotKey::StepOne) || s->HotKeyAction(TChildForm::THotKey::StepTwo)) {
            BindHotKeys(s);
            break;
        }
    }
    UpdatePlaceholder(sheet);
    UpdateCloseButtons();
}

void TfmMain::pgCtrlMainClose(int index)
{
    QWidget* sheet = pgCtrlMain->widget(index);
    if (!sheet || sheet == tsHello)
        return;
    if (!ScreensCanChange(sheet)) {
        // A screen that can end its run for the close is asked to; the tab closes once it has stopped.
        if (!ScreensStopForClose(sheet))
            return;
        // A second click while the screens are stopping must not queue the sheet twice. It is
        // queued before the stop requests, so it is already in the list when a screen reports that
        // it has ended.
        if (!FCloseAfterStop.contains(sheet))
            FCloseAfterStop.append(sheet);
        for (TChildForm* s : sheet->findChildren<TChildForm*>(Qt::FindDirectChildrenOnly))
            if (!s->CanChange())
                s->StopForClose();
        return;
    }
    // The sheet may have been queued earlier; it closes now, so the wait is over.
    FCloseAfterStop.removeAll(sheet);
    // "События" first, so that hiding the tab does not pass through a neighbour that creates its screen.
    pgCtrlMain->setCurrentWidget(tsHello);
    // Hidden before its screens go, because DiscardScreens ends in UpdatePlaceholder, which makes
    // no label for a hidden sheet that has none yet.
    pgCtrlMain->SetSheetVisible(sheet, false);
    DiscardScreens(sheet, true);
    UpdateCloseButtons();
}

void TfmMain::BindHotKeys(TChildForm* screen)
{
    FHotKeyScreen = screen;
}

void TfmMain::StepOneExecute()
{
    // Runs the bound screen's own action. With no screen bound, or none that offers this key, the
    // key press is only written to the log.
    QAction* a = FHotKeyScreen ? FHotKeyScreen->HotKeyAction(TChildForm::THotKey::StepOne) : nullptr;
    if (a)
        a->trigger();
    else
        WriteLog(QStringLiteral("Main : Ctrl + Alt + T"), true);
}

void TfmMain::StepTwoExecute()
{
    QAction* a = FHotKeyScreen ? FHotKeyScreen->HotKeyAction(TChildForm::THotKey::StepTwo) : nullptr;
    if (a)
        a->trigger();
    else
        WriteLog(QStringLiteral("Main : Ctrl + Alt + S"), true);
}

// ---- Login ----------------------------------------------------------------------------------------------

void TfmMain::mMnInputClick()
{
    QString serverText;
    // Authorize, when set, takes the place of the login window; either way serverText receives the
    // text for the server pane.
    const bool ok = Authorize ? Authorize(serverText)
                              : UserAuthorization(QStringLiteral("Авторизация в Oruma"), QStringLiteral("krv_authorize"),
                                                  true, serverText, this);
    // A cancelled or failed login ends here, before any screen, title or news of the current
    // session is touched.
    if (!ok || !dmApi || !dmApi->UserKey)
        return;
    FLoggedIn = true;
    CreateImagePanel();

    const IUserKey& key = *dmApi->UserKey;
    // The ID is cut to MaxKeyIdLength for the pane and the title; ID1Click copies the full one.
    const QString id = key.GetID().left(MaxKeyIdLength);
    spID->setText(QStringLiteral("ID: ") + id);
    spServer->setText(serverText);
    spUserName->setText(key.GetUserName());
    const QString title = key.GetUserName() + QStringLiteral(" (") + id + QStringLiteral("). Brevanto");
    setWindowTitle(title);
    FApplicationTitle = title;

    // The map is emptied first, so no step below can bring an old screen forward. tsHello is made
    // current before sheets are hidden, so that hiding one does not select a neighbour and create
    // its screen for the new user.
    AllFormNil();
    CloseDetachedScreens();
    ReleaseLoginWindows();
    pgCtrlMain->setCurrentWidget(tsHello);
    ApplyAccess();
    for (QWidget* sheet : FSheets) {
        if (sheet == tsHello)
            continue;
        const QString name = sheet->objectName();
        // These two tabs stay visible. Their screens are deleted without close handlers, and
        // pgCtrlMainChange makes new ones for the new user when the tab is selected.
        if (name == QLatin1String("tsFinStOnline") || name == QLatin1String("tsOpZenk")) {
            DiscardScreens(sheet, false);   // freed at once; the tab stays, empty until selected
            continue;
        }
        pgCtrlMain->SetSheetVisible(sheet, false);
        DiscardScreens(sheet, true);
    }

    // Set again, because a close handler run in the loop may have selected another tab.
    pgCtrlMain->setCurrentWidget(tsHello);
    UpdateCloseButtons();
    pnlInformator->setEnabled(true);
    // A repeated login keeps the running timer; starting it again would put off the next tick by
    // up to six hours.
    if (!tmrCrl->isActive())
        tmrCrl->start();
    // The read news of the previous user are not handed on to the new one, nor is what a worker still
    // fetches for that user; the feed starts empty, since a refresh that brings nothing (an empty answer, a key
    // without the notifications) leaves it as it stands.
    FReadedMessages.clear();
    FInformatorNumList.clear();
    ClearNotifications();
    TSessionStamp::BeginSession();
    // Raising the number makes the Wanted test of a request still running false, so its answer is
    // dropped. InformerIdle must follow before the new request, since btnShowInformatorClick
    // returns at once while FInformerWaiting is set.
    ++FInformerRequest;
    InformerIdle();
    btnShowInformatorClick();

    // Shown only when the wizard is registered; FNextWizard is handed to it as an argument.
    if (const TDialogOpener wizard = Openers().Dialog(QStringLiteral("ShowWizardReg")))
        wizard(this, {{QStringLiteral("NextWizard"), FNextWizard}});
}

// ---- Notifications --------------------------------------------------------------------------------------

void TfmMain::CreateImagePanel()
{
    // The indicators are made at the first login and kept. Later logins pass over this block and
    // only hide them.
    if (!FGifMessages) {
        // Each row holds the address of the member it fills, so one loop can create all three
        // labels.
        struct Row { QLabel** field; const char* name; const char* file; const char* hint; const char* icon;
                     QStyle::StandardPixmap fallback; };
        const Row rows[] = {
            {&FGifMessages, "FGifMessages", "messages.gif", "Сообщений: 12", "mail-unread", QStyle::SP_MessageBoxInformation},
            {&FGifNew, "FGifNew", "news.gif", "Новостей: 7", "emblem-new", QStyle::SP_FileDialogInfoView},
            {&FGifMoney, "FGifMoney", "money.gif", "Поступлений: 31", "emblem-money", QStyle::SP_ArrowDown},
        };
        int x = 3;
        for (const Row& r : rows) {
            const QString path = PathImages() + QString::fromLatin1(r.file);
            QLabel* label = nullptr;
            if (QFileInfo::exists(path)) {
                label = new QLabel(spImages);
                auto* movie = new QMovie(path, QByteArray(), label);
                label->setMovie(movie);
                movie->jumpToFrame(0);   // not animated until the worker finds unread items
            } else {
                // Without the pictures of the data folder a theme icon stands for the indicator.
                label = new TIconIndicator(r.icon, r.fallback, spImages);
            }
            label->setObjectName(QString::fromLatin1(r.name));
            label->setProperty(kDesignedHint, QString::fromUtf8(r.hint));
            label->setToolTip(QString::fromUtf8(r.hint));
            label->setCursor(Qt::PointingHandCursor);
            // A plain QLabel has no click signal; eventFilter watches for the mouse release on it.
            label->installEventFilter(this);
            label->adjustSize();
            // Placed side by side with a gap of 3: labels 16 wide stand at 3, 22 and 41.
            // DoTerminate closes the gaps later, when some of them are hidden.
            label->move(x, 3);
            x += label->width() + 3;
            *r.field = label;
        }
    }
    for (QLabel* label : {FGifMessages, FGifNew, FGifMoney})
        label->hide();
}

void TfmMain::ClearNotifications()
{
    if (QWidget* bands = ScrollMaxNews->widget()) {
        // findChildren returns a separate list, so deleting the bands does not disturb the loop.
        // Only widgets go; the layout with its stretch remains for the next news.
        for (QWidget* band : bands->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete band;
    }
    for (QLabel* label : {FGifMessages, FGifNew, FGifMoney}) {
        if (!label)
            continue;
        label->hide();
        label->setToolTip(label->property(kDesignedHint).toString());
        if (QMovie* movie = label->movie()) {
            movie->stop();
            movie->jumpToFrame(0);
        }
    }
    // With all three hidden this shrinks the image pane to its least width of 3.
    DoTerminate();
}

// Closes every window the previous login opened, not only those holding a screen.
void TfmMain::CloseDetachedScreens()
{
    // Every window the previous login opened holds what it fetched or what its user typed (a screen in a window
    // of its own, a dialog shown without modality, the new-message pop-up): none of it may reach the next login.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Left open are this window, windows already hidden, the login window and the waiting
        // window.
        if (window == this || !window->isVisible() || qobject_cast<TfmAuthorization*>(window)
            || qobject_cast<TfmWaitMini*>(window))
            continue;
        // Menus, tips and splash screens are short-lived windows of their own and are passed over.
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            continue;
        window->close();
    }
}

// Packs the indicators not hidden to the left and fits the pane to them. With the first and third
// shown, each 16 wide, they go to 3 and 22, right becomes 38 and the pane 41 wide. Before the
// first login there are no indicators and it returns at once.
void TfmMain::DoTerminate()
{
    if (!FGifMessages || !FGifNew || !FGifMoney)
        return;
    int x = 3;
    int right = 0;
    for (QLabel* label : {FGifMessages, FGifNew, FGifMoney}) {
        // isHidden asks for the label's own state, so the packing comes out the same while the
        // window itself is not on screen.
        if (label->isHidden())
            continue;
        label->move(x, label->y());
        right = x + label->width();
        x = right + 3;
    }
    spImages->setFixedWidth(right + 3);
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The second condition keeps a null FOverflowButton from matching. Presses and releases are
    // swallowed, so the toolbar's own expansion does not open next to the menu; the keys that
    // would click the button lead to the same menu.
    if (watched == FOverflowButton && FOverflowButton) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                ShowToolbarOverflow();
            return true;
        case QEvent::MouseButtonRelease:
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                ShowToolbarOverflow();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    if (watched == pgCtrlMain && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            // Ctrl+Shift+Tab usually arrives as Key_Backtab, but a Tab with Shift held is handled
            // the same way. The event is consumed even when no other tab can be reached, so the
            // tab control does not step on its own.
            const bool back = key->modifiers() & Qt::ShiftModifier;
            int step = 0;
            if (key->key() == Qt::Key_Tab)
                step = back ? -1 : 1;
            else if (key->key() == Qt::Key_Backtab)
                step = -1;
            else if (key->key() == Qt::Key_PageDown && !back)
                step = 1;
            else if (key->key() == Qt::Key_PageUp && !back)
                step = -1;
            if (step != 0) {
                WalkTabs(step, true);
                return true;
            }
        }
    }
    if (watched == pgCtrlMain->tabBar() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // In a right-to-left layout the next tab lies to the left, so Right gives -1 and Left
        // gives 1; Up and Down keep their direction. The walk stops at the ends, and the key is
        // consumed there too.
        const bool rtl = pgCtrlMain->tabBar()->isRightToLeft();
        int step = 0;
        if (key == Qt::Key_Right || key == Qt::Key_Down)
            step = rtl && key == Qt::Key_Right ? -1 : 1;
        else if (key == Qt::Key_Left || key == Qt::Key_Up)
            step = rtl && key == Qt::Key_Left ? 1 : -1;
        if (step != 0) {
            WalkTabs(step, false);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == FGifMessages || watched == FGifNew || watched == FGifMoney)) {
        // A click on any of the three indicators leads to the same command, and errors in it are
        // shown by Guard.
        Guard([this] { btnImgClick(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::btnImgClick()
{
    if (const TMainEntry* e = FindMainEntry(QStringLiteral("pmUsers/Чат поддержки клиентов")))
        RunEntry(*e);
}

// Collects the numbers of opened news as a comma-separated list: 5 and then 7 give "5,7". The list
// goes out with the next news request, and a login empties it.
void TfmMain::JvScrollMaxBand1Expand(int number)
{
    if (!FReadedMessages.isEmpty())
        FReadedMessages += u',';
    FReadedMessages += QString::number(number);
}

void TfmMain::btnShowInformatorClick()
{
    // The button, the five-minute timer and the login all come here. Without a connection, a key,
    // settings or an authorised session it does nothing and shows no message.
    if (!dmApi || !dmApi->CMD() || !dmApi->UserKey || !dmApi->ConfigKRV
        || !dmApi->ConfigKRV->Authorization->IsAuth())
        return;
    const TThreadInformerStart start = Openers().ThreadInformer();
    if (!start || FInformerWaiting)
        return;   // no worker in this build, or a request still waits: nothing to refresh
    const quint64 request = ++FInformerRequest;
    FInformerWaiting = true;
    // The caption is saved before it is replaced; InformerIdle puts it back.
    FInformerCaption = btnShowInformator->text();
    btnShowInformator->setEnabled(false);
    btnShowInformator->setText(QStringLiteral("Ожидание ответа…"));
    QTimer::singleShot(InformerPatienceMs, this, [this, request] {
        // The request may have ended, or another may have started, in the meantime. If request 4
        // is over and 5 is waiting, the timer of 4 sees a different number and leaves the button
        // to the timer of 5.
        if (!FInformerWaiting || FInformerRequest != request)
            return;
        btnShowInformator->setText(QStringLiteral("Отменить"));
        btnShowInformator->setToolTip(QStringLiteral("Сервер не ответил: отменить ожидание"));
        btnShowInformator->setEnabled(true);
    });
    TInformerParams p;
    p.Server = dmApi->CMD()->GetServerName();
    p.MainOpt = dmApi->ConfigKRV->Main.get();
    p.UserKey = dmApi->UserKey;
    p.PathSettings = dmApi->PathSettings;
    p.ReadedMessages = FReadedMessages;
    p.InformatorNumList = &FInformatorNumList;
    p.ScrollMaxNews = ScrollMaxNews;
    p.OnlyNew = chkOnlyNew->isChecked();
    p.SupportTopicSheet = Sheet(QStringLiteral("tsAdmSupportTopic"));
    // The worker's callbacks may be called after the window is gone; the QPointer is then null and
    // they do nothing.
    QPointer<TfmMain> self(this);
    p.BandExpand = [self](int number) {
        if (self)
            self->JvScrollMaxBand1Expand(number);
    };
    p.GifMessages = FGifMessages;
    p.GifMoney = FGifMoney;
    p.GifNew = FGifNew;
    p.RefreshButton = btnShowInformator;
    // Tells the worker whether its result is still wanted: false after a cancel, a login or a
    // newer request, as each of them raises the number.
    p.Wanted = [self, request] { return self && self->FInformerRequest == request; };
    p.DoTerminate = [self, request] {
        // An outdated request must not reset the button, which by now may belong to a newer one.
        if (!self || self->FInformerRequest != request)
            return;
        self->InformerIdle();
        self->DoTerminate();
    };
    // The start is put off by 10 ms, so control returns to the event loop first and the button can
    // be drawn with its waiting text. The parameters are captured by value. An exception from the
    // start is logged without ending the wait; the button then becomes "Отменить" after the
    // patience time.
    QTimer::singleShot(10, this, [this, start, p] {
        try {
            start(p);
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("ThreadInformer: ") + QString::fromUtf8(e.what()), true);
        }
    });
}

void TfmMain::InformerIdle()
{
    // The caption is restored only when a wait was on: otherwise FInformerCaption may hold nothing
    // from this run, and the button would lose its text. The login calls this without knowing
    // whether a request is running.
    if (FInformerWaiting) {
        btnShowInformator->setText(FInformerCaption);
        btnShowInformator->setToolTip(QString());
    }
    FInformerWaiting = false;
    btnShowInformator->setEnabled(true);
}

void TfmMain::ID1Click()
{
    if (!FLoggedIn || !dmApi || !dmApi->UserKey)
        return;
    // Copies the ID in full, not the shortened one shown in the pane.
    StrToClipbrd(dmApi->UserKey->GetID(), dmApi->Log());
}

// ---- Language -------------------------------------------------------------------------------------------

void TfmMain::SetGlobalLang(const QString& code)
{
    if (!dmApi || !dmApi->ConfigKRV)
        return;
    // A language that cannot be loaded has been reported and changes nothing.
    if (!dmApi->ConfigKRV->Main->SetLang(code))
        return;
    QString translationError;
    if (!InstallQtTranslation(code, translationError))
        WriteLog(translationError, true);
    ApplyOwnLanguage();
    if (QWidget* sheet = pgCtrlMain->currentWidget()) {
        // Of the open screens, those in the current sheet are translated here; the other sheets
        // are not visited.
        for (TChildForm* s : sheet->findChildren<TChildForm*>(Qt::FindDirectChildrenOnly))
            dmApi->SetFormLang(s);
    }
    QString err;
    if (dmApi->fmWaitMiniApi) {
        if (!dmApi->fmWaitMiniApi->LoadBackground(dmApi->PathLang, code, dmApi->PathTemplate + QStringLiteral("LANG/"),
                                                  err))
            WriteLog(err, true);
    }
    // Before a login the stored title is the window's caption and follows the language. After it
    // the title names the user and stays.
    if (!FLoggedIn)
        FApplicationTitle = windowTitle();
}

// ---- Timers ---------------------------------------------------------------------------------------------

void TfmMain::TimerTimeTimer()
{
    if (!dmApi)
        return;
    // Caught here and not left to Guard: this runs once a second, and a lasting error would
    // otherwise open a message box at every tick.
    try {
        const QString lang = dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->Lang() : QString();
        spDateTime->setText(ClockText(FClock(), dmApi->TimeDifference, LanguageLocale(lang)));
    } catch (...) {
        // A tick that fails leaves the pane as it was.
    }
}

void TfmMain::tmrInformatorTimer()
{
    btnShowInformatorClick();
}

void TfmMain::tmrFirstTimer()
{
    // The timer repeats by design, so its first tick stops it.
    tmrFirst->stop();
}

void TfmMain::tmrCrlTimer()
{
    const TThreadCRLStart start = Openers().ThreadCRL();
    if (!start)
        return;
    // A std::exception in this background work goes to the log; left to Guard it would interrupt
    // the user with a message box.
    try {
        start();
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("tmrCrlTimer: ") + QString::fromUtf8(e.what()), true);
    }
}

void TfmMain::TimerClearLogsTimer()
{
    if (!dmApi || !dmApi->ConfigKRV)
        return;
    try {
        // The folder, the switch and the storage period are read at every tick, so changed
        // settings apply from the next one without a restart.
        const TMainOpt& main = *dmApi->ConfigKRV->Main;
        ClearLogs(dmApi->LogDir(), main.SaveLogs(), main.StoragelPeriod(), FClock(), dmApi->Log());
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("TimerClearLogsTimer : ") + QString::fromUtf8(e.what()), true);
    }
}

void TfmMain::WriteLog(const QString& text, bool error) const
{
    // Before dmApi or its log exists the text is dropped silently, so callers need no check of
    // their own.
    if (!dmApi || !dmApi->Log())
        return;
    if (error)
        dmApi->Log()->WriteError(text);
    else
        dmApi->Log()->WriteInfo(text);
}
