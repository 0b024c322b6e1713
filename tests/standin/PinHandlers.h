#pragma once

#include <QString>

namespace standin {

class Server;

// Answers of the demo's PIN dictionaries that depend on the request: the services of the emitent asked, the
// nominals of the service asked, and the custom fields of a service ("Игровая валюта" has none).
void installPinHandlers(Server& server);
// Whether the handlers above answer cmd, so that its fixture is not served directly.
bool pinHandles(const QString& cmd);

} // namespace standin
