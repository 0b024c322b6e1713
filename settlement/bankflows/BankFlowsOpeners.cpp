/*
 * Registers the dialogs and report screens of this area under their class names, so that other
 * code can open them by name. Modal dialogs go through the local Dialog helper, screens through
 * RegisterScreenOf.
 */
#include "settlement/bankflows/BankFlowsOpeners.h"

#include "settlement/bankflows/AdmBankIn.h"
#include "settlement/bankflows/AdmBankOutFlow.h"
#include "settlement/bankflows/AdmBankReport.h"
#include "settlement/bankflows/AdmGateFlow.h"
#include "settlement/bankflows/AdmRepFloatingAssets.h"
#include "settlement/bankflows/CashOut.h"
#include "settlement/bankflows/SubReportDealer.h"
#include "shell/Openers.h"
#include "shell/ScreenOpener.h"

namespace {

// Each opening builds a fresh dialog on the stack and destroys it when Execute returns, so no
// typed input survives to the next one. TDialog needs a constructor from QWidget* and an Execute
// whose result the registry accepts.
template <typename TDialog>
void Dialog(const char* name)
{
    Openers().RegisterDialog(QLatin1String(name), [](QWidget* parent, const TOpenArgs&) {
        TDialog dialog(parent);
        return dialog.Execute();
    });
}

} // namespace

void RegisterBankFlowsOpeners()
{
    Dialog<TfmAdmBankIn>("TfmAdmBankIn");
    Dialog<TfmAdmBankOutFlow>("TfmAdmBankOutFlow");
    Dialog<TfmAdmGateFlow>("TfmAdmGateFlow");
    Dialog<TfmCashOut>("TfmCashOut");
    RegisterScreenOf<TfmAdmBankReport>("TfmAdmBankReport");
    RegisterScreenOf<TfmAdmRepFloatingAssets>("TfmAdmRepFloatingAssets");
    RegisterScreenOf<TfmAdmGateFlowList>("TfmAdmGateFlowList");
    RegisterScreenOf<TfmSubReportDealerIn>("TfmSubReportDealerIn");
    RegisterScreenOf<TfmSubReportDealerProc>("TfmSubReportDealerProc");
}
