// The registry sort (a title click in the preview of an opened registry, behind the wait window from
// TFmPreviewFiles::SortWaitRows lines on, ordered on a worker) against the floor of a plain std::sort of the same
// lines: a 22 MB registry of 200,000 lines x 10 fields by its out-of-order first column, and 1,880,000 short lines.
// Both alternate in one loop; prints the best time of each, their ratio, and the sort's peak over what the open
// preview held against the file.
#include "BenchFiles.h"
#include "BenchLoop.h"
#include "PeakMemory.h"

#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordingMessageService.h"
#include "settlement/registry/FmRegPreviewFiles.h"
#include "settlement/registry/RegistryTableModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

QString gFolder;


struct TCase
{
    const char* name;
    QString file;
    std::unique_ptr<TFmPreviewFiles> preview;
    QByteArrayList lines;   // the floor's: the file's data lines
    double program = 0, floor = 0, peakAdded = 0, held = 0;
};

TCase gCases[2];

bool Open(TCase& c)
{
    if (c.preview)
        return true;
    c.preview = std::make_unique<TFmPreviewFiles>(c.file, QStringLiteral("15.01.2024"), QStringLiteral("Реестр"));
    QString reason;
    if (!c.preview->Load(reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return false;
    }
    QFile f(c.file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    c.lines = f.readAll().split('\n');
    c.lines.removeFirst();
    if (!c.lines.isEmpty() && c.lines.last().isEmpty())
        c.lines.removeLast();
    return true;
}

void BM_Sort(benchmark::State& state)
{
    TCase& c = gCases[state.range(0)];
    if (!Open(c)) {
        state.SkipWithError("the registry did not open");
        return;
    }
    bool measured = false;
    const auto program = [&] {
        const bench::PeakOver peak;
        const auto t0 = std::chrono::steady_clock::now();
        c.preview->TitleClick(0);
        const double s = bench::Seconds(t0);
        if (!measured) {
            measured = true;
            c.peakAdded = double(peak.Added());
            c.held = double(peak.Before());
        }
        return s;
    };
    const auto floor = [&] {
        QByteArrayList lines = c.lines;
        lines.detach();
        const auto t0 = std::chrono::steady_clock::now();
        std::sort(lines.begin(), lines.end());
        benchmark::DoNotOptimize(lines);
        return bench::Seconds(t0);
    };
    const bench::TAgainstFloor best = bench::BestAgainstFloor(state, "sort", program, floor);
    c.program = best.program;
    c.floor = best.floor;
}

BENCHMARK(BM_Sort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The service object without a session, for its wait window.
    QTemporaryDir program, appData, out;
    bench::InitProgramFolders(program.path(), appData.path());
    TdmApi api;
    gFolder = out.path();
    gCases[0].name = "200,000 lines x 10 fields";
    gCases[0].file = bench::WideRegistryFile(200000, gFolder);
    gCases[1].name = "1,880,000 short lines";
    gCases[1].file = bench::ShortRegistryFile(1880000, gFolder);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const TCase& c : gCases) {
        if (c.floor <= 0)
            continue;
        const double size = double(QFileInfo(c.file).size());
        std::printf("registry sort, %s: %.2fx the plain std::sort of its lines (%.1f ms / %.1f ms); "
                    "peak %.1f MB over the open preview's %.1f MB, %.2f x the file's %.1f MB\n",
                    c.name, c.program / c.floor, c.program * 1e3, c.floor * 1e3, c.peakAdded / 1e6, c.held / 1e6,
                    c.peakAdded / size, size / 1e6);
    }
    for (TCase& c : gCases)
        c.preview.reset();
    return 0;
}
