// Brevanto: the back-office client of the processing centre.
#include "access/AccessOpeners.h"
#include "accounts/AccountsOpeners.h"
#include "cards/CardsOpeners.h"
#include "network/NetworkOpeners.h"
#include "shell/ApplicationStart.h"
#include "shell/RegistrationOpeners.h"
#include "shell/ShellOpeners.h"
#include "shell/Version.h"
#include "operations/OperationsOpeners.h"
#include "services/ServicesOpeners.h"
#include "settlement/SettlementOpeners.h"
#include "users/UserAccountOpeners.h"
#include "users/RegDataOpeners.h"
#include "users/UserCommandOpeners.h"
#include "users/UsersListOpeners.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevanto"));
    QApplication::setApplicationVersion(QStringLiteral(BREVANTO_VERSION));

    // The subsystems register their screens' openers here (shell/Openers.h) as they arrive.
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

    TApplicationStart start;
    if (!start.Start())
        return 1;
    start.ShowMain();
    return app.exec();
}
