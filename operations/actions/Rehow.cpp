#include "operations/actions/Rehow.h"

bool GetDataFromReHow(const QString&, QWidget*)
{
    return false;
}
