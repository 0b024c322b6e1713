#pragma once

// Registers the accounts subsystem's screens and dialogs with the shell's opener registry; app/ calls it once at
// start.
void RegisterAccountsOpeners();
