#include "accounts/AccountsOpeners.h"

#include "accounts/AdmRates.h"
#include "accounts/CreditList.h"
#include "accounts/DepositList.h"
#include "accounts/DictBank.h"
#include "accounts/HandlingList.h"
#include "accounts/HistoryBalance.h"
#include "accounts/OpPayID.h"
#include "accounts/OpPayUin.h"
#include "accounts/OpProgramList.h"
#include "accounts/OpPayrequestOpeners.h"
#include "accounts/OpZenk.h"
#include "accounts/OutMCard.h"
#include "accounts/PayLicense.h"
#include "accounts/PayZenk.h"
#include "accounts/RegProgram.h"
#include "accounts/RegProgramer.h"
#include "accounts/SubCorr.h"
#include "accounts/SubCorrCredit.h"
#include "accounts/SubCorrOver.h"

#include "shell/Openers.h"

void RegisterAccountsOpeners()
{
    // The corrective credit, as the users list (prepared) and the main window (plain) open it.
    Openers().RegisterDialog(QStringLiteral("GetSubTransfer"), [](QWidget* parent, const TOpenArgs& args) {
        return RunSubTransferPrepared(args.value(QStringLiteral("uid")).toString(), parent);
    });
    Openers().RegisterDialog(QStringLiteral("TfmSubTransfer"), [](QWidget* parent, const TOpenArgs& args) {
        return RunSubTransfer(args.value(QStringLiteral("uid")).toString(), parent);
    });
    Openers().RegisterDialog(QStringLiteral("TfmSubCorr"), [](QWidget* parent, const TOpenArgs& args) {
        return RunSubCorr(args.value(QStringLiteral("uid")).toString(), parent);
    });
    Openers().RegisterDialog(QStringLiteral("TfmSubCorrOver"), [](QWidget* parent, const TOpenArgs& args) {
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
                                 return new TfmOpProgramList(owner, sheet);
                             });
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
    RegisterHistoryBalanceOpeners();
    RegisterOpZenkOpeners();
    RegisterHandlingOpeners();
    RegisterDepositListOpeners();
    RegisterCreditListOpeners();
    RegisterPayrequestOpeners();
}
