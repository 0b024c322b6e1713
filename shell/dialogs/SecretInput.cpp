/*
 * Turns the one-value dialog into a password prompt by setting its public widgets directly; the
 * dialog is local to the call, so its masked echo does not carry over elsewhere.
 */
#include "shell/dialogs/SecretInput.h"

#include "shell/ModalRunner.h"
#include "shell/dialogs/OneValueDialogs.h"

#include <QLabel>
#include <QLineEdit>

bool InputSecret(const QString& title, const QString& prompt, QString& value, QWidget* parent)
{
    TFmInput input(parent);
    input.setWindowTitle(title);
    input.lblCaption->setText(title);
    input.lblInput->setText(prompt + QLatin1Char(':'));
    input.lblHint->clear();
    input.edtInput->setEchoMode(QLineEdit::Password);
    input.SetFileButtonVisible(false);
    if (ExecModal(input) != QDialog::Accepted)
        return false;
    value = input.edtInput->text();
    return true;
}
