#include "shell/Authorization.h"

// Placeholder until the login dialog lands.
bool UserAuthorization(const QString&, const QString&, bool, QString& ServerText, QWidget*)
{
    ServerText.clear();
    return false;
}
