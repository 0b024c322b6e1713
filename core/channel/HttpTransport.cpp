/*
 * Performs one HTTPS request with libcurl on the calling thread and reports its progress as
 * events. HttpPost sets up a curl handle and gives the callbacks one shared Transfer, through
 * which they store headers and body, fire events and note why they stopped. A callback can only
 * tell curl to stop, so the reason is kept in Transfer and read after curl returns, before curl's
 * own code is considered. Failures are then turned into a socket-style code and a text for the
 * user, while an exception from an event handler is thrown again once curl's resources are freed.
 */
#include "core/channel/HttpTransport.h"

#include "platform/ErrorTexts.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <exception>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void globalInit()
{
    // Threads that arrive together wait here until the one initialisation is finished. The signal
    // setting applies to the whole process, not just to this transfer.
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // With CURLOPT_NOSIGNAL (needed by worker threads) curl leaves SIGPIPE alone; a peer
        // that drops the connection must give an error, not end the program.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

// State of one request, shared by the callbacks. It lives on HttpPost's stack and curl holds its
// address, so it must stay in place until curl_easy_perform returns; the request and result are
// borrowed, not owned.
struct Transfer
{
    CURL* curl = nullptr;
    const THttpPostRequest* request = nullptr;
    THttpPostResult* result = nullptr;
    // Counts body bytes accepted so far; it is both the figure given to the handlers and the one
    // checked against the limit.
    qint64 bytesRead = 0;
    bool connectedSent = false;
    bool waitingSent = false;
    bool tooLarge = false;
    bool sinkFailed = false;
    // An exception must not travel through curl's C code, so it is parked here and thrown again by
    // HttpPost.
    std::exception_ptr error;

    bool bodyExpected() const { return request->Method != "HEAD"; }

    // False when a handler threw: the transfer is then aborted.
    bool fire(THttpEvent event, const QString& detail)
    {
        // Once a handler has thrown, later events are not delivered, so the first exception is the
        // one that survives.
        if (!request->OnEvent || error)
            return !error;
        try {
            request->OnEvent(event, detail, bytesRead);
        } catch (...) {
            error = std::current_exception();
            return false;
        }
        return true;
    }
};

// Curl takes the returned number as the bytes placed in its buffer, and 0 as the end of the body.
size_t onRead(char* out, size_t size, size_t count, void* user)
{
    const auto* source = static_cast<const THttpPostRequest::TBodySource*>(user);
    return size_t(source->Read(out, qsizetype(size * count)));
}

// Only a start over is asked of a body that is read as it goes (a resent request).
int onSeek(void* user, curl_off_t offset, int origin)
{
    if (offset != 0 || origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    static_cast<const THttpPostRequest::TBodySource*>(user)->Rewind();
    return CURL_SEEKFUNC_OK;
}

// Returning a count other than the one received makes curl end the transfer with a write error.
// That code is the same for a full limit, a failed sink and a throwing handler, which is why the
// flags are set first.
size_t onWrite(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Stopped before the bytes are kept: a server that never ends its answer cannot fill the memory.
    if (t->bytesRead + qint64(n) > t->request->MaxBodyBytes) {
        // With a limit of 100 and 90 bytes read, a block of 20 is refused whole, while a block of
        // 10 still fits: a body of exactly the limit is accepted.
        t->tooLarge = true;
        return 0;
    }
    if (const auto& sink = t->request->BodySink) {
        // With a sink the result's Body stays empty. Bytes are counted after the sink has taken
        // them, so the progress figure does not include a refused block.
        if (!sink(data, qsizetype(n))) {
            t->sinkFailed = true;
            return 0;
        }
        t->bytesRead += qint64(n);
        return t->fire(THttpEvent::Read, QString::number(t->bytesRead)) ? n : 0;
    }
    QByteArray& body = t->result->Body;
    const qint64 needed = qint64(body.size()) + qint64(n);
    if (needed > body.capacity()) {
        // Grown by doubling, as appending would, but never past the limit: an answer of unstated length that
        // is refused at the limit must not have held twice the limit on the way.
        const qint64 grown = std::max<qint64>(needed, 2 * qint64(body.capacity()));
        // For example, with a limit of 100 and a full buffer of 60, a block of 10 needs 70;
        // doubling would give 120, so 100 is reserved. The check at the top has already ensured
        // that the needed size is within the limit, so the cut cannot leave too little room.
        body.reserve(qsizetype(std::min<qint64>(grown, t->request->MaxBodyBytes)));
    }
    body.append(data, qsizetype(n));
    t->bytesRead += qint64(n);
    return t->fire(THttpEvent::Read, QString::number(t->bytesRead)) ? n : 0;
}

// Curl calls this once for each complete header line, including the blank one that closes the
// block; that one matches neither branch and is just accepted. As with the body, returning another
// count stops the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    QByteArray line(data, qsizetype(n));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new status line (after 100 Continue or a proxy's CONNECT answer): start over.
        t->result->Headers.clear();
        // In "HTTP/1.1 200 OK" the second part gives 200, and the text after the second space, at
        // index 12, gives "OK". A line without a second space leaves the reason empty.
        const QList<QByteArray> parts = line.split(' ');
        t->result->Status = parts.value(1).toInt();
        const int second = line.indexOf(' ', line.indexOf(' ') + 1);
        t->result->Reason = second > 0 ? QString::fromLatin1(line.mid(second + 1)) : QString();
    } else if (const int colon = line.indexOf(':'); colon > 0) {
        QByteArray value = line.mid(colon + 1);
        while (value.startsWith(' ') || value.startsWith('\t'))
            value.remove(0, 1);
        // A stated length over the limit ends the request before any of the body is taken. The
        // answer to a HEAD states the length of a body that will not come, so it is not held to
        // the limit.
        if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0 && t->bodyExpected()) {
            bool ok = false;
            const qint64 length = value.trimmed().toLongLong(&ok);
            if (ok && length > t->request->MaxBodyBytes) {
                t->tooLarge = true;
                return 0;
            }
            // Room for the stated body at once, rather than a chain of growing copies of it.
            if (ok && length > 0 && t->result->Body.isEmpty() && !t->request->BodySink)
                t->result->Body.reserve(qsizetype(length));
        }
        // Repeated headers stay as separate entries in the order received, and a line with nothing
        // before its colon is not stored.
        t->result->Headers.append({line.left(colon), value});
    }
    return n;
}

