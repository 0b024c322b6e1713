// The preview's reading of a registry text file (the file read, its lines found and checked against the
// columns) against the floor of reading the same file and splitting its lines: 200,000 lines x 10 fields. Both
// alternate in one loop; prints the best time of each and their ratio, and what the preview's table holds
// against the file's size. Then, each in a fresh process, the reading of 10,000,000 one-letter lines, and the
// roads a user takes from the preview, with its time and its peak over what the open preview held, against the
// file: "Открыть в редакторе" and a title click (the sort) on the same file, the sort on 1,880,000 short lines,
// the print's report of a registry the print takes, and the editor and "Установить реальный размер колонок" on a wide registry (256 columns x 1,000 lines);
// and the preview opened on short lines: 4,000,000 at the bound of lines it shows, 10,000,000 one-letter ones past it.
#include "BenchFiles.h"
#include "BenchLoop.h"
#include "PeakMemory.h"

#include "platform/report/Report.h"
#include "platform/ui/DesktopService.h"
#include "settlement/registry/FmRegPreviewFiles.h"
#include "settlement/registry/RegistryTableModel.h"
#include "settlement/registry/RegistryText.h"
#include "shell/export/GridPrintPreview.h"

#include "platform/report/ReportPreview.h"
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <QByteArrayList>
#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kLines = 200000;

// The registry of `lines` lines in the folder given (the benchmark's own when empty); written once.
QString registryFile(int lines = kLines, const QString& folder = QString())
{
    static QTemporaryDir dir;
    return bench::WideRegistryFile(lines, folder.isEmpty() ? dir.path() : folder);
}

QString shortFile(int lines, const QString& folder)
{
    return bench::ShortRegistryFile(lines, folder);
}

// One-letter lines: the most line starts a file's bytes can ask for.
QString oneLetterFile(int lines, const QString& folder)
{
    const QString p = QDir(folder).filePath(QStringLiteral("letters-%1.csv").arg(lines));
    if (!QFileInfo::exists(p)) {
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write("n\n" + QByteArray("x\n").repeated(lines));
    }
    return p;
}

// Lines of TFmPreviewFiles::BytesPerShownLine bytes: as many short lines as the preview shows of a file that size.
QString boundFile(int lines, const QString& folder)
{
    const QString p = QDir(folder).filePath(QStringLiteral("bound-%1.csv").arg(lines));
    if (!QFileInfo::exists(p)) {
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write("n\n" + QByteArray("x").repeated(int(TFmPreviewFiles::BytesPerShownLine) - 1).append('\n').repeated(lines));
    }
    return p;
}

// A wide registry: `columns` short fields on each of `lines` lines.
QString wideFile(int columns, int lines, const QString& folder)
{
    const QString p = QDir(folder).filePath(QStringLiteral("wide-%1x%2.csv").arg(columns).arg(lines));
    if (QFileInfo::exists(p))
        return p;
    QByteArray text;
    for (int c = 0; c < columns; ++c)
        text += (c ? "\tc" : "c") + QByteArray::number(c);
    text += "\r\n";
    for (int l = 0; l < lines; ++l) {
        for (int c = 0; c < columns; ++c)
            text += (c ? "\t" : "") + QByteArray::number((l * 31 + c) % 1000);
        text += "\r\n";
    }
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return p;
}

double gHeld = 0;

double TimePreview(benchmark::State& state)
{
    const auto t0 = std::chrono::steady_clock::now();
    regtext::TRegistryTable table;
    QString err;
    if (!table.Load(registryFile(), qint64(1) << 30, u',', err) || table.RowCount() != kLines)
        state.SkipWithError("Load failed");
    // Lines are split as they are shown: the first screenful belongs to the reading.
    for (int r = 0; r < 40; ++r)
        benchmark::DoNotOptimize(table.Row(r));
    // Taken before the table is released, as the floor is before its lines are.
    const double seconds = bench::Seconds(t0);
    gHeld = double(table.HeldBytes());
    return seconds;
}

double TimeFloor(benchmark::State& state)
{
    const auto t0 = std::chrono::steady_clock::now();
    QFile f(registryFile());
    if (!f.open(QIODevice::ReadOnly))
        state.SkipWithError("read failed");
    const QByteArrayList lines = f.readAll().split('\n');
    benchmark::DoNotOptimize(lines);
    return bench::Seconds(t0);
}

double gPreview = 0, gFloor = 0;

