#pragma once

#include "shell/Openers.h"

// Registers a tab screen whose opener only makes it in its sheet.
template <typename TScreen>
void RegisterScreenOf(const char* name)
{
    Openers().RegisterScreen(QLatin1String(name), [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
        return new TScreen(owner, sheet);
    });
}
