#pragma once

#include "platform/Currency.h"
#include "platform/Decimal.h"

#include <QString>
#include <QStringView>

// How the program shows an amount on screen, in sheets and prints: its own decimal separator
// (DecimalSeparator()) and a no-break space between groups of three digits ("5 000,00"),
// whatever the system locale says.
QString FormatAmount(Currency value, int decimals = 2);
QString FormatAmount(const Decimal& value, int decimals = 2);
// An amount as the server writes it ("5000.5", "-12,30") shown by the same rule; a text that
// does not read as a number comes back unchanged, an empty one stays empty.
QString FormatAmountText(const QString& wire, int decimals = 2);
// The same keeping the decimals the server wrote, at least `minDecimals` and at most `maxDecimals` (a percent of a
// tariff: "15,00", "0,7525").
QString FormatAmountText(const QString& wire, int minDecimals, int maxDecimals);

// A typed number without the marks that group its digits (IsDigitGroupMark: every Unicode space separator),
// trimmed. Only those group digits in this program; no other character is dropped.
QString WithoutDigitGroups(const QString& text);
// A typed amount or number as the server takes it, by the program's own rule and never the system
// locale's: digit-group marks (IsDigitGroupMark) go, "," and "." are both decimal marks and
// are written as ".". Nothing else is read or guessed: a text with two marks comes out with two points,
// so that the field's check (Currency::parse, Decimal::parse) refuses it.
QString DigitalToString(const QString& text);
// A number in the wire form, as the server takes it and the typed rule writes it: an optional "-", digits, and
// optionally "." with more digits ("1500.50", "-2.5", "0"). No blank, group mark, "," or exponent.
bool IsWireNumber(QStringView value);
// A typed amount read by that rule, the one reader of what users type into amount, percent and count fields:
// digits with group marks, at most one decimal mark ("," or "."), an optional leading "-". True with the
// wire form ("1500.50") in `wire`; false, with `wire` empty, for any other text ("сто", "1.500,50", "1e5",
// a tab between digits).
bool ReadTypedAmount(const QString& typed, QString& wire);
