/*
 * Registers the status dialog's factory, the receipt template editor and the self operation screen
 * with the shell's openers. The lambdas build or open something when they are called, so
 * registration itself creates no window.
 */
#include "operations/actions/ActionsOpeners.h"

#include "operations/actions/DlgStatus.h"
#include "operations/actions/DlgTemplate.h"
#include "operations/actions/OpSelfOperation.h"

#include "shell/Openers.h"

void RegisterActionsOpeners()
{
    RegisterDlgStatusBack();
    Openers().RegisterDialog(QStringLiteral("TfmDlgTemplate"),
                             [](QWidget* parent, const TOpenArgs&) { return EditCheckTemplate(parent); });
    Openers().RegisterScreen(QStringLiteral("TfmOpSelfOperation"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmOpSelfOperation(owner, sheet);
                             });
}
