#pragma once

#include "platform/Currency.h"
#include "platform/Decimal.h"

#include <QString>

// How the program shows an amount on screen, in sheets and prints: its own decimal separator
// (DecimalSeparator()) and a no-break space between groups of three digits ("5 000,00"),
// whatever the system locale says.
QString FormatAmount(Currency value, int decimals = 2);
QString FormatAmount(const Decimal& value, int decimals = 2);
// An amount as the server writes it ("5000.5", "-12,30") shown by the same rule; a text that
// does not read as a number comes back unchanged, an empty one stays empty.
QString FormatAmountText(const QString& wire, int decimals = 2);
