#include "shell/ModalRunner.h"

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
    const TModalRunner runner = Runner();
    return runner ? runner(dialog) : dialog.exec();
}
