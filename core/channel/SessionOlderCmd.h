#pragma once

#include "core/channel/OlderCMD.h"

// The older command path of the open session. Screens reach it only from a session, so its absence is a
// fault of the caller: std::runtime_error.
uCMD_::TCMD& SessionOlderCmd();
