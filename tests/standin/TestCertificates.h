#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace standin {

// A throw-away certificate authority made at run time with the OpenSSL API; nothing of it
// is ever committed. Layout of folder():
//   ca.crt                        the CA certificate (what the client finds beside the program)
//   server.crt, server.key        for 127.0.0.1 and localhost
//   user/global.crt, global.key   the client certificate and key of a session channel
// Keys are written with mode 0600.
class TestCertificates
{
public:
    // Into a new temporary folder that is removed with the object.
    TestCertificates();
    // Into an existing folder that is left in place (the demo server).
    explicit TestCertificates(const QString& folder);
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    bool isValid() const { return FError.isEmpty(); }
    QString errorString() const { return FError; }

    QString folder() const { return FFolder; }
    QString caFile() const;
    QString serverCertFile() const;
    QString serverKeyFile() const;
    QString clientFolder() const;
    QString clientCertFile() const;
    QString clientKeyFile() const;

    // A further server certificate signed by this CA for the given host names / addresses
    // (entries that parse as an IP address become IP SANs), written as <dir>/<base>.crt/.key.
    bool issueServerCertificate(const QString& dir, const QString& base, const QStringList& hosts,
                                QString* error = nullptr);
    // A further client certificate signed by this CA, written as <dir>/<base>.crt/.key.
    bool issueClientCertificate(const QString& dir, const QString& base, const QString& commonName,
                                QString* error = nullptr);

    // The subject line the server records for the client certificate of clientCertFile().
    static QString clientCommonName() { return QStringLiteral("brevanto-test-user"); }

private:
    struct Keys;
    void generate();

    std::unique_ptr<QTemporaryDir> FTemp;
    QString FFolder;
    QString FError;
    std::unique_ptr<Keys> FKeys;
};

} // namespace standin
