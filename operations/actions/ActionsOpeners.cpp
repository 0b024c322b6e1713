#include "operations/actions/ActionsOpeners.h"

#include "operations/actions/DlgStatus.h"

#include "shell/Openers.h"

void RegisterActionsOpeners()
{
    RegisterDlgStatusBack();
}
