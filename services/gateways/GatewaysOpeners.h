#pragma once

// Registers the gateway screens and dialogs with the shell's opener registry.
void RegisterGatewaysOpeners();
