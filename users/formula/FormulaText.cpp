/*
 * Converts between texts and numbers for the formulas and orders texts by their code page 1251
 * bytes. Reading a number tries a quick path for short whole numbers, then rewrites the text into
 * the form std::from_chars takes; writing one rounds to 15 significant digits and lays them out by
 * the exponent. Comparison and the character code functions share one pair of lookup tables, built
 * at first use and constant afterwards.
 */
#include "users/formula/FormulaText.h"

#include "platform/Codepage.h"
#include "users/formula/FormulaLocale.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Both directions of the code page: byte to character, and character to byte with -1 where 1251
// has none. A byte the conversion refuses is not entered in toCode, so it cannot claim a character
// there.
struct CodeTables
{
    std::array<char16_t, 256> toChar{};
    std::array<int16_t, 65536> toCode{};

    CodeTables()
    {
        toCode.fill(-1);
        for (int b = 0; b < 256; ++b) {
            QString s;
            const bool defined = Cp1251::toUnicode(QByteArray(1, char(b)), s);
            toChar[b] = s.isEmpty() ? char16_t(0xFFFD) : char16_t(s.at(0).unicode());
            if (defined && !s.isEmpty())
                toCode[toChar[b]] = int16_t(b);
        }
    }
};

const CodeTables& codeTables()
{
    static const CodeTables t;
    return t;
}

// Folding goes to upper case, which affects the order too: without case, a sorts before the
// underscore (0x41 against 0x5F), with case after it (0x61). Characters 1251 lacks get keys from
// 0x100 up, above the bytes.
inline uint32_t sortKey(QChar c, bool caseSensitive)
{
    if (!caseSensitive)
        c = FormulaText::upperLatin(c);
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    const int b = codeTables().toCode[u];
    return b >= 0 ? uint32_t(b) : 0x100u + u;
}

} // namespace

namespace FormulaText {

// value is written only on success.
bool tryToNumber(QStringView text, double& value)
{
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (n > i && text[n - 1] == u' ')
        --n;
    if (i == n)
        return false;

    // Whole numbers of up to 15 digits are by far the most frequent values of fields.
    {
        qsizetype j = i;
        bool negative = false;
        if (text[j] == u'-' || text[j] == u'+') {
            negative = text[j] == u'-';
            ++j;
        }
        // Up to 15 digits stay below 2^53, so the conversion from int64_t to double is exact. A
        // lone sign leaves j == n and falls through to the digit count below, which refuses it.
        if (j < n && n - j <= 15) {
            int64_t v = 0;
            qsizetype k = j;
            for (; k < n; ++k) {
                const char16_t c = text[k].unicode();
                if (c < u'0' || c > u'9')
                    break;
                v = v * 10 + (c - u'0');
            }
            if (k == n) {
                value = negative ? -double(v) : double(v);
                return true;
            }
        }
    }

    // Short texts are copied into a stack buffer; only long ones need the heap.
    char small[64];
    std::string large;
    char* buf = small;
    // At most one character is written per input character, so the length of the trimmed text is
    // enough room.
    if (n - i + 1 > qsizetype(sizeof small)) {
        large.resize(size_t(n - i + 1));
        buf = large.data();
    }
    size_t len = 0;
    auto put = [&](char c) { buf[len++] = c; };
    qsizetype j = i;
    // A plus sign is dropped, because std::from_chars does not accept one in front of a number.
    if (text[j] == u'-' || text[j] == u'+') {
        if (text[j] == u'-')
            put('-');
        ++j;
    }
    int digits = 0;
    while (j < n && text[j] >= u'0' && text[j] <= u'9') {
        put(char(text[j].unicode()));
        ++j;
        ++digits;
    }
    if (j < n && (text[j] == u'.' || text[j] == u',')) {
        put('.');
        ++j;
        while (j < n && text[j] >= u'0' && text[j] <= u'9') {
            put(char(text[j].unicode()));
            ++j;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (j < n && (text[j] == u'e' || text[j] == u'E')) {
        put('e');
        ++j;
        if (j < n && (text[j] == u'-' || text[j] == u'+')) {
            put(char(text[j].unicode()));
            ++j;
        }
        int expDigits = 0;
        while (j < n && text[j] >= u'0' && text[j] <= u'9') {
            put(char(text[j].unicode()));
            ++j;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (j != n)
        return false;
    double v = 0;
    const char* first = buf;
    const char* last = buf + len;
    const auto res = std::from_chars(first, last, v);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString fromNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    if (value == 1)
        return QStringLiteral("1");
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Below 1e15 a whole number has at most 15 digits, so it prints exactly, without the rounding
    // below.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(int64_t(value));

    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: [-]d.dddddddddddddde[+-]xx
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString out;
    if (negative)
        out += u'-';
    const int nd = int(digits.size());
    // Exponents from -5 to 14 give plain notation. 123.25 has digits 12325 and exponent 2: three
    // digits go before the separator and 25 after it. 0.05 has digit 5 and exponent -2, so one
    // zero follows the separator.
    if (exponent < 15 && exponent >= -5) {
        if (exponent < 0) {
            out += u'0';
            out += FormulaLocale::DecimalSeparator;
            out += QString(-exponent - 1, u'0');
            out += QLatin1StringView(digits.data(), nd);
        } else {
            const int whole = exponent + 1;
            // Trailing zeros were cut from digits, so places before the separator may need filling
            // again: 120.0000000000001 rounds to digits 12 with exponent 2 and gives 120.
            for (int k = 0; k < whole; ++k)
                out += k < nd ? QChar(u'0' + (digits[k] - '0')) : QChar(u'0');
            if (nd > whole) {
                out += FormulaLocale::DecimalSeparator;
                out += QLatin1StringView(digits.data() + whole, nd - whole);
            }
        }
    } else {
        out += QChar(u'0' + (digits[0] - '0'));
        if (nd > 1) {
            out += FormulaLocale::DecimalSeparator;
            out += QLatin1StringView(digits.data() + 1, nd - 1);
        }
        out += u'E';
        out += QString::number(exponent);
    }
    return out;
}

QString upperLatin(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        c = upperLatin(c);
    return out;
}

QString lowerLatin(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

int compare(QStringView a, QStringView b, bool caseSensitive)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        // Different characters can share a key when case is ignored; equal keys go on to the next
        // character.
        const uint32_t ka = sortKey(a[i], caseSensitive);
        const uint32_t kb = sortKey(b[i], caseSensitive);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    // With a common start the shorter text comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int code(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 ? int(u) : codeTables().toCode[u];
}

QChar fromCode(int code)
{
    // The bit mask keeps the index inside the table for any int: 321 gives the same character as
    // 65.
    return QChar(codeTables().toChar[size_t(code & 0xFF)]);
}

} // namespace FormulaText
