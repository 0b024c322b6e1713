#pragma once

// Registers the shell's own dialogs and operations with the opener registry: the settings dialog, the about
// box, the welcome window and the dictionary refresh items of the main window.
void RegisterShellOpeners();
