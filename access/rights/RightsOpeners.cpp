/*
 * Binds names to the rights screens and dialogs, so that other code can open them by name; screens
 * go through RegisterScreenOf, while the dialogs share a template that makes a new dialog on each
 * opening.
 */
#include "access/rights/RightsOpeners.h"

#include "access/rights/AdmCmd.h"
#include "access/rights/AdmRegistrationParams.h"
#include "access/rights/AdmSuperCMD.h"
#include "access/rights/AdmTerritory.h"
#include "access/rights/OpAdvRightSet.h"
#include "access/rights/OpAdvUserList.h"
#include "access/rights/OptionsDB.h"
#include "access/rights/SecOneClick.h"
#include "access/rights/SecOneKey.h"
#include "access/rights/SecWeb.h"
#include "shell/Openers.h"
#include "shell/ScreenOpener.h"
#include "shell/ScreenRight.h"

namespace {

// A dialog made, loaded when it loads anything, and shown modally.
template <class TDialog>
void Dialog(const char* name)
{
    Openers().RegisterDialog(QLatin1String(name), [](QWidget* parent, const TOpenArgs&) {
        TDialog dialog(parent);
        // The test is settled at compile time: a dialog without a Load() callable with no
        // arguments registers just as well and opens without the load step.
        if constexpr (requires { dialog.Load(); })
            LoadAfterRightCheck(&dialog, [&dialog] { dialog.Load(); });
        // The dialog lives on the lambda's stack, so it is gone as soon as this returns.
        return dialog.Execute();
    });
}

} // namespace

void RegisterRightsOpeners()
{
    RegisterScreenOf<TfmAdmCmd>("TfmAdmCmd");
    RegisterScreenOf<TfmOpAdvUserList>("TfmOpAdvUserList");
    RegisterScreenOf<TfmOpAdvRightSet>("TfmOpAdvRightSet");
    RegisterScreenOf<TfmAdmTerritory>("TfmAdmTerritory");
    Dialog<TfmRegAdvUser>("TfmRegAdvUser");
    Dialog<TfmSecOneKey>("TfmSecOneKey");
    Dialog<TfmSecWeb>("TfmSecWeb");
    Dialog<TfmSecOneClick>("TfmSecOneClick");
    Dialog<TfmSecIdent>("TfmSecIdent");
    Dialog<TfmAdmSuperCMD>("TfmAdmSuperCMD");
    Dialog<TfmAdmRegistrationParams>("TfmAdmRegistrationParams");
    Dialog<TfmOptionsDB>("TfmOptionsDB");
}
