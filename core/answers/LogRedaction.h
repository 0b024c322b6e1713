#pragma once

#include "core/answers/HybridArray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <functional>

// The one list of secrets that never reach a log: names of request parameters and of answer
// elements, most of them secret in every command, some only in one command. Add names in
// LogRedaction.cpp; do not build a second mechanism.
namespace LogRedaction {

// What a log shows in place of a secret.
inline QString Mask() { return QStringLiteral("***"); }

// What a log shows in place of a byte value (a file body): its size, never its content.
QString ByteCount(qsizetype size);

// True for a value that a log shows as its ByteCount whatever its name: a file body in Base64 (a run of Base64
// longer than the protocol's codes and hashes) or any text longer than a few kilobytes.
bool IsBulkValue(QStringView text);

// True for a name of the list (compared ignoring case), for every name that contains
// "password" or "passwd", and for the names that are secret only in the command `cmd`.
bool IsSecretName(const QString& name, const QString& cmd = QString());

// Card numbers written as payment systems print them: every run of 13 to 19 digits that passes the Luhn check keeps
// its first six and last four digits, the others become "*". Whatever field holds it, named or not.
QString MaskCardNumbers(const QString& text);

// True for a field (a request parameter, an answer element or cell) that carries card numbers in the command `cmd`:
// the log shows every run of 13 to 19 digits in it as MaskCardNumbers does, whatever the Luhn check says.
bool IsCardField(const QString& name, const QString& cmd = QString());
// True for a field whose digits are an identifier, an account, a date or a sum ("uid", "ext_transact", "id_corr",
// "date_in", "sum"): the log shows them as they are, a run that passes the Luhn check too. A card field is none.
bool IsIdentifierField(const QString& name, const QString& cmd = QString());
// The value of a card field as the log shows it: every run of 13 to 19 digits keeps its first six and last four.
QString MaskCardField(const QString& value);

// True for a request parameter that carries a file or a document body in the command `cmd`: the log shows its
// ByteCount whatever its length. The commands' own file parameters are known; those the server lists at the login
// (the file types' table: a command and its file parameter) are declared with DeclareFileParams.
bool IsFileParam(const QString& name, const QString& cmd);
// Replaces the declared (command, parameter) pairs.
void DeclareFileParams(const QList<QPair<QString, QString>>& pairs);

// True for an answer element that carries a file body in the command `cmd` (the registry and its signature, a
// printed document, a notice, the free report's workbook): the log shows its ByteCount however short it is.
bool IsFileElement(const QString& name, const QString& cmd);

// IsSecretName, and for a command whose request names its open parameters, every other name.
bool IsSecretParam(const QString& name, const QString& cmd);

// The plain form of a request set (HybridArrayToString with "=" and "&") with the value of
// every secret entry replaced by the mask, every byte value, bulk value and file parameter by its ByteCount, a
// document the program writes (a free transaction's postings, an XML text) shown as a document with its secrets
// masked, card fields masked whatever their digits, identifiers left as they are and card numbers masked by their
// shape in the rest. A set that names a secret in "alias" (or "param", "key") has its "value" and "value_text"
// masked too; one that names a card field or an identifier there reads them as that field.
QString RedactedParams(const IHybridArrayPtr& params, const QString& cmd = QString());

// An answer text with the contents of every element named by the list replaced by the mask,
// and in every table row ("colvalues") whose "alias" (or "param") cell names a secret, the
// "value" and "value_text" cells too, and the cells a command keeps secret in one of its tables
// (the "value" of the rows of "fhf" in "getparams_multiprocessing"). File bodies go as their ByteCount: every
// text (or CDATA section) that IsBulkValue holds, the cells of a column whose head has the type "file", "stream"
// or "image", an element of such a type, and the "value" and "value_text" of a row whose "type_field" is one
// of them, and the elements a command's answer carries a file in (IsFileElement). Card fields are masked whatever
// their digits, identifiers left as they are, the rest masked by the shape of a card. One pass over the text,
// which is not parsed, so a malformed answer is redacted too; an element that is never closed
// is masked up to the end.
QString RedactAnswer(const QString& text, const QString& cmd = QString());
// The same over the answer's bytes (UTF-8 or 1251: element names are ASCII in both).
QByteArray RedactAnswerBytes(const QByteArray& text, const QString& cmd = QString());
// RedactAnswerBytes handed to `piece` in order, at most `pieceBytes` bytes at a time: the answer is read where it
// lies, so the redacted copy never takes more than one piece however large the answer is. A piece may end anywhere,
// inside an element or a character too.
void RedactAnswerPieces(QByteArrayView text, const QString& cmd, qsizetype pieceBytes,
                        const std::function<void(QByteArrayView)>& piece);

} // namespace LogRedaction
