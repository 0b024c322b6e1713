/*
 * Runs a small tunnelling proxy on plain sockets. One thread accepts connections and starts a
 * worker thread for each client; the worker reads the request head, checks it, connects to the
 * target and passes bytes both ways until a side ends or stop() is called. The list of open
 * sockets and the recorded heads are shared between threads under one mutex. Call
 * requireCredentials() before start(), since the workers read the expected value without locking.
 */
#include "tests/standin/ConnectProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace standin {

struct ConnectProxy::Impl
{
    int listenFd = -1;
    int port = 0;
    // Checked by both loops at least about every 100 ms while idle. It is never reset, so one
    // object serves for one run.
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    mutable std::mutex lock;
    std::vector<std::thread> workers;
    // The sockets that stop() has to shut down in order to wake workers blocked in a read.
    std::vector<int> openFds;
    QList<QByteArray> heads;
    QByteArray expectedAuth; // empty: none required

    void acceptLoop();
    void serve(int client);
    void track(int fd)
    {
        std::lock_guard g(lock);
        openFds.push_back(fd);
    }
    // Under the lock, so that stop() never shuts down a number already reused.
    void release(int fd)
    {
        std::lock_guard g(lock);
        std::erase(openFds, fd);
        ::close(fd);
    }
};

ConnectProxy::ConnectProxy() : d(std::make_unique<Impl>()) {}
// A std::thread destroyed while still joinable ends the program, so the threads are joined here if
// the caller did not do it.
ConnectProxy::~ConnectProxy() { stop(); }

void ConnectProxy::requireCredentials(const QString& user, const QString& password)
{
    // Holds the full header value, scheme included, and is compared byte for byte: user "a" with
    // password "b" gives "Basic YTpi".
    d->expectedAuth = "Basic " + (user.toUtf8() + ':' + password.toUtf8()).toBase64();
}

int ConnectProxy::port() const { return d->port; }

QList<QByteArray> ConnectProxy::requests() const
{
    std::lock_guard g(d->lock);
    return d->heads;
}

bool ConnectProxy::start(QString* error)
{
    d->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is 0, so the system picks a free one, and getsockname() reads it back for
    // port(). After a failure the descriptor may remain open until stop() or the destructor closes
    // it.
    if (d->listenFd < 0 || ::bind(d->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(d->listenFd, 16) != 0
        || ::getsockname(d->listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1");
        return false;
    }
    d->port = ntohs(addr.sin_port);
    d->acceptThread = std::thread([this] { d->acceptLoop(); });
    return true;
}

void ConnectProxy::stop()
{
    // Nothing was opened or it is already stopped, so a second call does nothing.
    if (d->listenFd < 0)
        return;
    d->stopping = true;
    ::shutdown(d->listenFd, SHUT_RDWR);
    // The accept thread ends first, so no new worker can appear while the list is walked below,
    // and the listening socket is closed only when nobody polls it.
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    ::close(d->listenFd);
    d->listenFd = -1;
    {
        std::lock_guard g(d->lock);
        for (int fd : d->openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Joined without the lock, because each worker needs it in release() before it can end.
    for (std::thread& t : d->workers)
        t.join();
    d->workers.clear();
}

void ConnectProxy::Impl::acceptLoop()
{
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(listenFd, nullptr, nullptr);
        if (client < 0)
            continue;
        // Tracked before the worker starts, so that stop() can reach this client from the
        // beginning.
        track(client);
        std::lock_guard g(lock);
        workers.emplace_back([this, client] { serve(client); });
    }
}

void ConnectProxy::Impl::serve(int client)
{
    int upstream = -1;
    // Closes the sockets on each way out of serve(). It holds references, so it sees the value
    // that upstream gets later.
    struct Release
    {
        Impl* impl;
        const int& client;
        const int& upstream;
        ~Release()
        {
            if (upstream >= 0)
                impl->release(upstream);
            impl->release(client);
        }
    } release{this, client, upstream};
    QByteArray head;
    char buf[16384];
    while (!head.contains("\r\n\r\n")) {
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        head.append(buf, n);
    }
    // The last read may reach past the head. These bytes belong to the tunnel and must be taken
    // before the head is cut.
    const QByteArray extra = head.mid(head.indexOf("\r\n\r\n") + 4);
    head.truncate(head.indexOf("\r\n\r\n"));
    {
        std::lock_guard g(lock);
        // Recorded before the checks, so refused requests show up in requests() too.
        heads.append(head);
    }
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    QByteArray auth;
    for (const QByteArray& l : lines)
        if (l.toLower().startsWith("proxy-authorization:"))
            auth = l.mid(l.indexOf(':') + 1).trimmed();
    auto reply = [&](const char* text) { ::send(client, text, strlen(text), MSG_NOSIGNAL); };
    if (request.value(0) != "CONNECT") {
        reply("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    if (!expectedAuth.isEmpty() && auth != expectedAuth) {
        reply("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"standin\"\r\n"
              "Content-Length: 0\r\n\r\n");
        return;
    }
    const QByteArray target = request.value(1);
    const int colon = target.lastIndexOf(':');
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(target.mid(colon + 1).toInt()));
    // Only loopback targets: this proxy exists for tests.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    track(fd);
    upstream = fd;
    if (::connect(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        reply("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    reply("HTTP/1.1 200 Connection established\r\n\r\n");
    // Goes out before the relay loop, so the target receives the client's bytes in order.
    if (!extra.isEmpty())
        ::send(upstream, extra.constData(), size_t(extra.size()), MSG_NOSIGNAL);
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    while (!stopping) {
        if (::poll(fds, 2, 100) < 0)
            break;
        bool done = false;
        for (int i = 0; i < 2 && !done; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
            // fds[1 - i] is the opposite side. The end of either side, an error or a partial send
            // closes the whole tunnel.
            if (n <= 0 || ::send(fds[1 - i].fd, buf, size_t(n), MSG_NOSIGNAL) != n)
                done = true;
        }
        if (done)
            break;
    }
}

} // namespace standin
