#pragma once

// Every subsystem's screens, dialogs and workers registered with the shell, as the program does at start.
void RegisterProgramOpeners();
