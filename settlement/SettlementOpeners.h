#pragma once

// Registers the settlement subsystem's screens and its revoked-certificates worker with the shell's opener
// registry; app/ calls it once at start.
void RegisterSettlementOpeners();
