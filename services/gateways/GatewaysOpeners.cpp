#include "services/gateways/GatewaysOpeners.h"

#include "shell/Openers.h"

void RegisterGatewaysOpeners()
{
}
