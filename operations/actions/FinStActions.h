#pragma once

// The actions of the financial statistics on their operations: one table of every control that starts one
// (pop-up items, row buttons and their menus, the list's toolbar) with what it needs, and one function that
// decides whether a control is shown and enabled in a given situation.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

enum class TFinStAction
{
    Details,
    Refresh,
    StatusRequest,
    ExchangeLog,
    CopyTransact,
    CopyZenkPay,
    CopyZenkShop,
    Recolor,
    AnnulOne,
    AnnulAbove,
    CancelPayment,
    Complete,
    QuickRepay,
    Repay,
    RepayHistory,
    Rehow,
    MassRepay,
    Export,
    Print,
    Notice,
};

enum class TFinStPlace
{
    Popup,       // the grid's pop-up menu
    RowButton,   // the panel "Операции со строками" above the grid
    RowMenu,     // an item of a row button's drop-down (Parent names the button)
    Toolbar,     // the list's own toolbar
};

struct TFinStControl
{
    QString Name;                  // objectName
    QString Caption;
    TFinStAction Action = TFinStAction::Details;
    TFinStPlace Place = TFinStPlace::Popup;
    QString Parent;                // RowMenu: the button it drops down from
    int Right = 0;                 // the command number it needs; 0 for none
    bool HiddenWithoutRight = false;
    bool NeedsRows = false;        // a loaded list with rows
    // The current row's "done" values it works on, checked when the pop-up opens; empty for any.
    QList<int> Done;
    bool SeparatorBefore = false;
};

// Every control, in the order each place shows them.
const QList<TFinStControl>& FinStControls();
const TFinStControl* FindFinStControl(const QString& name);

struct TFinStSituation
{
    std::function<bool(int command)> HasRight;
    bool Rows = false;               // a loaded list with rows
    // The current row's "done" as an integer, when the pop-up opened on a list that has the column and the
    // value reads as one; none otherwise (the status rule then does not apply).
    std::optional<int> Done;
    bool Running = false;            // a run over the rows goes on
};

struct TFinStControlState
{
    bool Visible = true;
    bool Enabled = false;
};

TFinStControlState DecideFinStControl(const TFinStControl& control, const TFinStSituation& situation);

// Completion states a quick re-posting may be sent for (refused and failed payments).
bool QuickRepayAllowed(const QString& done);
