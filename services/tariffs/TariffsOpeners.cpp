#include "services/tariffs/TariffsOpeners.h"

#include "shell/Openers.h"

void RegisterTariffsOpeners()
{
}
