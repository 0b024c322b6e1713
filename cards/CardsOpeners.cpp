/*
 * Passes the one start-up call on to the stock, PIN and sale parts.
 */
#include "cards/CardsOpeners.h"

#include "cards/pins/PinOpeners.h"
#include "cards/sale/SaleOpeners.h"
#include "cards/stock/StockOpeners.h"

void RegisterCardsOpeners()
{
    RegisterStockOpeners();
    RegisterPinOpeners();
    RegisterSaleOpeners();
}
