/*
 * Registers the voucher classes with the shell under string names, three through RegisterScreenOf
 * and three through RegisterModalDialogOf. Each key is a literal repeating the class name, so
 * renaming a class does not change its key.
 */
#include "cards/pins/PinOpeners.h"

#include "cards/pins/PinDiscount.h"
#include "cards/pins/PinList.h"
#include "cards/pins/PinLoad.h"
#include "cards/pins/PinLoadWizard.h"
#include "cards/pins/PinReserve.h"
#include "cards/pins/PincodeSummary.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/ScreenOpener.h"

void RegisterPinOpeners()
{
    RegisterScreenOf<TfmPinList>("TfmPinList");
    RegisterScreenOf<TfmPincodeSummary>("TfmPincodeSummary");
    RegisterScreenOf<TfmPinDiscount>("TfmPinDiscount");
    RegisterModalDialogOf<TfmPinLoadWizard>("TfmPinLoadWizard");
    RegisterModalDialogOf<TfmPinLoad>("TfmPinLoad");
    RegisterModalDialogOf<TfmPinReserve>("TfmPinReserve");
}
