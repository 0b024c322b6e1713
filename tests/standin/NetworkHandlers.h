#pragma once

#include <QString>

namespace standin {

class Server;

// Answers of the demo whose rows depend on a parameter: "getlist_point" gives the ATMs for "type_point" "6"
// and the points of its fixture for any other type; the ATM incassation orders ("getlist_incass_atm_orders") and
// one order by its number ("getparams_incass_atm_order", "incass_atm") come from one list of orders and cassettes.
void installNetworkHandlers(Server& server);
// Whether the handlers above answer cmd, so that its fixture is not served directly.
bool networkHandles(const QString& cmd);

} // namespace standin
