/*
 * Maps names to the functions that open screens and dialogs, and decides whether the user's key
 * allows opening them. RunDialog and the registry check a name against the main window's entries,
 * or against a road's command number when one is given, before calling the opener. A built form
 * carries its arguments and road number in a property, so it can be checked again by itself. Loads
 * queued with LoadAfterRightCheck wait on the form until CheckRightAndLoad or LoadIfGranted finds
 * the right granted.
 */
#include "shell/Openers.h"

#include "core/local/UserKey.h"
#include "core/service/AccessHelpers.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ScreenRight.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>

#include <vector>

void TOpenerRegistry::RegisterScreen(const QString& name, TScreenFactory factory)
{
    FScreens.insert(name, std::move(factory));
    emit Changed();
}

void TOpenerRegistry::RegisterDialog(const QString& name, TDialogOpener opener)
{
    FDialogs.insert(name, std::move(opener));
    emit Changed();
}

void TOpenerRegistry::Clear()
{
    FScreens.clear();
    FDialogs.clear();
    FInformer = nullptr;
    FCRL = nullptr;
    FFinStOnline = nullptr;
    FDlgStatusBack = nullptr;
    FVarnelCardList = nullptr;
    FIncassAddCard = nullptr;
    // Sent once, after everything is emptied, so a directly connected listener sees the registry
    // already cleared.
    emit Changed();
}

bool TOpenerRegistry::HasScreen(const QString& name) const
{
    // A name registered with an empty function counts as absent, because calling it would throw.
    return FScreens.contains(name) && FScreens.value(name);
}

bool TOpenerRegistry::HasDialog(const QString& name) const
{
    return FDialogs.contains(name) && FDialogs.value(name);
}

TScreenFactory TOpenerRegistry::Screen(const QString& name) const
{
    // An unknown name gives an empty function, so the caller must test the result before calling
    // it.
    return FScreens.value(name);
}

TDialogOpener TOpenerRegistry::Dialog(const QString& name) const
{
    return FDialogs.value(name);
}

QStringList TOpenerRegistry::ScreenNames() const
{
    QStringList names = FScreens.keys();
    names.sort();
    return names;
}

QStringList TOpenerRegistry::DialogNames() const
{
    QStringList names = FDialogs.keys();
    names.sort();
    return names;
}

void TOpenerRegistry::SetThreadInformer(TThreadInformerStart start)
{
    FInformer = std::move(start);
}

void TOpenerRegistry::SetThreadCRL(TThreadCRLStart start)
{
    FCRL = std::move(start);
}

void TOpenerRegistry::SetFinStOnline(TFinStOnlineOpener opener)
{
    FFinStOnline = std::move(opener);
    emit Changed();
}

void TOpenerRegistry::SetDlgStatusBack(TDlgStatusBackFactory factory)
{
    FDlgStatusBack = std::move(factory);
    emit Changed();
}

void TOpenerRegistry::SetVarnelCardList(TVarnelCardListOpener opener)
{
    FVarnelCardList = std::move(opener);
    emit Changed();
}

void TOpenerRegistry::SetIncassAddCard(TIncassAddCardOpener opener)
{
    FIncassAddCard = std::move(opener);
    emit Changed();
}

bool TOpenerRegistry::Permitted(const QString& name, const TOpenArgs& args) const
{
    // Several entries may open one name, and one granted command is enough: with entries 10 and
    // 20, a user holding only 20 may open it. A name that no entry opens needs no right.
    const QList<const TMainEntry*> entries = EntriesOpening(name, args);
    if (entries.isEmpty())
        return true;
    const IUserKey* key = SessionUserKey();
    for (const TMainEntry* e : entries)
        if (IsEnable(e->Command, key))
            return true;
    return false;
}

TChildForm* TOpenerRegistry::OpenScreen(const QString& name, QWidget* owner, QWidget* sheet,
                                        const TOpenArgs& args) const
{
    const TScreenFactory factory = Screen(name);
    // An unregistered name returns before CheckRight, so it shows no refusal message.
    if (!factory || !CheckRight(name, args))
        return nullptr;
    TChildForm* screen = factory(owner, sheet, args);
    // The screen checks its mode's number itself when it is shown or fetches.
    SetRightArgs(screen, args);
    return screen;
}

