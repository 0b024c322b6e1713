#pragma once

#include <QString>

// The commissions of a money-transfer order as the staff's editor recounts them. The rounding is that of the
// program the server's orders were priced with, reproduced bit for bit: the product is taken in x86 extended
// precision, held as a double, and rounded to whole hundredths of the double nearest 0.01, a tie to the even one.
namespace western {

// R(percent × base ÷ 100).
double PercentPart(double percent, double base);
// Rounds to hundredths: n = x ÷ f in extended precision, f the double nearest 0.01, n to the nearest whole number
// (a tie to the even one), then n × f.
double RoundHundredths(double x);

enum class TWhoPays { Neither, Payer, Recipient };

struct TTariffs
{
    double transferPercent = 0;
    double transferFix = 0;
    double servicePercent = 0;
    double serviceFix = 0;
};

struct TCommissions
{
    double transfer = 0;   // the transfer system's commission
    double service = 0;    // the service's commission
    double other = 0;      // the recipient total (the recipient pays) or the transfer sum (the payer pays)
};

// The recipient pays: `amount` is the transfer sum; the payer pays: `amount` is the recipient total. The fixed
// parts are added unrounded. Neither: false, nothing to count.
bool Recount(TWhoPays who, double amount, const TTariffs& tariffs, TCommissions& out);

// Two decimals, the program's decimal separator and blanks between groups of three digits.
QString AmountText(double value);
// An amount in the wire form, as the server writes it or an amount field hands it on ("1500.50"), as the
// recount's double; 0 when it is none. Typed text goes through the amount field first.
double WireAmount(const QString& wire);

} // namespace western
