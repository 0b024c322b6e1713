#pragma once

// The card-sale, own-card, cheque and gift-card dialogs and the card orders for resale, under the names the main
// window's entries use.
void RegisterSaleOpeners();
