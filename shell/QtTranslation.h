#pragma once

#include <QString>

// Qt's own texts (standard buttons, file, print and colour dialogs) in the program's language. Replaces the
// translator installed before; English needs none. False, with the reason, when the language's translation
// of Qt cannot be loaded: Qt's texts then stay English.
bool InstallQtTranslation(const QString& code, QString& Err);
// The folder Qt's translations are read from.
QString QtTranslationsFolder();
