#include "tests/standin/StandinServer.h"

#include "tests/standin/TestCertificates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

#include <httplib.h>
#include <iconv.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#ifndef BREVANTO_FIXTURES_DIR
// Used when the build does not define the folder; being relative, it resolves against the working
// directory of the process.
#define BREVANTO_FIXTURES_DIR "tests/fixtures"
#endif

namespace standin {

// ---- RecordedRequest -------------------------------------------------------------------

bool RecordedRequest::has(const QString& name) const
{
    // Tells a parameter sent empty from one not sent at all, which param() cannot: both give an
    // empty string there.
    for (const auto& p : params)
        if (p.first == name)
            return true;
    return false;
}

QString RecordedRequest::param(const QString& name) const
{
    // With a repeated name the first occurrence wins.
    for (const auto& p : params)
        if (p.first == name)
            return p.second;
    return {};
}

QStringList RecordedRequest::names() const
{
    // Names come in the order sent, repeated ones included.
    QStringList out;
    for (const auto& p : params)
        out << p.first;
    return out;
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    // HTTP header names are case-insensitive, so "accept-encoding" is found as "Accept-Encoding"
    // too.
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// ---- helpers -------------------------------------------------------------------------------

namespace {

// Converts in one pass and replaces what cannot be converted by '?' instead of failing. An empty
// result means that the conversion is not available or that the input was empty.
QByteArray iconvConvert(const QByteArray& in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    // Four bytes of room per input byte cover both directions used here: a windows-1251 byte takes
    // at most three bytes in UTF-8, and the other way does not grow.
    QByteArray out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        // On an error iconv has already moved src and dst past the converted part, so src points
        // at the offending byte and the loop resumes after it. The skip is by byte: a UTF-8
        // character of three bytes without counterpart gives three '?'.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
            // A byte or character without counterpart: keep going with a '?'.
            ++src;
            --srcLeft;
            if (dstLeft > 0) {
                *dst++ = '?';
                --dstLeft;
            }
        }
    }
    iconv_close(cd);
    // dstLeft is what remained unused, so the difference is the length written.
    out.truncate(int(out.size() - qsizetype(dstLeft)));
    return out;
}

QByteArray to1251(const QString& s) { return iconvConvert(s.toUtf8(), "WINDOWS-1251", "UTF-8"); }
QString from1251(const QByteArray& b) { return QString::fromUtf8(iconvConvert(b, "UTF-8", "WINDOWS-1251")); }

// '+' must become a blank before the percent codes are decoded, or an encoded plus would be lost
// too: "a+b%2Bc" gives "a b+c".
QByteArray percentDecode(const QByteArray& s)
{
    QByteArray plus = s;
    plus.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus);
}

// Splits first and decodes afterwards, so an encoded '&' or '=' stays inside its value. Only the
// first '=' separates: "a=b=c" gives the value "b=c". A name without '=' gets an empty value.
QList<QPair<QString, QString>> parseForm(const QByteArray& body)
{
    QList<QPair<QString, QString>> out;
    if (body.isEmpty())
        return out;
    for (const QByteArray& pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        out.append({from1251(percentDecode(name)), from1251(percentDecode(value))});
    }
    return out;
}


// Subject of the client's certificate in RFC 2253 form; empty when the connection has none.
QString peerSubject(const SSL* ssl)
{
    if (!ssl)
        return {};
    // The get1 call returns a reference of our own, which X509_free below gives back.
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (!cert)
        return {};
    BIO* bio = BIO_new(BIO_s_mem());
    // Without ESC_MSB the non-ASCII letters are printed as UTF-8 bytes instead of backslash codes,
    // which is what fromUtf8 below expects.
    X509_NAME_print_ex(bio, X509_get_subject_name(cert), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // Copied here because data points into the BIO's memory, which BIO_free releases.
    QString subject = QString::fromUtf8(data, int(len));
    BIO_free(bio);
    X509_free(cert);
    return subject;
}

// Resets the TCP connection now (RST instead of FIN) while the descriptor stays valid for
// the library, which closes it later.
void resetConnection(const SSL* ssl)
{
    const int fd = ssl ? SSL_get_fd(ssl) : -1;
    if (fd < 0)
        return;
    // Linger switched on with a time of zero makes the disconnect drop unsent data and send RST.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    // Connecting to AF_UNSPEC dissolves the connection without closing the descriptor, so its
    // number cannot be reused for another socket while the library still holds it.
    sockaddr sa{};
    sa.sa_family = AF_UNSPEC;
    ::connect(fd, &sa, sizeof sa);
}

const char* const kContentType = "application/xml; charset=utf-8";

} // namespace

