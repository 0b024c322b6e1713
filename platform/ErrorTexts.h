#pragma once

#include <QString>

class QFileDevice;
class QIODevice;
class QProcess;
class QRegularExpression;
class QTemporaryDir;
struct QJsonParseError;

namespace pugi {
struct xml_parse_result;
}

// The user reads why a file or a document failed in the program's language: Qt's and the parsers' own texts are
// English, and a system error text would follow the machine's locale rather than the program's.

// Why the last operation on `file` failed; a failed open tells a missing file from one the user may not touch.
QString FileErrorText(const QFileDevice& file);

// What is wrong with an XML text that did not parse.
QString XmlErrorText(const pugi::xml_parse_result& result);

// FileErrorText for a file, a general reading or writing failure for any other device.
QString DeviceErrorText(const QIODevice& device);

// FileErrorText followed by the file's name in parentheses: "файл не найден (/tmp/a.xml)".
QString FileErrorWithName(const QFileDevice& file);

// Why a temporary folder could not be made: QTemporaryDir tells only in English, so this names the place it was
// to be made in.
QString TemporaryDirErrorText(const QTemporaryDir& dir);

// Why a started program failed: it did not start, crashed, took too long, or its pipe failed.
QString ProcessErrorText(const QProcess& process);

// What is wrong with a JSON text that did not parse, with the offset.
QString JsonErrorText(const QJsonParseError& error);

// Where a regular expression that does not compile goes wrong.
QString RegexErrorText(const QRegularExpression& expression);

// A system error number (errno) told in the program's language: the system's own text follows the machine's
// locale. The common ones by name, any other by its number.
QString SystemErrorText(int code);

// Why the .xlsx writer failed, from its error code (lxw_error).
QString WorkbookErrorText(int code);
