/*
 * Lets the shell open the two antifraud screens by name: each registered factory ignores the open
 * arguments and returns a new screen for the given owner and tab sheet. Registration has to run
 * before either name is used.
 */
#include "operations/antifraud/AntifraudOpeners.h"

#include "operations/antifraud/AdmAntifraud.h"
#include "operations/antifraud/AdmPointsAntifraud.h"
#include "shell/Openers.h"

void RegisterAntifraudOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmAdmAntifraud"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmAntifraud(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmAdmPointsAntifraud"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdmPointsAntifraud(owner, sheet);
                             });
}
