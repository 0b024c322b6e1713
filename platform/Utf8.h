#pragma once

#include <QtGlobal>

// The code point of the UTF-8 sequence at `i` of the `n` bytes `s`, with `i` taken past it. A byte that starts no
// well-formed sequence (a stray continuation, a cut, overlong or surrogate sequence, one beyond U+10FFFF) is
// U+FFFD on its own, as QString::fromUtf8 reads it. For bytes from 0x80 up: ASCII is the callers' fast path.
inline char32_t NextUtf8CodePoint(const unsigned char* s, qsizetype n, qsizetype& i)
{
    const unsigned char b = s[i];
    const auto follows = [&](qsizetype k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    char32_t code = 0xFFFD;
    qsizetype length = 1;
    if (b >= 0xC2 && b <= 0xDF && follows(1)) {
        code = char32_t(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF && follows(1) && follows(2)) {
        const char32_t c = char32_t(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
            code = c;
            length = 3;
        }
    } else if (b >= 0xF0 && b <= 0xF4 && follows(1) && follows(2) && follows(3)) {
        const char32_t c = char32_t(((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6)
                                    | (s[i + 3] & 0x3F));
        if (c >= 0x10000 && c <= 0x10FFFF) {
            code = c;
            length = 4;
        }
    }
    i += length;
    return code;
}
