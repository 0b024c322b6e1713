/*
 * Calls the support openers first and then the rights openers.
 */
#include "access/AccessOpeners.h"

#include "access/rights/RightsOpeners.h"
#include "access/support/SupportOpeners.h"

void RegisterAccessOpeners()
{
    RegisterSupportOpeners();
    RegisterRightsOpeners();
}
