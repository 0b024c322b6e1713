#pragma once

// Registers the per-user dialogs of blocking, commissions, accounts and passport history by their class
// names, each taking the user's ID as "uid".
void RegisterUserAccountOpeners();
