#pragma once

// Registers the users list ("TfmAdmListUsers", the main window's tab screen) and the user pickers
// ("GetSubdialer": args "many"; the picked "ids" and "names" are not returned through the registry, so
// screens call GetSubdialer directly).
void RegisterUsersListOpeners();
