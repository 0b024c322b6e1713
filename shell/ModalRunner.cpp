#include "shell/ModalRunner.h"

#include "platform/ui/MessageService.h"
#include "shell/ScreenRight.h"

#include <QDialog>

namespace {

TModalRunner& Runner()
{
    static TModalRunner runner;
    return runner;
}

} // namespace

void SetModalRunner(TModalRunner runner) { Runner() = std::move(runner); }

int ExecModal(QDialog& dialog)
{
    // A copy: the runner may install another one while it works the dialog.
    // The number of the road that opened the dialog, whoever built it: without it the dialog opens nothing and
    // fetches nothing; with it the dialog's first fetch runs now.
    if (!CheckRightAndLoad(&dialog))
        return QDialog::Rejected;
    const TModalRunner runner = Runner();
    if (runner)
        return runner(dialog);
    // Qt centres a dialog over a shown parent; without one it would open in the middle of the screen or at
    // its corner, away from the window the user works in.
    QWidget* parent = dialog.parentWidget();
    if (!dialog.isVisible() && !dialog.testAttribute(Qt::WA_Moved) && !(parent && parent->window()->isVisible()))
        ui::placeOver(&dialog, parent);
    return dialog.exec();
}
