#pragma once

#include <QString>

namespace standin {

class Server;

// Answers of the support desk that depend on the request: each example file of "get_file_example" in the kind
// its type asks for (the mass-registration example is a workbook), and the user data that the correspondence
// asks for the user's photo.
void installAccessHandlers(Server& server);
// Only the example files.
void installExampleFiles(Server& server);
// Whether the handlers above answer cmd, so that its fixture is not served directly.
bool accessHandles(const QString& cmd);

} // namespace standin
