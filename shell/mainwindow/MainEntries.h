#pragma once

// The one table of the main window's commands: toolbar buttons, their drop-down items, the items of the
// detached menu bar and of the pop-up menus bound to nothing, and the tab sheets the screens open in. The
// main window builds its controls from it and enables every one by the same rule.

#include "shell/Openers.h"

class IUserKey;

#include <QList>
#include <QString>

enum class TEntryKind
{
    Menu,           // a toolbar button or group that drops down the items whose Parent is its Opener
    Tab,            // opens the screen class Opener in the tab sheet Sheet (once; re-activated later)
    Dialog,         // runs the dialog opener Opener with Args
    Login,          // the login hand-over
    Exit,           // closes the main window
    LogFolder,      // opens the log folder in the file browser
    Site,           // opens Args "path" on the site named by Args "site" (a setting)
    TerminalInfo,   // the information box on paying through a terminal
    AdminClient,    // starts the terminal-management client
    Nothing,        // a designed item without a handler
    NotImplemented, // raises Args "text"
};

enum TEntryFlag : unsigned
{
    efNone = 0,
    efSeparatorBefore = 1,   // first item of a group after a separator line
    efShowAgain = 2,         // an existing screen is shown again as well
    efPeriodWeek = 4,        // a new screen's period: now minus 7 days to now ("dtpBegin", "dtpEnd")
    efRegistration = 8,      // the registration texts and server ("FRegServer", "Caption", "lblCaption")
    efOlderServer = 16,      // the older command object's server is set to the settings' host first
    efLoginAfterOk = 32,     // the login hand-over follows when the dialog returned true
    efNewPerSheet = 64,      // a screen of the class living in another sheet stays there; a new one is made
};

struct TMainEntry
{
    QString Key;        // unique: the control's name, or the menu's name + "/" + the caption path
    QString Name;       // objectName of the visible control; empty for a command without one
    QString Caption;
    int Command = 0;
    TEntryKind Kind = TEntryKind::Nothing;
    QString Opener;     // screen class, dialog opener or, for a menu, the menu's name
    QString Sheet;      // the tab sheet of a screen
    TOpenArgs Args;
    QString Parent;     // the menu it belongs to; empty for a toolbar button
    QString Shortcut;
    QString Hint;
    bool Visible = true;
    unsigned Flags = efNone;

    bool Has(TEntryFlag flag) const { return (Flags & flag) != 0; }
};

struct TSheetDef
{
    QString Name;
    QString Caption;
    int Command = 0;
    QString Screen;     // the screen class it holds; empty for a sheet that never holds one
    int AlsoCommand = 0; // a second number that opens the sheet as well; 0 when there is none
};

// Whether the key opens the sheet: its number, or its second one.
bool SheetGranted(const TSheetDef& sheet, const IUserKey* key);

// Every command of the main window, toolbar first, in the order the controls show them.
const QList<TMainEntry>& MainEntries();
// The 85 tab sheets, "События" first.
const QList<TSheetDef>& MainSheets();
// The entry with this key; null when there is none.
const TMainEntry* FindMainEntry(const QString& key);
// The screen and dialog entries that open `opener` (a screen class, a dialog opener, or a typed entry point
// of shell/Openers.h or shell/Pickers.h that shows such an entry's screen under a name of its own) in the mode
// `args` asks for: those whose arguments agree with it, or all of them when none does. Empty when no command
// opens it.
QList<const TMainEntry*> EntriesOpening(const QString& opener, const TOpenArgs& args);