bool TOpenerRegistry::OpenDialog(const QString& name, QWidget* parent, const TOpenArgs& args) const
{
    const TDialogOpener opener = Dialog(name);
    if (!opener || !CheckRight(name, args))
        return false;
    // The road's number reaches the dialog the opener builds, whatever it passes on.
    std::optional<TRoadScope> road;
    // The optional keeps the road open until the opener returns, which covers a dialog run modally
    // inside it; without the number in args no road is opened.
    if (args.contains(QLatin1String(kRoadCommand)))
        road.emplace(args.value(QLatin1String(kRoadCommand)).toInt());
    return opener(parent, args);
}

const IUserKey* SessionUserKey()
{
    // Without a main window the key is used as it is; with one, it counts only after login. The
    // pointer stays owned by dmApi, so fetch it for each check instead of keeping it.
    if (!dmApi || !dmApi->UserKey || (fmMain && !fmMain->LoggedIn()))
        return nullptr;
    return dmApi->UserKey.get();
}

TOpenerRegistry& Openers()
{
    static TOpenerRegistry registry;
    return registry;
}

QString NotYetAvailableHint()
{
    return QStringLiteral("Раздел появится в следующей версии программы");
}

QString NotImplementedText()
{
    return QStringLiteral("Код не реализован.");
}

void EnableTransactInterface()
{
    if (fmMain)
        fmMain->EnableTransactInterface();
}

bool RunDialog(const QString& name, const TOpenArgs& args, QWidget* parent)
{
    // Tested first so that a missing dialog gives the hint, while a missing right gives
    // CheckRight's message. False can therefore mean not registered, refused, or the opener's own
    // false.
    if (!Openers().HasDialog(name)) {
        ShowInfo(NotYetAvailableHint());
        return false;
    }
    return Openers().OpenDialog(name, parent, args);
}

void CreateSpecialKey(const QString& Caption, const QString& LabelText, const QString& Uid, QWidget* parent)
{
    // Keys in the argument map are case-sensitive, so the opener must ask for exactly these
    // spellings, including the lower-case uid.
    RunDialog(QStringLiteral("CreateSpecialKey"),
              {{QStringLiteral("Caption"), Caption}, {QStringLiteral("LabelText"), LabelText},
               {QStringLiteral("uid"), Uid}},
              parent);
}

void GetSubTransfer(const QString& Uid, QWidget* parent)
{
    RunDialog(QStringLiteral("GetSubTransfer"), {{QStringLiteral("uid"), Uid}}, parent);
}

void ViewHistoryBalance(const QString& Account, QWidget* parent)
{
    RunDialog(QStringLiteral("ViewHistoryBalance"), {{QStringLiteral("edtAccount"), Account}}, parent);
}

void GetFmMassReg(QWidget* parent)
{
    RunDialog(QStringLiteral("GetFmMassReg"), {}, parent);
}

bool ShowSupportDialog(const QString& UserID, const QString& Topic, const QString& UserName,
                       const QString& DateCreate, const QString& Title, QWidget* parent)
{
    return RunDialog(QStringLiteral("ShowSupportDialog"),
                     {{QStringLiteral("UserID"), UserID},
                      {QStringLiteral("Topic"), Topic},
                      {QStringLiteral("UserName"), UserName},
                      {QStringLiteral("DateCreate"), DateCreate},
                      {QStringLiteral("Title"), Title}},
                     parent);
}

void GenerateCard2(QWidget* parent)
{
    RunDialog(QStringLiteral("GenerateCard2"), {}, parent);
}

bool UpdateAdd(const QString& Text, QWidget* parent)
{
    return RunDialog(QStringLiteral("UpdateAdd"), {{QStringLiteral("Text"), Text}}, parent);
}

bool GetDateBeginEnd(QWidget* parent)
{
    return RunDialog(QStringLiteral("GetDateBeginEnd"), {}, parent);
}

