#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// How the program shows a date as text on screen, in sheets and prints: "dd.MM.yyyy", with the time
// "dd.MM.yyyy hh:mm:ss", as the grids show their dates, whatever the system or the language locale says.
// An invalid date gives an empty text.
QString FormatDate(const QDate& date);
QString FormatDateTime(const QDateTime& when);
// A text shown by that rule read back, strictly in one of its two forms (an export telling dates from other texts):
// true with the moment, and whether the text carried its time.
bool ReadShownDate(const QString& shown, QDateTime& when, bool& withTime);
// A date as the server writes it ("2024-06-15", "2024-06-15 10:30:00") shown by the same rule, with its time
// when the server gave one; a text that is not such a date ("None", "") comes back unchanged.
QString FormatDateText(const QString& wire);
// A server's sentence with dates in it ("Действует до 2024-12-31", "ФЛ от 2023-05-10") with each of those dates shown
// by the same rule; the rest of the text is left as it came.
QString FormatDatesInText(const QString& text);

// What a typed date holds: a day, a day with its time, a time of day, or a month of a year.
enum class TTypedDateKind { Date, DateTime, Time, MonthYear };

// Why a typed date does not read.
enum class TTypedDateFault { None, Empty, Malformed, Impossible };

// The one reader of a date a user types, by the program's rule and never the locale's. A date is day, month and a
// four-digit year, with dots ("15.06.2026", "5.6.2026") or without ("15062026"), or as the server writes it
// ("2026-06-15"); a time is hours, minutes and optionally seconds, with colons or without ("10:30", "103000"); a
// month of a year is "06.2026" or "062026" and reads as its first day. A date-time takes a date alone as its
// midnight. Surrounding blanks are ignored; anything else, a half-typed "12.03." included, is Malformed, and a
// well-formed date the calendar has not ("31.02.2026", "25:00") is Impossible.
TTypedDateFault ReadTypedDate(const QString& typed, TTypedDateKind kind, QDateTime& value);

// The form a date goes to the server in, as the command it belongs to fixes it.
enum class TWireDateForm {
    Date,        // "2026-06-15"
    DateTime,    // "2026-06-15 10:30:00"
    DayStart,    // "2026-06-15 00:00:00", the first moment of a period's first day
    DayEnd,      // "2026-06-15 23:59:59", the last moment of a period's last day
    DayFirst,    // "15.06.2026", as the registration data keeps its dates
};

// The one writer of a date on the wire; an invalid date gives an empty text, so that the command's own rule for an
// empty date decides what goes.
QString WireDate(const QDateTime& when, TWireDateForm form);
QString WireDate(const QDate& date, TWireDateForm form = TWireDateForm::Date);
