/*
 * Produces the clock text of the status bar and clears old day folders out of the log root. The
 * current time comes in as an argument, so nothing here reads the system clock. ClockText shifts
 * that time and hands it to DefaultDateTimeText; ClearLogs picks the folders by name and age, and
 * RemoveDayFolder empties them.
 */
#include "shell/mainwindow/MainTimers.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

QLocale LanguageLocale(const QString& code)
{
    // QLocale falls back to the C locale for a name it does not know, so C is read below as
    // "unknown code".
    const QLocale locale(code);
    if (code.trimmed().isEmpty() || locale.language() == QLocale::C)
        return QLocale::system();
    return locale;
}

QString DefaultDateTimeText(const QDateTime& value, const QLocale& locale)
{
    // Qt's long time format carries the time zone; the long time of a date-time text is hours to seconds.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Takes out the zone mark with the blanks around it: "HH:mm:ss t" becomes "HH:mm:ss".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    timeFormat = timeFormat.trimmed();
    if (timeFormat.isEmpty())
        timeFormat = QStringLiteral("HH:mm:ss");
    return locale.toString(value.date(), QLocale::ShortFormat) + u' ' + locale.toString(value.time(), timeFormat);
}

QString ClockText(const QDateTime& now, double timeDifference, const QLocale& locale)
{
    // The difference is in days: 0.125 is 10,800,000 ms, so 15:00 local time gives 12:00.
    const QDateTime value = now.addMSecs(-qint64(timeDifference * 86400000.0));
    const QString text = DefaultDateTimeText(value, locale);
    if (timeDifference == 0)
        return text;
    return QStringLiteral("В Москве: ") + text;
}

const QStringList& ProgramLogNames()
{
    static const QStringList names{QStringLiteral("Brevanto.log"), QStringLiteral("LogThreadOperation.log"),
                                   QStringLiteral("Informator.log"), QStringLiteral("SignalCom.log")};
    return names;
}

namespace {

// The date of a day folder's name; invalid for any other name.
QDate DayOfFolder(const QString& name)
{
    // The pattern fixes the shape, the conversion checks the calendar: "2023-02-30" matches but
    // yields an invalid date.
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!pattern.match(name).hasMatch())
        return {};
    return QDate::fromString(name, QStringLiteral("yyyy-MM-dd"));
}

// Our log files out of a day folder, then the folder itself when nothing else is in it.
void RemoveDayFolder(const QString& path)
{
    QDir dir(path);
    for (const QString& name : ProgramLogNames()) {
        const QFileInfo file(dir.filePath(name));
        if (file.isFile() && !file.isSymLink())
            QFile::remove(file.filePath());
    }
    QDir().rmdir(path);   // refused while anything else is left in it
}

} // namespace

void ClearLogs(const QString& logFolder, bool saveLogs, TStoragePeriodType period, const QDateTime& now,
               TThreadLog* log)
{
    QString folder = QDir::fromNativeSeparators(logFolder);
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const QFileInfo root(folder);
    const bool canEnter = !folder.isEmpty() && root.isDir() && root.isExecutable();
    if (saveLogs && !canEnter) {
        if (log)
            log->WriteError(QStringLiteral("Не удается очистить каталог: ") + u'\r' + folder + u'/');
        return;
    }
    if (!canEnter)
        return;
    // Tested after the root, so an unreachable root is logged even when nothing would expire.
    if (saveLogs && (period == spAll || period == spNone))
        return;
    const int limit = StoragePeriodTypeToDay(period);
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isDir())
            continue;
        const QDate day = DayOfFolder(entry.fileName());
        if (!day.isValid())
            continue;
        if (saveLogs) {
            // Age counts from the folder day's midnight, in fractions of a day. With a limit of 7,
            // an age of exactly 7.0 stays and 7.01 goes.
            const double age = double(QDateTime(day, QTime(0, 0)).msecsTo(now)) / 86400000.0;
            if (!(age > limit))
                continue;
        }
        RemoveDayFolder(entry.filePath());
    }
}
