#include "cards/CardsOpeners.h"

#include "cards/stock/StockOpeners.h"

void RegisterCardsOpeners()
{
    RegisterStockOpeners();
}
