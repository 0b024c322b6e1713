#include "operations/actions/FmDebugLog.h"

bool GetDebugLog(const QString&, QWidget*)
{
    return false;
}
