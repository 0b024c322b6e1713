#pragma once

#include "tests/standin/AnswerWriter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace standin {

// zlib stream (windowBits 15), or gzip (15 + 16), of the data.
QByteArray zlibCompress(const QByteArray& data, int windowBits);

// One request as the stand-in saw it.
struct RecordedRequest
{
    QString path;                                   // "/semtra/krv.py"
    QByteArray rawBody;                             // as it came over the wire
    QList<QPair<QString, QString>> params;          // decoded from 1251, in wire order
    QList<QPair<QByteArray, QByteArray>> headers;
    QString clientSubject;                          // "" when no client certificate was shown
    bool passwordChecked = false;                   // a known login came with a "password"
    bool passwordOk = false;

    QString cmd() const { return param(QStringLiteral("cmd")); }
    bool has(const QString& name) const;
    QString param(const QString& name) const;       // first entry of that name, "" when none
    QStringList names() const;
    QByteArray header(const QByteArray& name) const; // case-insensitive, "" when none
};

// One scripted reaction to one call.
struct Step
{
    enum Kind {
        Normal,        // the command's handler (or fixture, or the default success)
        RetryCode,     // an answer with result `code` and resultText `text`
        Http,          // HTTP status `code` with a short text body
        Reset,         // the TCP connection is reset after the request was read
        Stall,         // no answer for `ms` milliseconds, then the normal answer
        BadGzip,       // "Content-Encoding: gzip" over bytes that are not gzip
        MalformedXml,  // a body that is not well-formed XML
        Raw,           // `body` as it is, with `headers`; in writes of `block` bytes framed by `framing` when
                       // `block` is above 0
        Stream         // a plain answer of `size` bytes made while it is sent (a valid beginning, then blanks),
                       // framed by `framing`: none of it is held by the server
    };
    enum class Framing {
        Length,        // "Content-Length" stated up front
        Chunked,       // "Transfer-Encoding: chunked"
        UntilClose     // neither: the answer ends when the connection closes
    };
    Kind kind = Normal;
    int code = 0;
    int ms = 0;
    QString text;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 size = 0;
    Framing framing = Framing::Length;
    int block = 0;

    static Step normal() { return {}; }
    static Step retryCode(int code, const QString& text = QStringLiteral("Повторите запрос позже"))
    { Step s; s.kind = RetryCode; s.code = code; s.text = text; return s; }
    static Step http(int code) { Step s; s.kind = Http; s.code = code; return s; }
    static Step reset() { Step s; s.kind = Reset; return s; }
    static Step stall(int ms) { Step s; s.kind = Stall; s.ms = ms; return s; }
    static Step badGzip() { Step s; s.kind = BadGzip; return s; }
    static Step malformedXml() { Step s; s.kind = MalformedXml; return s; }
    static Step raw(const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    { Step s; s.kind = Raw; s.body = body; s.headers = headers; return s; }
    static Step inBlocks(const QByteArray& body, int block, Framing framing)
    { Step s; s.kind = Raw; s.body = body; s.block = block; s.framing = framing; return s; }
    static Step stream(qint64 size, Framing framing)
    { Step s; s.kind = Stream; s.size = size; s.framing = framing; return s; }
};

// How answers are compressed when the request asks for gzip.
enum class GzipMode {
    WhenAsked,          // "Content-Encoding: gzip" when the request accepts gzip
    Never,              // always plain
    UpperCaseBlank,     // like WhenAsked, but the header value is "GZIP " (case and blank)
    Deflate             // "Content-Encoding: deflate" with a zlib stream
};

struct ServerOptions
{
    QString certFile;             // server certificate; empty: the TestCertificates' one
    QString keyFile;
    QString clientCaFile;         // CA that client certificates must chain to
    bool requireClientCert = true;
    int port = 0;                 // 0: chosen at start
};

class TestCertificates;

// HTTPS stand-in of the processing server on 127.0.0.1 (TLS 1.2 only). Answers POSTs on any
// path, GETs of the files given to serveFile, and GETs whose query names a "cmd" as if it had been posted (the
// registration server's addresses). Thread-safe: handlers run on the server's threads.
class Server
{
public:
    using Handler = std::function<Answer(const RecordedRequest&)>;

    explicit Server(ServerOptions options);
    // Uses certs' server certificate and its CA for client certificates.
    explicit Server(const TestCertificates& certs, ServerOptions options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds 127.0.0.1 and serves on a background thread. False with the reason on failure.
    bool start(QString* error = nullptr);
    void stop();
    int port() const { return FPort; }
    // "127.0.0.1:<port>", what the client takes as its server name.
    QString address() const;

    void onCommand(const QString& cmd, Handler handler);
    // The bytes of tests/fixtures/<relativePath> as the answer of cmd.
    void onCommandFixture(const QString& cmd, const QString& relativePath);
    // What cmd cannot mean anything without, as a real server refuses it: a request of cmd with one of `params`
    // absent or blank is answered with result 3 and "Не указан обязательный параметр "<param>"", before its
    // handler or fixture is asked.
    void requireParams(const QString& cmd, const QStringList& params);
    // Whether cmd has a handler or a fixture.
    bool hasAnswer(const QString& cmd) const;
    // Reactions to the next calls of cmd, one per call; "*" stands for any command and is
    // used when cmd has no steps of its own left.
    void script(const QString& cmd, const QList<Step>& steps);
    void setGzipMode(GzipMode mode);
    // Logins the server knows, with their passwords. A request with a known login is
    // checked; a wrong hash or an unknown login is refused with result 1.
    void addUser(const QString& login, const QString& password);
    // GET (and HEAD) of path answers these bytes; other GET paths answer 404. Recorded too. Framed by a stated
    // length, or chunked without one (UntilClose is not offered for files).
    void serveFile(const QString& path, const QByteArray& content, Step::Framing framing = Step::Framing::Length);

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    void clearRequests();

    static QString fixturesFolder();
    // md5 hex of the 1251 bytes of password followed by those of extTransact.
    static QString passwordHash(const QString& password, const QString& extTransact);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int FPort = 0;
};

} // namespace standin
