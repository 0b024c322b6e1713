#pragma once

// Registers the management screens and dialogs (free transactions, cancellation and returns of payments) with
// the shell's opener registry.
void RegisterManagementOpeners();
