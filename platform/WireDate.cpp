#include "platform/WireDate.h"

namespace {

// A date of the server read by hand, not by a pattern: grids ask this of every text cell they show, most of which are
// no date, and the dates among them come by the ten thousand.
struct TWireParts
{
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    bool Timed = false;
};

class TReader
{
public:
    explicit TReader(const QString& text) : FText(text), FEnd(text.size())
    {
        while (FPos < FEnd && FText.at(FPos).isSpace())
            ++FPos;
        while (FEnd > FPos && FText.at(FEnd - 1).isSpace())
            --FEnd;
    }
    // From `least` to `most` digits; false when fewer are there.
    bool Number(int least, int most, int& value)
    {
        value = 0;
        int count = 0;
        while (count < most && FPos < FEnd && FText.at(FPos) >= u'0' && FText.at(FPos) <= u'9') {
            value = value * 10 + (FText.at(FPos).unicode() - u'0');
            ++FPos;
            ++count;
        }
        return count >= least;
    }
    bool Take(char16_t c)
    {
        if (FPos >= FEnd || FText.at(FPos) != c)
            return false;
        ++FPos;
        return true;
    }
    bool AtEnd() const { return FPos == FEnd; }

private:
    const QString& FText;
    qsizetype FPos = 0;
    qsizetype FEnd;
};

// "yyyy-M-d", optionally blanks and "h:m" or "h:m:s" (one or two digits each), blanks around ignored.
bool ReadParts(const QString& text, TWireParts& p)
{
    TReader r(text);
    if (!r.Number(4, 4, p.Year) || !r.Take(u'-') || !r.Number(1, 2, p.Month) || !r.Take(u'-')
        || !r.Number(1, 2, p.Day))
        return false;
    if (!r.AtEnd()) {
        if (!r.Take(u' '))
            return false;
        while (r.Take(u' ')) {
        }
        if (!r.Number(1, 2, p.Hour) || !r.Take(u':') || !r.Number(1, 2, p.Minute))
            return false;
        if (r.Take(u':') && !r.Number(1, 2, p.Second))
            return false;
        if (!r.AtEnd())
            return false;
        p.Timed = true;
    }
    return QDate::isValid(p.Year, p.Month, p.Day) && QTime::isValid(p.Hour, p.Minute, p.Second);
}

void Put(QChar*& out, int value, int digits)
{
    for (int k = digits - 1; k >= 0; --k) {
        out[k] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
    out += digits;
}

} // namespace

bool ReadWireDate(const QString& text, QDateTime& value, bool* hasTime)
{
    TWireParts p;
    if (!ReadParts(text, p))
        return false;
    value = QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second));
    if (hasTime)
        *hasTime = p.Timed;
    return true;
}

QString WireDateShown(const QString& text)
{
    TWireParts p;
    if (!ReadParts(text, p))
        return text;
    QString shown(p.Timed ? 19 : 10, Qt::Uninitialized);
    QChar* out = shown.data();
    Put(out, p.Day, 2);
    *out++ = u'.';
    Put(out, p.Month, 2);
    *out++ = u'.';
    Put(out, p.Year, 4);
    if (p.Timed) {
        *out++ = u' ';
        Put(out, p.Hour, 2);
        *out++ = u':';
        Put(out, p.Minute, 2);
        *out++ = u':';
        Put(out, p.Second, 2);
    }
    return shown;
}
