#pragma once

// Registers the cards subsystem's screens, dialogs and its cards-for-sale list with the shell's opener registry;
// app/ calls it once at start.
void RegisterCardsOpeners();
