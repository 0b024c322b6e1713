#pragma once

#include <QString>
#include <QVariant>

// The standard conversion of a variant value to text, used by the plain form of the
// parameter bag, the answer tables and every other place that shows a value:
// unassigned and null give empty text, integers decimal digits, floating values general
// notation (15 significant digits) with the program-wide decimal separator, currency its
// shortest exact text with that separator, Booleans "True"/"False", date-times
// "dd.MM.yyyy hh:mm:ss" (the time left off at midnight), texts as they are, byte arrays
// their single-byte text, interfaces empty text.
QString VarToStr(const QVariant& value);

// General notation as the standard conversion writes a double: up to `precision`
// significant digits, fixed while the integer part has at most `precision` digits and the
// value is at least 0.00001, otherwise mantissa "E" exponent ("1E20", "1,5E-6").
// Independent of the C and Qt locales.
QString FloatToStrGeneral(double value, QChar decimalSeparator, int precision = 15);

// True for the variant kinds that hold an integer (bool excluded).
bool VarIsInteger(const QVariant& value);
// True for single, double and currency.
bool VarIsFloating(const QVariant& value);
bool VarIsText(const QVariant& value);

// The "same value" rule of lookups in bags and tables: both unassigned, or both null, or
// neither unassigned nor null and equal as variants; a text compared with a number is
// compared as a number (a text that is no number is different), two texts compare with case.
bool VarSameValue(const QVariant& a, const QVariant& b);
