// The financial statistics' own work on a 100,000-row answer, side by side with the grid's cases
// (bench/grid_fill.cpp) on the same table: the totals pass against the copy into the grid table,
// the first paint with the status colours against the plain first paint; and the peak resident
// memory of fetch, copy and first paint against the answer's bytes. The memory case runs the
// stages in a fresh process of this program (--memory-stages), so the other cases do not raise the
// peak it reads.
#include "AnswerGenerator.h"
#include "GridBenchSupport.h"

#include "core/AnswerParser.h"
#include "core/GridTableCopy.h"
#include "core/HybridArray.h"
#include "operations/finstat/OperationListKit.h"
#include "platform/grid/Grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTableView>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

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
double gAnswerMB = 0, gPeakMB = 0, gParseX = 0, gCopyX = 0, gPeakX = 0;

void BM_CopyTo(benchmark::State& state)
{
    gCopy = bench::BestCopyTo(state, parsed(), bench::kAnswerRows);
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

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The current resident size, for the start line the peak is read from.
long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return peakKb();
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : peakKb();
}

// In the fresh process: builds the answer (its bytes are what a fetch hands over), parses it, copies
// it into the grid table and paints the grid once, keeping what the list keeps (the answer object and
// the copy). Prints "<answer bytes> <inherited peak> <start> <after fetch> <after parse> <after copy>
// <after paint> <resident at the end>" in KiB.
int runMemoryStages()
{
    const long inherited = peakKb();
    const long start = residentKb();
    IResultCMDPtr res;
    long afterFetch = 0, afterParse = 0;
    qint64 bytes = 0;
    {
        const std::string text = bench::MakeAnswer(bench::kAnswerRows, bench::kAnswerCols, {}, FinColumns());
        // Over the generated text itself: a copy would double the bytes before the parse begins.
        const QByteArray answerBytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        bytes = answerBytes.size();
        afterFetch = peakKb();
        res = parse(answerBytes);
        afterParse = peakKb();
    }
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
    std::printf("%lld %ld %ld %ld %ld %ld %ld %ld\n", static_cast<long long>(bytes), inherited, start, afterFetch,
                afterParse, afterCopy, afterPaint, held);
    return 0;
}

// Linux keeps the peak of the process image a program was started from (the forked copy of this one)
// in the started program's ru_maxrss: the child is only clean while this process is still small, so
// the case runs first and before the timed cases build their answer.
void BM_PeakMemory(benchmark::State& state)
{
    long long bytes = 0;
    long inherited = 0, start = 0, afterFetch = 0, afterParse = 0, afterCopy = 0, afterPaint = 0, held = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kMemoryStages)});
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the memory stages failed");
            return;
        }
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %ld %ld %ld %ld %ld %ld %ld", &bytes,
                        &inherited, &start, &afterFetch, &afterParse, &afterCopy, &afterPaint, &held) != 8 ||
            bytes <= 0) {
            state.SkipWithError("the memory stages printed no figures");
            return;
        }
    }
    if (inherited > afterFetch) {
        state.SkipWithError("the stages started under this process's own peak: run this case first or alone");
        return;
    }
    const double answerKb = double(bytes) / 1024.0;
    state.counters["answer_MB"] = double(bytes) / 1e6;
    state.counters["peak_MB"] = double(afterPaint - start) * 1024.0 / 1e6;
    state.counters["fetch_x"] = double(afterFetch - start) / answerKb;
    state.counters["parse_x"] = double(afterParse - start) / answerKb;
    state.counters["copy_x"] = double(afterCopy - start) / answerKb;
    state.counters["peak_x"] = double(afterPaint - start) / answerKb;
    // What stays once the answer's bytes are gone: the answer object and the grid table.
    state.counters["held_x"] = double(held - start) / answerKb;
    gAnswerMB = state.counters["answer_MB"];
    gPeakMB = state.counters["peak_MB"];
    gParseX = state.counters["parse_x"];
    gCopyX = state.counters["copy_x"];
    gPeakX = state.counters["peak_x"];
}

BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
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
    if (argc == 2 && std::strcmp(argv[1], kMemoryStages) == 0)
        return runMemoryStages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gCopy > 0 && gTotals > 0)
        std::printf("totals / CopyTo:            %6.3f (%.1f ms / %.1f ms, goal <= 0.25)\n", gTotals / gCopy,
                    gTotals * 1e3, gCopy * 1e3);
    if (gPaint > 0 && gColorPaint > 0)
        std::printf("coloured / plain first paint: %4.2f (%.1f ms / %.1f ms, goal <= 1.3)\n", gColorPaint / gPaint,
                    gColorPaint * 1e3, gPaint * 1e3);
    if (gPeakX > 0)
        std::printf("peak memory / answer bytes:  %4.2f (%.1f MB over %.1f MB; parse %.2f, copy %.2f; goal <= 5)\n",
                    gPeakX, gPeakMB, gAnswerMB, gParseX, gCopyX);
    return 0;
}
