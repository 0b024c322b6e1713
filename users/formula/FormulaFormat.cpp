/*
 * Turns a double into text by a picture or a printf-like format string. A value is first broken
 * into decimal digits and a power of ten, so rounding works on the digits to be printed and not on
 * the binary number. A picture is split into sections, the one that fits the sign is measured, the
 * digits are rounded to what it can show, and a second pass over that section writes the text. The
 * format string path shares the digit helpers but reads and carries out its directives in a single
 * pass.
 */
#include "users/formula/FormulaFormat.h"

#include "users/formula/FormulaLocale.h"
#include "users/formula/FormulaText.h"

#include <QList>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int MaxDigits = 18;

// |value| = 0.d1 d2 d3 ... * 10^exp10; no digits for zero.
struct Decimal
{
    // The first digit is not zero and trailing zeros are cut, so 1200 is held as "12" with exp10 4
    // and 0.05 as "5" with exp10 -1.
    std::string digits;
    int exp10 = 0;
    // Taken from the value before rounding and left alone afterwards, so code that prints the sign
    // has to test zero() too: -0.001 at two decimals has no digits left but is still negative.
    bool negative = false;

    bool zero() const { return digits.empty(); }
};

// Without a precision std::to_chars gives the shortest text that reads back as the same double, so
// 0.1 yields the single digit 1 and no binary tail. 1234.5 comes out as 1.2345e+03, which becomes
// digits 12345 with exp10 4.
Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    if (value == 0)
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string s(buf, res.ptr);
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits.push_back(s[i]);
    d.exp10 = std::stoi(s.substr(e + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `keep` leading digits, a half rounded away from zero.
void roundDigits(Decimal& d, int keep)
{
    if (keep >= int(d.digits.size()))
        return;
    // A negative keep means that the value is under a tenth of the last place kept, too small to
    // round up: 0.004 at one decimal has keep -1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        // The carry runs left over nines. 9.96 at one decimal keeps 99, turns it into 00 and,
        // having passed the first digit, puts a 1 in front and raises exp10, giving 10. With keep
        // 0 the loop does nothing and the same branch turns 0.7 into 1.
        int i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9')
            d.digits[size_t(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp10;
        } else {
            ++d.digits[size_t(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// There are exp10 integer digits, so the digits to keep are those plus the decimals; 1234.5 at
// zero decimals keeps 4 and becomes 1235.
void roundDecimals(Decimal& d, int decimals)
{
    roundDigits(d, d.exp10 + decimals);
}

char digitAt(const Decimal& d, int index)
{
    return index >= 0 && index < int(d.digits.size()) ? d.digits[size_t(index)] : '0';
}

QString intPart(const Decimal& d)
{
    QString s;
    for (int i = 0; i < d.exp10; ++i)
        s += QChar(u'0' + (digitAt(d, i) - '0'));
    return s;
}

// Starts at index exp10, which is negative for small values: for 0.05 the indexes are -1 and 0,
// and the text is 05.
QString fracPart(const Decimal& d, int decimals)
{
    QString s;
    for (int i = 0; i < decimals; ++i)
        s += QChar(u'0' + (digitAt(d, d.exp10 + i) - '0'));
    return s;
}

QString group(const QString& digits)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += FormulaLocale::ThousandSeparator;
        out += digits[i];
    }
    return out;
}

// ---- FORMAT ----

struct Section
{
    int intPlaces = 0;
    int minInt = 0;
    int decPlaces = 0;
    int minDec = 0;
    bool point = false;
    bool thousands = false;
    bool scientific = false;
};

// A semicolon inside quotes does not split, and an unclosed quote runs to the end of the picture.
// The last piece is appended even when empty, so the list has at least one section.
QList<QStringView> splitSections(QStringView picture)
{
    QList<QStringView> out;
    int start = 0;
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = picture.indexOf(c, i + 1);
            i = close < 0 ? int(picture.size()) - 1 : int(close);
        } else if (c == u';') {
            out.append(picture.mid(start, i - start));
            start = i + 1;
        }
    }
    out.append(picture.mid(start));
    return out;
}

bool isExponent(QStringView s, int i)
{
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

Section analyse(QStringView s)
{
    Section a;
    int firstZero = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = s.indexOf(c, i + 1);
            i = close < 0 ? int(s.size()) - 1 : int(close);
        } else if (a.scientific) {
            // Zeros after the exponent mark set the exponent's width, which render counts itself;
            // they must not add to the mantissa's places.
            continue;
        } else if (c == u'0' || c == u'#') {
            if (a.point) {
                ++a.decPlaces;
                if (c == u'0')
                    a.minDec = a.decPlaces;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = a.intPlaces;
                ++a.intPlaces;
            }
        } else if (c == u'.') {
            a.point = true;
        } else if (c == u',') {
            a.thousands = true;
        } else if (isExponent(s, i)) {
            a.scientific = true;
        }
    }
    // In "#,##0.00" there are 4 integer places and the first zero has index 3, so one digit is
    // mandatory; "0##" makes all three mandatory.
    a.minInt = firstZero < 0 ? 0 : a.intPlaces - firstZero;
    a.decPlaces = std::min(a.decPlaces, MaxDigits);
    a.minDec = std::min(a.minDec, a.decPlaces);
    return a;
}

QString render(QStringView s, const Section& a, const Decimal& d, bool minus)
{
    QString intDigits;
    QString decDigits;
    int exponent = 0;
    if (a.scientific) {
        const int ip = std::max(a.intPlaces, 1);
        if (!d.zero()) {
            intDigits = QString();
            for (int i = 0; i < ip; ++i)
                intDigits += QChar(u'0' + (digitAt(d, i) - '0'));
            // Under "0.00E+00" the value 12345 arrives rounded to digits 123 with exp10 5; one
            // digit goes before the point, so the exponent is 4.
            exponent = d.exp10 - ip;
        } else {
            intDigits = QString(ip, u'0');
        }
        decDigits = QString();
        for (int i = 0; i < a.decPlaces; ++i)
            decDigits += QChar(u'0' + (digitAt(d, ip + i) - '0'));
        // Leading zeros of the mantissa only as far as "0" placeholders ask.
        while (intDigits.size() > a.minInt && intDigits.startsWith(u'0') && !d.zero())
            intDigits.remove(0, 1);
        if (d.zero())
            intDigits = QString(a.minInt, u'0');
    } else {
        intDigits = intPart(d);
        decDigits = fracPart(d, a.decPlaces);
        if (intDigits.size() < a.minInt)
            intDigits = QString(a.minInt - intDigits.size(), u'0') + intDigits;
    }
    while (decDigits.size() > a.minDec && decDigits.endsWith(u'0'))
        decDigits.chop(1);

    QString out;
    if (minus)
        out += u'-';
    const int L = int(intDigits.size());
    // Extra digits when positive, unfilled places when negative. The first placeholder writes the
    // extra digits before its own: 1234 in "0" has offset 3 and comes out whole. 12 in "####" has
    // offset -2, so the first two placeholders write nothing.
    const int offset = L - a.intPlaces;
    auto emitIntDigit = [&](int idx) {
        out += intDigits[idx];
        if (a.thousands && idx < L - 1 && (L - 1 - idx) % 3 == 0)
            out += FormulaLocale::ThousandSeparator;
    };
    int intSeen = 0;
    int decSeen = 0;
    bool afterPoint = false;
    bool expDone = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = s.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? s.size() : close;
            out += s.mid(i + 1, end - i - 1);
            i = int(end);
        } else if ((c == u'0' || c == u'#') && !expDone) {
            if (afterPoint) {
                if (decSeen < decDigits.size())
                    out += decDigits[decSeen];
                ++decSeen;
            } else {
                if (intSeen == 0) {
                    for (int k = 0; k <= offset; ++k)
                        emitIntDigit(k);
                } else if (intSeen + offset >= 0) {
                    emitIntDigit(intSeen + offset);
                }
                ++intSeen;
            }
        } else if (c == u'.' && !afterPoint && !expDone) {
            afterPoint = true;
            // With no decimals left the separator is dropped too, so 3 under "0.##" prints as 3
            // alone.
            if (!decDigits.isEmpty())
                out += FormulaLocale::DecimalSeparator;
        } else if (c == u',' && !expDone) {
        } else if (!expDone && a.scientific && isExponent(s, i)) {
            out += c;
            const bool forceSign = s[i + 1] == u'+';
            i += 2;
            int zeros = 0;
            while (i < s.size() && s[i] == u'0') {
                ++zeros;
                ++i;
            }
            --i;
            if (exponent < 0)
                out += u'-';
            else if (forceSign)
                out += u'+';
            // The zeros counted give the least width, at most 4: exponent 4 under "E+00" prints as
            // +04.
            out += QString::number(std::abs(exponent)).rightJustified(std::min(zeros, 4), u'0');
            expDone = true;
        } else {
            out += c;
        }
    }
    return out;
}

