/*
 * Runs the registration and key generation dialogs modally and turns their outcome into a bool,
 * true when the dialog was accepted. The login dialog's opener and the main window's both end in
 * RunRegistration, which hands the server and the mode to the form.
 */
#include "shell/registration/RegistrationOpeners.h"

#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/login/Authorization.h"
#include "shell/registration/RegKeyGeneration.h"
#include "shell/registration/RegSubdealer.h"

#include <QLabel>

namespace {

bool RunRegistration(const QString& Server, const QString& Caption, const QString& Heading, bool Subdealer,
                     QWidget* parent)
{
    TfmRegSubdealer form(parent);
    // Both fields must be set before ExecModal: showing the form runs FormShow, which reads
    // FRegServer to select the server and make the channel.
    form.FRegServer = Server;
    form.FSubdealer = Subdealer;
    if (!Caption.isEmpty())
        form.setWindowTitle(Caption);
    if (!Heading.isEmpty())
        form.lblCaption->setText(Heading);
    return ExecModal(form) == QDialog::Accepted;
}

} // namespace

bool ShowRegistration(const QString& Server, const QString& Heading, QWidget* parent)
{
    // Subdealer is false here, so a completed registration passes its e-mail, key file and server
    // on to the login dialog.
    return RunRegistration(Server, QString(), Heading, false, parent);
}

bool ShowKeyGeneration(QWidget* parent)
{
    TfmRegKeyGeneration form(parent);
    return ExecModal(form) == QDialog::Accepted;
}

void InstallRegistrationOpeners()
{
    SetRegistrationOpener([](const QString& Server, const QString& Heading, QWidget* parent) {
        ShowRegistration(Server, Heading, parent);
    });
    Openers().RegisterDialog(QStringLiteral("TfmRegSubdealer"), [](QWidget* parent, const TOpenArgs& args) {
        return RunRegistration(args.value(QStringLiteral("FRegServer")).toString(),
                               args.value(QStringLiteral("Caption")).toString(),
                               args.value(QStringLiteral("lblCaption")).toString(),
                               args.value(QStringLiteral("FSubdealer")).toBool(), parent);
    });
    Openers().RegisterDialog(QStringLiteral("TfmRegKeyGeneration"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowKeyGeneration(parent); });
}
