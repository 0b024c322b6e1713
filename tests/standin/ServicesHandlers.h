#pragma once

#include <QString>

namespace standin {

class Server;

// Answers of the demo whose rows depend on a parameter: "getparams_transact" gives the form that "form" names,
// with the name, activity, acceptance and validation of its row in the forms list ("getlist_transact"), and
// refuses a form the list does not hold.
void installServicesHandlers(Server& server);
// Whether the handlers above answer cmd, so that its fixture is not served directly.
bool servicesHandles(const QString& cmd);

} // namespace standin
