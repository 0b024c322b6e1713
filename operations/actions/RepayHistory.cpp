#include "operations/actions/RepayHistory.h"

bool LoadRePayHistory(const QString&, QWidget*)
{
    return false;
}
