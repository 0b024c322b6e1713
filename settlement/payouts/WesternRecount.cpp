/*
 * Recounts the two commissions and the resulting total of a money-transfer order, and converts
 * amounts between doubles and text. Recount rounds each percentage part through PercentPart and
 * RoundHundredths before adding the fixed part.
 */
#include "settlement/payouts/WesternRecount.h"

#include "core/service/ServiceHelpers.h"
#include "core/text/TextUtils.h"
#include "platform/Decimal.h"

#include <cmath>

namespace western {

double PercentPart(double percent, double base)
{
    const auto product = static_cast<long double>(percent) * static_cast<long double>(base) / 100.0L;
    return RoundHundredths(static_cast<double>(product));
}

double RoundHundredths(double x)
{
    const double f = 0.01;
    // nearbyintl rounds in the current mode, which is to nearest with ties to even.
    const long double n = std::nearbyintl(static_cast<long double>(x) / static_cast<long double>(f));
    return static_cast<double>(n) * f;
}

bool Recount(TWhoPays who, double amount, const TTariffs& t, TCommissions& out)
{
    if (who == TWhoPays::Neither)
        return false;
    out.transfer = t.transferFix + PercentPart(t.transferPercent, amount);
    out.service = t.serviceFix + PercentPart(t.servicePercent, amount);
    // For 1000 with a transfer tariff of 1% + 5 and a service tariff of 2%, the commissions are 15
    // and 20: `other` is 965 when the recipient pays and 1035 when the payer does.
    out.other = who == TWhoPays::Recipient ? amount - out.transfer - out.service
                                           : amount + out.transfer + out.service;
    return true;
}

QString AmountText(double value)
{
    QString digits = QString::number(std::fabs(value), 'f', 2);
    const int point = int(digits.indexOf(u'.'));
    QString whole = digits.left(point);
    // Groups are cut from the right so that inserted blanks don't shift the positions still to
    // come: 1234567 becomes "1234 567", then "1 234 567".
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u' ');
    // -0.00 is shown as 0,00.
    const bool negative = value < 0 && digits != QLatin1String("0.00");
    return (negative ? QStringLiteral("-") : QString()) + whole + DecimalSeparator() + digits.mid(point + 1);
}

double WireAmount(const QString& wire)
{
    const std::optional<Decimal> value = Decimal::parse(wire.trimmed());
    // The nearest double to the exact decimal, as the text itself would give.
    return value ? double(value->raw()) / double(Decimal::Scale) : 0;
}

} // namespace western
