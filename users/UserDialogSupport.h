#pragma once

// Small things the per-user dialogs of the users list share.

#include "core/LangFile.h"
#include "core/dmApi.h"

#include <QString>
#include <QWidget>

namespace userdlg {

// A language message, or its name when there is no service object.
inline QString Lang(const QString& name)
{
    return dmApi ? dmApi->LangMsg.GetMessage(name) : name;
}

// The language file's texts for the form; a file that cannot be applied leaves the built-in texts (and a
// log line).
inline void ApplyLang(QWidget* form)
{
    if (!dmApi)
        return;
    QString err;
    if (!SetFormLang(form, dmApi->LangFile, {}, err) && !err.isEmpty())
        dmApi->WriteError(err);
}

} // namespace userdlg
