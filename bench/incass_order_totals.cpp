// The incassation order list's totals, recomputed over the marked rows at every change of the marking: marking
// all of 20,000 orders at once and toggling one row, each against copying the 20,000-row answer into the grid
// table (floor: each recomputation within a twentieth of the copy). Prints the ratios.
#include "AnswerGenerator.h"
#include "GridBenchSupport.h"

#include "core/answers/AnswerParser.h"
#include "network/incass/Incass2OrderList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kRows = 20000;

std::string Code(int r) { return std::to_string(100000 + r); }
std::string Status(int r) { static const char* s[] = {"10", "15", "20", "30", "35", "40", "45", "50", "60"}; return s[r % 9]; }
std::string Special(int r) { return r % 4 == 0 ? "1" : "0"; }
std::string Amount(int r) { return std::to_string(1000 * (1 + r % 500)) + ".50"; }
std::string Comment(int r) { return "Кассет " + std::to_string(r % 6) + " по " + std::to_string(r % 100); }

const IDataSetPtr& Answer()
{
    static const IDataSetPtr t = [] {
        const std::vector<bench::TOwnColumn> own{{"code", "int", Code},         {"status", "int", Status},
                                                 {"special_loading", "int", Special}, {"full_amount", "str", Amount},
                                                 {"comment", "str", Comment}};
        IResultCMDPtr res;
        QString err;
        if (!ParseXML("getlist_incass_atm_orders", nullptr, "semtra/incass.py",
                      QByteArray::fromStdString(bench::MakeAnswer(kRows, int(own.size()), {}, own)), res, err))
            return IDataSetPtr();
        return res->GetDefaultTable();
    }();
    return t;
}

double gCopy = 0, gAll = 0, gToggle = 0;

void BM_CopyTo(benchmark::State& state)
{
    gCopy = bench::BestOwnedCopy(state, Answer(), kRows);
}

void BM_MarkAll(benchmark::State& state)
{
    static TMemTable table;
    bench::CopiedOnce(table, Answer());
    const std::vector<TIncassRowFigure> figures = IncassRowFigures(table);
    double best = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        table.SetAllMarked(false);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        table.SetAllMarked(true);
        const TIncassOrderTotals t = IncassOrderTotals(table, figures);
        if (t.Marked != kRows)
            state.SkipWithError("wrong marked count");
        benchmark::DoNotOptimize(t.AllAmount);
        best = std::min(best, bench::Seconds(t0));
    }
    gAll = best;
}

// The figures of the rows are read once per fill (as the screen does after a fetch), outside the timing.

// One row toggled with all the others marked: the recomputation still walks every marked row.
void BM_ToggleOne(benchmark::State& state)
{
    static TMemTable table;
    bench::CopiedOnce(table, Answer());
    table.SetAllMarked(true);
    const std::vector<TIncassRowFigure> figures = IncassRowFigures(table);
    double best = 1e9;
    bool on = false;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        table.SetMarked(kRows / 2, on);
        const TIncassOrderTotals t = IncassOrderTotals(table, figures);
        benchmark::DoNotOptimize(t.AllAmount);
        best = std::min(best, bench::Seconds(t0));
        on = !on;
    }
    gToggle = best;
}

BENCHMARK(BM_CopyTo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MarkAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ToggleOne)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, [] {
        if (gCopy > 0 && gAll > 0 && gToggle > 0) {
            std::printf("orders: %d rows (best run of each)\n", kRows);
            std::printf("CopyTo of %d rows:        %8.2f ms\n", kRows, gCopy * 1e3);
            std::printf("mark all + totals:          %8.2f ms\n", gAll * 1e3);
            std::printf("toggle one + totals:        %8.2f ms\n", gToggle * 1e3);
            std::printf("mark all / copy:   %.3f (goal <= 0.05)\n", gAll / gCopy);
            std::printf("toggle one / copy: %.3f (goal <= 0.05)\n", gToggle / gCopy);
        }
    });
}
