#pragma once

// The main window's clock text and its periodic clean-up of the log folder.

#include "core/ThreadLog.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

// Reads "now"; the main window's timers use the system's local time unless a test sets another.
using TMainClock = std::function<QDateTime()>;

// The locale of the program's language code ("ru", "en"); the system's for a code Qt does not know.
QLocale LanguageLocale(const QString& code);
// The platform's default date-time text: the short date, a blank, the long time (hours, minutes, seconds).
QString DefaultDateTimeText(const QDateTime& value, const QLocale& locale = QLocale::system());
// The status-bar clock: `now` minus the server-time difference (days, local minus server); with a difference
// of exactly 0 the plain text, otherwise "В Москве: " before it. Dates in the program's language.
QString ClockText(const QDateTime& now, double timeDifference, const QLocale& locale = QLocale::system());

// The files our logs write into their day folders.
const QStringList& ProgramLogNames();

// Removes old day folders of the log root `logFolder`. Only folders named "yyyy-mm-dd" are touched, only
// our log files are deleted from them, and a day folder goes only when nothing else is left in it; the root
// and anything else in it stay. With `saveLogs` every day folder older than `period` goes (nothing for
// spAll and spNone); without it every day folder goes. A root that cannot be entered gives the log line
// "Не удается очистить каталог: " + CR + the folder (while logs are kept).
void ClearLogs(const QString& logFolder, bool saveLogs, TStoragePeriodType period, const QDateTime& now,
               TThreadLog* log);
