/*
 * Connects the users screens and dialogs to the shell by storing lambdas in two shared registries:
 * a factory under a screen name, and function slots that other code calls. The lambdas hold no
 * state and build or open a form only when invoked, so registration itself creates no window.
 */
#include "users/UsersListOpeners.h"

#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "users/list/AdmListUsers.h"
#include "users/operations/LevelTrust.h"
#include "users/operations/UserPassport.h"
#include "users/regdata/Address.h"
#include "users/regdata/DlgFieldSelect.h"

void RegisterUsersListOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmAdmListUsers"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmListUsers(owner, sheet);
                             });
}

void RegisterUserPickers()
{
    // Bound by reference, because the assignments below must land in the shared object and not in
    // a copy.
    pickers::TEntryPoints& points = pickers::EntryPoints();
    points.GetSubdialer = [](bool many, QString& ids, QString& names, QWidget* parent) {
        return GetSubdialer(many, ids, names, parent);
    };
    points.SelectField = [](QString& number, QString& name, QWidget* parent) {
        TfmDlgFieldSelect dialog(parent);
        dialog.exec();
        // The outcome is read from SelectResult, not from exec. Unless it is 1, number and name
        // stay as the caller passed them.
        if (dialog.SelectResult() != 1)
            return false;
        number = dialog.FieldNumber();
        name = dialog.FieldName();
        return true;
    };
    points.GetAddressFromUser = [](QString& code, QString& full, QString& home, bool enableHome, const QString& script,
                                   QWidget* parent) {
        return GetAddressFromUser(code, full, home, enableHome, script, parent);
    };
    points.GetFastFullAddress = [](const QString& code, const QString& script, QString& full) {
        return GetFastFullAddress(code, script, full);
    };
    points.SetLevelTrust = [](const QStringList& uids, QWidget* parent) { return SetLevelTrust(uids, parent); };
    points.SetUsersDigitalParssport = [](bool multiSet, const QStringList& uids, QWidget* parent) {
        return SetUsersDigitalParssport(multiSet, uids, parent);
    };
    // Calls the overload that takes one uid with serial and info, while the slot above passes a
    // list.
    points.SetUserDigitalParssport = [](const QString& uid, const QString& serial, const QString& info,
                                        QWidget* parent) { return SetUsersDigitalParssport(uid, serial, info, parent); };
}
