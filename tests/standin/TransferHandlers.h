#pragma once

namespace standin {

class Server;

// "transfer_zenk": a transfer between own accounts is answered 1025 (the confirmation for moving money
// out of a deposit) until the request carries "access_deposit" = "1", which is then carried out.
void installTransferHandlers(Server& server);

} // namespace standin
