#pragma once

// How the main window and the shared code reach screens, dialogs and workers of other subsystems: each
// subsystem registers its openers here by name at start, so that nothing above the shell includes another
// subsystem's forms. A command whose opener is not registered stays visible and disabled with a hint.
// Pickers and dialogs that give results back (users, registration fields, addresses) have typed entry
// points of their own in shell/Pickers.h.

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class IUserKey;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QWidget;
class TChildForm;
class TMainOpt;

// What an opener receives besides its parent: the fields the main window sets on a new screen or dialog
// before showing it, by the field's own name ("FCodeGroup" 313, "FSub", "FAdmin", "admin", "CodeGroup",
// "subdealer", "card_type", "type_payrequest", "dtpBegin"/"dtpEnd" as QDateTime, ...).
using TOpenArgs = QVariantMap;

// Makes a tab screen embedded in `sheet` (TChildForm(owner, sheet)) with the arguments applied; the main
// window shows it. A screen that needs something after it is shown does that itself.
using TScreenFactory = std::function<TChildForm*(QWidget* owner, QWidget* sheet, const TOpenArgs& args)>;
// Runs a dialog or an operation (create, fill from args, show modally, free); true when the user confirmed.
// Throws for the failures the screen would show (the caller shows them in the error box).
using TDialogOpener = std::function<bool(QWidget* parent, const TOpenArgs& args)>;

// What the notifications worker is started with. Widgets are guarded: the worker touches them only on the
// user-interface thread (through its synchronisation or its end notification) and only while they exist.
struct TInformerParams
{
    QString Server;
    TMainOpt* MainOpt = nullptr;
    std::shared_ptr<IUserKey> UserKey;
    QString PathSettings;          // the per-user data folder; the worker logs into its "Logs/"
    QString ReadedMessages;        // numbers of the news items read since the login, joined by ","
    QStringList* InformatorNumList = nullptr;
    QPointer<QScrollArea> ScrollMaxNews;
    bool OnlyNew = true;
    QPointer<QWidget> SupportTopicSheet;
    std::function<void(int number)> BandExpand;
    QPointer<QLabel> GifMessages, GifMoney, GifNew;
    QPointer<QAbstractButton> RefreshButton;   // the worker enables it again when it has run
    std::function<void()> DoTerminate;         // to be run on the user-interface thread when the worker ends
    std::function<bool()> Wanted;              // false once the window no longer waits for this worker's result
};
// Starts the worker (lower priority, frees itself when done); throws when it cannot be started.
using TThreadInformerStart = std::function<void(const TInformerParams& params)>;
// Starts the revoked-certificates worker (normal priority, frees itself); throws when it cannot be started.
using TThreadCRLStart = std::function<void()>;

// What a screen of another subsystem sets on the financial statistics tab before loading it (the
// cash-collection rest screens, the support dialog). An unset field leaves its control as it stands.
struct TFinStFilters
{
    std::optional<QDateTime> Begin;     // the date-range frame's begin date and time
    std::optional<QDateTime> End;       // its end date and time
    int BeginShiftDays = 0;             // then the begin date moved by this many days (-30: a month back)
    std::optional<QString> PointCode;   // the filter record's point_code
    std::optional<QString> UserId;      // the ID field's text; "" empties it
    // "Ограничение:" and "Все субдилеры" unticked, both trust-group lists left without a chosen item.
    bool ClearLimits = false;
    // A screen showing the archive is replaced by a new one before the filters are set.
    bool ReplaceArchive = false;
};
// Opens (creating once) and activates the financial statistics tab, applies the filters and loads the list;
// true when the list was loaded.
using TFinStOnlineOpener = std::function<bool(const TFinStFilters& filters, QWidget* parent)>;

// The status-and-result dialog in its returning mode, for screens that complete operations themselves: it
// sends nothing. One dialog may be shown several times and keeps the operator's entries between shows.
class IDlgStatusBack
{
public:
    virtual ~IDlgStatusBack() = default;
    // Shows it modally: true with the result text and the payer's comment when the operator pressed
    // "Установить"; false, both emptied, when it was closed otherwise.
    virtual bool Show(QString& Result, QString& Comment) = 0;
};
using TDlgStatusBackFactory =
    std::function<std::unique_ptr<IDlgStatusBack>(const QString& FTransact, QWidget* parent)>;
// The cards-for-sale list of the card subsystem with its status filter preset to `Status`; true on OK with the
// chosen cards' numbers joined by ";" in ResultValue.
using TVarnelCardListOpener = std::function<bool(const QString& Status, QString& ResultValue, QWidget* parent)>;
// The add-card dialog of the older ATM cash collection, which the card orders use too.
struct TIncassCardEntry
{
    QString Number;             // put into the number edit first; on OK the number (or the range's first) as typed
    bool RangeEnabled = true;   // false: the range box stays disabled
    bool Diapason = false;      // on OK: whether the range box was ticked
    QString LastNumber;         // on OK: the range's last number as typed
    // Asked on OK with what was typed: a text refuses it in the error box, and the dialog stays open with the
    // numbers as typed; an empty text lets it close.
    std::function<QString(const TIncassCardEntry& typed)> Check;
};
using TIncassAddCardOpener = std::function<bool(TIncassCardEntry& entry, QWidget* parent)>;

class TOpenerRegistry : public QObject
{
    Q_OBJECT
public:
    void RegisterScreen(const QString& name, TScreenFactory factory);
    void RegisterDialog(const QString& name, TDialogOpener opener);
    // Forgets every opener and worker (tests start from an empty registry).
    void Clear();

