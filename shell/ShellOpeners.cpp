#include "shell/ShellOpeners.h"

#include "core/LocalData.h"
#include "shell/About.h"
#include "shell/MainForm.h"
#include "shell/Openers.h"
#include "shell/Params.h"
#include "shell/Welcome.h"

#include <QTabWidget>

#include <stdexcept>

namespace {

// A refresh that fails throws its reason; the main window shows it in the error box.
TDialogOpener Refresh(std::function<bool(QString&)> update)
{
    return [update](QWidget*, const TOpenArgs&) {
        QString err;
        if (!update(err))
            throw std::runtime_error(err.toStdString());
        return true;
    };
}

} // namespace

void RegisterShellOpeners()
{
    TOpenerRegistry& registry = Openers();
    registry.RegisterDialog(QStringLiteral("TfmParams"), [](QWidget* parent, const TOpenArgs& args) {
        TfmParams dialog(parent);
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
        const int result = welcome.exec();
        if (!fmMain)
            return result != QDialog::Rejected;
        if (result == TfmWelcome::ResultYes) {
            fmMain->SetNextWizard(0);
            fmMain->mMnInputClick();
        } else if (result == QDialog::Accepted && welcome.NextWizard() == 10) {
            fmMain->SetNextWizard(10);
            if (RunDialog(QStringLiteral("TfmRegSubdealer"), {}, parent))
                fmMain->mMnInputClick();
        }
        return result != QDialog::Rejected;
    });

    registry.RegisterDialog(QStringLiteral("UpdateCountries"), Refresh(&TLocalData::UpdateCountries));
    registry.RegisterDialog(QStringLiteral("UpdateCountriesMini"), Refresh(&TLocalData::UpdateCountriesMini));
    registry.RegisterDialog(QStringLiteral("UpdateRegions"), Refresh(&TLocalData::UpdateRegions));
    registry.RegisterDialog(QStringLiteral("UpdateCities"), Refresh(&TLocalData::UpdateCities));
    registry.RegisterDialog(QStringLiteral("UpdateCurr"), Refresh([](QString& err) { return TLocalData::UpdateCurr(err); }));
    registry.RegisterDialog(QStringLiteral("UpdateCurrMini"), Refresh(&TLocalData::UpdateCurrMini));
    registry.RegisterDialog(QStringLiteral("UpdatePoints"), Refresh(&TLocalData::UpdatePoints));
    registry.RegisterDialog(QStringLiteral("UpdateStatus"), Refresh(&TLocalData::UpdateStatus));
    registry.RegisterDialog(QStringLiteral("UpdateResult"), Refresh(&TLocalData::UpdateResult));
    registry.RegisterDialog(QStringLiteral("UpdatePayform"),
                            Refresh([](QString& err) { return TLocalData::UpdatePayform(err, -1, -1, 0); }));
}
