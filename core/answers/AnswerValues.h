#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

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
// QString::fromUtf8 does. Returns the units written (never more than n).
qsizetype decodeUtf8(const unsigned char* s, qsizetype n, char16_t* out);

} // namespace AnswerValues
