/*
 * Converts dates between the shown, typed and wire texts with fixed patterns, so no locale takes
 * part. Typed text is read in two steps: the Read...Parts helpers only match a shape and split it
 * into numbers, then ReadTypedDate checks those numbers against the calendar and the clock. That
 * split is what tells a malformed text from an impossible date.
 */
#include "core/text/DateText.h"

#include "platform/WireDate.h"

#include <QRegularExpression>

namespace {

const QString& ShownDateForm()
{
    static const QString form = QStringLiteral("dd.MM.yyyy");
    return form;
}

const QString& ShownDateTimeForm()
{
    static const QString form = QStringLiteral("dd.MM.yyyy hh:mm:ss");
    return form;
}

} // namespace

QString FormatDate(const QDate& date)
{
    return date.isValid() ? date.toString(ShownDateForm()) : QString();
}

QString FormatDateTime(const QDateTime& when)
{
    return when.isValid() ? when.toString(ShownDateTimeForm()) : QString();
}

bool ReadShownDate(const QString& shown, QDateTime& when, bool& withTime)
{
    // The length picks the form: 19 characters carry a time, 10 are a date alone, and any other
    // length is refused with when left untouched.
    withTime = shown.size() == ShownDateTimeForm().size();
    if (withTime)
        when = QDateTime::fromString(shown, ShownDateTimeForm());
    else if (shown.size() == ShownDateForm().size())
        when = QDateTime(QDate::fromString(shown, ShownDateForm()), QTime(0, 0));
    else
        return false;
    // The right length is not enough: "31.02.2024" has 10 characters but reads as an invalid date,
    // so the answer is false.
    return when.isValid();
}

QString FormatDateText(const QString& wire)
{
    // Only the date when the server wrote only the date: a made-up midnight would read as a moment.
    return WireDateShown(wire);
}

QString FormatDatesInText(const QString& text)
{
    // Digits glued to the date are part of another number (an account, a code), not a date.
    static const QRegularExpression date(
        QStringLiteral("(?<![\\d-])\\d{4}-\\d{1,2}-\\d{1,2}(?: \\d{1,2}:\\d{2}(?::\\d{2})?)?(?![\\d:-])"));
    QString shown;
    qsizetype from = 0;
    // from marks the end of the last date copied: each pass adds the plain text before the match,
    // then the date in its shown form, and moves from past it.
    for (QRegularExpressionMatchIterator it = date.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        shown += QStringView(text).mid(from, m.capturedStart() - from);
        shown += FormatDateText(m.captured());
        from = m.capturedEnd();
    }
    // A match is at least a whole date long, so from still at 0 means that none was found.
    if (from == 0)
        return text;
    shown += QStringView(text).mid(from);
    return shown;
}

namespace {

// The numbers as typed, not yet checked: "45.13.2026" fills it with 45, 13 and 2026.
struct TDayParts
{
    int day = 0, month = 0, year = 0;
};

// Day, month and year of a typed date; false when the text is not shaped as one.
bool ReadDayParts(const QString& text, TDayParts& parts)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    // Month and day need two digits here, so "2026-6-15" has no accepted shape. The groups also
    // come year first, which is why this form is matched apart from the other two.
    static const QRegularExpression server(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    QRegularExpressionMatch m = dotted.match(text);
    if (!m.hasMatch())
        m = packed.match(text);
    if (m.hasMatch()) {
        parts = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
        return true;
    }
    m = server.match(text);
    if (m.hasMatch()) {
        parts = {m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()};
        return true;
    }
    return false;
}

struct TTimeParts
{
    int hour = 0, minute = 0, second = 0;
};

// Packed times need exactly four or six digits, so "0930" reads as 9:30 while "930" is refused.
// Seconds left out become 0. Ranges are not checked here: "25:00" passes and is refused later by
// ReadTypedDate.
bool ReadTimeParts(const QString& text, TTimeParts& parts)
{
    static const QRegularExpression colons(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})?$"));
    QRegularExpressionMatch m = colons.match(text);
    if (!m.hasMatch())
        m = packed.match(text);
    if (!m.hasMatch())
        return false;
    parts = {m.captured(1).toInt(), m.captured(2).toInt(), m.hasCaptured(3) ? m.captured(3).toInt() : 0};
    return true;
}

// Gives the first day of the month: "062026" and "6.2026" both fill 1, 6, 2026.
bool ReadMonthParts(const QString& text, TDayParts& parts)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{4})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{4})$"));
    QRegularExpressionMatch m = dotted.match(text);
    if (!m.hasMatch())
        m = packed.match(text);
    if (!m.hasMatch())
        return false;
    parts = {1, m.captured(1).toInt(), m.captured(2).toInt()};
    return true;
}

}   // namespace

TTypedDateFault ReadTypedDate(const QString& typed, TTypedDateKind kind, QDateTime& value)
{
    // Cleared before any check, so after every fault the caller holds an invalid value and not the
    // one from an earlier call.
    value = QDateTime();
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return TTypedDateFault::Empty;
    // Kinds that type no time leave these zeros in place, which makes the result midnight.
    TDayParts day;
    TTimeParts time;
    bool shaped = false;
    switch (kind) {
    case TTypedDateKind::Date:
        shaped = ReadDayParts(text, day);
        break;
    case TTypedDateKind::MonthYear:
        shaped = ReadMonthParts(text, day);
        break;
    case TTypedDateKind::Time:
        // A time of day still needs a real date to pass the check below, so it is carried on
        // 01.01.2000; callers should use only its time.
        day = {1, 1, 2000};
        shaped = ReadTimeParts(text, time);
        break;
    case TTypedDateKind::DateTime: {
        // The first blank parts the date from the time. The rest is trimmed again, so several
        // blanks between them do no harm, and a bad half on either side makes the whole text
        // malformed.
        const qsizetype blank = text.indexOf(u' ');
        if (blank < 0)
            shaped = ReadDayParts(text, day);
        else
            shaped = ReadDayParts(text.left(blank), day) && ReadTimeParts(text.mid(blank + 1).trimmed(), time);
        break;
    }
    }
    if (!shaped)
        return TTypedDateFault::Malformed;
    const QDate date(day.year, day.month, day.day);
    const QTime clock(time.hour, time.minute, time.second);
    // QDate and QTime would otherwise take some impossible values as others (a year 0 as none, 24:00 as midnight).
    if (!date.isValid() || !clock.isValid() || day.year < 1 || time.hour > 23)
        return TTypedDateFault::Impossible;
    value = QDateTime(date, clock);
    return TTypedDateFault::None;
}

// The day forms use only the date of the moment: 10:30 on 15 June 2026 gives "2026-06-15 23:59:59"
// as DayEnd.
QString WireDate(const QDateTime& when, TWireDateForm form)
{
    if (!when.isValid())
        return QString();
    switch (form) {
    case TWireDateForm::Date:
        return when.date().toString(QStringLiteral("yyyy-MM-dd"));
    case TWireDateForm::DateTime:
        return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case TWireDateForm::DayStart:
        return when.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case TWireDateForm::DayEnd:
        return when.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    case TWireDateForm::DayFirst:
        return when.date().toString(QStringLiteral("dd.MM.yyyy"));
    }
    // Reached only by a value outside the enumeration, since each named form returns above.
    return QString();
}

QString WireDate(const QDate& date, TWireDateForm form)
{
    // The date is taken at its midnight, so the DateTime form of a bare date ends in "00:00:00".
    return date.isValid() ? WireDate(QDateTime(date, QTime(0, 0)), form) : QString();
}
