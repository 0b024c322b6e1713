#pragma once

// Connects the registration-data editor with its dialogs (addresses, notification settings, documents) and
// registers "RegEditNew" (arguments "uid", "admin") and the 550-P search screen with the opener registry.
void RegisterRegDataOpeners();
