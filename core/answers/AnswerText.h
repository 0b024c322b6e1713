#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class IResultCMD;

// The text of a server answer's bytes, by the encoding its declaration names: windows-1251 when the declaration says
// so, UTF-8 otherwise (an initial byte order mark dropped); bytes that are not UTF-8 are read one by one as Latin-1.

bool AnswerDeclaresCp1251(QByteArrayView body);
QString AnswerText(const QByteArray& body);

// The result keeps the answer's bytes (shared, not copied) as its source text: GetSourceXML and GetAll make
// AnswerText of them at each call, until a text is set.
void SetAnswerBytes(IResultCMD& res, const QByteArray& bytes);
// The same for an answer that came gzip-packed: the result keeps the packed bytes, a fraction of the answer, and
// unpacks them when asked for the text. `bytes` are what they unpack to.
void SetAnswerPackedBytes(IResultCMD& res, const QByteArray& packed, const QByteArray& bytes);

// The answer as the request log shows it, its secrets masked (LogRedaction::RedactAnswerBytes): the UTF-8 of
// AnswerText(RedactAnswerBytes(body, cmd)), handed to `utf8` in pieces of about `pieceBytes`, so that neither the
// masked copy nor its text is ever held whole.
void RedactedAnswerUtf8(const QByteArray& body, const QString& cmd, qsizetype pieceBytes,
                        const std::function<void(QByteArrayView)>& utf8);
