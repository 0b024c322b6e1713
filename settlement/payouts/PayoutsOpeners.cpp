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
#include "shell/Openers.h"

namespace {

template <typename TScreen>
void Screen(const char* name)
{
    Openers().RegisterScreen(QLatin1String(name), [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
        return new TScreen(owner, sheet);
    });
}

} // namespace

void RegisterPayoutsOpeners()
{
    Screen<TfmAdmWesternOrder>("TfmAdmWesternOrder");
    Screen<TfmAdmWesternBankpoint>("TfmAdmWesternBankpoint");
    Screen<TfmOutMCardList>("TfmOutMCardList");
    Screen<TfmAdmOutMCardList>("TfmAdmOutMCardList");
    Screen<TfmAdmBankOut>("TfmAdmBankOut");
    const std::pair<const char*, bool (*)(QWidget*)> dialogs[] = {
        {"TfmOutBank", ShowOutBank},
        {"TfmInBank", ShowInBank},
        {"TfmPayOrder", ShowPayOrder},
        {"TfmPosteRestante", ShowPosteRestante},
    };
    for (const auto& [name, show] : dialogs)
        Openers().RegisterDialog(QLatin1String(name), [show](QWidget* parent, const TOpenArgs&) { return show(parent); });
}
