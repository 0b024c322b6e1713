#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// One HTTPS POST over libcurl (OpenSSL backend): a new easy handle per call, TLS 1.2 only,
// the server verified against one CA file, no redirects, no decoding of the body.

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The socket events the channel turns into its progress states. Connected comes once the TCP
// connection (to the server or the proxy) is up, before the TLS handshake.
enum class THttpEvent { Resolving, SocketCreated, Bound, Connected, Read, Waiting };

struct THttpProxy
{
    QString Host;
    QString Port;
    QString User;
    QString Password;
};

struct THttpPostRequest
{
    static constexpr qint64 DefaultMaxBodyBytes = qint64(512) * 1024 * 1024;

    QString Url;
    QByteArray Method = "POST";         // "GET" or "HEAD" for a plain download; Body is then not sent
    QByteArray Body;
    // A body read while it is sent, in place of Body: Size bytes in all; Rewind starts it over for another try.
    struct TBodySource
    {
        qint64 Size = 0;
        std::function<void()> Rewind;
        std::function<qsizetype(char* out, qsizetype room)> Read;
    };
    std::optional<TBodySource> BodySource;
    QByteArray ContentType = "application/x-www-form-urlencoded";
    QList<QByteArray> ExtraHeaders;     // whole lines, e.g. "Accept-Encoding: gzip, deflate"
    QString CAFile;                     // always verified against; a missing file fails the TLS set-up
    QString CertFile;                   // client certificate and key, PEM; both or none
    QString KeyFile;
    std::optional<THttpProxy> Proxy;
    int TimeoutMs = 240000;
    // The most body bytes an answer may bring; a larger one is stopped while it is received (its stated
    // length already refuses it) and the call ends with BodyTooLarge. The length a HEAD states is not a body.
    qint64 MaxBodyBytes = DefaultMaxBodyBytes;
    // Where the body goes as it arrives, in place of the result's Body (a download kept on disk): false stops the
    // call with SinkFailed.
    std::function<bool(const char* data, qsizetype size)> BodySink;
    // Read: detail is the running total of body bytes of this call.
    std::function<void(THttpEvent event, const QString& detail, qint64 bytesRead)> OnEvent;
};

// Socket codes the channel's texts are written for (the Windows socket numbers the server's
// operators know), and the TLS layer's failure.
enum : int {
    SocketCodeReset = 10054,
    SocketCodeTimeout = 10060,
    SocketCodeRefused = 10061,
    SocketCodeTls = 10091,
    SocketCodeHostNotFound = 11001
};

struct THttpPostResult
{
    bool Completed = false;   // an HTTP answer was read to its end
    int Status = 0;
    QString Reason;
    THttpHeaders Headers;     // of the final answer, values untrimmed but without the line end
    QByteArray Body;
    bool BodyTooLarge = false; // stopped at the request's MaxBodyBytes; Body is then empty
    bool SinkFailed = false;   // the request's BodySink refused a block
    int CurlCode = 0;
    int SocketCode = 0;       // 0 when completed; otherwise a socket code above or curl's own code
    QString SocketDescr;      // why the transfer failed, as the user reads it
    QString LibraryDescr;     // the connection library's own text of the failure, for the log
};

// An exception thrown by OnEvent is rethrown from here after the handle is cleaned up.
THttpPostResult HttpPost(const THttpPostRequest& request);

// The socket code of a failed transfer: a reset connection 10054, a time-out 10060, a refused
// connection 10061, an unknown host (or proxy) 11001, any TLS failure (the server's certificate
// unverifiable included) 10091, otherwise the curl code. osErrno is the system's error number
// of the failure (CURLINFO_OS_ERRNO), 0 when unknown.
int SocketCodeOfCurlError(int curlCode, const QString& description, int osErrno = 0);
