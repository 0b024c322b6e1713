/*
 * Ties string names to the code that opens the network screens and dialogs, so a caller needs only
 * the name and a set of arguments. One function fills the registry that Openers() returns. A
 * screen's lambda creates a form on the given owner and sheet and returns it, while a dialog's
 * lambda runs the dialog and returns its result. Arguments are looked up by key when a lambda is
 * called, and go into the form's fields or into the call that shows it.
 */
#include "network/NetworkOpeners.h"

#include "network/incass/Incass2CollectorsList.h"
#include "network/incass/Incass2OrderList.h"
#include "network/incass/Incass2RestList.h"
#include "network/incass/IncassAddCard.h"
#include "network/incass/IncassOrderList.h"
#include "network/incass/StIncassOnline.h"
#include "network/points/AdmAcceptPoints.h"
#include "network/points/ListBankomat.h"
#include "network/points/ListPayterm.h"
#include "network/points/MnPointList.h"
#include "network/points/PointComiss.h"
#include "network/points/RegPayterm.h"
#include "network/points/WizardRegOpeners.h"
#include "network/subdealers/AdmIdCompensation.h"
#include "network/subdealers/SubList.h"

#include "core/service/dmApi.h"
#include "shell/Openers.h"

// The names are plain strings the compiler can't check, so renaming a class leaves its name here
// unchanged. The lambdas capture nothing and hold no state between calls.
void RegisterNetworkOpeners()
{
    // Terminal and ATM registration: the owner defaults to the logged-in dealer.
    Openers().RegisterDialog(QStringLiteral("TfmRegPayterm"), [](QWidget* parent, const TOpenArgs& args) {
        // The dialog lives on the stack and is gone when the lambda returns, so its fields are set
        // before Execute and only the result gets out.
        TfmRegPayterm dialog(parent);
        // The default covers a missing key only: a value that is present but not a number becomes
        // 0 in toInt().
        dialog.FAct = args.value(QStringLiteral("FAct"), TfmRegPayterm::ActRegister).toInt();
        dialog.Fid = args.value(QStringLiteral("Fid")).toString();
        // An "Fid" from the caller wins over the user's own. With no dmApi or no UserKey, Fid
        // stays empty and the dialog still runs.
        if (dialog.Fid.isEmpty() && dmApi && dmApi->UserKey)
            dialog.Fid = dmApi->UserKey->GetID();
        dialog.FNumTerm = args.value(QStringLiteral("FNumTerm")).toString();
        return dialog.Execute(args.value(QStringLiteral("FBankomat")).toBool());
    });
    Openers().RegisterScreen(QStringLiteral("TfmListPayterm"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) -> TChildForm* {
                                 auto* screen = new TfmListPayterm(owner, sheet);
                                 // Set after the constructor has run, so the constructor can't
                                 // depend on the group passed in.
                                 screen->CodeGroup = args.value(QStringLiteral("CodeGroup")).toInt();
                                 return screen;
                             });
    // The main window opens the collectors as a plain directory; the order editor picks through the form itself.
    Openers().RegisterDialog(QStringLiteral("TfmIncass2CollectorsList"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowCollectorsDirectory(parent); });
    Openers().RegisterScreen(QStringLiteral("TfmStIncassOnline"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmStIncassOnline(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmIncass2OrderList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmIncass2OrderList(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmIncass2RestList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmIncass2RestList(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmIncassOrderList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmIncassOrderList(owner, sheet);
                             });
    // This goes in through a setter of its own, not under a name; the function is handed over
    // here, not called.
    Openers().SetIncassAddCard(RunIncassAddCard);
    Openers().RegisterScreen(QStringLiteral("TfmListBankomat"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) -> TChildForm* {
                                 auto* screen = new TfmListBankomat(owner, sheet);
                                 // The key here is "FCodeGroup", while TfmListPayterm reads
                                 // "CodeGroup"; a caller must use the one that belongs to its
                                 // screen.
                                 screen->FCodeGroup = args.value(QStringLiteral("FCodeGroup")).toInt();
                                 return screen;
                             });
    Openers().RegisterScreen(QStringLiteral("TfmAdmAcceptPoints"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmAcceptPoints(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmSubList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmSubList(owner, sheet);
                             });
    Openers().RegisterDialog(QStringLiteral("TfmAdmIdCompensation"), [](QWidget* parent, const TOpenArgs& args) {
        return ShowAdmIdCompensation(args.value(QStringLiteral("uid")).toString(), parent);
    });
    // The point commission: a subdealer's points and profiles by "id" (empty: the user's own), "point" preselected.
    Openers().RegisterDialog(QStringLiteral("TfmPointComiss"), [](QWidget* parent, const TOpenArgs& args) {
        TfmPointComiss dialog(parent);
        dialog.id = args.value(QStringLiteral("id")).toString();
        dialog.point = args.value(QStringLiteral("point")).toString();
        return dialog.Execute();
    });
    // These two calls make their registrations as part of this one, so a caller of
    // RegisterNetworkOpeners need not call them separately.
    RegisterWizardRegOpeners();
    RegisterPointOpeners();
}
