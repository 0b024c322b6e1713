#pragma once

// Registers the dialogs that act on operations (status, annulment, re-posting, …) with the shell's opener registry.
void RegisterActionsOpeners();
