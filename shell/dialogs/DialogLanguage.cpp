/*
 * Runs SetFormLang over one dialog; a false result with an empty reason passes silently.
 */
#include "shell/dialogs/DialogLanguage.h"

#include "core/local/LangFile.h"
#include "core/service/dmApi.h"

void ApplyDialogLanguage(QWidget* dialog)
{
    if (!dmApi)
        return;
    QString err;
    if (!SetFormLang(dialog, dmApi->LangFile, {}, err) && !err.isEmpty())
        dmApi->WriteError(err);
}
