#pragma once

// Registers the security dialogs the main window's entries name: "TfmSecChangePassword",
// "TfmSecChangeLogin", "TfmSecChangePayPassword" (arguments "admin" and "uid") and "TfmSecIp" ("uid").
void RegisterUserCommandOpeners();