// Replaces curl's own socket creation so that the event can be fired at that moment. Curl may call
// it again when it tries another address, and the event is then repeated.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    auto* t = static_cast<Transfer*>(user);
    const curl_socket_t s = ::socket(address->family, address->socktype, address->protocol);
    // Curl is told that no socket exists when the handler throws, so it will not close this one;
    // it has to be closed here.
    if (s != CURL_SOCKET_BAD && !t->fire(THttpEvent::SocketCreated, QString())) {
        ::close(s);
        return CURL_SOCKET_BAD;
    }
    return s;
}

// No bind is done here: curl calls this between creating the socket and connecting it, and the
// event marks that step.
int onSockopt(void* user, curl_socket_t, curlsocktype)
{
    auto* t = static_cast<Transfer*>(user);
    return t->fire(THttpEvent::Bound, QString()) ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}

// Reached from two callbacks, whichever comes first; the flag keeps the event to one per transfer.
bool fireConnected(Transfer* t, CURL* curl)
{
    if (t->connectedSent)
        return true;
    // Set before firing, so a handler that throws is not called a second time.
    t->connectedSent = true;
    char* ip = nullptr;
    long port = 0;
    // The address text belongs to the curl handle and is copied into the detail below. When curl
    // has none to give, the event goes out with an empty detail.
    curl_easy_getinfo(curl, CURLINFO_PRIMARY_IP, &ip);
    curl_easy_getinfo(curl, CURLINFO_PRIMARY_PORT, &port);
    const QString detail = ip && *ip ? QStringLiteral("%1:%2").arg(QLatin1String(ip)).arg(port) : QString();
    return t->fire(THttpEvent::Connected, detail);
}

// The first bytes that go out (the TLS client hello, or the CONNECT to a proxy) mean the TCP
// connection is up; curl has no callback of its own for that moment. The data itself is ignored.
int onDebug(CURL* curl, curl_infotype type, char*, size_t, void* user)
{
    // Curl's informational text is not taken as a sign, as it also appears before the connection
    // is up. A handler's exception cannot stop the transfer from here, since this callback has no
    // way to abort; the stored error is picked up by onProgress.
    if (type == CURLINFO_SSL_DATA_OUT || type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT)
        fireConnected(static_cast<Transfer*>(user), curl);
    return 0;
}

