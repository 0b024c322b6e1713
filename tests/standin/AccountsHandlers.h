#pragma once

#include <QString>

namespace standin {

class Server;

// Answers whose rows depend on a parameter: "getlist_typezenk" gives the ordinary account types, with
// "special" = "1" the special settlement types, with "deposit" = "1" the deposit types.
// The entries of an account ("getlist_finoperation_entry", by "zenk" and the status codes of "done") and its
// day turnover ("get_chart_user_turnover", by "zenk") come from one list of entries.
void installAccountsHandlers(Server& server);
// Whether the handlers above answer cmd, so that its fixture is not served directly.
bool accountsHandles(const QString& cmd);

} // namespace standin
