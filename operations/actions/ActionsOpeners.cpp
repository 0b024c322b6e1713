#include "operations/actions/ActionsOpeners.h"

#include "operations/actions/DlgStatus.h"
#include "operations/actions/DlgTemplate.h"

#include "shell/Openers.h"

void RegisterActionsOpeners()
{
    RegisterDlgStatusBack();
    Openers().RegisterDialog(QStringLiteral("TfmDlgTemplate"),
                             [](QWidget* parent, const TOpenArgs&) { return EditCheckTemplate(parent); });
}
