#include "operations/actions/DlgTemplate.h"

bool EditCheckTemplate(QWidget*)
{
    return false;
}