// Runs when the connection is ready and the request is about to be sent, so Connected is reported
// by then at the latest. This callback is not given the curl handle, hence the one kept in
// Transfer.
int onPrereq(void* user, char*, char*, int, int)
{
    auto* t = static_cast<Transfer*>(user);
    return fireConnected(t, t->curl) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto* t = static_cast<Transfer*>(user);
    // A non-zero return aborts the transfer. This also catches errors stored by callbacks that
    // could not abort by themselves.
    if (t->error)
        return 1;
    // Waiting means that the whole body has gone out and nothing has come back: 500 of 500 bytes
    // sent, with both download figures 0. A request without a body has an upload total of 0 and
    // gets no such event, nor does one whose answer arrives before curl next calls here.
    if (!t->waitingSent && ulTotal > 0 && ulNow >= ulTotal && dlTotal == 0 && dlNow == 0) {
        t->waitingSent = true;
        return t->fire(THttpEvent::Waiting, QString()) ? 0 : 1;
    }
    return 0;
}

// Used for both the code and the user's text, so the two agree on what counts as a TLS failure. A
// code added here changes both.
bool isTlsError(int code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

// Puts curl's code, its message and the system's error number together into one code. Tests run
// from the certain to the inferred, and what matches none of them is returned as curl's own
// number, so a caller can receive either kind.
int SocketCodeOfCurlError(int curlCode, const QString& description, int osErrno)
{
    if (curlCode == CURLE_OPERATION_TIMEDOUT)
        return SocketCodeTimeout;
    if (isTlsError(curlCode))
        return SocketCodeTls;
    if (curlCode == CURLE_COULDNT_RESOLVE_HOST || curlCode == CURLE_COULDNT_RESOLVE_PROXY)
        return SocketCodeHostNotFound;
    // The system's error number may be 0 even when the message names the cause, so a refusal is
    // also recognised by its text.
    if (curlCode == CURLE_COULDNT_CONNECT) {
        if (osErrno == ECONNREFUSED || description.contains(QLatin1String("Connection refused")))
            return SocketCodeRefused;
        if (osErrno == ETIMEDOUT)
            return SocketCodeTimeout;
        if (osErrno == ECONNRESET)
            return SocketCodeReset;
    }
    // A receive error with error number 0 and the text "Recv failure: Connection reset by peer"
    // still counts as a reset through the word search. 104 is the number of ECONNRESET on Linux,
    // for messages that give the number alone.
    if ((curlCode == CURLE_RECV_ERROR || curlCode == CURLE_SEND_ERROR)
        && (osErrno == ECONNRESET || osErrno == EPIPE || description.contains(QLatin1String("reset"), Qt::CaseInsensitive)
            || description.contains(QLatin1String("errno 104")) || description.contains(QLatin1String("Broken pipe"))))
        return SocketCodeReset;
    return curlCode;
}

namespace {

// A proxy entry with an empty host counts as no proxy, the same test HttpPost uses when it sets
// the proxy up.
bool viaProxy(const THttpPostRequest& request) { return request.Proxy && !request.Proxy->Host.isEmpty(); }

// The library's texts are English and name its own terms; the user is told what to check.
// `connectCode` is the proxy's answer to the tunnel request, 0 when there was none.
QString faultText(const THttpPostRequest& request, int curlCode, int socketCode, long connectCode)
{
    const bool proxy = viaProxy(request);
    // The proxy's own answer is examined before curl's code: curl reports a refused tunnel as a
    // general receive error, which the switch below would describe as a reset connection.
    if (proxy && connectCode == 407)
        return ConnectionErrorText(ConnectionFault::ProxyCredentials);
    // For example, 403 / 100 is 4 and means a refusal, 200 means the tunnel stood and the fault
    // came later, and 0 means the proxy gave no answer at all.
    if (proxy && connectCode != 0 && connectCode / 100 != 2)
        return ConnectionErrorText(ConnectionFault::ProxyDenied, QStringLiteral("ответ %1").arg(connectCode));
    switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_PROXY: return ConnectionErrorText(ConnectionFault::ProxyNotFound);
    case CURLE_COULDNT_RESOLVE_HOST: return ConnectionErrorText(ConnectionFault::HostNotFound);
    case CURLE_COULDNT_CONNECT:
        // Through a proxy the connection that failed is the one to the proxy.
        if (socketCode == SocketCodeTimeout)
            return ConnectionErrorText(ConnectionFault::Timeout);
        // Behind a proxy, connection failures other than a timeout share this text, so this test
        // must stay ahead of the ones that blame the server.
        if (proxy)
            return ConnectionErrorText(ConnectionFault::ProxyRefused);
        if (socketCode == SocketCodeRefused)
            return ConnectionErrorText(ConnectionFault::Refused);
        if (socketCode == SocketCodeReset)
            return ConnectionErrorText(ConnectionFault::Reset);
        return ConnectionErrorText(ConnectionFault::Unreachable);
    case CURLE_PROXY: return ConnectionErrorText(ConnectionFault::ProxyDenied);
    case CURLE_OPERATION_TIMEDOUT: return ConnectionErrorText(ConnectionFault::Timeout);
    case CURLE_PEER_FAILED_VERIFICATION: return ConnectionErrorText(ConnectionFault::ServerCertificate);
    case CURLE_SSL_CACERT_BADFILE:
        return ConnectionErrorText(ConnectionFault::RootCertificate, QDir::toNativeSeparators(request.CAFile));
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CLIENTCERT:
        return ConnectionErrorText(ConnectionFault::UserCertificate, QDir::toNativeSeparators(request.CertFile));
    case CURLE_GOT_NOTHING: return ConnectionErrorText(ConnectionFault::NoAnswer);
    case CURLE_PARTIAL_FILE: return ConnectionErrorText(ConnectionFault::CutAnswer);
    case CURLE_ABORTED_BY_CALLBACK: return ConnectionErrorText(ConnectionFault::Cancelled);
    // Both are worded as a reset, even when the socket code stayed curl's own number.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return ConnectionErrorText(ConnectionFault::Reset);
    default: break;
    }
    // The certificate faults were answered above, where the text can name the file concerned; the
    // remaining TLS codes share one general text.
    if (isTlsError(curlCode))
        return ConnectionErrorText(ConnectionFault::Tls);
    return ConnectionErrorText(ConnectionFault::Other);
}

} // namespace

