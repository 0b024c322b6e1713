#include "settlement/SettlementOpeners.h"

#include "settlement/payouts/PayoutsOpeners.h"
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
    Openers().SetThreadCRL([] { revoked::StartThreadCRL(); });
    RegisterPayoutsOpeners();
}
