#pragma once

// The PIN vouchers' screens and dialogs: the import wizard, the manual entry, the PIN list, the terminal
// reserve, the summary and the dealer discounts.
void RegisterPinOpeners();
