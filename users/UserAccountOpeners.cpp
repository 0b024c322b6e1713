/*
 * Makes the per-user operation dialogs available by name, so that callers need only the name and a
 * "uid" argument. Each opener reads the ID, runs its dialog and hands back a bool; two of them
 * return a fixed false.
 */
#include "users/UserAccountOpeners.h"

#include "shell/Openers.h"
#include "users/operations/AdmBlockSumm.h"
#include "users/operations/AdmCancelRemoveDigitalPassport.h"
#include "users/operations/AdmComissList.h"
#include "users/operations/AdmPassportHistory.h"
#include "users/operations/AdmRemoveDigitalPassport.h"
#include "users/operations/AdmZenksSet.h"
#include "users/operations/Blocking.h"

void RegisterUserAccountOpeners()
{
    TOpenerRegistry& r = Openers();
    // Captured by value in the openers below, because they are called after this function has
    // returned and its locals are gone.
    const auto uid = [](const TOpenArgs& args) { return args.value(QStringLiteral("uid")).toString(); };
    r.RegisterDialog(QStringLiteral("TfmBlocking"), [uid](QWidget* parent, const TOpenArgs& args) {
        // EditBlockingParams also gives back a text; an opener can return only a bool, so the text
        // is dropped.
        QString out;
        return EditBlockingParams(uid(args), out, parent);
    });
    r.RegisterDialog(QStringLiteral("TfmAdmBlockSumm"), [uid](QWidget* parent, const TOpenArgs& args) {
        return EditBlockSumm(uid(args), parent);
    });
    r.RegisterDialog(QStringLiteral("TfmAdmComissList"), [uid](QWidget* parent, const TOpenArgs& args) {
        return GetIndividualCommiss(uid(args), parent);
    });
    r.RegisterDialog(QStringLiteral("TfmAdmZenksSet"), [uid](QWidget* parent, const TOpenArgs& args) {
        ShowUserZenks(uid(args), parent);
        // The opener type needs a bool. Callers get false however this screen was closed, so it
        // tells them nothing about a change.
        return false;
    });
    r.RegisterDialog(QStringLiteral("TfmAdmPassportHistory"), [uid](QWidget* parent, const TOpenArgs& args) {
        return GetPassportsHist(uid(args), parent);
    });
    r.RegisterDialog(QStringLiteral("TfmAdmRemoveDigitalPassport"), [uid](QWidget* parent, const TOpenArgs& args) {
        TfmAdmRemoveDigitalPassport dialog(parent);
        return dialog.Execute(uid(args));
    });
    r.RegisterDialog(QStringLiteral("TfmAdmCancelRemoveDigitalPassport"),
                     [uid](QWidget* parent, const TOpenArgs& args) {
                         CancelRemoveDigitalPassport(uid(args), parent);
                         // As with the screen above, false is fixed and does not mean that the
                         // operation failed.
                         return false;
                     });
}
