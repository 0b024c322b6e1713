#include "network/NetworkOpeners.h"

#include "network/AdmAcceptPoints.h"
#include "network/Incass2CollectorsList.h"
#include "network/Incass2OrderList.h"
#include "network/Incass2RestList.h"
#include "network/MnPointList.h"
#include "network/ListBankomat.h"
#include "network/StIncassOnline.h"
#include "network/SubList.h"
#include "network/AdmIdCompensation.h"
#include "network/WizardRegOpeners.h"

#include "shell/Openers.h"

void RegisterNetworkOpeners()
{
    // The main window opens the collectors as a plain directory; the order editor picks through the form itself.
    Openers().RegisterDialog(QStringLiteral("TfmIncass2CollectorsList"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowCollectorsDirectory(parent); });
    Openers().RegisterScreen(QStringLiteral("TfmStIncassOnline"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmStIncassOnline(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmIncass2OrderList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmIncass2OrderList(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmIncass2RestList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmIncass2RestList(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmListBankomat"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) -> TChildForm* {
                                 auto* screen = new TfmListBankomat(owner, sheet);
                                 screen->FCodeGroup = args.value(QStringLiteral("FCodeGroup")).toInt();
                                 return screen;
                             });
    Openers().RegisterScreen(QStringLiteral("TfmAdmAcceptPoints"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmAcceptPoints(owner, sheet);
                             });
    RegisterWizardRegOpeners();
    RegisterPointOpeners();
    Openers().RegisterScreen(QStringLiteral("TfmSubList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmSubList(owner, sheet);
                             });
    Openers().RegisterDialog(QStringLiteral("TfmAdmIdCompensation"), [](QWidget* parent, const TOpenArgs& args) {
        return ShowAdmIdCompensation(args.value(QStringLiteral("uid")).toString(), parent);
    });
}
