#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

// Numbers and texts as the formulas see them: texts are code page 1251 characters, numbers are
// read with "." or "," and shown with the program's decimal separator.
namespace FormulaText {

// A real with blanks around it, an optional sign, "." or "," as the decimal separator and an
// optional exponent. False for anything else, including an empty text and values out of range.
bool tryToNumber(QStringView text, double& value);

// The shortest form with at most 15 significant digits: 1 gives "1", 0.5 gives "0,5",
// 1e20 gives "1E20", 0.000001 gives "1E-6".
QString fromNumber(double value);

// Only Latin letters change case.
QString upperLatin(QStringView text);
QString lowerLatin(QStringView text);
inline QChar upperLatin(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; }

// Byte order of code page 1251; a character 1251 lacks sorts after every 1251 byte.
int compare(QStringView a, QStringView b, bool caseSensitive);

// The 1251 byte of a character (its sort key below 256), or -1 when 1251 has none.
int code(QChar c);
// The character of a 1251 byte (only the low 8 bits of `code` count).
QChar fromCode(int code);

} // namespace FormulaText
