#pragma once

#include <QString>
#include <QStringView>

// The number pictures of FORMAT and FORMATF. Both round the shortest decimal form of the value,
// a half away from zero, and use the program's separators.
namespace FormulaFormat {

// FORMAT: "0" and "#" digit placeholders, "." the decimal and "," the thousands separator,
// "E+", "E-", "e+", "e-" exponents, quoted literals, up to three sections "positive;negative;zero".
QString formatFloat(QStringView picture, double value);

// FORMATF: a format string with one real argument: %e %f %g %n %m with an optional "0:"
// argument index, "-" for left alignment, width and precision; "%%" is a percent sign.
// False when a directive does not fit one real argument.
bool formatReal(QStringView format, double value, QString& out, qsizetype maxLength);

} // namespace FormulaFormat
