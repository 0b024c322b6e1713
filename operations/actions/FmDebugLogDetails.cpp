#include "operations/actions/FmDebugLogDetails.h"

bool PreviewLogDetails(const QString&, QWidget*)
{
    return true;
}
