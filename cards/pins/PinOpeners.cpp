#include "cards/pins/PinOpeners.h"

#include "cards/pins/PinDiscount.h"
#include "cards/pins/PinList.h"
#include "cards/pins/PinLoad.h"
#include "cards/pins/PinLoadWizard.h"
#include "cards/pins/PinReserve.h"
#include "cards/pins/PincodeSummary.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"

namespace {

template <class TScreen>
void Screen(const char* name)
{
    Openers().RegisterScreen(QLatin1String(name), [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
        return new TScreen(owner, sheet);
    });
}

template <class TDialog>
void Dialog(const char* name)
{
    Openers().RegisterDialog(QLatin1String(name), [](QWidget* parent, const TOpenArgs&) {
        TDialog dialog(parent);
        return ExecModal(dialog) == QDialog::Accepted;
    });
}

} // namespace

void RegisterPinOpeners()
{
    Screen<TfmPinList>("TfmPinList");
    Screen<TfmPincodeSummary>("TfmPincodeSummary");
    Screen<TfmPinDiscount>("TfmPinDiscount");
    Dialog<TfmPinLoadWizard>("TfmPinLoadWizard");
    Dialog<TfmPinLoad>("TfmPinLoad");
    Dialog<TfmPinReserve>("TfmPinReserve");
}
