/*
 * Fills the opener registry with named callbacks, so that a dialog or a dictionary refresh can be
 * started by its string name, with a parent widget and a map of arguments. A callback reports
 * through its bool result, and a failed refresh throws instead. The welcome entry and the wizard
 * entry are linked by the main window's NextWizard value: the first sets it to 10 before the
 * registration dialog, and the second does nothing unless it finds 10 there. The wizard opens its
 * own steps through the same registry.
 */
#include "shell/ShellOpeners.h"

#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/mainwindow/About.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/Params.h"
#include "shell/mainwindow/Welcome.h"

#include <QTabWidget>

#include <stdexcept>

namespace {

// A refresh that fails throws its reason; the main window shows it in the error box.
TDialogOpener Refresh(std::function<bool(QString&)> update)
{
    // The function is captured by value because the returned opener outlives this call.
    return [update](QWidget*, const TOpenArgs&) {
        QString err;
        if (!update(err))
            throw std::runtime_error(err.toStdString());
        return true;
    };
}

// One dialog of another subsystem; false (and nothing shown) while that subsystem has not registered it.
bool Step(const QString& name, const TOpenArgs& args, QWidget* parent)
{
    return Openers().OpenDialog(name, parent, args);
}

// The registration wizard after a login: acts only when the welcome window chose it (NextWizard 10).
bool ShowWizardReg(QWidget* parent)
{
    // A step below that returns false may put 10 back into NextWizard, and the loop then opens the
    // wizard again; every other path returns. fmMain is tested anew on each pass.
    while (fmMain && fmMain->NextWizard() == 10) {
        // Its buttons set NextWizard to 21-24 and close it with OK.
        if (!Step(QStringLiteral("TfmWizardReg"), {}, parent))
            return false;
        // If the wizard was accepted while NextWizard is still 10, the switch falls to its default
        // and the loop ends instead of reopening it.
        const int choice = fmMain->NextWizard();
        // Without access 11421, choices 21 to 23 pass through TfmRegDealer first, while 24 goes
        // straight on. A null dmApi or UserKey counts as no access. Cancelling that step leaves
        // the wizard for good, since NextWizard then keeps the choice and not 10.
        const bool dealer = dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(11421);
        if ((choice == 21 || choice == 22 || choice == 23) && !dealer &&
            !Step(QStringLiteral("TfmRegDealer"), {{QStringLiteral("CodeGroup"), 313}, {QStringLiteral("subdealer"), QString()}},
                  parent))
            return false;
        switch (choice) {
        case 21:
            if (!Step(QStringLiteral("TfmDlgDoIt"), {{QStringLiteral("DlgType"), 1}}, parent)) {
                fmMain->SetNextWizard(10);
                continue;
            }
            fmMain->Trigger(QStringLiteral("pmBtnTerm/Терминалы оплаты"));
            fmMain->Trigger(QStringLiteral("pmBtnTerm/Зарегистрировать новый терминал"));
            return true;
        case 22:
            if (!Step(QStringLiteral("TfmDlgDoIt"), {{QStringLiteral("DlgType"), 2}}, parent)) {
                fmMain->SetNextWizard(10);
                continue;
            }
            fmMain->Trigger(QStringLiteral("Регистрация/Точки по приему платежей"));
            fmMain->Trigger(QStringLiteral("pmBtnTerm/Зарегистрировать новую точку"));
            return true;
        case 23:
            if (!Step(QStringLiteral("TfmDlgDoIt"), {{QStringLiteral("DlgType"), 2}}, parent)) {
                fmMain->SetNextWizard(10);
                continue;
            }
            // Triggered before the point form opens, so going back to the wizard from that form
            // does not undo it.
            fmMain->Trigger(QStringLiteral("Регистрация/Точки по приему платежей"));
            if (!Step(QStringLiteral("TfmRegisterPoint"),
                      {{QStringLiteral("CreationForm"), 1}, {QStringLiteral("chkAutorize"), false},
                       {QStringLiteral("chkAutorizeEnabled"), false}, {QStringLiteral("cbTypeObject"), QStringLiteral("26")},
                       {QStringLiteral("RefreshPointList"), true}},
                      parent)) {
                fmMain->SetNextWizard(10);
                continue;
            }
            fmMain->Trigger(QStringLiteral("pmBtnReg/Список дополнительных пользователей"));
            if (Step(QStringLiteral("TfmRegAdvUser"), {}, parent))
                throw std::runtime_error("Код не реализован");
            return true;
        case 24:
            // This choice has no way back to the wizard: it returns true even when the provider
            // form is cancelled, and the result of the transaction form is not looked at.
            if (Step(QStringLiteral("TfmRegProvider"), {{QStringLiteral("NewProvider"), true}}, parent)) {
                fmMain->Trigger(QStringLiteral("pmProvider/Формы транзакций"));
                Step(QStringLiteral("TfmMnTransactAdd"), {}, parent);
            }
            return true;
        default:
            return false;
        }
    }
    // Reached when there is no main window or NextWizard is not 10, so a call without a chosen
    // wizard has no effect.
    return false;
}

} // namespace

