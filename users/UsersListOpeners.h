#pragma once

// Registers the users list ("TfmAdmListUsers", the main window's tab screen).
void RegisterUsersListOpeners();

// Sets the users subsystem's typed entry points of shell/Pickers.h, through which screens of the other
// subsystems pick users, registration fields and addresses and open the trust-level and digital-passport
// dialogs without including their forms.
void RegisterUserPickers();
