#pragma once

#include <QString>

namespace standin {

class Server;

// The antifraud rules of the demo, kept in memory for "semtra/anti_fraud.py": "getlist_anti_fraud" lists them,
// "getparams_anti_fraud" answers the rule of the "code" asked for, "setparams_anti_fraud" stores a rule (a new
// code for an empty one, the next version for a known one). The list and the rule come from the same records,
// so that a rule opens as the list shows it.
void installAntifraudRules(Server& server);
// Whether the store answers cmd, so that its fixture is not served directly.
bool antifraudRulesHandle(const QString& cmd);

} // namespace standin
