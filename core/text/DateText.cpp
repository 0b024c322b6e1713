#include "core/text/DateText.h"

#include "platform/WireDate.h"

QString FormatDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString FormatDateTime(const QDateTime& when)
{
    return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
}

QString FormatDateText(const QString& wire)
{
    // Only the date when the server wrote only the date: a made-up midnight would read as a moment.
    return WireDateShown(wire);
}
