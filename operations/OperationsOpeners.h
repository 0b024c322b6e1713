#pragma once

// Registers the operations subsystem's screens and dialogs with the shell's opener registry and sets the
// operation-details openers that core's TFace reaches; app/ calls it once at start.
void RegisterOperationsOpeners();
