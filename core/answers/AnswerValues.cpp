/*
 * Turns the texts of an answer into characters, numbers and dates. Integers go through one parser,
 * readInt64, which reports failure by its return value; toInt32 makes an exception of that failure
 * and toInt64OrZero makes it 0. Number and date readings trim blanks at both ends before they look
 * at a character, and the errors they raise quote the text as it came. The functions keep no state
 * between calls, so they may be called in any order.
 */
#include "core/answers/AnswerValues.h"

#include "core/answers/AnswerParser.h"
#include "platform/Utf8.h"

#include <QDate>
#include <QTime>

#include <cstring>

namespace AnswerValues {

namespace {

// The character a reference "&#N;" / "&#xH;" names, or 0 when it names none (zero, a surrogate, past U+10FFFF).
char32_t referencedCharacter(QStringView digits, bool hex)
{
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    char32_t code = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (hex && u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (hex && u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        if (d < 0)
            return 0;
        code = code * (hex ? 16 : 10) + char32_t(d);
        // Checked after each digit, so the next step starts from at most 0x10FFFF, and 0x10FFFF *
        // 16 + 15 still fits in 32 bits.
        if (code > 0x10FFFF)
            return 0;
    }
    return (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) ? 0 : code;
}

} // namespace

QString expandReferences(const QString& text)
{
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; amp >= 0; amp = text.indexOf(u'&', from)) {
        out.append(QStringView(text).mid(from, amp - from));
        from = amp + 1;
        const qsizetype semi = text.indexOf(u';', amp + 1);
        if (semi < 0 || semi - amp > 12) {
            out.append(u'&');
            continue;
        }
        const QStringView name = QStringView(text).mid(amp + 1, semi - amp - 1);
        char32_t code = 0;
        if (name == u"lt")
            code = u'<';
        else if (name == u"gt")
            code = u'>';
        else if (name == u"amp")
            code = u'&';
        else if (name == u"quot")
            code = u'"';
        else if (name == u"apos")
            code = u'\'';
        else if (name.startsWith(u"#x"))
            code = referencedCharacter(name.mid(2), true);
        else if (name.startsWith(u'#'))
            code = referencedCharacter(name.mid(1), false);
        // The ampersand is kept as text and the search resumes right after it, so a reference
        // inside the refused span is still found: in "a & b &lt;" the name " b &lt" is refused,
        // then "&lt;" is read on its own.
        if (code == 0) {
            out.append(u'&');
            continue;
        }
        out.append(QString::fromUcs4(&code, 1));
        // Goes on past the semicolon in the source, so a produced character is not read again:
        // "&amp;lt;" gives "&lt;" and stops there.
        from = semi + 1;
    }
    out.append(QStringView(text).mid(from));
    return out;
}

bool sameLatin(const char* a, qsizetype na, const char* b, qsizetype nb)
{
    if (na != nb)
        return false;
    for (qsizetype i = 0; i < na; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool sameLatin(const char* a, const char* b)
{
    return sameLatin(a, qsizetype(std::strlen(a)), b, qsizetype(std::strlen(b)));
}

// Blanks and control characters at both ends.
QString trimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

// Accepts one optional sign and then nothing but digits; on failure `value` is left as the caller
// had it.
static bool readInt64(const QString& text, qint64& value)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-')) {
        negative = t.at(0) == QLatin1Char('-');
        i = 1;
    }
    if (i == t.size())
        return false;
    unsigned long long mag = 0;
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        const unsigned d = unsigned(c - u'0');
        // The same test as mag * 10 + d > limit, without the overflow: with the positive limit, a
        // mag of 922337203685477580 takes a 7 but refuses an 8.
        if (mag > (limit - d) / 10)
            return false;
        mag = mag * 10 + d;
    }
    // Negating in unsigned arithmetic lets the magnitude 9223372036854775808 become the lowest
    // qint64, which has no positive counterpart.
    value = negative ? qint64(0 - mag) : qint64(mag);
    return true;
}

// Status, result and the table sizes are 32-bit: anything else is a conversion error.
qint32 toInt32(const QString& text, const char* what)
{
    qint64 v = 0;
    if (!readInt64(text, v) || v < INT32_MIN || v > INT32_MAX)
        throw EAnswerFormat(QStringLiteral("'%1' не является целым числом (%2)").arg(text, QLatin1String(what)));
    return qint32(v);
}

qint64 toInt64OrZero(const QString& text)
{
    qint64 v = 0;
    return readInt64(text, v) ? v : 0;
}

// "yyyymmddhhnnss"; the time digits may be left off.
QDateTime toAnswerDate(const QString& text)
{
    const QString t = trimBlanks(text);
    // Lengths of 8, 10, 12 and 14 pass, so the time may stop after the hours or the minutes:
    // 2024013109 reads as 09:00:00 on 31 January 2024.
    bool digits = t.size() >= 8 && t.size() <= 14 && t.size() % 2 == 0;
    for (const QChar c : t)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digits) {
        auto part = [&](int pos, int len) { return pos + len <= t.size() ? t.mid(pos, len).toInt() : 0; };
        const QDate d(part(0, 4), part(4, 2), part(6, 2));
        const QTime tm(part(8, 2), part(10, 2), part(12, 2));
        // Digits alone do not make a date: 20240230 passes the tests above, but QDate refuses 30
        // February and the error below is raised.
        if (d.isValid() && tm.isValid())
            return QDateTime(d, tm);
    }
    throw EAnswerFormat(QStringLiteral("'%1' не является датой").arg(text));
}

// UTF-8 to UTF-16 into `out`, which has room for `n` units; an invalid sequence gives
// U+FFFD per byte, as QString::fromUtf8 does. Returns the units written (never more than n).
} // namespace AnswerValues