// windowBits chooses the wrapper as zlib defines it: 15 writes a zlib stream, 15 + 16 a gzip one.
// The result is empty when zlib refuses the parameters.
QByteArray zlibCompress(const QByteArray& data, int windowBits)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst-case size, so the single deflate call with Z_FINISH can
    // complete without a loop.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// ---- Server --------------------------------------------------------------------------------

struct Server::Impl
{
    ServerOptions options;
    // Set from a successful start() until stop(); start() and stop() use it as the sign that the
    // server runs.
    std::unique_ptr<httplib::SSLServer> http;
    std::thread thread;

    // Guards the tables and flags below it. It is not recursive, so code holding it must not call
    // a Server method that locks.
    mutable std::mutex lock;
    std::condition_variable stopCond;
    bool stopping = false;
    QHash<QString, Handler> handlers;
    // Parameters per command that must not be blank, checked by normalBody.
    QHash<QString, QStringList> required;
    // Steps waiting per command, taken from the front one per request; the key "*" serves any
    // command.
    QHash<QString, QList<Step>> steps;
    // Passwords by login in plain form, since the expected hash also depends on each request's
    // ext_transact.
    QHash<QString, QString> users;
    GzipMode gzip = GzipMode::WhenAsked;
    QList<RecordedRequest> recorded;

    void handle(const httplib::Request& req, httplib::Response& res);
    // A command is in handlers or in fixtures but not in both: registering in one removes it from
    // the other.
    QHash<QString, QString> fixtures;
    QHash<QString, QByteArray> files;
    // Paths in files that are sent in chunks instead of with a length.
    QSet<QString> chunkedFiles;
    QByteArray normalBody(const RecordedRequest& r);
    void sendBody(const RecordedRequest& r, httplib::Response& res, const QByteArray& body);
    static void streamBody(httplib::Response& res, const Step& step);
    static void bodyInBlocks(const httplib::Request& req, httplib::Response& res, const Step& step);
};

Server::Server(ServerOptions options)
    : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
}

// Fills the paths left empty from certs, then delegates. The server certificate and key are
// replaced as a pair: when a certificate is given, the key path is kept as given too.
Server::Server(const TestCertificates& certs, ServerOptions options)
    : Server([&] {
          if (options.certFile.isEmpty()) {
              options.certFile = certs.serverCertFile();
              options.keyFile = certs.serverKeyFile();
          }
          if (options.clientCaFile.isEmpty())
              options.clientCaFile = certs.caFile();
          return options;
      }())
{
}

Server::~Server() { stop(); }

// The port is known only after start(), notably when the system chooses it.
QString Server::address() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }

QString Server::fixturesFolder() { return QStringLiteral(BREVANTO_FIXTURES_DIR); }

// Lower-case hex MD5 of the windows-1251 bytes of the password followed directly by ext_transact:
// "ab" with "12" hashes "ab12". The handle() method compares a request's password with this.
QString Server::passwordHash(const QString& password, const QString& extTransact)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(to1251(password) + to1251(extTransact), QCryptographicHash::Md5).toHex());
}

