#include "shell/dialogs/OrderInput.h"

#include "core/Abort.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"

#include <QTabWidget>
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

bool InputRuleFailed(std::initializer_list<TInputRule> rules, QWidget* parent, QTabWidget* pages, ui::MessageKind kind)
{
    for (const TInputRule& r : rules) {
        if (!r.failed)
            continue;
        const QString title = kind == ui::MessageKind::Information ? QStringLiteral("Информация")
                                                                    : LangMessage(QStringLiteral("input_error"));
        ui::messages().showMessage(kind, title, LangMessage(QLatin1String(r.message)), parent);
        for (int i = 0; pages && i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(r.focus))
                pages->setCurrentIndex(i);
        if (r.focus)
            r.focus->setFocus();
        return true;
    }
    return false;
}
