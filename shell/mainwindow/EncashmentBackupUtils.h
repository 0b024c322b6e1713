#pragma once

#include <QString>

namespace uEncashmentBackupUtils {

// True when the folder exists or could be made together with every missing parent; otherwise false with
// "Cant create dir: " + the folder + ". Error code: " + the system's error number. `error` is emptied first.
bool CheckAndFixDirectory(const QString& folder, QString& error);

} // namespace uEncashmentBackupUtils
