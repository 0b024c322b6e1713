#pragma once

#include "platform/Utf8.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>

#include <cstring>

// The readings of an answer's texts that both answer readers share (core/answers/AnswerParser.h): how a text
// becomes a number, a date or characters. Private to core/answers.
namespace AnswerValues {

// The entity and character references of a text read with them left in place: the five named ones and the
// numbered ones become their characters; anything else stays as it stands.
QString expandReferences(const QString& text);

// Latin letters compared without case; both texts end with a 0.
bool sameLatin(const char* a, const char* b);
// The same for texts of `na` and `nb` bytes.
bool sameLatin(const char* a, qsizetype na, const char* b, qsizetype nb);

// Blanks and control characters at both ends.
QString trimBlanks(const QString& text);

// Status, result and the table sizes are 32-bit: anything else raises EAnswerFormat naming `what`.
qint32 toInt32(const QString& text, const char* what);
qint64 toInt64OrZero(const QString& text);
// "yyyymmddhhnnss"; the time digits may be left off. EAnswerFormat otherwise.
QDateTime toAnswerDate(const QString& text);

// UTF-8 to UTF-16 into `out`, which has room for `n` units; an invalid sequence gives U+FFFD per byte, as
// QString::fromUtf8 does. Returns the units written (never more than n). Inline: the readers call it for every cell.
inline qsizetype decodeUtf8(const unsigned char* s, qsizetype n, char16_t* out)
{
    char16_t* o = out;
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            quint64 chunk;
            std::memcpy(&chunk, s + i, 8);
            if (chunk & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                o[k] = s[i + k];
            o += 8;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char b = s[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        // Two-byte letters (Cyrillic above all) without the general reading.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            *o++ = char16_t(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        const char32_t code = NextUtf8CodePoint(s, n, i);
        if (code >= 0x10000) {
            *o++ = QChar::highSurrogate(code);
            *o++ = QChar::lowSurrogate(code);
        } else {
            *o++ = char16_t(code);
        }
    }
    return o - out;
}

} // namespace AnswerValues
