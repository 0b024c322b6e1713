#pragma once

#include <QString>

namespace standin {

class Server;

// The operations of the demo's financial statistics, kept in memory: the rows of the list's fixture, moved to
// the days around today, are the one source of "getlist_finoperation" (filtered by transaction number, period,
// status, direction and limit), of the details "getparams_finoperation" and "getparams_finoperation_light" and of
// the regulator notice "get_transact_notice" of the transactions asked for; "annulate_transact" annuls a row,
// so that the list and the details show it afterwards.
void installFinOperations(Server& server);
// Whether the store answers cmd, so that its fixture is not served directly.
bool finOperationsHandle(const QString& cmd);

} // namespace standin
