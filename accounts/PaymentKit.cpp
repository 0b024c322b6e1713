/*
 * Shared pieces of the payment dialogs: a header label, the list of own accounts, the
 * automatic-rate setting, sending an order and reporting the first wrong input. They reach the
 * session through the global dmApi and cope with its absence, so a dialog can be built without a
 * login.
 */
#include "accounts/PaymentKit.h"

#include "core/Abort.h"
#include "core/ConfigKRV.h"
#include "core/LoadDB.h"
#include "core/MessageBoxes.h"
#include "core/ThreadLog.h"
#include "core/dmApi.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QLabel>

// The parent owns the label. The size is relative to the inherited font: 10 points become 12.
QLabel* NewDialogHeader(const QString& text, QWidget* parent)
{
    auto* header = new QLabel(text, parent);
    header->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    header->setFont(bold);
    return header;
}

void LoadOwnAccounts(QComboBox* combo)
{
    if (!dmApi)
        return;
    QString err;
    if (!dmApi->LoadDB
        || !dmApi->LoadDB->LoadZenks(combo, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true)) {
        // A failed load goes to the log only; the dialog still opens.
        if (dmApi->Log())
            dmApi->Log()->WriteError(QStringLiteral("Список счетов не запрошен: ") + err);
    }
}

// "0" when any link of the configuration is missing.
QString AutoRateText()
{
    const int rate = dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Main ? dmApi->ConfigKRV->Main->AutoRate() : 0;
    return QString::number(rate);
}

// Returns an answer only when its result code is 0, so callers need just a null test. A refusal is
// shown to the user here; an abort or a missing answer ends silently.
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

// Stops at the first failed rule, so the order of the rules sets which message the user sees.
// Focus moves to the field after the message; true means the input must not be sent.
bool InputRuleFailed(std::initializer_list<TInputRule> rules, QWidget* parent)
{
    const auto lang = [](const QString& name) { return dmApi ? dmApi->LangMsg.GetMessage(name) : name; };
    for (const TInputRule& r : rules) {
        if (!r.failed)
            continue;
        ui::messages().showMessage(ui::MessageKind::Warning, lang(QStringLiteral("input_error")),
                                   lang(QLatin1String(r.message)), parent);
        r.focus->setFocus();
        return true;
    }
    return false;
}
