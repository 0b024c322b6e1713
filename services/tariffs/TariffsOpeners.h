#pragma once

// Registers the tariff screens and dialogs with the shell's opener registry.
void RegisterTariffsOpeners();
