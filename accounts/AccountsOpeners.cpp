#include "accounts/AccountsOpeners.h"

#include "shell/Openers.h"

void RegisterAccountsOpeners()
{
}
