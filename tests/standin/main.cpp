// brevanto-standin: the stand-in processing server on 127.0.0.1.
//   brevanto-standin [--demo [--prepare DATADIR] [--key-file FILE]] [--port N] [--certs DIR]
//                    [--user LOGIN:PASSWORD]...
// Prints the port and the certificate folder (ca.crt beside the program, user/global.crt and
// user/global.key for the client), then serves until SIGINT or SIGTERM. With --demo it serves the
// demo data set; --prepare then writes the demo key file and the data folder's server entry and
// login template for this server before the port is printed.
#include "tests/standin/Demo.h"
#include "tests/standin/DemoFiles.h"
#include "tests/standin/RegistrationHandlers.h"
#include "tests/standin/TariffPlanStore.h"
#include "tests/standin/StandinServer.h"
#include "tests/standin/TestCertificates.h"
#include "tests/standin/TransferHandlers.h"

#include <QDir>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in processing server for tests and the demo run"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("demo"), QStringLiteral("Serve the demo data set.")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                      QStringLiteral("port"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("certs"), QStringLiteral("Folder for the generated certificates (kept)."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("A login the server accepts."),
                      QStringLiteral("login:password")});
    parser.addOption({QStringLiteral("prepare"),
                      QStringLiteral("With --demo: the program data folder to prepare (Options.ini)."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("key-file"),
                      QStringLiteral("With --prepare: where the demo key file goes (default: DATADIR/demo.dat)."),
                      QStringLiteral("file")});
    parser.process(app);
    const bool demo = parser.isSet(QStringLiteral("demo"));
    if (parser.isSet(QStringLiteral("prepare")) && !demo) {
        std::fprintf(stderr, "--prepare needs --demo\n");
        return 2;
    }

    std::unique_ptr<standin::TestCertificates> certs =
        parser.isSet(QStringLiteral("certs"))
            ? std::make_unique<standin::TestCertificates>(parser.value(QStringLiteral("certs")))
            : std::make_unique<standin::TestCertificates>();
    if (!certs->isValid()) {
        std::fprintf(stderr, "certificates: %s\n", qPrintable(certs->errorString()));
        return 1;
    }
    standin::ServerOptions options;
    options.port = parser.value(QStringLiteral("port")).toInt();
    // The registration of a new user comes before it has a certificate: the demo lets requests without
    // one in; a certificate that is shown is still verified.
    if (demo)
        options.requireClientCert = false;
    standin::Server server(*certs, options);
    const standin::DemoUser demoUser;
    standin::RegistrationDeskPtr desk;
    if (demo) {
        standin::RegistrationOptions registration;
        // No mail goes out: the letter a new user would receive is printed instead.
        registration.onLetter = [](const standin::RegistrationLetter& letter) {
            std::printf("letter to %s: ID %s, certificate number %s, control code %s\n", qPrintable(letter.email),
                        qPrintable(letter.uid), qPrintable(letter.certificateNumber), qPrintable(letter.controlCode));
            std::fflush(stdout);
        };
        desk = standin::installRegistration(server, *certs, registration);
        standin::installPersonKeys(server, *certs);
        QString why;
        if (!standin::installDemo(server, demoUser,
                                  [desk](const QString& id, const QString& key) { return desk->isIssuedKey(id, key); },
                                  &why)) {
            std::fprintf(stderr, "demo: %s\n", qPrintable(why));
            return 1;
        }
        standin::installTariffPlans(server, true);
        standin::installTransferHandlers(server);
    }
    for (const QString& user : parser.values(QStringLiteral("user"))) {
        const int colon = user.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            std::fprintf(stderr, "--user wants login:password\n");
            return 2;
        }
        server.addUser(user.left(colon), user.mid(colon + 1));
    }
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "start: %s\n", qPrintable(error));
        return 1;
    }
    if (parser.isSet(QStringLiteral("prepare"))) {
        const QString data = parser.value(QStringLiteral("prepare"));
        const QString keyFile = parser.isSet(QStringLiteral("key-file"))
                                    ? parser.value(QStringLiteral("key-file"))
                                    : QDir(data).filePath(QStringLiteral("demo.dat"));
        if (!standin::writeDemoDataFolder(data, keyFile, server.address(), *certs, demoUser, &error)) {
            std::fprintf(stderr, "prepare: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("key %s\nlogin %s\npassword %s\n", qPrintable(keyFile), qPrintable(demoUser.login),
                    qPrintable(demoUser.password));
    }
    std::printf("port %d\ncertificates %s\n", server.port(), qPrintable(certs->folder()));
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        ::usleep(100 * 1000);
    server.stop();
    return 0;
}
