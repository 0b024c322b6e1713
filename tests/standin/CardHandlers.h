#pragma once

#include <QString>

namespace standin {

class Server;

// The demo's card stock as a small store: the card list answers its filters, a block or a status change shows in
// the next list, an owner's duplicates can be added and deleted, and a card order generates as many cards as asked.
void installCardHandlers(Server& server);
// Whether the handlers above answer cmd, so that its fixture is not served directly.
bool cardHandles(const QString& cmd);

} // namespace standin
