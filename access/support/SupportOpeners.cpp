/*
 * Registers the support screens and dialogs under string names, through which they are then
 * opened. Screens are registered by type, dialogs by a function that takes the parent and the
 * named arguments and returns a bool. The notifications worker is handed over separately, as a
 * plain function.
 */
#include "access/support/SupportOpeners.h"

#include "access/support/AdminSupportMsg.h"
#include "access/support/AdminSupportTopics.h"
#include "access/support/InformatorSettings.h"
#include "access/support/MassReg.h"
#include "access/support/PassportChecks.h"
#include "access/support/RegDealer.h"
#include "access/support/ThreadInformer.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/ScreenOpener.h"
#include "shell/ScreenRight.h"

namespace {

void Dialog(const char* name, TDialogOpener opener)
{
    Openers().RegisterDialog(QLatin1String(name), std::move(opener));
}

} // namespace

void RegisterSupportOpeners()
{
    RegisterScreenOf<TfmAdminSupportTopics>("TfmAdminSupportTopics");
    RegisterScreenOf<TfmPassportsChecked>("TfmPassportsChecked");
    Dialog("ShowSupportDialog", [](QWidget* parent, const TOpenArgs& args) {
        const auto arg = [&](const char* name) { return args.value(QLatin1String(name)).toString(); };
        return ShowSupportCorrespondence(arg("UserID"), arg("Topic"), arg("UserName"), arg("DateCreate"), arg("Title"),
                                         parent);
    });
    Dialog("TfmBadPassports", [](QWidget* parent, const TOpenArgs&) {
        // Created on the heap because WA_DeleteOnClose makes the dialog delete itself; on the
        // stack it would be destroyed twice. After Execute() the pointer may be dangling, so the
        // opener returns true without asking it for a result.
        auto* dialog = new TfmBadPassports(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->Execute();
        return true;
    });
    Dialog("GetFmMassReg", [](QWidget* parent, const TOpenArgs&) {
        TFmMassReg dialog(parent);
        return ExecModal(dialog) == QDialog::Accepted;
    });
    Dialog("TfmRegDealer", [](QWidget* parent, const TOpenArgs& args) {
        TfmRegDealer dialog(args.value(QStringLiteral("CodeGroup")).toInt(),
                            args.value(QStringLiteral("subdealer")).toString(), parent);
        // The callback holds a reference to the stack dialog, so it may run only while this opener
        // has not returned; ExecModal() keeps the dialog alive meanwhile.
        LoadAfterRightCheck(&dialog, [&dialog] { dialog.Load(); });
        return ExecModal(dialog) == QDialog::Accepted;
    });
    Dialog("TfmInformatorSettings", [](QWidget* parent, const TOpenArgs&) {
        TfmInformatorSettings dialog(parent);
        LoadAfterRightCheck(&dialog, [&dialog] { dialog.Load(); });
        return dialog.Execute();
    });
    Openers().SetThreadInformer(&StartThreadInformer);
}