// Blocks until the transfer ends, and the event handlers and the sink run inside the call on the
// same thread. A transport failure is returned in the result rather than thrown.
THttpPostResult HttpPost(const THttpPostRequest& request)
{
    globalInit();
    THttpPostResult result;
    Transfer t;
    t.curl = curl_easy_init();
    t.request = &request;
    t.result = &result;

    CURL* curl = t.curl;
    // No event has been fired and nothing has been allocated yet, so the call can return directly.
    if (!curl) {
        result.CurlCode = CURLE_FAILED_INIT;
        result.SocketCode = CURLE_FAILED_INIT;
        result.LibraryDescr = QStringLiteral("curl_easy_init failed");
        result.SocketDescr = ConnectionErrorText(ConnectionFault::Other);
        return result;
    }
    // Curl writes its detailed message here during the transfer, so the buffer must live until the
    // handle is cleaned up. It starts zeroed so that an empty first character later shows that no
    // message was written.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.Url.toUtf8();
    const QByteArray caFile = QFile::encodeName(request.CAFile);
    const QByteArray certFile = QFile::encodeName(request.CertFile);
    const QByteArray keyFile = QFile::encodeName(request.KeyFile);
    QByteArray proxyHost, proxyUser, proxyPassword;

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is handed back to the caller as the answer, so the body and the client
    // certificate do not follow it to another host.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would disturb the other threads of the
    // process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // The comparison is case-sensitive, and a method other than GET or HEAD is sent as a POST.
    if (request.Method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.Method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        if (const auto& source = request.BodySource) {
            // The source may have been read by an earlier request, so it is taken back to its
            // start before its size is promised to curl.
            source->Rewind();
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
            curl_easy_setopt(curl, CURLOPT_READDATA, &*source);
            curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, onSeek);
            curl_easy_setopt(curl, CURLOPT_SEEKDATA, &*source);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(source->Size));
        } else {
            // Curl keeps this pointer and does not copy the body; the request outlives the call,
            // which makes that possible. The explicit size lets the body contain zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.Body.size()));
        }
    }
    // The overall limit includes connecting, so the two are not added together. Curl reads 0 as no
    // overall limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.TimeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.TimeoutMs));

    // TLS 1.2 only; the server is verified against our CA file alone, never the system store.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to carry the name of the host asked for, beyond being
    // signed by the CA.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a CA file the TLS set-up must fail, not fall back to the system store.
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.isEmpty() ? "/nonexistent/ca.crt" : caFile.constData());
    // Clears the certificate directory built into curl, which would otherwise be consulted along
    // with the CA file.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    // The certificate and key are used as a pair; with just one of them set, the request goes out
    // without a client certificate.
    if (!certFile.isEmpty() && !keyFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSLCERT, certFile.constData());
        curl_easy_setopt(curl, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(curl, CURLOPT_SSLKEY, keyFile.constData());
        curl_easy_setopt(curl, CURLOPT_SSLKEYTYPE, "PEM");
    }

    if (request.Proxy && !request.Proxy->Host.isEmpty()) {
        proxyHost = request.Proxy->Host.toUtf8();
        proxyUser = request.Proxy->User.toUtf8();
        proxyPassword = request.Proxy->Password.toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost.constData());
        // An https address goes through such a proxy by a CONNECT tunnel, so TLS still runs
        // between this program and the server.
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        if (!request.Proxy->Port.trimmed().isEmpty())
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, request.Proxy->Port.trimmed().toLong());
        // Without a user name no credentials are offered, and a password given alone is ignored.
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    } else {
        // Not the environment's proxy either.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    curl_slist* headers = nullptr;
    const QByteArray contentType = "Content-Type: " + request.ContentType;
    headers = curl_slist_append(headers, contentType.constData());
    // A name with nothing after the colon removes curl's own header. Otherwise curl could hold
    // back a large body while it waits for a 100 Continue.
    headers = curl_slist_append(headers, "Expect:");
    for (const QByteArray& h : request.ExtraHeaders)
        headers = curl_slist_append(headers, h.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, onSockopt);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &t);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onPrereq);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &t);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &t);
    // Needed for onDebug to be called at all; with that callback set, curl's trace goes there and
    // not to the error output.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    // Progress calls are off by default in curl, and without them neither the Waiting event nor
    // the abort on a stored error would work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    // A handler that throws here prevents the request from being sent; the clean-up below still
    // runs before the exception goes on.
    if (t.fire(THttpEvent::Resolving, QUrl(request.Url).host())) {
        const CURLcode code = curl_easy_perform(curl);
        result.CurlCode = int(code);
        // Both flags are tested ahead of curl's code, which in these cases says merely that a
        // callback stopped the transfer.
        if (t.tooLarge) {
            result.BodyTooLarge = true;
            // Assigning a new array releases the part already received along with its reserved
            // memory.
            result.Body = QByteArray();
            result.SocketCode = int(code);
            result.SocketDescr = QStringLiteral("Ответ больше %1 байт").arg(request.MaxBodyBytes);
        } else if (t.sinkFailed) {
            result.SinkFailed = true;
            result.SocketCode = int(code);
            result.SocketDescr = QStringLiteral("Ответ не удалось сохранить");
        } else if (code == CURLE_OK) {
            // Completed means that an HTTP answer arrived in full, whatever its status: a 500 gets
            // here too.
            result.Completed = true;
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            result.Status = int(status);
        } else {
            // The buffer's message is specific to this transfer; curl's general text for the code
            // is used when the buffer is empty. This must be set before the code is worked out
            // below, because that step searches the text.
            result.LibraryDescr = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                                 : QString::fromUtf8(curl_easy_strerror(code));
            long osErrno = 0;
            curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
            long connectCode = 0;
            curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
            result.SocketCode = SocketCodeOfCurlError(int(code), result.LibraryDescr, int(osErrno));
            result.SocketDescr = faultText(request, int(code), result.SocketCode, connectCode);
        }
    }
    // Curl uses the header list without copying it, so it may be freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Thrown after the list and handle are released, so a handler's exception leaks neither; the
    // caller then gets no result.
    if (t.error)
        std::rethrow_exception(t.error);
    return result;
}