// Rounding has to come before rendering because it can add an integer digit, raise the exponent or
// turn the value into zero, which may select another section.
Decimal rounded(double value, const Section& a)
{
    Decimal d = toDecimal(value);
    if (a.scientific)
        roundDigits(d, std::min(std::max(a.intPlaces, 1) + a.decPlaces, MaxDigits));
    else
        roundDecimals(d, a.decPlaces);
    return d;
}

// ---- FORMATF ----

QString fixed(const Decimal& d, int decimals, bool thousands)
{
    QString ip = intPart(d);
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    QString out = thousands ? group(ip) : ip;
    if (decimals > 0) {
        out += FormulaLocale::DecimalSeparator;
        out += fracPart(d, decimals);
    }
    return out;
}

} // namespace

namespace FormulaFormat {

QString formatFloat(QStringView picture, double value)
{
    const QList<QStringView> sections = splitSections(picture);
    if (sections.isEmpty() || sections[0].isEmpty())
        return FormulaText::fromNumber(value);
    auto usable = [&](int i) { return i < sections.size() && !sections[i].isEmpty(); };

    int which = 0;
    // A negative value uses a non-empty second section, which then has to show the sign itself,
    // for example with brackets; render adds no minus to it.
    if (value < 0 && usable(1))
        which = 1;
    Section a = analyse(sections[which]);
    Decimal d = rounded(value, a);
    if (!a.scientific && d.exp10 > MaxDigits && !d.zero())
        return FormulaText::fromNumber(value);
    // Tested after rounding, so 0.004 under "0.00" counts as zero and -0.004 loses its minus. The
    // third section needs its own analysis, and the fresh Decimal drops the exp10 left from
    // rounding.
    if (d.zero()) {
        if (usable(2)) {
            which = 2;
            a = analyse(sections[2]);
            d = Decimal();
        }
        return render(sections[which], a, d, false);
    }
    return render(sections[which], a, d, value < 0 && which == 0);
}

bool formatReal(QStringView fmt, double value, QString& out, qsizetype maxLength)
{
    out.clear();
    int nextArg = 0;
    int i = 0;
    const int n = int(fmt.size());
    while (i < n) {
        const QChar c = fmt[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && fmt[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        auto number = [&](int& v) {
            const int start = i;
            v = 0;
            while (i < n && fmt[i] >= u'0' && fmt[i] <= u'9') {
                v = std::min(v * 10 + (fmt[i].unicode() - u'0'), 1 << 24);
                ++i;
            }
            return i > start;
        };
        int v = 0;
        int arg = nextArg;
        const int save = i;
        // Digits are an argument index only if a colon follows; otherwise the position is restored
        // and they are read again as the width, as in "%8.2f".
        if (number(v) && i < n && fmt[i] == u':') {
            arg = v;
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < n && fmt[i] == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        if (i < n && fmt[i] == u'*')
            return false;
        number(width);
        int prec = -1;
        if (i < n && fmt[i] == u'.') {
            ++i;
            if (i < n && fmt[i] == u'*')
                return false;
            number(prec);
        }
        // nextArg is 1 after a directive, so a second one fits only if it names argument 0 again,
        // as "%0:f" does.
        if (i >= n || arg != 0)
            return false;
        const QChar type = fmt[i].toLower();
        ++i;
        nextArg = arg + 1;
        QString piece;
        Decimal d = toDecimal(value);
        const QString sign = d.negative ? QStringLiteral("-") : QString();
        if (type == u'f' || type == u'n' || type == u'm') {
            const int decimals = std::min(prec < 0 ? 2 : prec, MaxDigits);
            roundDecimals(d, decimals);
            piece = (d.zero() ? QString() : sign) + fixed(d, decimals, type != u'f');
            if (type == u'm')
                piece += u' ' + QString::fromUtf16(FormulaLocale::CurrencyString);
        } else if (type == u'e') {
            // The precision counts all the mantissa digits here, not just those after the point:
            // "%.4e" of 1234.5 prints the digits 1235 with exponent +003.
            const int digits = std::clamp(prec < 0 ? 15 : prec, 1, MaxDigits);
            roundDigits(d, digits);
            QString mant;
            mant += QChar(u'0' + (digitAt(d, 0) - '0'));
            if (digits > 1) {
                mant += FormulaLocale::DecimalSeparator;
                for (int k = 1; k < digits; ++k)
                    mant += QChar(u'0' + (digitAt(d, k) - '0'));
            }
            const int e = d.zero() ? 0 : d.exp10 - 1;
            piece = (d.zero() ? QString() : sign) + mant + u'E' + (e < 0 ? u'-' : u'+')
                  + QString::number(std::abs(e)).rightJustified(3, u'0');
        } else if (type == u'g') {
            const int digits = std::clamp(prec < 0 ? 15 : prec, 1, MaxDigits);
            roundDigits(d, digits);
            if (d.zero()) {
                piece = QStringLiteral("0");
            } else if (d.exp10 <= digits && d.exp10 > -5) {
                // Fixed notation serves from 0.00001 up to numbers with as many integer digits as
                // the precision. 1234.5 has 5 digits and exp10 4, so one decimal is printed.
                QString ip = intPart(d);
                if (ip.isEmpty())
                    ip = QStringLiteral("0");
                const int decimals = std::max(0, int(d.digits.size()) - d.exp10);
                piece = sign + ip;
                if (decimals > 0)
                    piece += FormulaLocale::DecimalSeparator + fracPart(d, decimals);
            } else {
                piece = sign + QChar(u'0' + (d.digits[0] - '0'));
                if (d.digits.size() > 1) {
                    piece += FormulaLocale::DecimalSeparator;
                    for (size_t k = 1; k < d.digits.size(); ++k)
                        piece += QChar(u'0' + (d.digits[k] - '0'));
                }
                piece += u'E' + QString::number(d.exp10 - 1);
            }
        } else {
            return false;
        }
        // The length is tested before padding, so the string for an oversized width is not built.
        if (width > maxLength || out.size() + std::max<qsizetype>(width, piece.size()) > maxLength)
            return false;
        if (piece.size() < width)
            piece = left ? piece.leftJustified(width, u' ') : piece.rightJustified(width, u' ');
        out += piece;
    }
    return out.size() <= maxLength;
}

} // namespace FormulaFormat
