#pragma once

#include "platform/Currency.h"

#include <optional>

// The commission preview of an instant payment: from what the payer pays to what the operator receives and
// back. Products and quotients are taken in double; every amount is stored to four decimals and commissions
// are brought to cents, both to the nearest value with halves to even.

struct TMomentalRates
{
    bool ExtProfile = false;   // the dealer commission is then 0
    Currency ExtPersent, ExtMinLimit, ExtMaxLimit;
    Currency Rate;
    Currency SysPersent, SysMinLimit;
    Currency HowPersent;
    int NumPoint = 0;          // -1: the system commission is added on top of the converted amount
};

struct TMomentalPreview
{
    Currency SumPayment;     // what the payment is for
    Currency SumFromPayer;   // what the payer pays
    Currency ExtComiss, SysComiss, HowComiss;
    Currency SumToShop;      // what the operator receives
};

// `value` to `decimals` places, halves to even (a product that lands within rounding noise of a half counts
// as the half); nothing for a value that is not finite or does not fit.
std::optional<Currency> RoundHalfEven(double value, int decimals);

// From the payment amount; nothing on a failure (a division by zero, an overflow).
std::optional<TMomentalPreview> CountWithComiss(const TMomentalRates& rates, Currency amount);
// From the amount the operator is to receive.
std::optional<TMomentalPreview> CountAmount(const TMomentalRates& rates, Currency toShop);
