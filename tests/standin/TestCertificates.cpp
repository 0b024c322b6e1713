/*
 * Builds a small X.509 chain with OpenSSL and writes it to a folder as PEM files. Each constructor
 * settles the folder and then runs generate(), which makes a self-signed CA, keeps its key and
 * certificate in FKeys, and signs one server and one client certificate through the public issue
 * methods. Those methods need the CA in FKeys, so they can only work after generate() has made it.
 * The CA's private key stays in memory; only its certificate is written. A failure during
 * construction ends up as text in FError.
 */
#include "tests/standin/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace standin {

namespace {

struct PKeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct X509Free { void operator()(X509* x) const { X509_free(x); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

QString opensslError(const char* what)
{
    char buf[256] = {};
    // ERR_get_error() takes the oldest entry off this thread's error queue, so calling it again
    // would report a different error.
    ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(buf));
}

PKey newKey()
{
    // P-256 keys are made in microseconds, which keeps test start-up short.
    return PKey(EVP_EC_gen("P-256"));
}

// The value is in the syntax of OpenSSL's configuration files, such as "critical,CA:TRUE", and nid
// selects the extension that parses it. The subject's public key must already be set, because
// "hash" is computed from it.
bool addExtension(X509* cert, X509* issuer, int nid, const QByteArray& value)
{
    X509V3_CTX ctx;
    // There is no configuration database behind the context, so values cannot refer to named
    // sections.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
    if (!ext)
        return false;
    // X509_add_ext() stores a copy, so ext is freed here whether or not the call worked; -1
    // appends it after the existing extensions.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// issuer/issuerKey null: self-signed.
Cert makeCertificate(EVP_PKEY* key, const QString& commonName, X509* issuer, EVP_PKEY* issuerKey,
                     const QList<std::pair<int, QByteArray>>& extensions)
{
    Cert cert(X509_new());
    if (!cert)
        return {};
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the DER integer needs no leading zero byte and stays within 16 bytes;
    // a first byte of 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour in the past lets a peer whose clock is slightly behind accept the
    // certificate at once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);

    // This pointer belongs to the certificate: entries added through it change the subject in
    // place, and it must not be freed.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Brevanto test"), -1, -1, 0);
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    // The issuer name is copied, so for a self-signed certificate both subject entries have to be
    // in place before this call.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);

    X509* signer = issuer ? issuer : cert.get();
    for (const auto& [nid, value] : extensions)
        if (!addExtension(cert.get(), signer, nid, value))
            return {};
    // Signing comes last because the signature covers every field and extension set above.
    // X509_sign() returns the signature's size, or zero on failure.
    if (!X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()))
        return {};
    return cert;
}

bool writeCert(X509* cert, const QString& path)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(QFile::encodeName(path).constData(), "w"));
    return bio && PEM_write_bio_X509(bio.get(), cert) == 1;
}

// The mode is narrowed while the file is still empty, and the BIO then truncates that same file,
// which keeps its mode. The inner block closes the QFile before the BIO opens the path.
bool writeKey(EVP_PKEY* key, const QString& path)
{
    QFile::remove(path);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(QFile::encodeName(path).constData(), "w"));
    // No cipher is given, so the key is stored unencrypted and loads without a passphrase.
    return bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

QByteArray subjectAltNames(const QStringList& hosts)
{
    QStringList parts;
    for (const QString& h : hosts)
        parts << (QHostAddress(h).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + h;
    return parts.join(QLatin1Char(',')).toLatin1();
}

} // namespace

struct TestCertificates::Keys
{
    PKey caKey;
    Cert caCert;
};

TestCertificates::TestCertificates()
    : FTemp(std::make_unique<QTemporaryDir>())
{
    if (!FTemp->isValid()) {
        FError = QStringLiteral("Cannot create a temporary folder: ") + FTemp->errorString();
        return;
    }
    FFolder = FTemp->path();
    generate();
}

// FTemp stays null here, so the destructor removes nothing from disk.
TestCertificates::TestCertificates(const QString& folder)
    : FFolder(QDir(folder).absolutePath())
{
    if (!QDir().mkpath(FFolder)) {
        FError = QStringLiteral("Cannot create the folder ") + FFolder;
        return;
    }
    generate();
}

