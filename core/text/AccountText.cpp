/*
 * Builds the one-line label of an account; the overload with a name extends the shorter one, so
 * both share one layout.
 */
#include "core/text/AccountText.h"

#include "core/text/AmountFormat.h"

QString AccountItemText(const QString& curr, const QString& zenk, const QString& balance)
{
    return curr + u' ' + zenk + QStringLiteral(" (") + FormatAmountText(balance) + u')';
}

QString AccountItemText(const QString& curr, const QString& zenk, const QString& balance, const QString& name)
{
    return AccountItemText(curr, zenk, balance) + u' ' + name;
}
