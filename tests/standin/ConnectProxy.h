#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace standin {

// A minimal HTTP proxy on 127.0.0.1 that tunnels CONNECT requests, for the channel's proxy
// route. With credentials set it answers 407 unless "Proxy-Authorization: Basic" matches.
class ConnectProxy
{
public:
    ConnectProxy();
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    void requireCredentials(const QString& user, const QString& password);
    bool start(QString* error = nullptr);
    void stop();
    int port() const;

    // The head of every CONNECT request seen (request line and headers).
    QList<QByteArray> requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace standin
