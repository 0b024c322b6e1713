/*
 * Carries the screens' commands to the server and turns a missing session, a failed sending or a
 * refused answer into one false result with its reason. When Send returns true, the answer is
 * non-null and has status 2, and callers rely on that. SendOlder uses the older service and
 * signals failure by null.
 */
#include "access/rights/RightsCommon.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"

namespace rights {

QString Msg(const char* name)
{
    return LangMessage(QLatin1String(name));
}

QString NoSessionText()
{
    return QStringLiteral("Нет соединения с сервером: войдите в программу.");
}

IHybridArrayPtr Params(std::initializer_list<std::pair<QString, QString>> items)
{
    IHybridArrayPtr params = CreateHybridArray();
    for (const auto& [name, value] : items)
        params->SetItems(name, value);
    return params;
}

bool Send(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params, int tries,
          IResultCMDPtr& res, QString* err, bool showError)
{
    QString reason;
    // Cleared first, so a failure without a session cannot leave the caller an earlier answer.
    res.reset();
    bool ok = false;
    if (!dmApi)
        reason = NoSessionText();
    else
        ok = dmApi->SendCMDUI(title, cmd, script, params ? params : CreateHybridArray(), tries, tries > 1 ? 100 : 0,
                              res, reason);
    // An answer that arrived can still be a refusal. Its status text is used only if the gateway
    // gave no reason.
    if (ok && (!res || res->GetStatus() != 2)) {
        ok = false;
        if (reason.isEmpty())
            reason = res ? res->GetStatus_text() : QStringLiteral("Нет ответа сервера");
    }
    if (err)
        *err = reason;
    if (!ok && showError)
        ShowError(reason);
    return ok;
}

bool FirstAnswerTable(const IResultCMDPtr& res, IDataSetPtr& table)
{
    QString err;
    if (res->GetTableByIndex(0, table, err))
        return true;
    ShowError(err);
    return false;
}

uCMD_::TResultCMDPtr SendOlder(const uCMD_::TFormFields& fields, const QString& cmd, const QString& script)
{
    // The abort ends here, so callers test for null instead of catching EAbort.
    try {
        return SessionOlderCmd().SendCMD(fields, cmd, false, 100, 0, script);
    } catch (const EAbort&) {
        return nullptr;
    }
}

} // namespace rights
