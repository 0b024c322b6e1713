#include "operations/actions/MomentalReconducting.h"

bool EditMomentalReconducting(const QString&, const QString&, const IDataSetPtr&, const IHybridArrayPtr&,
                              const QString&, const QString&, const QString&, const IHybridArrayPtr&, bool,
                              const QString&, const QString&, QWidget*)
{
    return false;
}
