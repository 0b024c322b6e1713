#include "accounts/AccountsOpeners.h"

#include "accounts/OpZenk.h"
#include "accounts/DictBank.h"
#include "accounts/HistoryBalance.h"
#include "accounts/OpPayID.h"
#include "accounts/PayZenk.h"

#include "shell/Openers.h"

void RegisterAccountsOpeners()
{
    RegisterOpZenkOpeners();
    // Transfers and the bank-account dictionary.
    Openers().RegisterDialog(QStringLiteral("TfmOpPayID"), [](QWidget* parent, const TOpenArgs& args) {
        return ShowOpPayID(parent, args.value(QStringLiteral("edtZenkPay")).toString());
    });
    Openers().RegisterDialog(QStringLiteral("TfmPayZenk"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowPayZenk(parent); });
    Openers().RegisterDialog(QStringLiteral("TfmDictBank"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowDictBank(parent); });
    RegisterHistoryBalanceOpeners();
}
