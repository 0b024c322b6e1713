#include "services/forms/FormsOpeners.h"

#include "shell/Openers.h"

void RegisterFormsOpeners()
{
}
