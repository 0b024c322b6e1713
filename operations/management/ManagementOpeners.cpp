/*
 * Tells the shell how to make the management screens and dialogs, by class name.
 */
#include "operations/management/ManagementOpeners.h"

#include "operations/management/CancelTransact.h"
#include "operations/management/FreeTransactList.h"
#include "operations/management/PayReturns.h"
#include "shell/Openers.h"

void RegisterManagementOpeners()
{
    // The name is the lookup key. The factory gives back a new screen on the sheet it was handed.
    Openers().RegisterScreen(QStringLiteral("TfmFreeTransactList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmFreeTransactList(owner, sheet);
                             });
    // The main window ignores what the dialogs return.
    Openers().RegisterDialog(QStringLiteral("TfmCancelTransact"), [](QWidget* parent, const TOpenArgs&) {
        // The dialog is a local object: it lives just as long as Execute runs, and only the result
        // leaves.
        TfmCancelTransact dialog(parent);
        return dialog.Execute();
    });
    Openers().RegisterDialog(QStringLiteral("TfmPayReturns"), [](QWidget* parent, const TOpenArgs&) {
        TfmPayReturns dialog(parent);
        return dialog.Execute();
    });
}
