#include "access/AccessOpeners.h"

#include "access/support/SupportOpeners.h"

void RegisterAccessOpeners()
{
    RegisterSupportOpeners();
}
