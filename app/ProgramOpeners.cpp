/*
 * Gathers the subsystems' registration calls in one place; main runs them once, after the
 * application object exists and before the start sequence, so a new subsystem joins the program by
 * having its header included and its call added to this list.
 */
#include "app/ProgramOpeners.h"

#include "access/AccessOpeners.h"
#include "accounts/AccountsOpeners.h"
#include "cards/CardsOpeners.h"
#include "network/NetworkOpeners.h"
#include "operations/OperationsOpeners.h"
#include "services/ServicesOpeners.h"
#include "settlement/SettlementOpeners.h"
#include "shell/ShellOpeners.h"
#include "shell/registration/RegistrationOpeners.h"
#include "users/RegDataOpeners.h"
#include "users/UserAccountOpeners.h"
#include "users/UserCommandOpeners.h"
#include "users/UsersListOpeners.h"

void RegisterProgramOpeners()
{
    RegisterShellOpeners();
    InstallRegistrationOpeners();
    RegisterUserAccountOpeners();
    RegisterUserCommandOpeners();
    RegisterRegDataOpeners();
    RegisterUsersListOpeners();
    RegisterUserPickers();
    RegisterOperationsOpeners();
    RegisterServicesOpeners();
    RegisterAccountsOpeners();
    RegisterNetworkOpeners();
    RegisterCardsOpeners();
    RegisterSettlementOpeners();
    RegisterAccessOpeners();
}
