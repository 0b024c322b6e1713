/*
 * Computes a payment's amounts and commissions in two directions: CountWithComiss starts from the
 * payment sum, CountAmount from the sum the shop is to get. Both round each product or quotient to
 * cents through RoundHalfEven, and give no result when a step cannot be represented.
 */
#include "operations/actions/MomentalCommission.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<Currency> RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double scaled = value * std::pow(10.0, decimals);
    // Decimal halves such as 1.005 are not exact in binary; treat what is within a few ulps of one as one.
    const double floor = std::floor(scaled);
    // The distance above the lower whole number also works for negative values, as `floor` goes
    // downwards.
    const double frac = scaled - floor;
    const double noise = std::max(1e-7, std::abs(scaled) * 8 * std::numeric_limits<double>::epsilon());
    double rounded;
    // A half goes to the even neighbour: 1.005 scales to about 100.5 and gives 100, while 1.015
    // gives about 101.5 and 102.
    if (std::abs(frac - 0.5) <= noise)
        rounded = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
    else
        rounded = std::round(scaled);
    // Raw units are ten-thousandths, so 100 cents become 10000.
    const double raw = rounded * std::pow(10.0, 4 - decimals);
    // Keeps the cast within int64_t.
    if (!(std::abs(raw) < 9.0e18))
        return std::nullopt;
    return Currency::fromRaw(static_cast<int64_t>(raw));
}

namespace {

double D(Currency c) { return c.toDouble(); }

// cent(x) of a product or quotient.
std::optional<Currency> Cent(double x) { return RoundHalfEven(x, 2); }

// x / (1 - percent / 100), brought to cents.
std::optional<Currency> CentGrossUp(Currency x, Currency percent)
{
    const double divisor = 1.0 - D(percent) / 100.0;
    // At 100 percent nothing would remain to scale up from.
    if (divisor == 0.0)
        return std::nullopt;
    return Cent(D(x) / divisor);
}

Currency DealerLimits(Currency e, const TMomentalRates& r)
{
    // The maximum is applied last, so it wins if the limits cross.
    return std::min(std::max(e, r.ExtMinLimit), r.ExtMaxLimit);
}

} // namespace

std::optional<TMomentalPreview> CountWithComiss(const TMomentalRates& r, Currency x)
{
    TMomentalPreview p;
    Currency e;
    if (!r.ExtProfile) {
        const auto share = Cent(D(x) * D(r.ExtPersent) / 100.0);
        if (!share)
            return std::nullopt;
        e = DealerLimits(*share, r);
    }
    const Currency b = x - e;
    const auto c = Cent(D(b) * D(r.Rate));
    if (!c)
        return std::nullopt;
    const auto sysShare = Cent(D(*c) * D(r.SysPersent) / 100.0);
    if (!sysShare)
        return std::nullopt;
    const Currency s = std::max(*sysShare, r.SysMinLimit);
    Currency d;
    // With -1 the commission is added on top: c = 100 and s = 2 make the payer's sum 102 and leave
    // d = 100. Otherwise the payer's sum is 100 and d = 98.
    if (r.NumPoint == -1) {
        p.SumFromPayer = *c + s;
        d = *c;
    } else {
        p.SumFromPayer = *c;
        d = *c - s;
    }
    const auto h = Cent(D(d) * D(r.HowPersent) / 100.0);
    if (!h)
        return std::nullopt;
    p.SumPayment = x;
    p.ExtComiss = e;
    p.SysComiss = s;
    p.HowComiss = *h;
    p.SumToShop = d - *h;
    return p;
}

std::optional<TMomentalPreview> CountAmount(const TMomentalRates& r, Currency y)
{
    TMomentalPreview p;
    // For y = 98 at 2 percent the gross is 98 / 0.98 = 100, so h is 2.
    const auto grossHow = CentGrossUp(y, r.HowPersent);
    if (!grossHow)
        return std::nullopt;
    const Currency h = *grossHow - y;
    const Currency t = y + h;
    const auto grossSys = CentGrossUp(t, r.SysPersent);
    if (!grossSys)
        return std::nullopt;
    const Currency s = std::max(*grossSys - t, r.SysMinLimit);
    p.SumFromPayer = t + s;
    const Currency d = r.NumPoint == -1 ? t : t + s;
    // The rate is a divisor below, so zero gives no result.
    if (r.Rate == Currency())
        return std::nullopt;
    const auto b = Cent(D(d) / D(r.Rate));
    if (!b)
        return std::nullopt;
    Currency e;
    if (!r.ExtProfile) {
        const auto grossExt = CentGrossUp(*b, r.ExtPersent);
        if (!grossExt)
            return std::nullopt;
        e = DealerLimits(*grossExt - *b, r);
    }
    p.SumPayment = *b + e;
    p.ExtComiss = e;
    p.SysComiss = s;
    p.HowComiss = h;
    p.SumToShop = y;
    return p;
}
