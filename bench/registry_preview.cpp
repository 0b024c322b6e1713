// The preview's reading of a registry text file (the file read, its lines found and checked against the
// columns) against the floor of reading the same file and splitting its lines: 200,000 lines x 10 fields. Both
// alternate in one loop; prints the best time of each and their ratio, and what the preview's table holds
// against the file's size.
#include "settlement/registry/RegistryText.h"

#include <benchmark/benchmark.h>

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kLines = 200000;

const QString& registryFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = QDir(dir.path()).filePath(QStringLiteral("registry.csv"));
        QByteArray text = "account\tpayer\tsum\tdate\tpurpose\tcode\trate\tnote\tbranch\tsign\r\n";
        text.reserve(kLines * 110);
        const QByteArray payer = QByteArray::fromHex("c8e2e0edeee220c82ec82e");   // "Иванов И.И." in 1251
        for (int i = 0; i < kLines; ++i) {
            text += "408178100000" + QByteArray::number(10000000 + i) + '\t' + payer + '\t'
                    + QByteArray::number(i % 100000) + '.' + QByteArray::number(10 + i % 90) + "\t2024-01-15\t"
                    + "'Оплата\tуслуг'\t" + QByteArray::number(i % 977) + "\t1.2.3\tнет\t" + QByteArray::number(i % 12)
                    + "\tOK\r\n";
        }
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return p;
    }();
    return path;
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
    const double seconds = Seconds(t0);   // taken before the table is released, as the floor is before its lines are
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
    return Seconds(t0);
}

double gPreview = 0, gFloor = 0;

void BM_PreviewAgainstFloor(benchmark::State& state)
{
    double bestPreview = 1e9, bestFloor = 1e9;
    for (auto _ : state) {
        const double p = TimePreview(state);
        const double f = TimeFloor(state);
        bestPreview = std::min(bestPreview, p);
        bestFloor = std::min(bestFloor, f);
        state.SetIterationTime(p + f);
    }
    gPreview = bestPreview;
    gFloor = bestFloor;
    state.counters["preview_ms"] = bestPreview * 1e3;
    state.counters["floor_ms"] = bestFloor * 1e3;
}

BENCHMARK(BM_PreviewAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (gFloor > 0)
        std::printf("registry preview / read-and-split floor: %.2fx (%.1f ms / %.1f ms)\n", gPreview / gFloor,
                    gPreview * 1e3, gFloor * 1e3);
    const double fileSize = double(QFileInfo(registryFile()).size());
    if (fileSize > 0)
        std::printf("registry preview holds %.2fx the file (%.1f MB of %.1f MB)\n", gHeld / fileSize, gHeld / 1e6,
                    fileSize / 1e6);
    benchmark::Shutdown();
    return 0;
}
