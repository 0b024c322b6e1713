/*
 * Registers the openers of the forms, gateways and tariffs services, in that order.
 */
#include "services/ServicesOpeners.h"

#include "services/forms/FormsOpeners.h"
#include "services/gateways/GatewaysOpeners.h"
#include "services/tariffs/TariffsOpeners.h"

void RegisterServicesOpeners()
{
    RegisterFormsOpeners();
    RegisterGatewaysOpeners();
    RegisterTariffsOpeners();
}
