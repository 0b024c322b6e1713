/*
 * Fills the shell's opener registry with the accounts dialogs and screens, so that other parts can
 * open them by name without including their headers. Each entry is a lambda without captures: it
 * reads what it needs from the named arguments at the moment of opening and passes it to the
 * function that shows the window. Dialog entries return a bool to whoever opened them, while the
 * screen entry returns the new form. The groups at the end are registered by functions of their
 * own.
 */
#include "accounts/AccountsOpeners.h"

#include "accounts/credits/CreditList.h"
#include "accounts/deposits/DepositList.h"
#include "accounts/deposits/HandlingList.h"
#include "accounts/invoices/AdmRates.h"
#include "accounts/invoices/OpPayrequestOpeners.h"
#include "accounts/payments/OpPayUin.h"
#include "accounts/payments/OpProgramList.h"
#include "accounts/payments/OutMCard.h"
#include "accounts/payments/PayLicense.h"
#include "accounts/payments/RegProgram.h"
#include "accounts/payments/RegProgramer.h"
#include "accounts/zenks/DictBank.h"
#include "accounts/zenks/HistoryBalance.h"
#include "accounts/zenks/OpPayID.h"
#include "accounts/zenks/OpZenk.h"
#include "accounts/zenks/PayZenk.h"
#include "accounts/zenks/SubCorr.h"
#include "accounts/zenks/SubCorrCredit.h"
#include "accounts/zenks/SubCorrOver.h"

#include "shell/Openers.h"

// The names are the contract with the callers: an opener is found by its string, so renaming one
// here means renaming it wherever it is opened. The same holds for the argument names.
void RegisterAccountsOpeners()
{
    // The corrective credit, as the users list (prepared) and the main window (plain) open it.
    Openers().RegisterDialog(QStringLiteral("GetSubTransfer"), [](QWidget* parent, const TOpenArgs& args) {
        // An argument the caller left out is an invalid QVariant and arrives as an empty string,
        // here and in the other openers that read text.
        return RunSubTransferPrepared(args.value(QStringLiteral("uid")).toString(), parent);
    });
    Openers().RegisterDialog(QStringLiteral("TfmSubTransfer"), [](QWidget* parent, const TOpenArgs& args) {
        return RunSubTransfer(args.value(QStringLiteral("uid")).toString(), parent);
    });
    Openers().RegisterDialog(QStringLiteral("TfmSubCorr"), [](QWidget* parent, const TOpenArgs& args) {
        return RunSubCorr(args.value(QStringLiteral("uid")).toString(), parent);
    });
    Openers().RegisterDialog(QStringLiteral("TfmSubCorrOver"), [](QWidget* parent, const TOpenArgs& args) {
        // A caller that does not pass `admin` gets false, so the administrator's variant has to be
        // asked for explicitly.
        return RunSubCorrOver(args.value(QStringLiteral("uid")).toString(), args.value(QStringLiteral("admin")).toBool(),
                              parent);
    });
    // Transfers and the bank-account dictionary.
    Openers().RegisterDialog(QStringLiteral("TfmOpPayID"), [](QWidget* parent, const TOpenArgs& args) {
        return ShowOpPayID(parent, args.value(QStringLiteral("edtZenkPay")).toString());
    });
    Openers().RegisterDialog(QStringLiteral("TfmOpPayUin"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowOpPayUin(parent); });
    // Shown without blocking: nothing is confirmed to the caller.
    Openers().RegisterDialog(QStringLiteral("TfmRegProgramer"), [](QWidget* parent, const TOpenArgs&) {
        ShowRegProgramer(parent);
        return false;
    });
    // Software products.
    Openers().RegisterScreen(QStringLiteral("TfmOpProgramList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 // A screen is built on the owner and the sheet it is given and
                                 // handed back as a pointer, where a dialog entry reports a
                                 // result.
                                 return new TfmOpProgramList(owner, sheet);
                             });
    // Opened by name, this dialog gets an empty second argument whatever the caller passes.
    Openers().RegisterDialog(QStringLiteral("TfmRegProgram"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowRegProgram(parent, QString()); });
    Openers().RegisterDialog(QStringLiteral("TfmPayLicense"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowPayLicense(parent); });
    // The card list of the card subsystem hands over the card to choose by the box's name.
    Openers().RegisterDialog(QStringLiteral("TfmOutMCard"), [](QWidget* parent, const TOpenArgs& args) {
        return ShowOutMCard(parent, args.value(QStringLiteral("cbMCard")).toString());
    });
    Openers().RegisterDialog(QStringLiteral("TfmAdmRates"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowAdmRates(parent); });
    Openers().RegisterDialog(QStringLiteral("TfmPayZenk"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowPayZenk(parent); });
    Openers().RegisterDialog(QStringLiteral("TfmDictBank"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowDictBank(parent); });
    // These add their entries only when called, so a new group of this kind needs its call here as
    // well.
    RegisterHistoryBalanceOpeners();
    RegisterOpZenkOpeners();
    RegisterHandlingOpeners();
    RegisterDepositListOpeners();
    RegisterCreditListOpeners();
    RegisterPayrequestOpeners();
}
