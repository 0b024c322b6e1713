#pragma once

#include <functional>

class QDialog;

// How the login's dialogs (login, one-value input, server list, template naming) are shown modally: the
// dialog's result code. The default runs QDialog::exec(); tests install a runner that works the dialog by
// its controls and returns without a modal loop. An empty runner restores the default. A dialog whose parent
// is not shown opens over the window the user works in.
using TModalRunner = std::function<int(QDialog& dialog)>;
void SetModalRunner(TModalRunner runner);
int ExecModal(QDialog& dialog);
