#include "platform/WireDate.h"

#include <QRegularExpression>

bool ReadWireDate(const QString& text, QDateTime& value, bool* hasTime)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?: +(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const bool timed = m.hasCaptured(4);
    const QTime time = timed ? QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                     m.hasCaptured(6) ? m.captured(6).toInt() : 0)
                             : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return false;
    value = QDateTime(date, time);
    if (hasTime)
        *hasTime = timed;
    return true;
}

QString WireDateShown(const QString& text)
{
    QDateTime when;
    bool timed = false;
    if (!ReadWireDate(text, when, &timed))
        return text;
    return when.toString(timed ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : QStringLiteral("dd.MM.yyyy"));
}
