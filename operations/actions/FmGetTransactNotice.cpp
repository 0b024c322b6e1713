#include "operations/actions/FmGetTransactNotice.h"

bool GetTransactNotice(const QString&, QWidget*)
{
    return false;
}
