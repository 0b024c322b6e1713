// The financial statistics' own work on a 100,000-row answer, side by side with the grid's cases
// (bench/grid_fill.cpp) on the same table: the totals pass against the copy into the grid table,
// the first paint with the status colours against the plain first paint; and the peak resident
// memory of fetch, copy and first paint against the answer's bytes, the answer fetched packed
// through the channel from the stand-in with the request log on (as a user meets it), with it off,
// and built in memory without a fetch. The memory cases run the stages in a fresh process of this
// program (--memory-stages), so the other cases and the stand-in do not raise the peak they read.
#include "AnswerGenerator.h"
#include "GridBenchSupport.h"
#include "PeakMemory.h"

#include "core/ThreadLog.h"
#include "core/answers/AnswerParser.h"
#include "core/answers/GridTableCopy.h"
#include "core/answers/HybridArray.h"
#include "core/channel/CMD.h"
#include "operations/finstat/OperationListKit.h"
#include "platform/grid/Grid.h"
#include "tests/standin/StandinServer.h"
#include "tests/standin/TestCertificates.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const kMemoryStages = "--memory-stages";
const QString kOutput = QStringLiteral("Расход");
const QString kInput = QStringLiteral("Приход");
constexpr TColor kYellow = 0x00C4FFFF, kGreen = 0x00C4FFC4, kRed = 0x009797FF;
// The user's own row colours: one row in a hundred.
constexpr int kRecoloured = bench::kAnswerRows / 100;

std::string Transact(int row) { return std::to_string(1000000000000000LL + row); }

// The list's own columns first, the mixed cells of the generator after them.
const std::vector<bench::TOwnColumn>& FinColumns()
{
    static const std::vector<bench::TOwnColumn> columns = {
        {"transact", "str", Transact},
        {"done", "int",
         [](int r) {
             static const char* const codes[] = {"1", "1", "1", "0", "2", "1", "-1", "3", "1", "-3"};
             return std::string(codes[r % 10]);
         }},
        {"typelocal", "str", [](int r) { return std::string(r % 3 == 2 ? "Приход" : "Расход"); }},
        {"sum", "decimal", [](int r) { return std::to_string(r % 5000 + 1) + "." + std::to_string(10 + r % 90); }},
        {"dcomiss", "decimal", [](int r) { return std::to_string(r % 50) + ".50"; }},
        {"pcomiss", "decimal", [](int r) { return std::to_string(r % 20) + ".25"; }},
        {"itogo", "decimal", [](int r) { return std::to_string(r % 5000 + 30) + "." + std::to_string(10 + r % 90); }},
    };
    return columns;
}

const QByteArray& answer()
{
    static const QByteArray bytes =
        QByteArray::fromStdString(bench::MakeAnswer(bench::kAnswerRows, bench::kAnswerCols, {}, FinColumns()));
    return bytes;
}

IResultCMDPtr parse(const QByteArray& bytes)
{
    IResultCMDPtr res;
    QString err;
    if (!ParseXML("getlist_finoperation", nullptr, "semtra/statistics.py", bytes, res, err))
        return nullptr;
    return res;
}

IDataSetPtr parsed()
{
    static IResultCMDPtr res = parse(answer());
    return res ? res->GetDefaultTable() : nullptr;
}

TMemTable& copied()
{
    static TMemTable table;
    return bench::CopiedOnce(table, parsed());
}

IHybridArrayPtr overrides()
{
    static IHybridArrayPtr map = [] {
        IHybridArrayPtr m = CreateHybridArray();
        for (int i = 0; i < kRecoloured; ++i)
            m->SetItems(OperationList::TDoneColors::BuildTransactName(QString::fromStdString(Transact(i * 100))),
                        QString::number(0x00FFC0C0 + i % 64));
        return m;
    }();
    return map;
}

// The grid as grid_fill's first paint sets it up; the status colours on top when asked.
void showUntilPainted(TGrid& grid, TMemTable& table, bool doneColors)
{
    grid.resize(1280, 800);
    grid.SetTable(&table);
    grid.SetFooterVisible(true);
    // A sum footer over a decimal column, as grid_fill's table has one at field 2.
    grid.SetFooter(table.FindField(QStringLiteral("sum")), TFooterKind::Sum);
    if (doneColors)
        OperationList::InstallDoneColors(grid, OperationList::TDoneColors(kYellow, kGreen, kRed),
                                         [] { return overrides(); });
    bench::ShowUntilPainted(grid);
}

double gCopy = 0, gTotals = 0, gPaint = 0, gColorPaint = 0;

void BM_CopyTo(benchmark::State& state)
{
    gCopy = bench::BestOwnedCopy(state, parsed(), bench::kAnswerRows);
}

