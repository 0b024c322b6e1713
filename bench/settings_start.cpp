// The program's start with a settings file of valid lines just under the largest one it reads (16 MB) against the
// start with the settings a first start writes: each start runs in a fresh process of this program, alternately,
// and times TApplicationStart::Start() and reads the memory it held at its peak over what the process held
// before it. Prints the medians, the large start's extra time and its extra peak against the file's size, and the
// goals (within 1 s of the small start; no more than 3× the file).
#include "bench/PeakMemory.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/mainwindow/ApplicationStart.h"
#include "tests/support/ServiceFixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A child's start: prints its milliseconds and the bytes its peak held over what was held before it, or, with
// `prepare`, the settings file a first start wrote.
int RunChild(const QString& program, const QString& appData, bool prepare)
{
    ui::setMessageService(std::make_shared<ui::RecordingMessageService>());
    const long long before = bench::ResidentBytes();
    bench::ResetPeak();
    QElapsedTimer t;
    t.start();
    TApplicationStart start(program, appData);
    if (!start.Start())
        return 2;
    const double ms = t.nsecsElapsed() / 1e6;
    const long long peak = bench::PeakBytes() - before;
    if (prepare)
        std::printf("%s\n", qPrintable(dmApi->ConfigKRV->ConfigFileName));
    else
        std::printf("%.3f %lld\n", ms, peak);
    std::fflush(stdout);
    return 0;
}

struct TRun
{
    double Ms = -1;
    long long Peak = 0;
};

QString RunInChild(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

TRun StartInChild(const QString& program, const QString& appData)
{
    const QStringList parts = RunInChild({QStringLiteral("--start"), program, appData}).split(u' ');
    TRun run;
    if (parts.size() == 2) {
        run.Ms = parts[0].toDouble();
        run.Peak = parts[1].toLongLong();
    }
    return run;
}

// Sections and keys of valid lines, appended until the file is just under the largest settings file read.
qint64 GrowSettings(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::Append))
        return -1;
    const qint64 goal = TIniFile::MaxFileBytes - 64 * 1024;
    qint64 size = f.size();
    for (int section = 0; size < goal; ++section) {
        QByteArray block = "\n[Extra" + QByteArray::number(section) + "]\n";
        for (int key = 0; key < 1000 && size + block.size() < goal; ++key)
            block += "Key" + QByteArray::number(key) + "=value of the key number " + QByteArray::number(key) + "\n";
        f.write(block);
        size += block.size();
    }
    return f.size();
}

struct TSetup
{
    QTemporaryDir Program, Small, Large;
    qint64 LargeBytes = -1;
    bool Ready = false;

    TSetup()
    {
        testsupport::SeedLanguageFiles(Program.filePath(QStringLiteral("Template/LANG")));
        const QString program = Program.path() + u'/';
        const QString smallFile = RunInChild({QStringLiteral("--prepare"), program, Small.path()});
        const QString largeFile = RunInChild({QStringLiteral("--prepare"), program, Large.path()});
        if (smallFile.isEmpty() || largeFile.isEmpty())
            return;
        LargeBytes = GrowSettings(largeFile);
        Ready = LargeBytes > 0;
    }
};

std::vector<TRun> gSmall, gLarge;
qint64 gLargeBytes = 0;

void BM_StartSmallAndLargeSettings(benchmark::State& state)
{
    static TSetup setup;
    if (!setup.Ready) {
        state.SkipWithError("the settings could not be prepared");
        return;
    }
    gLargeBytes = setup.LargeBytes;
    const QString program = setup.Program.path() + u'/';
    for (auto _ : state) {
        const TRun small = StartInChild(program, setup.Small.path());
        const TRun large = StartInChild(program, setup.Large.path());
        if (small.Ms < 0 || large.Ms < 0) {
            state.SkipWithError("a start failed");
            return;
        }
        gSmall.push_back(small);
        gLarge.push_back(large);
        state.SetIterationTime((small.Ms + large.Ms) / 1e3);
    }
}

BENCHMARK(BM_StartSmallAndLargeSettings)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

template <typename Get> double Median(const std::vector<TRun>& runs, Get get)
{
    std::vector<double> v;
    for (const TRun& r : runs)
        v.push_back(get(r));
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && (std::strcmp(argv[1], "--start") == 0 || std::strcmp(argv[1], "--prepare") == 0)) {
        QApplication app(argc, argv);
        return RunChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        std::strcmp(argv[1], "--prepare") == 0);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gSmall.empty() && gSmall.size() == gLarge.size()) {
        const auto ms = [](const TRun& r) { return r.Ms; };
        const auto peak = [](const TRun& r) { return double(r.Peak); };
        const double extraMs = Median(gLarge, ms) - Median(gSmall, ms);
        const double extraPeak = Median(gLarge, peak) - Median(gSmall, peak);
        std::printf("%zu alternated starts of each, each in a fresh process\n", gSmall.size());
        std::printf("settings of a first start:  median %8.2f ms, peak %8.2f MB over what was held before\n",
                    Median(gSmall, ms), Median(gSmall, peak) / 1e6);
        std::printf("settings of %.2f MB:        median %8.2f ms, peak %8.2f MB over what was held before\n",
                    gLargeBytes / 1e6, Median(gLarge, ms), Median(gLarge, peak) / 1e6);
        std::printf("the large start's extra time: %.0f ms (goal <= 1000)\n", extraMs);
        std::printf("the large start's extra peak / the file: %.2f (goal <= 3)\n", extraPeak / double(gLargeBytes));
    }
    return 0;
}
