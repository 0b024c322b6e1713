#include "operations/actions/FmDone.h"

bool GetDoneAndAnnulaneTransact(TMemTable*, TAnulateType, bool, Currency, QWidget*)
{
    return false;
}
