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

// A typed number without the blanks that group its digits (space, U+00A0, U+202F), trimmed. Only blanks
// group digits in this program; no other character is dropped.
QString WithoutDigitGroups(const QString& text);
// A typed amount or number as the server takes it, by the program's own rule and never the system
// locale's: blanks (space, U+00A0, U+202F) group digits and go, "," and "." are both decimal marks and
// are written as ".". Nothing else is read or guessed: a text with two marks comes out with two points,
// so that the field's check (Currency::parse, Decimal::parse) refuses it.
QString DigitalToString(const QString& text);
