#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// How the program shows a date as text on screen, in sheets and prints: "dd.MM.yyyy", with the time
// "dd.MM.yyyy hh:mm:ss", as the grids show their dates, whatever the system or the language locale says.
// An invalid date gives an empty text.
QString FormatDate(const QDate& date);
QString FormatDateTime(const QDateTime& when);
