#pragma once

#include "platform/Utf8.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The UTF-16 of the sequence at `i` (from 0x80 up), with `i` taken past it and `o` past its units.
inline void decodeUtf8Sequence(const unsigned char* s, qsizetype n, qsizetype& i, char16_t*& o)
{
    const char32_t code = NextUtf8CodePoint(s, n, i);
    if (code >= 0x10000) {
        *o++ = QChar::highSurrogate(code);
        *o++ = QChar::lowSurrogate(code);
    } else {
        *o++ = char16_t(code);
    }
}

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
        decodeUtf8Sequence(s, n, i, o);
    }
    return o - out;
}

// The same where the bytes are followed by at least 16 more that may be read and `out` has room for n + 16 units:
// ASCII goes sixteen bytes at a time, and the letters of a text that holds others (Cyrillic, one or two bytes a
// letter mixed) without a branch to guess at each one.
inline qsizetype decodeUtf8Padded(const unsigned char* s, qsizetype n, char16_t* out)
{
    char16_t* o = out;
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    while (i < n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const qsizetype left = n - i;
        unsigned high = unsigned(_mm_movemask_epi8(v));
        if (left < 16)
            high &= (1u << left) - 1;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
        if (high == 0) {
            const qsizetype k = left < 16 ? left : 16;
            o += k;
            i += k;
            continue;
        }
        const int k = __builtin_ctz(high);
        o += k;
        i += k;
        break;
    }
#endif
    while (i < n) {
        const unsigned b0 = s[i], b1 = s[i + 1];
        const bool ascii = b0 < 0x80;
        const bool pair = (b0 - 0xC2u) < 30u && (b1 & 0xC0u) == 0x80u && i + 1 < n;
        if (!(ascii | pair)) {
            decodeUtf8Sequence(s, n, i, o);
            continue;
        }
        *o++ = char16_t(ascii ? b0 : ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu));
        i += 1 + qsizetype(pair);
    }
    return o - out;
}

} // namespace AnswerValues
