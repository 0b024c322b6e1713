#include "platform/Codepage.h"

#include <array>
#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The tables are read once from glibc's iconv, so the byte mapping is the system's own.
struct Tables
{
    std::array<char16_t, 256> toUnicode{};
    std::array<bool, 256> defined{};
    // By UTF-16 unit: the byte, or 0 for none (no character above ASCII has byte 0). Encoding looks up every
    // character of every exported cell, so this is a plain array rather than a hash.
    std::vector<unsigned char> fromUnicode = std::vector<unsigned char>(0x10000, 0);

    explicit Tables(const char* codePage)
    {
        iconv_t cd = iconv_open("UTF-16LE", codePage);
        if (cd == iconv_t(-1))
            throw std::runtime_error(std::string("Кодовая страница не поддерживается: ") + codePage);
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            char out[8] = {};
            char* inp = &in;
            char* outp = out;
            size_t inLeft = 1;
            size_t outLeft = sizeof(out);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && outLeft == sizeof(out) - 2) {
                const char16_t u = char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
                toUnicode[b] = u;
                defined[b] = true;
                if (u >= 0x80)
                    fromUnicode[u] = uint8_t(b);
            } else {
                toUnicode[b] = 0xFFFD;
            }
        }
        iconv_close(cd);
    }
};

const Tables& tables()
{
    static const Tables t("CP1251");
    return t;
}

const Tables& tables866()
{
    static const Tables t("CP866");
    return t;
}

// Encodes until a character without a byte; that one is replaced when a replacement is given.
bool encode(const Tables& t, const QString& text, QByteArray& bytes, const char* replacement)
{
    // One byte a UTF-16 unit, written in place and cut to what was written.
    bytes.resize(text.size());
    char* out = bytes.data();
    qsizetype n = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out[n++] = char(u);
            continue;
        }
        if (const unsigned char b = t.fromUnicode[u])
            out[n++] = char(b);
        else if (replacement)
            out[n++] = *replacement;
        else {
            bytes.truncate(n);
            return false;
        }
    }
    return true;
}

// Both code pages keep ASCII in their lower half: widen all of it at once (Latin-1 is the same there), then look
// up only the bytes of the upper half, skipping eight ASCII bytes at a time.
bool decode(const Tables& t, const QByteArray& bytes, QString& text)
{
    text = QString::fromLatin1(bytes);
    const qsizetype n = bytes.size();
    const char* in = bytes.constData();
    QChar* out = nullptr;
    bool ok = true;
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, in + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const uint8_t b = uint8_t(in[i]);
        if (b >= 0x80) {
            if (!out)
                out = text.data();
            out[i] = QChar(t.toUnicode[b]);
            ok = ok && t.defined[b];
        }
        ++i;
    }
    return ok;
}

} // namespace

namespace Cp1251 {

bool fromUnicode(const QString& text, QByteArray& bytes)
{
    return encode(tables(), text, bytes, nullptr);
}

QByteArray fromUnicodeLossy(const QString& text)
{
    QByteArray bytes;
    encode(tables(), text, bytes, "?");
    return bytes;
}

bool canEncode(const QString& text)
{
    const Tables& t = tables();
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80 && t.fromUnicode[ch.unicode()] == 0)
            return false;
    }
    return true;
}

QString firstUnencodable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2);
        if (!canEncode(QString(ch)))
            return QString(ch);
    }
    return {};
}

QString codePoints(const QString& character)
{
    QString code;
    for (const char32_t c : character.toUcs4())
        code += QStringLiteral("U+") + QStringLiteral("%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
    return code;
}

QString unencodableText(const QString& what, const QString& character)
{
    const QString code = codePoints(character);
    return QStringLiteral("%1 содержит символ \"%2\" (%3), которого нет в кодировке windows-1251. "
                          "Замените или удалите этот символ.")
        .arg(what, character, code);
}

const unsigned char* fromUnicodeTable()
{
    return tables().fromUnicode.data();
}

QByteArray characterReference(char32_t code)
{
    return "&#" + QByteArray::number(quint32(code)) + ';';
}

// A lone surrogate is no character at all, and XML has no reference for it.
char32_t referencedCode(QStringView text, qsizetype& i)
{
    const QChar ch = text.at(i);
    char32_t code = ch.unicode();
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        code = QChar::surrogateToUcs4(ch, text.at(++i));
    return QChar::isSurrogate(code) ? char32_t(0xFFFD) : code;
}

QByteArray characterReference(QStringView text, qsizetype& i)
{
    return characterReference(referencedCode(text, i));
}

QString withCharacterReferences(const QString& text)
{
    if (canEncode(text))
        return text;
    const Tables& t = tables();
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80 || t.fromUnicode[ch.unicode()] != 0) {
            out += ch;
            continue;
        }
        out += QLatin1String(characterReference(text, i));
    }
    return out;
}

bool toUnicode(const QByteArray& bytes, QString& text)
{
    return decode(tables(), bytes, text);
}

QString toUnicode(const QByteArray& bytes)
{
    QString text;
    toUnicode(bytes, text);
    return text;
}

} // namespace Cp1251

namespace Cp866 {

QByteArray fromUnicodeLossy(const QString& text)
{
    QByteArray bytes;
    encode(tables866(), text, bytes, "?");
    return bytes;
}

QString toUnicode(const QByteArray& bytes)
{
    QString text;
    decode(tables866(), bytes, text);
    return text;
}

} // namespace Cp866
