#pragma once

// Registers the payout screens and dialogs (money transfers, card and bank payouts, bank top-up, payment order,
// poste-restante invoices) with the shell's opener registry.
void RegisterPayoutsOpeners();