void BM_PreviewAgainstFloor(benchmark::State& state)
{
    const bench::TAgainstFloor best = bench::BestAgainstFloor(
        state, "preview", [&] { return TimePreview(state); }, [&] { return TimeFloor(state); });
    gPreview = best.program;
    gFloor = best.floor;
}

BENCHMARK(BM_PreviewAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();

// ---- The roads from the preview, each in a fresh process -------------------------------------------------

const char* const kRoad = "--road";
// As many lines as a 21 MB registry of short lines holds.
constexpr int kShortLines = 1880000;
constexpr int kLetterLines = 10000000;
constexpr int kBoundLines = 4000000;
// The print's registry: as many cells as the print takes.
constexpr int kPrintLines = int(TFmPreviewFiles::MaxPrintedCells / 10);

double Ms(std::chrono::steady_clock::time_point t0)
{
    return bench::Seconds(t0) * 1e3;
}

void Report(const char* road, const QString& file, const bench::PeakOver& peak, double ms, const char* goal)
{
    const double size = double(QFileInfo(file).size());
    std::printf("%-34s %9.1f ms, peak %7.1f MB over the open preview's %6.1f MB, %6.2f x the file's %.1f MB "
                "(goal %s)\n",
                road, ms, double(peak.Added()) / 1e6, double(peak.Before()) / 1e6, double(peak.Added()) / size,
                size / 1e6, goal);
    std::fflush(stdout);
}

// One road on a preview opened beforehand; the peak and time are the road's alone.
int RunRoad(const QString& road, const QString& folder)
{
    ui::setDesktopService(std::make_shared<ui::RecordingDesktopService>());
    const bool wide = road.startsWith(QLatin1String("wide"));
    const int lines = road == QLatin1String("print") ? kPrintLines : kLines;
    const QString file = wide ? wideFile(256, 1000, folder)
                              : road == QLatin1String("sort-short") ? shortFile(kShortLines, folder)
                              : road.startsWith(QLatin1String("letters")) ? oneLetterFile(kLetterLines, folder)
                                                                    : registryFile(lines, folder);
    QString reason;
    if (road == QLatin1String("letters")) {
        // The reader alone: the view's own rows (a header section a line) would hide its peak.
        const bench::PeakOver peak;
        const auto t0 = std::chrono::steady_clock::now();
        regtext::TRegistryTable table;
        if (!table.Load(file, qint64(1) << 30, u',', reason))
            return 1;
        Report("reading 10,000,000 one-letter lines", file, peak, Ms(t0), "line starts sized once");
        return 0;
    }
    if (road == QLatin1String("letters-preview") || road == QLatin1String("bound-preview")) {
        // The preview opened, the view's rows with it: shown at the bound, refused past it before the view has one.
        const bool letters = road == QLatin1String("letters-preview");
        const QString shortLines = letters ? file : boundFile(kBoundLines, folder);
        const bench::PeakOver peak;
        const auto t0 = std::chrono::steady_clock::now();
        TFmPreviewFiles shown(shortLines, QStringLiteral("15.01.2024"), QStringLiteral("Реестр"));
        const bool opened = shown.Load(reason);
        if (opened == letters) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(road), opened ? "shown past the bound" : qPrintable(reason));
            return 1;
        }
        shown.show();
        QApplication::processEvents();
        Report(letters ? "preview, 10,000,000 one-letter lines" : "preview, 4,000,000 lines at the bound", shortLines,
               peak, Ms(t0), letters ? "refused, held <= 3 x" : "<= 3 x");
        return 0;
    }
    std::unique_ptr<TFmPreviewFiles> preview;
    double loadMs = 0;
    {
        const bench::PeakOver peak;
        const auto t0 = std::chrono::steady_clock::now();
        preview = std::make_unique<TFmPreviewFiles>(file, QStringLiteral("15.01.2024"), QStringLiteral("Реестр"));
        if (!preview->Load(reason)) {
            std::fprintf(stderr, "%s\n", qPrintable(reason));
            return 1;
        }
        preview->resize(900, 560);
        preview->show();
        QApplication::processEvents();
        loadMs = Ms(t0);
        if (road == QLatin1String("editor"))
            Report("preview (file read and shown)", file, peak, loadMs, "none: the reading's own peak");
    }
    const bench::PeakOver peak;
    const auto t0 = std::chrono::steady_clock::now();
    if (road == QLatin1String("editor") || road == QLatin1String("wide-editor")) {
        QString written;
        if (!preview->OpenInEditor(reason, &written)) {
            std::fprintf(stderr, "%s\n", qPrintable(reason));
            return 1;
        }
        Report(wide ? "editor, 256 x 1,000" : "editor (\"Открыть в редакторе\")", file, peak, Ms(t0),
               wide ? "rows read once" : "<= 3 x");
        QFile::remove(written);
    } else if (road == QLatin1String("sort") || road == QLatin1String("sort-short")) {
        preview->TitleClick(0);
        Report(road == QLatin1String("sort") ? "sort (a title click)" : "sort, 1,880,000 short lines", file, peak,
               Ms(t0), "<= 3 x");
    } else if (road == QLatin1String("wide-fit")) {
        preview->chkRealSize->setChecked(true);
        Report("real column sizes, 256 x 1,000", file, peak, Ms(t0), "rows read once");
    } else if (road == QLatin1String("print")) {
        // What "Печать" builds before the preview shows its first page; then the preview shown, then, the preview
        // closed, every page printed: each stage's peak and time its own.
        TReport report;
        if (!BuildGridReport(*preview->Model, preview->PrintColumns(), AllPrintRows(*preview->Model),
                             QStringLiteral("Реестр"), report, reason, {}, preview->PrintOptions())) {
            std::fprintf(stderr, "%s\n", qPrintable(reason));
            return 1;
        }
        Report("print's report (pages laid out)", file, peak, Ms(t0), "refused above the bound");
        std::printf("%-34s %d pages of %lld cells (the print refuses more than %lld)\n", "", report.PageCount(),
                    qint64(preview->Model->rowCount()) * preview->Model->columnCount(),
                    qint64(TFmPreviewFiles::MaxPrintedCells));
        {
            const bench::PeakOver shownPeak;
            const auto shown = std::chrono::steady_clock::now();
            QPrinter printer(QPrinter::HighResolution);
            std::unique_ptr<TReportPreview> dialog(report.CreatePreview(printer, preview.get(), reason));
            if (!dialog) {
                std::fprintf(stderr, "%s\n", qPrintable(reason));
                return 1;
            }
            dialog->show();
            QApplication::processEvents();
            Report("print preview shown", file, shownPeak, Ms(shown), "pages drawn as they are shown");
        }
        // Its "Печать" to a printer, here one that writes a PDF file.
        const bench::PeakOver printedPeak;
        const auto printed = std::chrono::steady_clock::now();
        QPrinter paper(QPrinter::HighResolution);
        paper.setOutputFormat(QPrinter::PdfFormat);
        paper.setOutputFileName(QDir(folder).filePath(QStringLiteral("printed.pdf")));
        if (!report.Print(paper, reason)) {
            std::fprintf(stderr, "%s\n", qPrintable(reason));
            return 1;
        }
        Report("printed, every page", file, printedPeak, Ms(printed), "pages drawn as they are printed");
    }
    return 0;
}

