#include "shell/Openers.h"

#include "core/local/UserKey.h"
#include "core/service/AccessHelpers.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ScreenRight.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"

void TOpenerRegistry::RegisterScreen(const QString& name, TScreenFactory factory)
{
    // A screen may fetch while it is built: whoever takes the factory from here gets it behind the screen's right.
    if (factory)
        factory = [name, factory](QWidget* owner, QWidget* sheet, const TOpenArgs& args) -> TChildForm* {
            return CheckRight(name, args) ? factory(owner, sheet, args) : nullptr;
        };
    FScreens.insert(name, std::move(factory));
    emit Changed();
}

void TOpenerRegistry::RegisterDialog(const QString& name, TDialogOpener opener)
{
    // A dialog may fetch while it is built, before the modal runner checks it.
    if (opener)
        opener = [name, opener](QWidget* parent, const TOpenArgs& args) {
            return CheckRight(name, args) && opener(parent, args);
        };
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
    emit Changed();
}

bool TOpenerRegistry::HasScreen(const QString& name) const
{
    return FScreens.contains(name) && FScreens.value(name);
}

bool TOpenerRegistry::HasDialog(const QString& name) const
{
    return FDialogs.contains(name) && FDialogs.value(name);
}

TScreenFactory TOpenerRegistry::Screen(const QString& name) const
{
    return FScreens.value(name);
}

TDialogOpener TOpenerRegistry::Dialog(const QString& name) const
{
    return FDialogs.value(name);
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
    if (!factory)
        return nullptr;
    TChildForm* screen = factory(owner, sheet, args);
    // The screen checks its mode's number itself when it is shown or fetches.
    SetRightArgs(screen, args);
    return screen;
}

bool TOpenerRegistry::OpenDialog(const QString& name, QWidget* parent, const TOpenArgs& args) const
{
    const TDialogOpener opener = Dialog(name);
    return opener && opener(parent, args);
}

const IUserKey* SessionUserKey()
{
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
    if (!Openers().HasDialog(name)) {
        ShowInfo(NotYetAvailableHint());
        return false;
    }
    return Openers().OpenDialog(name, parent, args);
}

void CreateSpecialKey(const QString& Caption, const QString& LabelText, const QString& Uid, QWidget* parent)
{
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
    return CheckRight(QStringLiteral("ShowFinStOnline")) && opener(filters, parent);
}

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

constexpr const char* kRightArgsProperty = "rightArgs";
constexpr const char* kPickerUseProperty = "pickerUse";

// Dialogs whose command names the function that runs them rather than their class.
const QHash<QString, QString>& RightOpenerOfClass()
{
    static const QHash<QString, QString> openers{
        {QStringLiteral("TFmMassReg"), QStringLiteral("GetFmMassReg")},
        {QStringLiteral("TFmGenerateCard2"), QStringLiteral("GenerateCard2")},
        {QStringLiteral("TfmUpdate"), QStringLiteral("UpdateAdd")},
        {QStringLiteral("TFmFormInfoDateBeginEnd"), QStringLiteral("GetDateBeginEnd")},
    };
    return openers;
}

QString RightClassOf(const QObject* form)
{
    const QString name = QString::fromLatin1(form->metaObject()->className());
    return RightOpenerOfClass().value(name, name);
}

QString RightRefusalText(const QStringList& wanted)
{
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
    if (form)
        form->setProperty(kRightArgsProperty, args);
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
    return IsEnable(command, SessionUserKey()) ? QString() : RightRefusalText({WantedCommand(caption, command)});
}

QString MissingRight(const QString& name, const TOpenArgs& args)
{
    const QList<const TMainEntry*> entries = EntriesOpening(name, args);
    if (entries.isEmpty())
        return {};
    const IUserKey* key = SessionUserKey();
    QStringList wanted;
    for (const TMainEntry* e : entries) {
        if (IsEnable(e->Command, key))
            return {};
        const QString one = WantedCommand(e->Caption, e->Command);
        if (!wanted.contains(one))
            wanted << one;
    }
    return RightRefusalText(wanted);
}

QString MissingRight(const QObject* form)
{
    if (!form || PickerUse(form))
        return {};
    return MissingRight(RightClassOf(form), form->property(kRightArgsProperty).toMap());
}

bool RightGranted(const QObject* form)
{
    return MissingRight(form).isEmpty();
}

bool DirectoryGranted(const QObject* form)
{
    return form && MissingRight(RightClassOf(form), form->property(kRightArgsProperty).toMap()).isEmpty();
}

bool CheckRight(const QObject* form)
{
    const QString missing = MissingRight(form);
    if (missing.isEmpty())
        return true;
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