bool ShowFinStOnline(const TFinStFilters& filters, QWidget* parent)
{
    const TFinStOnlineOpener opener = Openers().FinStOnline();
    if (!opener) {
        ShowInfo(NotYetAvailableHint());
        return false;
    }
    // The name serves only the right check; the opener comes from its own slot, not from the
    // dialogs registered by name.
    return CheckRight(QStringLiteral("ShowFinStOnline")) && opener(filters, parent);
}

// The caller owns the result and must test it, since it is null when no factory is set.
std::unique_ptr<IDlgStatusBack> CreateDlgStatusBack(const QString& FTransact, QWidget* parent)
{
    const TDlgStatusBackFactory factory = Openers().DlgStatusBack();
    if (!factory) {
        ShowInfo(NotYetAvailableHint());
        return nullptr;
    }
    return factory(FTransact, parent);
}

bool ShowVarnelCardList(const QString& Status, QString& ResultValue, QWidget* parent)
{
    // Cleared before the early returns, so a missing opener or a refusal can't leave an old choice
    // in the caller's variable.
    ResultValue.clear();
    const TVarnelCardListOpener opener = Openers().VarnelCardList();
    if (!opener) {
        ShowInfo(NotYetAvailableHint());
        return false;
    }
    return CheckRight(QStringLiteral("ShowVarnelCardList")) && opener(Status, ResultValue, parent);
}

bool GetIncassCard(TIncassCardEntry& entry, QWidget* parent)
{
    const TIncassAddCardOpener opener = Openers().IncassAddCard();
    if (!opener) {
        ShowInfo(NotYetAvailableHint());
        return false;
    }
    return opener(entry, parent);
}

void NotifyUnreadNotificationsAdded()
{
    emit Openers().UnreadNotificationsAdded();
}

// ---- The forms' own rights ------------------------------------------------------------------------------

namespace {

// Holds the form's opening arguments as a map, the road's number among them.
constexpr const char* kRightArgsProperty = "rightArgs";
// Marks a form used as a picker, for which MissingRight(form) reports nothing missing.
constexpr const char* kPickerUseProperty = "pickerUse";

// Dialogs whose command names the function that runs them rather than their class.
const QHash<QString, QString>& RightOpenerOfClass()
{
    static const QHash<QString, QString> openers{
        {QStringLiteral("TFmMassReg"), QStringLiteral("GetFmMassReg")},
        {QStringLiteral("TFmGenerateCard2"), QStringLiteral("GenerateCard2")},
        {QStringLiteral("TfmUpdate"), QStringLiteral("UpdateAdd")},
        {QStringLiteral("TFmFormInfoDateBeginEnd"), QStringLiteral("GetDateBeginEnd")},
        {QStringLiteral("TfmAdminSupportMsg1"), QStringLiteral("ShowSupportDialog")},
    };
    return openers;
}

QString RightClassOf(const QObject* form)
{
    const QString name = QString::fromLatin1(form->metaObject()->className());
    // Entries are looked up by opener name: TfmUpdate becomes UpdateAdd, while a class not in the
    // table keeps its own name.
    return RightOpenerOfClass().value(name, name);
}

QString RightRefusalText(const QStringList& wanted)
{
    // Expects at least one command, as an empty list would take the plural wording with nothing
    // after it.
    return (wanted.size() == 1 ? QStringLiteral("Недостаточно прав: нужна команда ")
                               : QStringLiteral("Недостаточно прав: нужна одна из команд "))
           + wanted.join(QStringLiteral(", ")) + u'.';
}

QString WantedCommand(const QString& caption, int command)
{
    return QStringLiteral("«%1» (%2)").arg(caption).arg(command);
}

} // namespace

void SetRightArgs(QObject* form, const TOpenArgs& args)
{
    if (!form)
        return;
    // A road's number set by the opener stays unless the road names another.
    TOpenArgs merged = form->property(kRightArgsProperty).toMap();
    // Merged key by key: a form holding road 7 that gets only a uid keeps both, while one that
    // gets road 9 changes to 9.
    for (auto it = args.begin(); it != args.end(); ++it)
        merged.insert(it.key(), it.value());
    form->setProperty(kRightArgsProperty, merged);
}

