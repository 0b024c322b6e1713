#include "operations/actions/DlgStatus.h"

bool GetDlgStatus(const QString&, QWidget*)
{
    return false;
}
