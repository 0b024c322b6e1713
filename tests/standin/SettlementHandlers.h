#pragma once

#include <QByteArray>
#include <QString>

namespace standin {

class Server;

// Answers of the demo that depend on the day asked: the registry exchange journal of "date" and the review of
// "date_start" to "date_end".
void installSettlementHandlers(Server& server);
bool settlementHandles(const QString& cmd);

// The key file's content with which the demo's registries are signed ("SimpleHash").
QByteArray demoRegistrySigningKey();

} // namespace standin
