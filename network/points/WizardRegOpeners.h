#pragma once

// Registers the registration wizard's dialogs, the operating rooms, the terminal models and the POS terminal
// form with the shell's opener registry; RegisterNetworkOpeners calls it.
void RegisterWizardRegOpeners();
