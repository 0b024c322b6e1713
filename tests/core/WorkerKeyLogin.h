#pragma once

// A login whose user key names a real certificate and key, as workers' own channels need.

#include "tests/support/FileHelpers.h"
#include "tests/support/ServiceFixture.h"

namespace testsupport {

inline bool LogInWithKeyFile(ServiceFixture& f, QString& reason) { return f.LogInWithKeyFile(reason); }

} // namespace testsupport
