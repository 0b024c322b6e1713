#pragma once

// Registers the antifraud screens ("TfmAdmAntifraud", "TfmAdmPointsAntifraud") with the shell's openers.
void RegisterAntifraudOpeners();
