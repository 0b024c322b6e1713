#include "operations/actions/ActionsOpeners.h"

#include "shell/Openers.h"

void RegisterActionsOpeners()
{
}
