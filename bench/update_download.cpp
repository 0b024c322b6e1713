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
#include "tests/support/UpdateSigning.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>


#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr qint64 kInstallerMB = 256;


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
    const testsupport::PKey key = testsupport::NewSigningKey();
    QByteArray installer(qsizetype(kInstallerMB) << 20, 'x');
    installer.replace(0, 2, "MZ");
    server.serveFile(QStringLiteral("/upd/Setup.exe"), installer, standin::Step::Framing::Chunked);
    server.serveFile(QStringLiteral("/upd/Setup.exe.sig"), testsupport::Sign(key.get(), installer));

    QTemporaryDir data;
    TUpdateSource source;
    source.DataFolder = data.path();
    source.CAFile = certs.caFile();
    source.PublicKey = testsupport::PublicPem(key.get());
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
