/*
 * Registers a canned answer for one transfer command: it is refused with code 1025 unless
 * access_deposit is "1", and otherwise succeeds with a text built from the request's own amount
 * and accounts, without checking or changing any balance.
 */
#include "tests/standin/TransferHandlers.h"

#include "tests/standin/StandinServer.h"

namespace standin {

void installTransferHandlers(Server& server)
{
    server.onCommand(QStringLiteral("transfer_zenk"), [](const RecordedRequest& r) {
        if (r.param(QStringLiteral("access_deposit")) != QStringLiteral("1"))
            return Answer::refusal(1025, QStringLiteral("Списание со счета вклада требует подтверждения."));
        Answer a = Answer::success();
        a.resultText = QStringLiteral("Перевод по своим счетам выполнен: ") + r.param(QStringLiteral("summ"))
                       + QStringLiteral(" со счета ") + r.param(QStringLiteral("zenk_from")) + QStringLiteral(" на счет ")
                       + r.param(QStringLiteral("zenk_to")) + u'.';
        return a;
    });
}

} // namespace standin
