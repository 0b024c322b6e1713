// The program update's download ("Сохранить" in the update window) of a 256 MB installer from the stand-in over
// HTTPS, chunked as a server of unstated length sends it, with its signature checked from the disk: its time and what
// it adds at its peak to what the process held with the server's copy of the installer in hand, against the
// installer's size. The goal is a bound that does not grow with the installer (it goes to the disk as it arrives).
#include "PeakMemory.h"

#include "core/service/UpdateDialog.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/ui/RecordingProcessRunner.h"
#include "tests/standin/StandinServer.h"
#include "tests/standin/TestCertificates.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr qint64 kInstallerMB = 256;

QString PublicPem(EVP_PKEY* key)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, int(n));
}

QByteArray Sign(EVP_PKEY* key, const QByteArray& data)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t len = 0;
    EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key);
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    EVP_DigestSign(ctx.get(), nullptr, &len, in, size_t(data.size()));
    QByteArray sig(qsizetype(len), '\0');
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len, in, size_t(data.size()));
    sig.resize(qsizetype(len));
    return sig;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::setMessageService(std::make_shared<ui::RecordingMessageService>());
    auto runner = std::make_shared<ui::RecordingProcessRunner>();
    ui::setProcessRunner(runner);
    standin::TestCertificates certs;
    standin::ServerOptions options;
    options.requireClientCert = false;
    standin::Server server(certs, options);
    QString error;
    if (!certs.isValid() || !server.start(&error)) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(error + certs.errorString()));
        return 1;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"),
                                                            &EVP_PKEY_free);
    QByteArray installer(qsizetype(kInstallerMB) << 20, 'x');
    installer.replace(0, 2, "MZ");
    server.serveFile(QStringLiteral("/upd/Setup.exe"), installer, standin::Step::Framing::Chunked);
    server.serveFile(QStringLiteral("/upd/Setup.exe.sig"), Sign(key.get(), installer));

    QTemporaryDir data;
    TUpdateSource source;
    source.DataFolder = data.path();
    source.CAFile = certs.caFile();
    source.PublicKey = PublicPem(key.get());
    RUpdateData offer;
    offer.Version = QStringLiteral("9.9.9.9");
    offer.URL = QStringLiteral("https://") + server.address() + QStringLiteral("/upd/Setup.exe");
    TfmUpdateForm form(offer, source);
    form.show();
    QApplication::processEvents();

    const bench::PeakOver peak;
    const auto t0 = std::chrono::steady_clock::now();
    form.btnUpdateClick();
    const double ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3;
    const double added = double(peak.Added());
    const qint64 written = QFileInfo(form.InstallerPath()).size();
    if (form.result() != QDialog::Accepted || written != installer.size()) {
        std::fprintf(stderr, "the download failed (%lld bytes written)\n", written);
        return 1;
    }
    std::printf("update installer of %lld MB, chunked, to the disk and checked: %.0f ms, peak %.1f MB over the %.1f MB "
                "held before, %.3f x the installer (goal: a bound that does not grow with it, far below 1 x)\n",
                kInstallerMB, ms, added / 1e6, double(peak.Before()) / 1e6, added / double(installer.size()));
    server.stop();
    ui::setMessageService(nullptr);
    ui::setProcessRunner(nullptr);
    return 0;
}