void BM_FinTotals(benchmark::State& state)
{
    const TMemTable& table = copied();
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const OperationList::TFinTotals totals = OperationList::ComputeFinTotals(table, kOutput, kInput);
        best = std::min(best, bench::Seconds(t0));
        if (totals.MissingTypeLocal || totals.Unreadable != 0 || totals.Sum.Successful == Currency())
            state.SkipWithError("the totals summed nothing");
        benchmark::DoNotOptimize(totals);
    }
    gTotals = best;
}

void firstPaint(benchmark::State& state, bool doneColors, double& out)
{
    TMemTable& table = copied();
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TGrid grid;
        showUntilPainted(grid, table, doneColors);
        best = std::min(best, bench::Seconds(t0));
        state.PauseTiming();
        grid.hide();
        state.ResumeTiming();
    }
    out = best;
}

void BM_FirstPaint(benchmark::State& state) { firstPaint(state, false, gPaint); }
void BM_FirstPaintDoneColors(benchmark::State& state) { firstPaint(state, true, gColorPaint); }

// ---- Peak memory ----------------------------------------------------------------------------------

// From /proc (VmHWM, VmRSS): unlike ru_maxrss they do not carry the peak of the process that started this one.
long peakKb() { return long(bench::PeakBytes() / 1024); }
long residentKb() { return long(bench::ResidentBytes() / 1024); }
using bench::ResetPeak;

// How the fresh process gets the answer.
enum class TFetch { Channel, ChannelWithoutLog, InMemory, InMemoryMillion };

// The stand-in the fetching cases ask, in this process so that its own buffers are not counted.
struct TStandin
{
    standin::TestCertificates certs;
    standin::Server server{certs};
    QByteArray packed;
    bool init()
    {
        if (!certs.isValid() || !server.start())
            return false;
        server.addUser(QStringLiteral("bench"), QStringLiteral("secret"));
        packed = standin::zlibCompress(answer(), 15 + 16);
        return true;
    }
};

TStandin* standinServer()
{
    static TStandin* server = [] {
        auto* s = new TStandin;
        return s->init() ? s : nullptr;
    }();
    return server;
}

// In the fresh process: fetches the answer (through the channel with gzip from the stand-in at `address`, with or
// without the request log, as a list does; or builds its bytes in memory, as a fetch would hand them over), copies it
// into the grid table and paints the grid once, keeping what the list keeps (the answer object and the copy).
// Prints "<answer bytes built in memory, or 0> <start> <after fetch> <after copy> <after paint> <resident at the end>" in KiB.
int runMemoryStages(TFetch fetch, const QString& address, const QString& certFolder, const QString& clientCert)
{
    QTemporaryDir logDir;
    std::unique_ptr<TThreadLog> log;
    ICMDPtr channel;
    const bool inMemory = fetch == TFetch::InMemory || fetch == TFetch::InMemoryMillion;
    if (!inMemory) {
        if (fetch == TFetch::Channel)
            log = std::make_unique<TThreadLog>(QDir(logDir.path()).filePath(QStringLiteral("Brevanto.log")));
        TCMDOptions options;
        options.ProgramFolder = certFolder;
        channel = CreateCMD(address, log.get(), QStringLiteral("global"), clientCert, QStringLiteral("bench"),
                            QStringLiteral("secret"), true, {}, QStringLiteral("1.1"), options);
    }
    ResetPeak();
    const long start = residentKb();
    IResultCMDPtr res;
    qint64 bytes = 0;
    if (channel) {
        QString err;
        if (!channel->SendCMD(QStringLiteral("getlist_finoperation"), QStringLiteral("semtra/statistics.py"), nullptr,
                              1, 0, res, err, channel->GetExtTransact(), nullptr, true, false, false)) {
            std::fprintf(stderr, "fetch failed: %s\n", qPrintable(err));
            return 3;
        }
        if (log)
            log->Flush();
    } else {
        // Ten times the rows: the road's peak stays the same multiple of the answer at any size.
        const int rows = fetch == TFetch::InMemoryMillion ? 10 * bench::kAnswerRows : bench::kAnswerRows;
        const std::string text = bench::MakeAnswer(rows, bench::kAnswerCols, {}, FinColumns());
        // Over the generated text itself: a copy would double the bytes before the parse begins.
        const QByteArray answerBytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        bytes = answerBytes.size();
        res = parse(answerBytes);
    }
    const long afterFetch = peakKb();
    if (!res)
        return 3;
    TMemTable table;
    QString err;
    if (!CopyTo(res->GetDefaultTable(), table, nullptr, err))
        return 4;
    const long afterCopy = peakKb();
    TGrid grid;
    showUntilPainted(grid, table, true);
    const long afterPaint = peakKb();
    const long held = residentKb();
    std::printf("%lld %ld %ld %ld %ld %ld\n", static_cast<long long>(bytes), start, afterFetch, afterCopy, afterPaint,
                held);
    return 0;
}

struct TPeak
{
    double answerMB = 0, peakMB = 0, fetchMB = 0, fetchX = 0, copyX = 0, peakX = 0;
};
TPeak gPeak[4];

