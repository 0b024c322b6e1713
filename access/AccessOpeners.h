#pragma once

// Registers the access subsystem's screens, dialogs and its notifications worker with the shell's opener
// registry; app/ calls it once at start.
void RegisterAccessOpeners();
