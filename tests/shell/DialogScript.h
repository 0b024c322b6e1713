#pragma once

// Works the login's dialogs without a modal loop: each dialog shown through ExecModal takes the next
// scripted step; with no step left, a one-value input is answered through the message service (so a
// RecordingMessageService records its prompt and answers from its inputs) and any other dialog is
// cancelled.

#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneValueDialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QQueue>
#include <QStringList>

#include <functional>

namespace testsupport {

class DialogScript
{
public:
    using Step = std::function<int(QDialog&)>;

    DialogScript()
    {
        SetModalRunner([this](QDialog& dialog) { return run(dialog); });
    }
    ~DialogScript() { SetModalRunner({}); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void then(Step step) { FSteps.enqueue(std::move(step)); }

    // Object names of the dialogs shown, in order.
    QStringList shown;

private:
    int run(QDialog& dialog)
    {
        shown.append(dialog.objectName());
        if (!FSteps.isEmpty())
            return FSteps.dequeue()(dialog);
        if (auto* input = qobject_cast<TFmInput*>(&dialog)) {
            QString value;
            if (!ui::messages().inputValue(input->windowTitle(), input->lblHint->text(), value, input))
                return QDialog::Rejected;
            input->edtInput->setText(value);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    QQueue<Step> FSteps;
};

} // namespace testsupport