void SetPickerUse(QObject* form)
{
    if (form)
        form->setProperty(kPickerUseProperty, true);
}

bool PickerUse(const QObject* form)
{
    return form && form->property(kPickerUseProperty).toBool();
}

QString MissingCommand(const QString& caption, int command)
{
    // An empty string means the right is granted; the MissingRight functions follow the same
    // convention.
    return IsEnable(command, SessionUserKey()) ? QString() : RightRefusalText({WantedCommand(caption, command)});
}

namespace {

// The caption the refusal names for a road's number: the main window's command of that number.
QString RoadCaption(int command)
{
    for (const TMainEntry& e : MainEntries())
        if (e.Command == command)
            return e.Caption;
    return QStringLiteral("Команда");
}

// The loads a form holds until its right is granted; it also watches a form shown by no check point.
class TRightLoads : public QObject
{
public:
    explicit TRightLoads(QObject* form) : QObject(form)
    {
        // Of finds the holder by this name among the form's direct children, so the two strings
        // must stay equal.
        setObjectName(QStringLiteral("rightLoads"));
        form->installEventFilter(this);
    }

    static TRightLoads* Of(QObject* form) { return form->findChild<TRightLoads*>(QStringLiteral("rightLoads"), Qt::FindDirectChildrenOnly); }

    std::vector<std::function<bool()>> loads;
    // Set while RunLoads works, so a load that shows or checks the form doesn't start the queue
    // again.
    bool running = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || watched != parent() || running || loads.empty())
            return false;
        auto* form = qobject_cast<QWidget*>(watched);
        if (form && !CheckRightAndLoad(form)) {
            // Shown past the bases without its number: it goes as it came, having sent nothing.
            QTimer::singleShot(0, form, [form] {
                if (auto* dialog = qobject_cast<QDialog*>(form))
                    dialog->reject();
                form->close();
            });
        }
        // The event still goes on to the form, even after a refusal.
        return false;
    }
};

} // namespace

namespace {

// One open road: its command number, and whether a form has already taken it.
struct TOpenRoad
{
    int command = 0;
    bool taken = false;
};

// The roads open now, innermost last (the user-interface thread's only).
std::vector<TOpenRoad>& OpenRoads()
{
    static std::vector<TOpenRoad> roads;
    return roads;
}

const TOpenRoad* PendingRoad()
{
    const std::vector<TOpenRoad>& roads = OpenRoads();
    // Only the innermost road counts: with 5 untaken below 8 taken, the result is null, not 5. The
    // pointer goes into the vector, so don't keep it across the start or end of a TRoadScope.
    return roads.empty() || roads.back().taken ? nullptr : &roads.back();
}

constexpr const char* kRightCheckedProperty = "rightChecked";

bool HasRoad(const QObject* form)
{
    return form->property(kRightArgsProperty).toMap().contains(QLatin1String(kRoadCommand));
}

// A form checked for the first time without a road's number takes the pending road's.
void TakePendingRoad(QObject* form)
{
    if (!form || form->property(kRightCheckedProperty).toBool())
        return;
    // Set whatever the outcome, so a form first checked with no road open won't pick up an
    // unrelated road at a later check.
    form->setProperty(kRightCheckedProperty, true);
    if (HasRoad(form) || !PendingRoad())
        return;
    // One road serves one form; a second dialog opened from the first doesn't inherit its number.
    OpenRoads().back().taken = true;
    SetRoadCommand(form, OpenRoads().back().command);
}

} // namespace

TRoadScope::TRoadScope(int command)
{
    OpenRoads().push_back({command, false});
}

TRoadScope::~TRoadScope()
{
    // Removes the last road, not necessarily its own, so scopes must end in the reverse order of
    // their start.
    OpenRoads().pop_back();
}

TOpenArgs RoadArgs(int command, TOpenArgs args)
{
    args.insert(QLatin1String(kRoadCommand), command);
    return args;
}

void SetRoadCommand(QObject* form, int command)
{
    // Replaces an earlier number and keeps the form's other arguments.
    if (form)
        form->setProperty(kRightArgsProperty, RoadArgs(command, form->property(kRightArgsProperty).toMap()));
}

