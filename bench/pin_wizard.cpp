// The PIN import wizard's own road with a file of 100,000 PINs (two custom fields), driven page by page against
// the stand-in: the file opened, its layout read, the mapping, the PINs read into the preview, and the load sent
// with "addlist_pincode". Prints what each step adds at its peak to the memory held with the wizard open,
// against the file's size (goal <= 5 for the whole road). The load goes to a stand-in in a process of its own, so
// that what the server keeps of the request it receives is not counted as the wizard's.
#include "bench/PeakMemory.h"
#include "cards/pins/PinLoadWizard.h"
#include "cards/pins/PinPickers.h"
#include "tests/cards/PinsTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPins = 100000;

bool WriteCodes(const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<codes>\n <batch>\n");
    for (int i = 0; i < kPins; ++i)
        out.write(QStringLiteral("  <codedata service_id=\"%1\" serialno=\"%2\" paycode=\"48213 %3\" "
                                 "paypassword=\"кв%4\" expires=\"2026-12-31\" price=\"100.00\"/>\n")
                      .arg(98 + i % 3)
                      .arg(3767342 + i, 10, 10, QLatin1Char('0'))
                      .arg(590264 + i)
                      .arg(i % 9973)
                      .toUtf8());
    out.write(" </batch>\n</codes>\n");
    return true;
}

void Stage(const char* what, const bench::PeakOver& peak, double file, const QElapsedTimer& clock)
{
    std::printf("  peak after %-34s %8.1f MB  %5.2f x the file  (%6.0f ms)\n", what, double(peak.Added()) / 1e6,
                double(peak.Added()) / file, double(clock.elapsed()));
}

void Pick(TfmPinLoadWizard& w, TPinPicker::TKind kind, int line)
{
    switch (kind) {
    case TPinPicker::TKind::Emitent: w.Choice()->OpenEmitent(w.btnEmitent); break;
    case TPinPicker::TKind::Service: w.Choice()->OpenService(w.btnService); break;
    case TPinPicker::TKind::Nominal: w.Choice()->OpenNominal(w.btnNominal); break;
    }
    w.Choice()->Picker(kind)->PickLine(line);
}

void Select(QComboBox* combo, const QString& value)
{
    combo->setCurrentIndex(combo->findData(value));
}

// A stand-in in a child process, forked before this one starts any thread, with the certificates and the user of
// the test session; it serves until this process goes (its end of the pipe closes).
class ChildStandin
{
public:
    ChildStandin(int argc, char** argv)
    {
        testsupport::SharedCertificates();
        int toParent[2], fromParent[2];
        if (pipe(toParent) != 0 || pipe(fromParent) != 0)
            return;
        FPid = fork();
        if (FPid == 0) {
            close(toParent[0]);
            close(fromParent[1]);
            Serve(argc, argv, toParent[1], fromParent[0]);
        }
        close(toParent[1]);
        close(fromParent[0]);
        FKeepAlive = fromParent[1];
        int port = 0;
        if (FPid > 0 && read(toParent[0], &port, sizeof port) == sizeof port)
            FPort = port;
        close(toParent[0]);
    }
    ~ChildStandin()
    {
        if (FKeepAlive >= 0)
            close(FKeepAlive);
        // The child ends when the pipe closes; it is waited for, so that none is left behind.
        if (FPid > 0)
            waitpid(FPid, nullptr, 0);
    }
    QString Address() const { return FPort > 0 ? QStringLiteral("127.0.0.1:%1").arg(FPort) : QString(); }

private:
    [[noreturn]] static void Serve(int argc, char** argv, int toParent, int fromParent)
    {
        QCoreApplication app(argc, argv);
        standin::Server server(testsupport::SharedCertificates());
        int port = 0;
        if (server.start())
            port = server.port();
        server.addUser(testsupport::ServiceFixture::Login, testsupport::ServiceFixture::Password);
        (void)!write(toParent, &port, sizeof port);
        char c;
        while (read(fromParent, &c, 1) > 0) {
        }
        // The certificates' folder belongs to the parent: nothing of this copy is torn down.
        _exit(0);
    }

    pid_t FPid = -1;
    int FPort = 0;
    int FKeepAlive = -1;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const ChildStandin receiver(argc, argv);
    if (receiver.Address().isEmpty()) {
        std::fprintf(stderr, "the stand-in's process did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codes.xml"));
    if (!dir.isValid() || !WriteCodes(path)) {
        std::fprintf(stderr, "the file was not written\n");
        return 1;
    }
    const double file = double(QFile(path).size());

    cardstest::Session t;
    pinstest::Serve(*t.f.server);
    TfmPinLoadWizard w;
    if (!pinstest::AccountsLoaded(w.cbZenk))
        return 1;
    w.show();
    w.next();
    QCoreApplication::processEvents();
    std::printf("file: %.1f MB, %d PINs with two custom fields\n", file / 1e6, kPins);

    const bench::PeakOver peak;
    QElapsedTimer clock;
    clock.start();
    if (!w.LoadFile(path))
        return 1;
    Stage("opening the file", peak, file, clock);
    w.next();
    w.next();
    w.rbAttr->setChecked(true);
    w.next();
    Stage("reading its layout", peak, file, clock);
    Pick(w, TPinPicker::TKind::Emitent, 0);
    Pick(w, TPinPicker::TKind::Service, 1);
    Select(w.cbNominalSrc, QStringLiteral("2"));
    Select(w.cbNominalElem, QStringLiteral("service_id"));
    Select(w.cbShopPinElem, QStringLiteral("serialno"));
    Select(w.cbPriceElem, QStringLiteral("price"));
    Select(w.cbPriceDealerSrc, QStringLiteral("1"));
    w.edtPriceDealer->setText(QStringLiteral("95,50"));
    w.next();
    if (w.currentId() != TfmPinLoadWizard::pNominals || w.NominalLists.size() != 3) {
        std::fprintf(stderr, "the mapping was refused\n");
        return 1;
    }
    for (QComboBox* list : w.NominalLists)
        list->setCurrentIndex(0);
    w.next();
    Stage("the mapping and the nominals", peak, file, clock);
    Select(w.FieldNames[0], QStringLiteral("paycode"));
    Select(w.FieldNames[1], QStringLiteral("paypassword"));
    w.next();
    if (w.currentId() != TfmPinLoadWizard::pPreview || w.sgPreview->model()->rowCount() != kPins) {
        std::fprintf(stderr, "the preview was not built\n");
        return 1;
    }
    w.sgPreview->grab();
    Stage("the PINs read and previewed", peak, file, clock);
    dmApi->CMD()->SetServerName(receiver.Address());
    w.next();
    if (w.currentId() != TfmPinLoadWizard::pTemplate) {
        std::fprintf(stderr, "the load was not sent\n");
        return 1;
    }
    Stage("the load sent", peak, file, clock);
    peak.Print("PIN import wizard, file to sent load", file, 5);
    return 0;
}
