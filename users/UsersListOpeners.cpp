#include "users/UsersListOpeners.h"

#include "shell/Openers.h"
#include "users/AdmListUsers.h"

void RegisterUsersListOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmAdmListUsers"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmListUsers(owner, sheet);
                             });
}