void LoadAfterRightCheck(QObject* form, std::function<bool()> load)
{
    if (!form || !load)
        return;
    TRightLoads* loads = TRightLoads::Of(form);
    if (!loads)
        loads = new TRightLoads(form);
    // Only queued here, even if the form is already visible; it runs at the next granted check.
    loads->loads.push_back(std::move(load));
}

namespace {

bool RunLoads(QObject* form)
{
    TRightLoads* loads = form ? TRightLoads::Of(form) : nullptr;
    // A nested call from inside a load returns true, so it doesn't look like a failure to its
    // caller.
    if (!loads || loads->running)
        return true;
    // Each load runs once; one that fails keeps the form from opening, and the next opening tries again.
    loads->running = true;
    bool ok = true;
    while (ok && !loads->loads.empty()) {
        // Copied because the load may queue another one, and the vector could then move its
        // storage under the running function.
        const std::function<bool()> load = loads->loads.front();
        ok = load();
        // Removed only on success: if the first load succeeds and the second fails, the next
        // attempt starts with the second.
        if (ok)
            loads->loads.erase(loads->loads.begin());
    }
    loads->running = false;
    return ok;
}

} // namespace

bool CheckRightAndLoad(QObject* form)
{
    // The road must be taken first, because the check reads the number from the form's property.
    TakePendingRoad(form);
    return CheckRight(form) && RunLoads(form);
}

bool LoadIfGranted(QObject* form)
{
    TakePendingRoad(form);
    // Works like CheckRightAndLoad but shows no message when the right is missing.
    return RightGranted(form) && RunLoads(form);
}

namespace {

// `pending`: the road open now, for a name's check; a form takes it at its own check instead.
QString MissingRightOf(const QString& name, const TOpenArgs& args, const TOpenRoad* pending)
{
    // A road's number replaces the search by name, and one in the arguments wins over the pending
    // road.
    if (args.contains(QLatin1String(kRoadCommand)) || pending) {
        const int command = args.contains(QLatin1String(kRoadCommand))
                                ? args.value(QLatin1String(kRoadCommand)).toInt()
                                : pending->command;
        // Zero or a negative number stands for no command, so nothing is reported missing.
        return command > 0 ? MissingCommand(RoadCaption(command), command) : QString();
    }
    const QList<const TMainEntry*> entries = EntriesOpening(name, args);
    if (entries.isEmpty())
        return {};
    const IUserKey* key = SessionUserKey();
    QStringList wanted;
    for (const TMainEntry* e : entries) {
        if (IsEnable(e->Command, key))
            return {};
        const QString one = WantedCommand(e->Caption, e->Command);
        // Entries with equal caption and number are named once, which also keeps the singular
        // wording for a single command.
        if (!wanted.contains(one))
            wanted << one;
    }
    return RightRefusalText(wanted);
}

} // namespace

QString MissingRight(const QString& name, const TOpenArgs& args)
{
    // The pending road is only read here, not marked taken, so the form built next can still take
    // it.
    return MissingRightOf(name, args, PendingRoad());
}

QString MissingRight(const QObject* form)
{
    if (!form || PickerUse(form))
        return {};
    return MissingRightOf(RightClassOf(form), form->property(kRightArgsProperty).toMap(), nullptr);
}

bool RightGranted(const QObject* form)
{
    return MissingRight(form).isEmpty();
}

bool DirectoryGranted(const QObject* form)
{
    // Ignores the picker mark, so a picker can be usable while its directory is not granted. A
    // null form gives false here, but true in RightGranted.
    return form && MissingRightOf(RightClassOf(form), form->property(kRightArgsProperty).toMap(), nullptr).isEmpty();
}

bool CheckRight(const QObject* form)
{
    const QString missing = MissingRight(form);
    if (missing.isEmpty())
        return true;
    // Shown at each failed check; use RightGranted to ask silently.
    ShowError(missing);
    return false;
}

bool CheckRight(const QString& name, const TOpenArgs& args)
{
    const QString missing = MissingRight(name, args);
    if (missing.isEmpty())
        return true;
    ShowError(missing);
    return false;
}
