/*
 * Makes the three credential dialogs and the IP access dialog available by name. One template
 * serves the credential dialogs, since they share the `admin` and `uid` fields and Execute.
 */
#include "users/UserCommandOpeners.h"

#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "users/operations/SecChangePassword.h"
#include "users/operations/SecIp.h"

namespace {

// Dialog must be constructible from a parent and have `admin`, `uid` and a bool Execute, as the
// classes derived from TSecChangeDialog do.
template <typename Dialog>
TDialogOpener CredentialOpener()
{
    return [](QWidget* parent, const TOpenArgs& args) {
        Dialog dialog(parent);
        // The administrator's and the user's own change are different commands of the main window.
        SetRightArgs(&dialog, {{QStringLiteral("admin"), args.value(QStringLiteral("admin"), false).toBool()}});
        // Both fields are filled before Execute, which reads them to decide whether the subdealer
        // picker has to come first.
        dialog.admin = args.value(QStringLiteral("admin"), false).toBool();
        dialog.uid = args.value(QStringLiteral("uid")).toString();
        return dialog.Execute();
    };
}

} // namespace

void RegisterUserCommandOpeners()
{
    TOpenerRegistry& registry = Openers();
    registry.RegisterDialog(QStringLiteral("TfmSecChangePassword"), CredentialOpener<TfmSecChangePassword>());
    registry.RegisterDialog(QStringLiteral("TfmSecChangeLogin"), CredentialOpener<TfmSecChangeLogin>());
    registry.RegisterDialog(QStringLiteral("TfmSecChangePayPassword"), CredentialOpener<TfmSecChangePayPassword>());
    registry.RegisterDialog(QStringLiteral("TfmSecIp"), [](QWidget* parent, const TOpenArgs& args) {
        return SetAccessIP(args.value(QStringLiteral("uid")).toString(), parent);
    });
}
