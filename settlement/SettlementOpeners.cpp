/*
 * Fills the shell's opener registry for the settlement subsystem: its own screens, one dialog and
 * the revoked-certificates worker, then the payouts, pay systems and bank flows groups through
 * their own functions. Screen factories return a new form to the caller, while the dialog opener
 * runs its dialog to the end and returns the result.
 */
#include "settlement/SettlementOpeners.h"

#include "settlement/bankflows/BankFlowsOpeners.h"
#include "settlement/cashdesk/AdmCashBook.h"
#include "settlement/cashdesk/AdmCashFlow.h"
#include "settlement/payouts/PayoutsOpeners.h"
#include "settlement/paysystems/PaySystemsOpeners.h"
#include "settlement/registry/AdmDelayPay.h"
#include "settlement/registry/RegExchange.h"
#include "settlement/registry/RevokedCertificates.h"
#include "shell/Openers.h"

void RegisterSettlementOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmRegExchange"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmRegExchange(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmAdmDelayPay"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmDelayPay(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmAdmCashBook"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmCashBook(owner, sheet);
                             });
    // The dialog lives on the stack and is destroyed as soon as Execute returns, so only its
    // result may leave the lambda.
    Openers().RegisterDialog(QStringLiteral("TfmAdmCashFlow"), [](QWidget* parent, const TOpenArgs&) {
        TfmAdmCashFlow dialog(parent);
        return dialog.Execute();
    });
    // The worker's start is handed over as a callable; it is not called at this point.
    Openers().SetThreadCRL([] { revoked::StartThreadCRL(); });
    RegisterPayoutsOpeners();
    RegisterPaySystemsOpeners();
    RegisterBankFlowsOpeners();
}
