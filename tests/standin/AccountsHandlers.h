#pragma once

namespace standin {

class Server;

// Answers whose rows depend on a parameter: "getlist_typezenk" gives the ordinary account types, with
// "special" = "1" the special settlement types, with "deposit" = "1" the deposit types.
void installAccountsHandlers(Server& server);

} // namespace standin