    bool HasScreen(const QString& name) const;
    bool HasDialog(const QString& name) const;
    // The registered openers themselves, for what a screen needs to know before it opens one; opening goes
    // through OpenScreen and OpenDialog.
    TScreenFactory Screen(const QString& name) const;
    TDialogOpener Dialog(const QString& name) const;
    // The registered names, sorted (the rights walks build every one of them).
    QStringList ScreenNames() const;
    QStringList DialogNames() const;

    // The gate every opening passes: whether the logged-in user's key grants a command of the main window that
    // opens `name` (a screen class, a dialog opener or a typed entry point) in the mode `args` asks for. A
    // screen no command opens is part of the screen that opened it, which passed the gate itself.
    bool Permitted(const QString& name, const TOpenArgs& args = {}) const;
    // Makes the screen when it is permitted; null, with nothing made or sent, when it is not or when it is not
    // registered. Screen() and Dialog() give the openers unchecked: what they build checks the road's number
    // when it is shown or run, and sends nothing before.
    TChildForm* OpenScreen(const QString& name, QWidget* owner, QWidget* sheet, const TOpenArgs& args) const;
    // Runs the dialog when it is permitted; false, with nothing shown or sent, when it is not or when it is not
    // registered.
    bool OpenDialog(const QString& name, QWidget* parent, const TOpenArgs& args) const;

    void SetThreadInformer(TThreadInformerStart start);
    void SetThreadCRL(TThreadCRLStart start);
    void SetFinStOnline(TFinStOnlineOpener opener);
    void SetDlgStatusBack(TDlgStatusBackFactory factory);
    void SetVarnelCardList(TVarnelCardListOpener opener);
    void SetIncassAddCard(TIncassAddCardOpener opener);
    const TThreadInformerStart& ThreadInformer() const { return FInformer; }
    const TThreadCRLStart& ThreadCRL() const { return FCRL; }
    const TFinStOnlineOpener& FinStOnline() const { return FFinStOnline; }
    const TDlgStatusBackFactory& DlgStatusBack() const { return FDlgStatusBack; }
    const TVarnelCardListOpener& VarnelCardList() const { return FVarnelCardList; }
    const TIncassAddCardOpener& IncassAddCard() const { return FIncassAddCard; }

signals:
    // An opener was added or the registry cleared: the main window re-applies its access table.
    void Changed();
    // The notifications feed got bands of unread notifications (the main window marks its "События" tab).
    void UnreadNotificationsAdded();

private:
    QHash<QString, TScreenFactory> FScreens;
    QHash<QString, TDialogOpener> FDialogs;
    TThreadInformerStart FInformer;
    TThreadCRLStart FCRL;
    TFinStOnlineOpener FFinStOnline;
    TDlgStatusBackFactory FDlgStatusBack;
    TVarnelCardListOpener FVarnelCardList;
    TIncassAddCardOpener FIncassAddCard;
};

// The program's registry.
TOpenerRegistry& Openers();

// The key whose command numbers decide what may be opened: the logged-in user's while the main window has a
// login (none before it), the service object's for a screen that runs without the main window.
const IUserKey* SessionUserKey();

// The hint of a command whose screen has not been built into this version.
QString NotYetAvailableHint();
// The answer of a control that this version gives no action.
QString NotImplementedText();

// Typed entry points for the shared code (grid helpers, users list, accounts dialog). Each runs the
// registered opener of the same name; when none is registered the information box says so and nothing
// else happens; without the right of the command that shows its screen nothing happens at all. They return
// what the opener returned (false when there is none or it was not permitted).
void CreateSpecialKey(const QString& Caption, const QString& LabelText, const QString& Uid,
                      QWidget* parent = nullptr);
void GetSubTransfer(const QString& Uid, QWidget* parent = nullptr);
void ViewHistoryBalance(const QString& Account, QWidget* parent = nullptr);
void GetFmMassReg(QWidget* parent = nullptr);
// The correspondence of a support topic ("ShowSupportDialog" with "UserID", "Topic", "UserName", "DateCreate",
// "Title"); the callers ignore its result.
bool ShowSupportDialog(const QString& UserID, const QString& Topic, const QString& UserName,
                       const QString& DateCreate, const QString& Title, QWidget* parent = nullptr);
void GenerateCard2(QWidget* parent = nullptr);
bool UpdateAdd(const QString& Text, QWidget* parent = nullptr);
bool GetDateBeginEnd(QWidget* parent = nullptr);
// The financial statistics tab with the filters set, loaded (the opener the operations subsystem sets).
bool ShowFinStOnline(const TFinStFilters& filters, QWidget* parent = nullptr);
// The status-and-result dialog in its returning mode for the operation; null (and the information box) when
// none is registered.
std::unique_ptr<IDlgStatusBack> CreateDlgStatusBack(const QString& FTransact, QWidget* parent = nullptr);
// The cards-for-sale list (the opener the card subsystem sets); false (and the information box) when none is
// registered.
bool ShowVarnelCardList(const QString& Status, QString& ResultValue, QWidget* parent = nullptr);
// The older add-card dialog (the opener the network subsystem sets): true on OK with the typed values in `entry`;
// false (and the information box) when none is registered.
bool GetIncassCard(TIncassCardEntry& entry, QWidget* parent = nullptr);
// Runs the opener `name` with `args`; false (and the information box) when none is registered.
bool RunDialog(const QString& name, const TOpenArgs& args, QWidget* parent = nullptr);
// Tells the main window that the notifications feed now shows unread notifications.
void NotifyUnreadNotificationsAdded();
// A service provider was registered or saved: the main window enables its "Интерфейс транзакций".
void EnableTransactInterface();
