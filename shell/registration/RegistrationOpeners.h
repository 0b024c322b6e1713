#pragma once

#include <QString>

class QWidget;

// Opens the new-user registration for a server address; Heading replaces the dialog's heading when not
// empty. True when the registration was completed (the dialog closed with OK).
bool ShowRegistration(const QString& Server, const QString& Heading, QWidget* parent = nullptr);
// Opens the key generation; true when a new key was saved.
bool ShowKeyGeneration(QWidget* parent = nullptr);

// Makes both dialogs reachable: the login dialog's "Регистрация" and the main window's openers
// "TfmRegSubdealer" (arguments "FRegServer", "FSubdealer", "Caption", "lblCaption") and
// "TfmRegKeyGeneration".
void InstallRegistrationOpeners();