void BM_PeakMemory(benchmark::State& state, TFetch fetch)
{
    TStandin* standin = standinServer();
    if (!standin) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    long long wire = 0;
    long start = 0, afterFetch = 0, afterCopy = 0, afterPaint = 0, held = 0;
    for (auto _ : state) {
        standin->server.script(QStringLiteral("getlist_finoperation"),
                               {standin::Step::raw(standin->packed, {{"Content-Encoding", "gzip"}})});
        const char* mode = fetch == TFetch::Channel             ? "log"
                           : fetch == TFetch::ChannelWithoutLog ? "nolog"
                           : fetch == TFetch::InMemoryMillion   ? "memory1m"
                                                                : "memory";
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(kMemoryStages), QLatin1String(mode), standin->server.address(),
                     standin->certs.folder(), standin->certs.clientCertFile()});
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the memory stages failed");
            return;
        }
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %ld %ld %ld %ld %ld", &wire, &start,
                        &afterFetch, &afterCopy, &afterPaint, &held) != 6 ||
            wire < 0) {
            state.SkipWithError("the memory stages printed no figures");
            return;
        }
    }
    // Against the answer's own bytes, also when the wire carried them packed; one built in memory has its size told.
    const bool inMemory = fetch == TFetch::InMemory || fetch == TFetch::InMemoryMillion;
    const double answerBytes = inMemory ? double(wire) : double(answer().size());
    const double answerKb = answerBytes / 1024.0;
    state.counters["answer_MB"] = answerBytes / 1e6;
    state.counters["packed_MB"] = inMemory ? 0.0 : double(standin->packed.size()) / 1e6;
    state.counters["peak_MB"] = double(afterPaint - start) * 1024.0 / 1e6;
    state.counters["fetch_x"] = double(afterFetch - start) / answerKb;
    state.counters["copy_x"] = double(afterCopy - start) / answerKb;
    state.counters["peak_x"] = double(afterPaint - start) / answerKb;
    // What stays: the answer object and the grid table.
    state.counters["held_x"] = double(held - start) / answerKb;
    TPeak& p = gPeak[int(fetch)];
    p.answerMB = state.counters["answer_MB"];
    p.peakMB = state.counters["peak_MB"];
    p.fetchMB = double(afterFetch - start) * 1024.0 / 1e6;
    p.fetchX = state.counters["fetch_x"];
    p.copyX = state.counters["copy_x"];
    p.peakX = state.counters["peak_x"];
}

BENCHMARK_CAPTURE(BM_PeakMemory, FetchedWithLog, TFetch::Channel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakMemory, FetchedWithoutLog, TFetch::ChannelWithoutLog)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakMemory, InMemory, TFetch::InMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakMemory, InMemoryMillionRows, TFetch::InMemoryMillion)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_CopyTo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FinTotals)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FirstPaintDoneColors)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], kMemoryStages) == 0) {
        const QString mode = QString::fromLatin1(argv[2]);
        const TFetch fetch = mode == QLatin1String("log")     ? TFetch::Channel
                             : mode == QLatin1String("nolog") ? TFetch::ChannelWithoutLog
                             : mode == QLatin1String("memory1m") ? TFetch::InMemoryMillion
                                                              : TFetch::InMemory;
        return runMemoryStages(fetch, QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                               QString::fromLocal8Bit(argv[5]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gCopy > 0 && gTotals > 0)
        std::printf("totals / CopyTo:            %6.3f (%.1f ms / %.1f ms, goal <= 0.25)\n", gTotals / gCopy,
                    gTotals * 1e3, gCopy * 1e3);
    if (gPaint > 0 && gColorPaint > 0)
        std::printf("coloured / plain first paint: %4.2f (%.1f ms / %.1f ms, goal <= 1.3)\n", gColorPaint / gPaint,
                    gColorPaint * 1e3, gPaint * 1e3);
    static const char* const kFetchNames[] = {"fetched through the channel, log on", "fetched, log off",
                                              "built in memory, no fetch", "1,000,000 rows built in memory"};
    for (int i = 0; i < 4; ++i)
        if (gPeak[i].peakX > 0)
            std::printf("peak memory / answer bytes, %s: %4.2f (%.1f MB over %.1f MB; fetch %.2f, copy %.2f%s)\n",
                        kFetchNames[i], gPeak[i].peakX, gPeak[i].peakMB, gPeak[i].answerMB, gPeak[i].fetchX,
                        gPeak[i].copyX, i == 0 || i == 3 ? "; goal <= 3" : "");
    if (gPeak[0].fetchMB > 0 && gPeak[1].fetchMB > 0)
        std::printf("fetch peak, log on / log off:  %4.2f (%.1f MB / %.1f MB, goal <= 1.15)\n",
                    gPeak[0].fetchMB / gPeak[1].fetchMB, gPeak[0].fetchMB, gPeak[1].fetchMB);
    return 0;
}
