#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// How the program shows a date as text on screen, in sheets and prints: "dd.MM.yyyy", with the time
// "dd.MM.yyyy hh:mm:ss", as the grids show their dates, whatever the system or the language locale says.
// An invalid date gives an empty text.
QString FormatDate(const QDate& date);
QString FormatDateTime(const QDateTime& when);
// A date as the server writes it ("2024-06-15", "2024-06-15 10:30:00") shown by the same rule, with its time
// when the server gave one; a text that is not such a date ("None", "") comes back unchanged.
QString FormatDateText(const QString& wire);
