/*
 * Gives the rights-sets tab its object name and title, nothing more.
 */
#include "access/rights/OpAdvRightSet.h"

TfmOpAdvRightSet::TfmOpAdvRightSet(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    setObjectName(QStringLiteral("fmOpAdvRightSet"));
    setWindowTitle(QStringLiteral("Наборы прав"));
}
