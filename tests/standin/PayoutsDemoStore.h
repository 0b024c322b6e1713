#pragma once

#include <QString>

namespace standin {

class Server;

// The demo's money-transfer orders, bank payout orders and payment systems, kept in memory: each list's fixture
// is the one source of its details, answered by the key asked for ("order", "code", "system_num"; an unknown
// key is refused), and a save or a status change is what the list and the details show next. The store lives
// with the server's handlers.
void installPayoutsDemo(Server& server);
// Whether the store answers cmd, so that its fixture is not served directly.
bool payoutsDemoHandles(const QString& cmd);

} // namespace standin