void RunRoads(const char* self)
{
    QTemporaryDir folder;
    // The files are written before the children start, so that no child's peak holds the writing.
    registryFile(kLines, folder.path());
    registryFile(kPrintLines, folder.path());
    wideFile(256, 1000, folder.path());
    shortFile(kShortLines, folder.path());
    oneLetterFile(kLetterLines, folder.path());
    boundFile(kBoundLines, folder.path());
    std::printf("\nThe roads from the preview, each in a fresh process:\n");
    std::fflush(stdout);
    for (const char* road : {"letters", "letters-preview", "bound-preview", "editor", "sort", "sort-short", "print", "wide-editor",
                             "wide-fit"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QString::fromLocal8Bit(self), {QString::fromLatin1(kRoad), QString::fromLatin1(road), folder.path()});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            std::printf("%s: the road failed\n", road);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], kRoad) == 0) {
        QApplication app(argc, argv);
        return RunRoad(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (gFloor > 0)
        std::printf("registry preview / read-and-split floor: %.2fx (%.1f ms / %.1f ms)\n", gPreview / gFloor,
                    gPreview * 1e3, gFloor * 1e3);
    const double fileSize = double(QFileInfo(registryFile()).size());
    if (fileSize > 0)
        std::printf("registry preview holds %.2fx the file (%.1f MB of %.1f MB)\n", gHeld / fileSize, gHeld / 1e6,
                    fileSize / 1e6);
    RunRoads(argv[0]);
    benchmark::Shutdown();
    return 0;
}
