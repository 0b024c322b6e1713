#include "users/UserCommandOpeners.h"

#include "shell/Openers.h"
#include "users/operations/SecChangePassword.h"
#include "users/operations/SecIp.h"

namespace {

template <typename Dialog>
TDialogOpener CredentialOpener()
{
    return [](QWidget* parent, const TOpenArgs& args) {
        Dialog dialog(parent);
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