// Failures reset http, so start() can be tried again after one; error may be null.
bool Server::start(QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A second start is refused until stop() has run.
    if (d->http)
        return fail(QStringLiteral("already started"));
    // A reset connection must not take the test process down when the library writes to it.
    std::signal(SIGPIPE, SIG_IGN);

    const QByteArray cert = QFile::encodeName(d->options.certFile);
    const QByteArray key = QFile::encodeName(d->options.keyFile);
    const QByteArray ca = QFile::encodeName(d->options.clientCaFile);
    const bool require = d->options.requireClientCert;
    // The library runs this callback while it sets up the TLS context, and returning false makes
    // is_valid() false below.
    d->http = std::make_unique<httplib::SSLServer>([=](SSL_CTX& ctx) {
        // Minimum and maximum are equal, so TLS 1.2 is the only version negotiated.
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(&ctx, TLS1_2_VERSION);
        // The certificate is loaded before the key, and the last check makes sure the two belong
        // together.
        if (SSL_CTX_use_certificate_chain_file(&ctx, cert.constData()) != 1
            || SSL_CTX_use_PrivateKey_file(&ctx, key.constData(), SSL_FILETYPE_PEM) != 1
            || SSL_CTX_check_private_key(&ctx) != 1)
            return false;
        if (!ca.isEmpty()) {
            if (SSL_CTX_load_verify_locations(&ctx, ca.constData(), nullptr) != 1)
                return false;
            // This list is sent to the client in the handshake, so that it can choose a
            // certificate from a matching issuer.
            SSL_CTX_set_client_CA_list(&ctx, SSL_load_client_CA_file(ca.constData()));
        }
        // SSL_VERIFY_PEER asks for a client certificate. Without the second flag a client may send
        // none, but one that is sent must still verify against the CA or the handshake fails.
        SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | (require ? SSL_VERIFY_FAIL_IF_NO_PEER_CERT : 0), nullptr);
        return true;
    });
    if (!d->http->is_valid()) {
        d->http.reset();
        return fail(QStringLiteral("the server certificate or key cannot be loaded"));
    }
    d->http->set_tcp_nodelay(true);
    // The library refuses a url-encoded form over 8 KB before any handler runs (HTTP 413); a handler that reads the
    // body itself takes loads of realistic size (PIN loads, mass registration, attachments).
    d->http->Post(".*", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
        if (req.is_multipart_form_data()) {
            res.status = 415;
            res.set_content("multipart forms are not served", "text/plain");
            return;
        }
        // req is read-only and comes without its body here, so a copy collects the pieces as they
        // arrive.
        httplib::Request withBody = req;
        read([&](const char* data, size_t size) {
            withBody.body.append(data, size);
            return true;
        });
        d->handle(withBody, res);
    });
    d->http->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        // A command in the query ("qm/reg.py?cmd=end&..."), where no file is served: answered as if posted.
        const std::string::size_type query = req.target.find('?');
        if (query != std::string::npos && req.has_param("cmd")) {
            bool served = false;
            {
                // The lock is held for this lookup only: handle() takes it again and would
                // deadlock otherwise.
                std::lock_guard g(d->lock);
                served = d->files.contains(QString::fromStdString(req.path));
            }
            if (!served) {
                httplib::Request posted = req;
                // The raw query is passed on, not the library's decoded parameters, so it goes
                // through the same windows-1251 decoding as a posted form.
                posted.body = req.target.substr(query + 1);
                d->handle(posted, res);
                return;
            }
        }
        RecordedRequest r;
        r.path = QString::fromStdString(req.path);
        for (const auto& [k, v] : req.headers)
            r.headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
        r.clientSubject = peerSubject(req.ssl);
        // Held to the end of the handler, because it points into d->files.
        std::lock_guard g(d->lock);
        d->recorded.append(r);
        const auto it = d->files.constFind(r.path);
        if (it == d->files.constEnd()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        if (!d->chunkedFiles.contains(r.path)) {
            res.set_content(it->toStdString(), "application/octet-stream");
            return;
        }
        // The provider runs after this handler has returned and released the lock, so it needs its
        // own copy of the content.
        const QByteArray content = *it;
        res.set_chunked_content_provider("application/octet-stream",
                                         [content](size_t offset, httplib::DataSink& sink) {
                                             // Reached at once for an empty file, which is then
                                             // sent as an empty chunked body.
                                             if (offset >= size_t(content.size())) {
                                                 sink.done();
                                                 return true;
                                             }
                                             return sink.write(content.constData() + offset,
                                                               std::min<size_t>(64 * 1024, content.size() - offset));
                                         });
    });

    if (d->options.port > 0) {
        if (!d->http->bind_to_port("127.0.0.1", d->options.port)) {
            d->http.reset();
            return fail(QStringLiteral("cannot bind 127.0.0.1:%1").arg(d->options.port));
        }
        FPort = d->options.port;
    } else {
        // With no port configured the system picks a free one, so several servers can run side by
        // side.
        FPort = d->http->bind_to_any_port("127.0.0.1");
        if (FPort <= 0) {
            d->http.reset();
            return fail(QStringLiteral("cannot bind 127.0.0.1"));
        }
    }
    {
        // Clears the flag left by an earlier stop(); otherwise Stall steps would return without
        // waiting after a restart.
        std::lock_guard g(d->lock);
        d->stopping = false;
    }
    d->thread = std::thread([this] { d->http->listen_after_bind(); });
    // stop() is a no-op until the loop runs: wait for it, so that a quick stop cannot hang.
    for (int i = 0; i < 5000 && !d->http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Harmless when the server is not running, so the destructor can call it after an explicit stop().
void Server::stop()
{
    if (!d->http)
        return;
    {
        // Set under the lock so that a stalled request cannot miss it between its test and its
        // wait. Waking those requests comes before the join, which would otherwise last until
        // their delays ran out.
        std::lock_guard g(d->lock);
        d->stopping = true;
    }
    d->stopCond.notify_all();
    d->http->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->http.reset();
}

void Server::onCommand(const QString& cmd, Handler handler)
{
    // The latest registration answers: a test that replaces a demo fixture must not be answered by it.
    std::lock_guard g(d->lock);
    d->fixtures.remove(cmd);
    d->handlers[cmd] = std::move(handler);
}

void Server::onCommandFixture(const QString& cmd, const QString& relativePath)
{
    std::lock_guard g(d->lock);
    // Mirrors onCommand: the latest registration replaces the other kind.
    d->handlers.remove(cmd);
    d->fixtures[cmd] = QDir(fixturesFolder()).filePath(relativePath);
}

// Replaces the earlier list for the command instead of adding to it.
void Server::requireParams(const QString& cmd, const QStringList& params)
{
    std::lock_guard g(d->lock);
    d->required[cmd] = params;
}

bool Server::hasAnswer(const QString& cmd) const
{
    std::lock_guard g(d->lock);
    return d->handlers.contains(cmd) || d->fixtures.contains(cmd);
}

// Steps are appended to those still waiting, so repeated calls extend the script.
void Server::script(const QString& cmd, const QList<Step>& steps)
{
    std::lock_guard g(d->lock);
    d->steps[cmd] += steps;
}

void Server::setGzipMode(GzipMode mode)
{
    std::lock_guard g(d->lock);
    d->gzip = mode;
}

void Server::addUser(const QString& login, const QString& password)
{
    std::lock_guard g(d->lock);
    d->users[login] = password;
}

QList<RecordedRequest> Server::requests() const
{
    // The list is copied under the lock, so the caller can go through it while requests keep
    // arriving.
    std::lock_guard g(d->lock);
    return d->recorded;
}

int Server::requestCount() const
{
    std::lock_guard g(d->lock);
    return int(d->recorded.size());
}

void Server::serveFile(const QString& path, const QByteArray& content, Step::Framing framing)
{
    std::lock_guard g(d->lock);
    d->files.insert(path, content);
    // Both branches are needed, because a path may be served again with the other framing.
    if (framing == Step::Framing::Chunked)
        d->chunkedFiles.insert(path);
    else
        d->chunkedFiles.remove(path);
}

void Server::clearRequests()
{
    std::lock_guard g(d->lock);
    d->recorded.clear();
}

QByteArray Server::Impl::normalBody(const RecordedRequest& r)
{
    Handler handler;
    QString fixture;
    bool refuse = false;
    QString missing;
    {
        // Handler and settings are copied out and the lock released before the handler runs, so a
        // handler may itself call methods such as addUser().
        std::lock_guard g(lock);
        handler = handlers.value(r.cmd());
        fixture = fixtures.value(r.cmd());
        // Logins matter only once a user is known: with no users each login passes. After that an
        // unknown login or a missing password counts as unchecked and is refused like a wrong
        // password.
        refuse = r.has(QStringLiteral("login")) && !users.isEmpty() && (!r.passwordChecked || !r.passwordOk);
        // Keeps the first blank parameter in the order of the list; one holding only blanks counts
        // as missing.
        for (const QString& name : required.value(r.cmd()))
            if (missing.isEmpty() && r.param(name).trimmed().isEmpty())
                missing = name;
    }
    Answer a;
    // The order sets priority: login first, then parameters, then the fixture or handler. Refusals
    // therefore also cover commands answered by a fixture.
    if (refuse) {
        a = Answer::refusal(1, QStringLiteral("Неверный логин или пароль"));
    } else if (!missing.isEmpty()) {
        a = Answer::refusal(3, QStringLiteral("Не указан обязательный параметр \"%1\"").arg(missing));
    } else if (!fixture.isEmpty()) {
        // The file is sent byte for byte, without the ext_transact echo added below for other
        // answers.
        QFile f(fixture);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("fixture not found: ") + fixture.toUtf8();
    } else if (handler) {
        a = handler(r);
    }
    // Echoes the request's ext_transact unless the handler has set one.
    if (a.extTransact.isEmpty())
        a.extTransact = r.param(QStringLiteral("ext_transact"));
    return writeAnswer(a);
}

void Server::Impl::sendBody(const RecordedRequest& r, httplib::Response& res, const QByteArray& body)
{
    GzipMode mode;
    {
        std::lock_guard g(lock);
        mode = gzip;
    }
    const QByteArray accept = r.header("Accept-Encoding").toLower();
    QByteArray out = body;
    // Compression needs both the mode and the client's offer; in other cases the body goes out as
    // it is. UpperCaseBlank sends the same gzip data under the header value "GZIP " to vary case
    // and trailing blank.
    if ((mode == GzipMode::WhenAsked || mode == GzipMode::UpperCaseBlank) && accept.contains("gzip")) {
        out = zlibCompress(body, 15 + 16);
        res.set_header("Content-Encoding", mode == GzipMode::UpperCaseBlank ? "GZIP " : "gzip");
    } else if (mode == GzipMode::Deflate && accept.contains("deflate")) {
        out = zlibCompress(body, 15);
        res.set_header("Content-Encoding", "deflate");
    }
    // Not a type the library compresses by itself: the encoding stays ours.
    res.set_content(out.toStdString(), kContentType);
}

// Sends a body of the size the step asks for without holding it in memory: an opening fragment,
// then blanks from one reused block. The XML is never closed.
void Server::Impl::streamBody(httplib::Response& res, const Step& step)
{
    // Static because the providers below run after this function has returned.
    static const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status>";
    static const std::string blanks(64 * 1024, ' ');
    // Not less than the opening fragment, so a step with a smaller size still sends that fragment
    // whole.
    const size_t total = size_t(std::max<qint64>(step.size, qint64(head.size())));
    // Bytes from `offset` on, at most `room` of them; false once the client has gone.
    auto send = [total](size_t offset, size_t room, httplib::DataSink& sink) {
        if (offset < head.size())
            return sink.write(head.data() + offset, std::min(room, head.size() - offset));
        return sink.write(blanks.data(), std::min({room, blanks.size(), total - offset}));
    };
    switch (step.framing) {
    case Step::Framing::Length:
        res.set_content_provider(total, kContentType,
                                 [send](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return send(offset, length, sink);
                                 });
        return;
    case Step::Framing::Chunked:
    case Step::Framing::UntilClose: {
        auto provider = [send, total](size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
                sink.done();
                return true;
            }
            return send(offset, total - offset, sink);
        };
        if (step.framing == Step::Framing::Chunked)
            res.set_chunked_content_provider(kContentType, provider);
        else
            res.set_content_provider(kContentType, provider);
        return;
    }
    }
}

