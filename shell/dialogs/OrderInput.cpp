#include "shell/dialogs/OrderInput.h"

#include "core/Abort.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/FieldRefusal.h"

#include <QWidget>

uCMD_::TResultCMDPtr SendOrder(const uCMD_::TFormFields& fields, const QString& command)
{
    if (!dmApi || !dmApi->GetCMD_())
        return nullptr;
    uCMD_::TResultCMDPtr res;
    try {
        res = dmApi->GetCMD_()->SendCMD(fields, command, false);
    } catch (const EAbort&) {
        return nullptr;
    }
    if (!res)
        return nullptr;
    if (res->result != 0) {
        ShowError(res->result_text);
        return nullptr;
    }
    return res;
}

bool InputRuleFailed(std::initializer_list<TInputRule> rules)
{
    for (const TInputRule& r : rules) {
        if (!r.failed)
            continue;
        // The one refusal of typed input: the error box, the page of the control brought forward, the focus on it.
        RefuseTypedField(r.focus, LangMessage(QLatin1String(r.message)));
        return true;
    }
    return false;
}
