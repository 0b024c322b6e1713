/*
 * Adds the gateway windows to the shell's opener registry, each under its class name as text. A
 * screen is registered with a factory that builds a new form from the owner and sheet passed to it
 * and ignores the open arguments. The provider dialog is registered with a function that reads its
 * arguments and returns RegProvider's result.
 */
#include "services/gateways/GatewaysOpeners.h"

#include "services/gateways/AdmHowOperators.h"
#include "services/gateways/MnProviderList.h"
#include "services/gateways/Multiprocessing.h"
#include "services/gateways/MultiprocessingGo.h"
#include "services/gateways/OpHowOperators.h"
#include "services/gateways/RegProvider.h"
#include "services/gateways/SetHowOnForm.h"
#include "shell/Openers.h"

void RegisterGatewaysOpeners()
{
    // Held by reference so that the entries land in the shared registry and not in a local copy.
    TOpenerRegistry& registry = Openers();
    // The stated return type converts the new form to the base class pointer, giving the screen
    // factories one common signature.
    registry.RegisterScreen(QStringLiteral("TfmMultiprocessing"),
                            [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                return new TfmMultiprocessing(owner, sheet);
                            });
    registry.RegisterScreen(QStringLiteral("TfmMultiprocessingGo"),
                            [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                return new TfmMultiprocessingGo(owner, sheet);
                            });
    registry.RegisterScreen(QStringLiteral("TfmSetHowOnForm"),
                            [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                return new TfmSetHowOnForm(owner, sheet);
                            });
    registry.RegisterScreen(QStringLiteral("TfmAdmHowOperators"),
                            [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                return new TfmAdmHowOperators(owner, sheet);
                            });
    registry.RegisterScreen(QStringLiteral("TfmOpHowOperators"),
                            [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                return new TfmOpHowOperators(owner, sheet);
                            });
    registry.RegisterScreen(QStringLiteral("TfmMnProviderList"),
                            [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                return new TfmMnProviderList(owner, sheet);
                            });
    registry.RegisterDialog(QStringLiteral("TfmRegProvider"), [](QWidget* parent, const TOpenArgs& args) {
        // A missing "NewProvider" counts as true, so opening without arguments starts a
        // registration with empty codes. To edit, the caller passes false together with the
        // provider's "codes".
        const bool isNew = args.value(QStringLiteral("NewProvider"), true).toBool();
        return RegProvider(isNew, args.value(QStringLiteral("codes")).toString(), parent);
    });
}
