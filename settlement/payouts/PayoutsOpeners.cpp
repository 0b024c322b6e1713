/*
 * Ties the names of the payout screens and dialogs to the code that opens them. Screens are
 * registered by their class through RegisterScreenOf, while dialogs go into the shell's opener
 * registry as functions that take a parent and return a bool.
 */
#include "settlement/payouts/PayoutsOpeners.h"

#include "settlement/payouts/AdmBankOut.h"
#include "settlement/payouts/AdmOutMCardList.h"
#include "settlement/payouts/AdmWesternBankpoint.h"
#include "settlement/payouts/AdmWesternOrder.h"
#include "settlement/payouts/InBank.h"
#include "settlement/payouts/OutBank.h"
#include "settlement/payouts/OutMCardList.h"
#include "settlement/payouts/PayOrder.h"
#include "settlement/payouts/PosteRestante.h"
#include "shell/ScreenOpener.h"
#include "shell/Openers.h"

void RegisterPayoutsOpeners()
{
    RegisterScreenOf<TfmAdmWesternOrder>("TfmAdmWesternOrder");
    RegisterScreenOf<TfmAdmWesternBankpoint>("TfmAdmWesternBankpoint");
    RegisterScreenOf<TfmOutMCardList>("TfmOutMCardList");
    RegisterScreenOf<TfmAdmOutMCardList>("TfmAdmOutMCardList");
    RegisterScreenOf<TfmAdmBankOut>("TfmAdmBankOut");
    const std::pair<const char*, bool (*)(QWidget*)> dialogs[] = {
        {"TfmOutBank", ShowOutBank},
        {"TfmInBank", ShowInBank},
        {"TfmPayOrder", ShowPayOrder},
        {"TfmPosteRestante", ShowPosteRestante},
    };
    // Each lambda holds its own copy of the function pointer, so it stays usable after the local
    // table is gone. The open arguments are ignored.
    for (const auto& [name, show] : dialogs)
        Openers().RegisterDialog(QLatin1String(name), [show](QWidget* parent, const TOpenArgs&) { return show(parent); });
}
