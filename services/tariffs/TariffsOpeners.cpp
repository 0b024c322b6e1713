/*
 * Ties each tariff screen's name to a factory that builds it. The factories capture nothing and
 * ignore the open arguments, so a screen depends only on the owner and sheet it is given.
 */
#include "services/tariffs/TariffsOpeners.h"

#include "services/tariffs/AdmDealerTariff.h"
#include "services/tariffs/AdmSemtraPersent.h"
#include "shell/Openers.h"

void RegisterTariffsOpeners()
{
    // The name is a plain string that the compiler does not check against the class, so renaming
    // the class leaves it unchanged.
    Openers().RegisterScreen(QStringLiteral("TfmAdmSemtraPersent"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmSemtraPersent(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmAdmDealerTariff"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmDealerTariff(owner, sheet);
                             });
}