// Sends the step's body in pieces of at most step.block bytes: a body of 10 with a block of 4 goes
// out as 4, 4 and 2. The block must be above zero, as handle() checks, or no write would make
// progress.
void Server::Impl::bodyInBlocks(const httplib::Request& req, httplib::Response& res, const Step& step)
{
    // Captured by value below, since step is a local of handle() and is gone when the provider
    // runs.
    const QByteArray body = step.body;
    const size_t total = size_t(body.size()), block = size_t(step.block);
    // Each write goes out as a record of its own, and so reaches the client as a read of its own.
    auto send = [body, total, block](size_t offset, size_t room, httplib::DataSink& sink) {
        return sink.write(body.constData() + offset, std::min({room, block, total - offset}));
    };
    switch (step.framing) {
    case Step::Framing::Length:
        res.set_content_provider(total, kContentType, [send](size_t offset, size_t length, httplib::DataSink& sink) {
            return send(offset, length, sink);
        });
        return;
    case Step::Framing::Chunked:
    case Step::Framing::UntilClose: {
        // The library hands the connection over as read-only; it is this thread's to close all the same.
        SSL* ssl = step.framing == Step::Framing::UntilClose ? const_cast<SSL*>(req.ssl) : nullptr;
        auto provider = [send, total, ssl](size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
                sink.done();
                // The connection's end is the answer's end: closed here, not kept for another request.
                if (ssl) {
                    // Ends the TLS session with its closing alert first, then the sending side of
                    // the TCP connection, so the client sees an orderly end and not a truncation.
                    SSL_shutdown(ssl);
                    ::shutdown(SSL_get_fd(ssl), SHUT_WR);
                }
                return true;
            }
            return send(offset, total - offset, sink);
        };
        if (step.framing == Step::Framing::Chunked) {
            res.set_chunked_content_provider(kContentType, provider);
        } else {
            res.set_header("Connection", "close");
            res.set_content_provider(kContentType, provider);
        }
        return;
    }
    }
}

