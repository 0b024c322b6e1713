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

// Why a connection to the server failed, as far as the user can check it: the server, its address, the proxy, the
// network, the certificates.
enum class ConnectionFault {
    Refused,           // nothing accepts connections at the server's address and port
    Unreachable,       // the network does not lead to the server
    HostNotFound,      // the server's name is not known to the name service
    Timeout,           // no answer within the waiting time
    Reset,             // the other side broke the connection off
    ServerCertificate, // the server's certificate does not verify against the root certificate
    RootCertificate,   // the root certificate file is missing or unreadable
    UserCertificate,   // the user's certificate or key is not accepted
    Tls,               // the secure connection could not be set up otherwise
    ProxyNotFound,     // the proxy's name is not known
    ProxyRefused,      // the proxy does not accept connections
    ProxyCredentials,  // the proxy wants another login or password
    ProxyDenied,       // the proxy does not let the connection through
    NoAnswer,          // the server closed the connection without answering
    CutAnswer,         // the answer broke off before its end
    Cancelled,         // the transfer was stopped on the program's side
    Other
};

// The text of a connection fault; `detail` (a file, a proxy's answer code) is named where the fault has one.
QString ConnectionErrorText(ConnectionFault fault, const QString& detail = QString());
