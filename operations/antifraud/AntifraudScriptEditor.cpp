#include "operations/antifraud/AntifraudScriptEditor.h"

namespace antifraud {

QString AntifraudEditor(const QString& script, QWidget*)
{
    return script;
}

} // namespace antifraud
