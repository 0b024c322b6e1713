#pragma once

#include <QLocale>

// The one locale of the program: Russian, whose decimal mark "," is the one the program's amount rule shows
// (DecimalSeparator()). Every Qt control that shows or reads a number or a date (spin boxes, validators, date
// and time edits, calendars) follows it, whatever the machine's locale and whichever language file is chosen.
QLocale ProgramLocale();

// Makes ProgramLocale() the default of every Qt control and number text built from now on, and puts the C
// library's number conversions back to "." (the application object gives them the machine's locale). Called
// at start-up after the application object exists and before any window is built; tests call it as well.
void ApplyProgramLocale();
