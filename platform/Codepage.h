#pragma once

#include <QByteArray>
#include <QString>

// Code pages 1251 and 866 exist only at the boundaries where bytes are fixed (URL encoding,
// hashed passwords, 1251 files). Every conversion goes through here.
namespace Cp1251 {

// False when a character has no 1251 byte; `bytes` then holds the text up to it.
bool fromUnicode(const QString& text, QByteArray& bytes);
// Characters without a 1251 byte become '?'.
QByteArray fromUnicodeLossy(const QString& text);
// True when every character of the text has a 1251 byte.
bool canEncode(const QString& text);
// The first character of the text without a 1251 byte, a surrogate pair as one; empty when there is none.
QString firstUnencodable(const QString& text);
// The message that `what` (a field's caption, "Шаблон") holds `character`, which code page 1251 has no byte for:
// the character and its code ("U+0151"), and that it must be replaced or removed.
QString unencodableText(const QString& what, const QString& character);
// The code of each code point of `character` as a message names it ("U+0151").
QString codePoints(const QString& character);
// For XML text sent in 1251: each character without a 1251 byte becomes its character reference ("&#244;",
// one reference for a surrogate pair), which an XML reader gives back exactly; the rest is left as it stands.
QString withCharacterReferences(const QString& text);
// The 1251 byte of each UTF-16 unit from 0x80 up, 0 where it has none (65,536 entries), for writers that encode
// character by character.
const unsigned char* fromUnicodeTable();
// The character reference withCharacterReferences writes for the character at `i` of `text` ("&#244;"), which
// takes `i` past a surrogate pair's first half.
QByteArray characterReference(QStringView text, qsizetype& i);
// The reference of one code point.
QByteArray characterReference(char32_t code);
// The code point at `i` a reference stands for, taking `i` past a surrogate pair's first half (U+FFFD for a lone
// half).
char32_t referencedCode(QStringView text, qsizetype& i);

// False when a byte is undefined in 1251 (0x98); it is then read as U+FFFD.
bool toUnicode(const QByteArray& bytes, QString& text);
QString toUnicode(const QByteArray& bytes);

} // namespace Cp1251

// The DOS code page of dBase files.
namespace Cp866 {

// Characters without an 866 byte become '?'.
QByteArray fromUnicodeLossy(const QString& text);
QString toUnicode(const QByteArray& bytes);

} // namespace Cp866
