#pragma once

#include <QString>

// Qt's own texts (standard buttons, file, print and colour dialogs) in the program's language. Replaces the
// translator installed before; English needs none. False, with the reason, when the language's translation
// of Qt cannot be loaded: Qt's texts then stay English. Every date and time edit and calendar follows the
// program's one locale (SetDateEditLanguage), whether or not the translation loads.
bool InstallQtTranslation(const QString& code, QString& Err);
// Date and time edits and calendars show and read their dates in the program's locale (ProgramLocale) under
// every language `code`, so that a language file never gives dates a second form: those shown from now on,
// and those already shown. A control whose screen set a locale of its own keeps it.
void SetDateEditLanguage(const QString& code);
// The folder Qt's translations are read from.
QString QtTranslationsFolder();
