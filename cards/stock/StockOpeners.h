#pragma once

// The card stock's screens and dialogs: the card list, card orders, pending card operations, the card registry,
// card generation and the cards-for-sale list that the cash-collection orders pick from.
void RegisterStockOpeners();
