#include "operations/actions/ActivateMomentalPay.h"

bool ActivatedMomentalPay(const QString&, const QString&, const QString&, const QString&, const IHybridArrayPtr&,
                          bool, const QString&, const QString&, QWidget*)
{
    return false;
}
