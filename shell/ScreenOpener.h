#pragma once

#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"

#include <QDialog>

// Registers a tab screen whose opener only makes it in its sheet.
template <typename TScreen>
void RegisterScreenOf(const char* name)
{
    Openers().RegisterScreen(QLatin1String(name), [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
        return new TScreen(owner, sheet);
    });
}

// Registers a dialog whose opener only makes it and shows it modally: true when it was accepted.
template <typename TDialog>
void RegisterModalDialogOf(const char* name)
{
    Openers().RegisterDialog(QLatin1String(name), [](QWidget* parent, const TOpenArgs& args) {
        TDialog dialog(parent);
        SetRightArgs(&dialog, args);
        return ExecModal(dialog) == QDialog::Accepted;
    });
}
