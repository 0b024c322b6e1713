/*
 * Ties names to the code that opens dialogs and screens, so that callers can open them through the
 * registry. Dialogs run modally inside their opener and report whether they closed with OK, while
 * screens are created and handed back to the caller.
 */
#include "network/points/WizardRegOpeners.h"

#include "network/points/AdmTerminalModel.h"
#include "network/points/MnPostermReg.h"
#include "network/points/OperRoom.h"
#include "network/points/WizardReg.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"

void RegisterWizardRegOpeners()
{
    TOpenerRegistry& registry = Openers();
    registry.RegisterDialog(QStringLiteral("TfmWizardReg"), [](QWidget* parent, const TOpenArgs&) {
        TfmWizardReg dialog(parent);
        return ExecModal(dialog) == QDialog::Accepted;
    });
    registry.RegisterDialog(QStringLiteral("TfmDlgDoIt"), [](QWidget* parent, const TOpenArgs& args) {
        // A missing "DlgType" reads as 0, so a caller has to pass 1 or 2 to get a page with text.
        TfmDlgDoIt dialog(args.value(QStringLiteral("DlgType")).toInt(), parent);
        return ExecModal(dialog) == QDialog::Accepted;
    });
    registry.RegisterScreen(QStringLiteral("TfmOperRoom"),
                            [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                // Created on the heap because the screen goes on living after the
                                // opener returns, unlike the dialogs above.
                                return new TfmOperRoom(owner, sheet);
                            });
    registry.RegisterDialog(QStringLiteral("TfmMnPostermReg"), [](QWidget* parent, const TOpenArgs&) {
        TfmMnPostermReg dialog(parent);
        return ExecModal(dialog) == QDialog::Accepted;
    });
    registry.RegisterScreen(QStringLiteral("TfmAdmTerminalModel"),
                            [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                return new TfmAdmTerminalModel(owner, sheet);
                            });
}
