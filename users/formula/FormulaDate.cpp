/*
 * Converts between calendar dates, their text and a serial number that counts days from the epoch
 * and holds the time of day as a fraction. Reading splits the text into a date and a time part,
 * checks each and combines them into one number. Writing goes the other way: the number is decoded
 * into parts, and a picture string is expanded letter by letter, some letters standing for whole
 * locale pictures. Functions that can fail return false and leave their final result unwritten.
 */
#include "users/formula/FormulaDate.h"

#include "users/formula/FormulaLocale.h"

#include <QDate>
#include <cmath>

namespace {

constexpr qint64 EpochJulianDay = 2415019;  // 30 December 1899
constexpr double MinDate = -693593.0;        // 1 January 0001
constexpr double MaxDate = 2958466.0;        // 1 January 10000
constexpr qint64 MsecsPerDay = 86400000;

// Pads with zeros on the left but never cuts: a value longer than the width is kept whole.
QString pad(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

// Takes ASCII digits only and stops at maxDigits without failing. From "123" with a limit of 2 it
// reads 12 and leaves the 3, which the caller then rejects because it is no separator. The small
// limits also keep the value from overflowing.
bool readNumber(QStringView s, int& pos, int& value, int maxDigits)
{
    const int start = pos;
    value = 0;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9' && pos - start < maxDigits)
        value = value * 10 + (s[pos++].unicode() - u'0');
    return pos > start;
}

// Reads day, month and an optional year, in that order. Only the shape is checked here; a day or
// month out of range is caught by encode().
bool parseDate(QStringView s, int currentYear, int& y, int& m, int& d)
{
    int pos = 0;
    if (!readNumber(s, pos, d, 2) || pos >= s.size() || s[pos] != FormulaLocale::DateSeparator)
        return false;
    ++pos;
    if (!readNumber(s, pos, m, 2))
        return false;
    if (pos == s.size()) {
        y = currentYear;
    } else {
        if (s[pos] != FormulaLocale::DateSeparator)
            return false;
        ++pos;
        const int yearStart = pos;
        if (!readNumber(s, pos, y, 4) || pos != s.size())
            return false;
        // The number of digits decides, not the value: "24" is completed with a century, while
        // "0024" means the year 24.
        if (pos - yearStart <= 2) {
            // Within 50 years of the current year.
            const int century = currentYear / 100 * 100;
            // With 2024 as the current year, 74 stays 2074 but 75 becomes 2075, beyond the window,
            // and drops to 1975. With 2060, 10 gives 2010, which is 50 years back, and moves up to
            // 2110.
            y += century;
            if (y > currentYear + 50)
                y -= 100;
            else if (y <= currentYear - 50)
                y += 100;
        }
    }
    return true;
}

// Hours and minutes are required; seconds, and milliseconds after them, are optional and default
// to 0. Unlike parseDate(), it checks the ranges itself.
bool parseTime(QStringView s, int& h, int& n, int& sec, int& ms)
{
    int pos = 0;
    sec = 0;
    ms = 0;
    if (!readNumber(s, pos, h, 2) || pos >= s.size() || s[pos] != FormulaLocale::TimeSeparator)
        return false;
    ++pos;
    if (!readNumber(s, pos, n, 2))
        return false;
    if (pos < s.size()) {
        if (s[pos] != FormulaLocale::TimeSeparator)
            return false;
        ++pos;
        if (!readNumber(s, pos, sec, 2))
            return false;
        if (pos < s.size()) {
            if (s[pos] != u'.')
                return false;
            ++pos;
            // The digits after the point are a plain count of milliseconds: ".250" is 250 and ".5"
            // is 5.
            if (!readNumber(s, pos, ms, 3) || pos != s.size())
                return false;
        }
    }
    return h < 24 && n < 60 && sec < 60 && ms < 1000;
}

// Appends to a text owned by the caller and only refers to the parts, so both must outlive it.
struct Formatter
{
    const FormulaDate::Parts& p;
    bool hasTime;
    QString& out;
    int depth = 0;

    static bool startsWithCi(QStringView s, int i, QStringView w)
    {
        return s.mid(i).startsWith(w, Qt::CaseInsensitive);
    }

    // Looks through the whole picture in advance, because the marker usually stands after the
    // hours it affects. Quoted text is skipped, and an unclosed quote makes the rest literal, so
    // no marker can follow it.
    static bool twelveHour(QStringView pic)
    {
        for (int i = 0; i < pic.size(); ++i) {
            const QChar c = pic[i];
            if (c == u'\'' || c == u'"') {
                const qsizetype close = pic.indexOf(c, i + 1);
                if (close < 0)
                    return false;
                i = int(close);
                continue;
            }
            if (startsWithCi(pic, i, u"am/pm") || startsWithCi(pic, i, u"a/p") || startsWithCi(pic, i, u"ampm"))
                return true;
        }
        return false;
    }

    void run(QStringView pic)
    {
        if (++depth > 3)
            return;
        // Decided for each picture separately: a marker in the outer picture does not change the
        // hours of a nested one.
        const bool twelve = twelveHour(pic);
        bool afterHour = false;
        int i = 0;
        while (i < pic.size()) {
            const QChar c = pic[i];
            const QChar lc = c.toLower();
            int count = 1;
            // Counts repeats of the letter regardless of case. The branches below then reduce the
            // count to what they really consume, and the rest of the run is read again as a new
            // item.
            while (i + count < pic.size() && pic[i + count].toLower() == lc)
                ++count;
            if (c == u'\'' || c == u'"') {
                const qsizetype close = pic.indexOf(c, i + 1);
                // Without a closing quote the literal text runs to the end of the picture.
                const qsizetype end = close < 0 ? pic.size() : close;
                out += pic.mid(i + 1, end - i - 1);
                i = int(end) + 1;
                continue;
            }
            bool hour = false;
            if (lc == u'c') {
                run(FormulaLocale::ShortDateFormat);
                // A date without a fraction prints no time, so midnight shows the date alone.
                if (hasTime) {
                    out += u' ';
                    run(FormulaLocale::LongTimeFormat);
                }
                count = 1;
            } else if (lc == u'd') {
                switch (count) {
                case 1: out += QString::number(p.day); break;
                case 2: out += pad(p.day, 2); break;
                // Qt numbers the days from Monday = 1 to Sunday = 7; the remainder puts Sunday at
                // index 0 of the name tables.
                case 3: out += FormulaLocale::ShortDayNames[p.dayOfWeek % 7]; break;
                case 4: out += FormulaLocale::LongDayNames[p.dayOfWeek % 7]; break;
                case 5: run(FormulaLocale::ShortDateFormat); break;
                default: count = 6; run(FormulaLocale::LongDateFormat); break;
                }
            } else if (lc == u'm') {
                // The same letter means minutes after an hour and months elsewhere: in "dd/mm
                // hh:mm" the first pair is the month, the second the minutes.
                if (afterHour) {
                    count = std::min(count, 2);
                    out += count == 1 ? QString::number(p.minute) : pad(p.minute, 2);
                } else {
                    count = std::min(count, 4);
                    switch (count) {
                    case 1: out += QString::number(p.month); break;
                    case 2: out += pad(p.month, 2); break;
                    case 3: out += FormulaLocale::ShortMonthNames[p.month - 1]; break;
                    default: out += FormulaLocale::LongMonthNames[p.month - 1]; break;
                    }
                }
            } else if (lc == u'y') {
                // One or two letters give the last two digits, three or more the full year. The
                // whole run is consumed, whatever its length.
                out += count <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
            } else if (lc == u'h') {
                count = std::min(count, 2);
                int h = p.hour;
                if (twelve) {
                    // Hours 0 and 12 both show as 12, and 13 shows as 1.
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                out += count == 1 ? QString::number(h) : pad(h, 2);
                hour = true;
            } else if (lc == u'n') {
                count = std::min(count, 2);
                out += count == 1 ? QString::number(p.minute) : pad(p.minute, 2);
            } else if (lc == u's') {
                count = std::min(count, 2);
                out += count == 1 ? QString::number(p.second) : pad(p.second, 2);
            } else if (lc == u'z') {
                count = count >= 3 ? 3 : 1;
                out += count == 1 ? QString::number(p.msec) : pad(p.msec, 3);
            } else if (lc == u't') {
                count = std::min(count, 2);
                run(count == 1 ? FormulaLocale::ShortTimeFormat : FormulaLocale::LongTimeFormat);
            } else if (lc == u'a' && startsWithCi(pic, i, u"am/pm")) {
                // The letters are copied from the picture, so their case is kept: "AM/PM" gives
                // "PM" in the afternoon, "am/pm" gives "pm". The offset 3 skips "am/".
                const QStringView w = pic.mid(i + (p.hour < 12 ? 0 : 3), 2);
                out += w;
                count = 5;
            } else if (lc == u'a' && startsWithCi(pic, i, u"a/p")) {
                out += pic.mid(i + (p.hour < 12 ? 0 : 2), 1);
                count = 3;
            } else if (lc == u'a' && startsWithCi(pic, i, u"ampm")) {
                // This marker prints the locale's own texts instead of the picture's letters.
                out += p.hour < 12 ? FormulaLocale::TimeAM : FormulaLocale::TimePM;
                count = 4;
            } else if (c == u'/') {
                out += FormulaLocale::DateSeparator;
                count = 1;
            } else if (c == u':') {
                out += FormulaLocale::TimeSeparator;
                count = 1;
            } else {
                out += c;
                // Other characters are copied one at a time, so a marker that begins inside a run
                // of equal letters is still found.
                count = 1;
            }
            // Spaces, colons and quoted text between hour and minutes keep the flag; anything else
            // clears it. "hh:mm" thus prints minutes, but "hh-mm" prints the month.
            if (hour)
                afterHour = true;
            else if (lc != u' ' && lc != u':' && lc != u'\'' && lc != u'"')
                afterHour = false;
            i += count;
        }
        --depth;
    }
};

} // namespace

namespace FormulaDate {

bool decode(double date, Parts& out)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(date >= MinDate && date < MaxDate))
        return false;
    // The whole part is cut towards zero and the fraction is taken without its sign, so time runs
    // forward within a day before the epoch too: -1.25 is day -1 at 06:00, not at 18:00.
    double whole = std::trunc(date);
    qint64 ms = std::llround(std::fabs(date - whole) * double(MsecsPerDay));
    // Rounding can reach a full day, as with a fraction of 0.999999999999. It is held at
    // 23:59:59.999 so that the hour never becomes 24.
    if (ms >= MsecsPerDay)
        ms = MsecsPerDay - 1;
    const QDate d = QDate::fromJulianDay(EpochJulianDay + qint64(whole));
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return false;
    out.year = d.year();
    out.month = d.month();
    out.day = d.day();
    out.dayOfWeek = d.dayOfWeek();
    out.hour = int(ms / 3600000);
    out.minute = int(ms / 60000 % 60);
    out.second = int(ms / 1000 % 60);
    out.msec = int(ms % 1000);
    return true;
}

bool encode(int year, int month, int day, double& date)
{
    // The calendar check refuses days such as 31 February and 29 February outside leap years.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    date = double(QDate(year, month, day).toJulianDay() - EpochJulianDay);
    return true;
}

double fromDateTime(const QDateTime& dt)
{
    return double(dt.date().toJulianDay() - EpochJulianDay) + double(dt.time().msecsSinceStartOfDay()) / double(MsecsPerDay);
}

// Accepts a date, a time, or a date and a time separated by a blank. A time alone belongs to day
// 0, so "06:00" gives 0.25.
bool parse(QStringView text, int currentYear, double& date)
{
    const QStringView s = text.trimmed();
    if (s.isEmpty())
        return false;
    // The text is already trimmed, so a blank found here has something on both sides.
    const qsizetype blank = s.indexOf(u' ');
    QStringView datePart;
    QStringView timePart;
    if (blank >= 0) {
        datePart = s.left(blank);
        timePart = s.mid(blank + 1).trimmed();
    } else if (s.contains(FormulaLocale::TimeSeparator)) {
        timePart = s;
    } else {
        datePart = s;
    }
    double result = 0;
    if (!datePart.isEmpty()) {
        int y = 0, m = 0, d = 0;
        if (!parseDate(datePart, currentYear, y, m, d) || !encode(y, m, d, result))
            return false;
    }
    if (!timePart.isEmpty()) {
        int h = 0, n = 0, sec = 0, ms = 0;
        if (!parseTime(timePart, h, n, sec, ms))
            return false;
        const double t = double(((h * 60 + n) * 60 + sec) * 1000 + ms) / double(MsecsPerDay);
        // Before the epoch the time is subtracted, which matches how decode() reads the fraction:
        // day -1 at 06:00 is stored as -1.25.
        result = result < 0 ? result - t : result + t;
    }
    date = result;
    return true;
}

bool format(QStringView picture, double date, QString& out)
{
    Parts p;
    // Decoding comes first, so a date out of range leaves the caller's text as it was.
    if (!decode(date, p))
        return false;
    out.clear();
    Formatter f{p, date != std::trunc(date), out};
    // An empty picture means the general form: the short date, followed by the time if there is
    // one.
    if (picture.isEmpty())
        f.run(u"c");
    else
        f.run(picture);
    return true;
}

} // namespace FormulaDate
