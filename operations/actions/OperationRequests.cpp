/*
 * Sends one command for one transaction number and hands back text for the caller to show. The
 * three public functions build a parameter array, pass it to the local Send with a window title, a
 * command name and a script, and touch the answer object after Send has returned true. Send also
 * turns a missing service object or a thrown std::exception into the same false-plus-text outcome
 * as an ordinary refusal, so callers have one failure path.
 */
#include "operations/actions/OperationRequests.h"

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"

#include <QDateTime>

#include <exception>

namespace operations {

namespace {

const QString kRequestsFin = QStringLiteral("semtra/fin.py");
const QString kModule = QStringLiteral("semtra/module.py");

bool Send(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params, int tries,
          IResultCMDPtr& res, QString& err)
{
    // Without a service object the call ends here with its own error text, and `res` stays unset,
    // so it must not be read after false.
    if (!dmApi) {
        err = QStringLiteral("CMD is empty");
        return false;
    }
    try {
        return dmApi->SendCMDUI(title, cmd, script, params, tries, 100, res, err);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
        return false;
    }
}

IHybridArrayPtr ForTransact(const QString& name, const QString& transact)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(name, transact);
    return params;
}

} // namespace

bool QuickRepay(const QString& transactOld, QString& text)
{
    IHybridArrayPtr params = CreateHybridArray();
    // The payment date is this computer's local clock at the moment of the call, to the second.
    params->SetItems(QStringLiteral("date_pay"),
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // A missing link anywhere in this chain gives 0, so "auto_rate" is sent in every case, as "0"
    // when no settings are loaded.
    const int autoRate = dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Main ? dmApi->ConfigKRV->Main->AutoRate() : 0;
    params->SetItems(QStringLiteral("auto_rate"), QString::number(autoRate));
    params->SetItems(QStringLiteral("transact_old"), transactOld);
    IResultCMDPtr res;
    QString err;
    if (!Send(QStringLiteral("Быстрое перепроведение платежа"), QStringLiteral("repay_momental_quick"), kRequestsFin, params,
              1, res, err)) {
        text = err;
        return false;
    }
    text = res->GetResult_text();
    return true;
}

bool CancelPayment(const QString& transact, QString& err)
{
    // The answer is received but dropped: on success the caller learns only true, with no result
    // text.
    IResultCMDPtr res;
    return Send(QStringLiteral("Отмена платежа"), QStringLiteral("cancel_payment"), kRequestsFin,
                ForTransact(QStringLiteral("transact"), transact), 2, res, err);
}

bool RequestStatusTransact(const QString& transact, QString& resultText, QString& err)
{
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Запрос статуса операции"), QStringLiteral("request_status_transact"), kModule,
              ForTransact(QStringLiteral("transact"), transact), 2, res, err))
        return false;
    resultText = res->GetResult_text();
    return true;
}

} // namespace operations
