/*
 * Opens a loopback port for tests that need a peer which accepts a connection and stays quiet. The
 * constructor binds, listens and starts a thread that keeps the accepted sockets open until the
 * destructor closes them; a caller checks isValid() and then hands address() to the client.
 */
#pragma once

// A TCP listener on 127.0.0.1 that accepts connections and never says a word: a client's TCP
// connection comes up and its TLS handshake then waits until it gives up.

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace testsupport {

class SilentServer
{
public:
    SilentServer()
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        // The zeroed address asks for port 0, so the system picks a free one and getsockname can
        // tell it only after bind.
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(FSocket, 8) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return;
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] {
            while (!FStop) {
                // The 50 ms limit brings the loop back to FStop; a bare accept would block the
                // join.
                pollfd p{FSocket, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0) {
                    const int c = ::accept(FSocket, nullptr, nullptr);
                    if (c >= 0)
                        FClients.push_back(c);
                }
            }
        });
    }
    ~SilentServer()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        // The thread is joined by now, so nothing else touches FClients.
        for (int c : FClients)
            ::close(c);
        if (FSocket >= 0)
            ::close(FSocket);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool isValid() const { return FPort != 0; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }

private:
    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::vector<int> FClients;
    std::thread FThread;
};

} // namespace testsupport