// Defined here because destroying FKeys needs the complete Keys type, which the header only
// declares.
TestCertificates::~TestCertificates() = default;

QString TestCertificates::caFile() const { return QDir(FFolder).filePath(QStringLiteral("ca.crt")); }
QString TestCertificates::serverCertFile() const { return QDir(FFolder).filePath(QStringLiteral("server.crt")); }
QString TestCertificates::serverKeyFile() const { return QDir(FFolder).filePath(QStringLiteral("server.key")); }
QString TestCertificates::clientFolder() const { return QDir(FFolder).filePath(QStringLiteral("user")); }
QString TestCertificates::clientCertFile() const { return QDir(clientFolder()).filePath(QStringLiteral("global.crt")); }
QString TestCertificates::clientKeyFile() const { return QDir(clientFolder()).filePath(QStringLiteral("global.key")); }

void TestCertificates::generate()
{
    FKeys = std::make_unique<Keys>();
    FKeys->caKey = newKey();
    if (!FKeys->caKey) {
        FError = opensslError("CA key");
        return;
    }
    FKeys->caCert = makeCertificate(FKeys->caKey.get(), QStringLiteral("Brevanto test CA"), nullptr, nullptr,
                                    {{NID_basic_constraints, "critical,CA:TRUE"},
                                     {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                     {NID_subject_key_identifier, "hash"}});
    if (!FKeys->caCert || !writeCert(FKeys->caCert.get(), caFile())) {
        FError = opensslError("CA certificate");
        return;
    }
    QString err;
    // The || stops at the first failure, so err holds the message of the step that failed.
    if (!issueServerCertificate(FFolder, QStringLiteral("server"),
                                {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}, &err)
        || !issueClientCertificate(clientFolder(), QStringLiteral("global"), clientCommonName(), &err))
        FError = err;
}

// The first host also becomes the common name; value(0) gives an empty string for an empty list.
// Existing files of the same base name are overwritten.
bool TestCertificates::issueServerCertificate(const QString& dir, const QString& base, const QStringList& hosts,
                                              QString* error)
{
    if (!FKeys || !FKeys->caCert) {
        if (error) *error = QStringLiteral("No CA");
        return false;
    }
    QDir().mkpath(dir);
    PKey key = newKey();
    Cert cert = key ? makeCertificate(key.get(), hosts.value(0), FKeys->caCert.get(), FKeys->caKey.get(),
                                      {{NID_basic_constraints, "critical,CA:FALSE"},
                                       {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                                       {NID_ext_key_usage, "serverAuth"},
                                       {NID_subject_alt_name, subjectAltNames(hosts)}})
                    : Cert();
    const QDir d(dir);
    if (!cert || !writeCert(cert.get(), d.filePath(base + ".crt")) || !writeKey(key.get(), d.filePath(base + ".key"))) {
        if (error) *error = opensslError("server certificate");
        return false;
    }
    return true;
}

// Unlike a server certificate, this one carries no alternative names and is limited to clientAuth,
// so commonName is what identifies its holder.
bool TestCertificates::issueClientCertificate(const QString& dir, const QString& base, const QString& commonName,
                                              QString* error)
{
    if (!FKeys || !FKeys->caCert) {
        if (error) *error = QStringLiteral("No CA");
        return false;
    }
    QDir().mkpath(dir);
    PKey key = newKey();
    Cert cert = key ? makeCertificate(key.get(), commonName, FKeys->caCert.get(), FKeys->caKey.get(),
                                      {{NID_basic_constraints, "critical,CA:FALSE"},
                                       {NID_key_usage, "critical,digitalSignature"},
                                       {NID_ext_key_usage, "clientAuth"}})
                    : Cert();
    const QDir d(dir);
    if (!cert || !writeCert(cert.get(), d.filePath(base + ".crt")) || !writeKey(key.get(), d.filePath(base + ".key"))) {
        if (error) *error = opensslError("client certificate");
        return false;
    }
    return true;
}

} // namespace standin
