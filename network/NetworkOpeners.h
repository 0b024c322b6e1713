#pragma once

// Registers the network subsystem's screens and dialogs with the shell's opener registry; app/ calls it once at
// start.
void RegisterNetworkOpeners();