void RegisterShellOpeners()
{
    TOpenerRegistry& registry = Openers();
    registry.RegisterDialog(QStringLiteral("TfmParams"), [](QWidget* parent, const TOpenArgs& args) {
        TfmParams dialog(parent);
        // Without "page" the dialog keeps its own starting page; a value that is no number selects
        // page 0.
        if (args.contains(QStringLiteral("page")))
            dialog.Pages()->setCurrentIndex(args.value(QStringLiteral("page")).toInt());
        return dialog.exec() == QDialog::Accepted;
    });
    registry.RegisterDialog(QStringLiteral("TfmAbout"), [](QWidget* parent, const TOpenArgs&) {
        TfmAbout about(parent);
        about.ShowModal();
        return true;
    });
    registry.RegisterDialog(QStringLiteral("ShowWelcomeDialog"), [](QWidget* parent, const TOpenArgs&) {
        TfmWelcome welcome(parent);
        const int result = ExecModal(welcome);
        // With no main window there is nothing to steer, so only the outcome is reported.
        if (!fmMain)
            return result != QDialog::Rejected;
        if (result == TfmWelcome::ResultYes) {
            // Cleared before the login starts, so that a 10 left from an earlier choice cannot
            // start the wizard after it.
            fmMain->SetNextWizard(0);
            fmMain->mMnInputClick();
        } else if (result == QDialog::Accepted && welcome.NextWizard() == 10) {
            // Set ahead of the login, because ShowWizardReg looks for it afterwards. The login
            // itself opens only if the registration dialog returned true.
            fmMain->SetNextWizard(10);
            if (RunDialog(QStringLiteral("TfmRegSubdealer"), WelcomeRegistrationArgs(), parent))
                fmMain->mMnInputClick();
        }
        return result != QDialog::Rejected;
    });

    registry.RegisterDialog(QStringLiteral("ShowWizardReg"),
                            [](QWidget* parent, const TOpenArgs&) { return ShowWizardReg(parent); });

    // These entries are operations, not dialogs: parent and arguments are ignored, and the result
    // is either true or an exception.
    registry.RegisterDialog(QStringLiteral("UpdateCountries"), Refresh(&TLocalData::UpdateCountries));
    registry.RegisterDialog(QStringLiteral("UpdateCountriesMini"), Refresh(&TLocalData::UpdateCountriesMini));
    registry.RegisterDialog(QStringLiteral("UpdateRegions"), Refresh(&TLocalData::UpdateRegions));
    registry.RegisterDialog(QStringLiteral("UpdateCities"), Refresh(&TLocalData::UpdateCities));
    registry.RegisterDialog(QStringLiteral("UpdateCurr"), Refresh([](QString& err) { return TLocalData::UpdateCurr(err); }));
    registry.RegisterDialog(QStringLiteral("UpdateCurrMini"), Refresh(&TLocalData::UpdateCurrMini));
    registry.RegisterDialog(QStringLiteral("UpdatePoints"), Refresh(&TLocalData::UpdatePoints));
    registry.RegisterDialog(QStringLiteral("UpdateStatus"), Refresh(&TLocalData::UpdateStatus));
    registry.RegisterDialog(QStringLiteral("UpdateResult"), Refresh(&TLocalData::UpdateResult));
    // The lambda fixes the three extra arguments, since Refresh calls its function with the error
    // text alone.
    registry.RegisterDialog(QStringLiteral("UpdatePayform"),
                            Refresh([](QString& err) { return TLocalData::UpdatePayform(err, -1, -1, 0); }));
}
