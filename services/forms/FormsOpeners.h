#pragma once

// Registers the payment forms screens and dialogs with the shell's opener registry.
void RegisterFormsOpeners();