void Server::Impl::handle(const httplib::Request& req, httplib::Response& res)
{
    RecordedRequest r;
    r.path = QString::fromStdString(req.path);
    r.rawBody = QByteArray::fromStdString(req.body);
    r.params = parseForm(r.rawBody);
    for (const auto& [k, v] : req.headers)
        r.headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
    r.clientSubject = peerSubject(req.ssl);

    Step step;
    {
        std::lock_guard g(lock);
        const QString login = r.param(QStringLiteral("login"));
        // A login that is unknown or comes without a password stays unchecked; normalBody decides
        // what that means.
        if (r.has(QStringLiteral("login")) && users.contains(login) && r.has(QStringLiteral("password"))) {
            r.passwordChecked = true;
            r.passwordOk = r.param(QStringLiteral("password"))
                           == Server::passwordHash(users.value(login), r.param(QStringLiteral("ext_transact")));
        }
        // Recorded before a step is chosen, so requests that are then reset, failed or stalled are
        // counted too.
        recorded.append(r);
        // Steps for the command itself go before those under "*", and one step at most is used up
        // per request. With two steps queued for "end", the third "end" falls through to "*" or to
        // an ordinary answer.
        for (const QString& key : {r.cmd(), QStringLiteral("*")}) {
            auto it = steps.find(key);
            if (it != steps.end() && !it->isEmpty()) {
                step = it->takeFirst();
                break;
            }
        }
    }

    switch (step.kind) {
    case Step::Reset:
        resetConnection(req.ssl);
        res.status = 500;
        return;
    case Step::Http:
        res.status = step.code;
        res.set_content("error", "text/plain");
        return;
    case Step::RetryCode: {
        Answer a = Answer::refusal(step.code, step.text);
        a.extTransact = r.param(QStringLiteral("ext_transact"));
        sendBody(r, res, writeAnswer(a));
        return;
    }
    case Step::BadGzip:
        // The header promises gzip but the body is plain text, so a client that trusts it fails
        // while decompressing.
        res.set_header("Content-Encoding", "gzip");
        res.set_content("this is not a gzip stream", kContentType);
        return;
    case Step::MalformedXml:
        // The text breaks off inside an element, yet it goes through sendBody, so any compression
        // is valid and only the XML is broken.
        sendBody(r, res, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0");
        return;
    case Step::Raw:
        for (const auto& [k, v] : step.headers)
            res.set_header(k.toStdString(), v.toStdString());
        if (step.block > 0)
            bodyInBlocks(req, res, step);
        else
            res.set_content(step.body.toStdString(), kContentType);
        return;
    case Step::Stream:
        streamBody(res, step);
        return;
    case Step::Stall: {
        std::unique_lock g(lock);
        // Waiting releases the lock, so other requests proceed meanwhile. If stop() ends the wait,
        // no body is set; if the time runs out, the ordinary answer follows, only late.
        if (stopCond.wait_for(g, std::chrono::milliseconds(step.ms), [this] { return stopping; }))
            return;
        break;
    }
    case Step::Normal:
        break;
    }
    sendBody(r, res, normalBody(r));
}

} // namespace standin
