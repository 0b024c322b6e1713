// The road of a big list to the screen: the 100,000 x 20 answer parsed, copied into the
// grid's table and shown in a grid offscreen until its first paint; then a jump to the last
// row. Prints each stage and the ratio (copy + first paint) / parse.
#include "AnswerGenerator.h"
#include "GridBenchSupport.h"

#include "core/answers/AnswerParser.h"
#include "core/answers/GridTableCopy.h"
#include "platform/grid/Grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

const QByteArray& answer()
{
    static const QByteArray bytes = QByteArray::fromStdString(bench::MakeAnswer());
    return bytes;
}

IDataSetPtr parsed()
{
    static IResultCMDPtr res;
    if (!res) {
        QString err;
        ParseXML("getlist", nullptr, "semtra/krv.py", answer(), res, err);
    }
    return res ? res->GetDefaultTable() : nullptr;
}

TMemTable& copied()
{
    static TMemTable table;
    return bench::CopiedOnce(table, parsed());
}

double gParse = 0, gCopy = 0, gPaint = 0, gScroll = 0;

void BM_ParseXML(benchmark::State& state)
{
    double best = 1e9;
    for (auto _ : state) {
        IResultCMDPtr res;
        QString err;
        const auto t0 = std::chrono::steady_clock::now();
        if (!ParseXML("getlist", nullptr, "semtra/krv.py", answer(), res, err))
            state.SkipWithError("ParseXML failed");
        best = std::min(best, bench::Seconds(t0));
        state.PauseTiming();
        res.reset();
        state.ResumeTiming();
    }
    gParse = best;
}

void BM_CopyTo(benchmark::State& state)
{
    gCopy = bench::BestCopyTo(state, parsed(), bench::kAnswerRows);
}

void BM_FirstPaint(benchmark::State& state)
{
    gPaint = bench::BestFirstPaint(state, copied());
}

void BM_ScrollToLast(benchmark::State& state)
{
    TMemTable& table = copied();
    TGrid grid;
    grid.resize(1280, 800);
    grid.SetTable(&table);
    grid.show();
    QCoreApplication::processEvents();
    double best = 1e9;
    for (auto _ : state) {
        grid.View()->scrollToTop();
        grid.View()->viewport()->repaint();
        const auto t0 = std::chrono::steady_clock::now();
        grid.View()->scrollToBottom();
        grid.View()->viewport()->repaint();
        best = std::min(best, bench::Seconds(t0));
    }
    gScroll = best;
}

// The search panel looking for a text no row shows: every shown cell is formatted once.
void BM_SearchMiss(benchmark::State& state)
{
    TMemTable& table = copied();
    TGrid grid;
    grid.SetTable(&table);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.FindText(QStringLiteral("no such text"), false));
}

// The copy and first paint at a quarter, once and four times the answer's rows: the time per row stays the same.
double gSized[3] = {0, 0, 0};
constexpr int kSizes[3] = {bench::kAnswerRows / 4, bench::kAnswerRows, bench::kAnswerRows * 4};

void BM_CopyAndPaintAtSize(benchmark::State& state)
{
    const int size = int(state.range(0));
    IResultCMDPtr res;
    QString err;
    ParseXML("getlist", nullptr, "semtra/krv.py", QByteArray::fromStdString(bench::MakeAnswer(size)), res, err);
    if (!res) {
        state.SkipWithError("ParseXML failed");
        return;
    }
    const double best = bench::BestFillAndPaint(state, res->GetDefaultTable(), size);
    for (int k = 0; k < 3; ++k)
        if (kSizes[k] == size)
            gSized[k] = best;
}

BENCHMARK(BM_ParseXML)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CopyTo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ScrollToLast)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchMiss)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CopyAndPaintAtSize)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        if (gParse > 0 && gCopy > 0 && gPaint > 0) {
            std::printf("answer: %.1f MB, %d rows x %d columns (best run of each stage)\n", answer().size() / 1e6,
                        bench::kAnswerRows, bench::kAnswerCols);
            std::printf("ParseXML:          %8.1f ms\n", gParse * 1e3);
            std::printf("CopyTo:            %8.1f ms\n", gCopy * 1e3);
            std::printf("grid first paint:  %8.1f ms\n", gPaint * 1e3);
            std::printf("scroll to last row:%8.1f ms\n", gScroll * 1e3);
            std::printf("(copy + first paint) / parse: %.2f (goal <= 0.5)\n", (gCopy + gPaint) / gParse);
        }
        if (gSized[0] > 0 && gSized[1] > 0 && gSized[2] > 0) {
            // The paint is the same at any size: the rows added between the sizes show what a row costs.
            const auto perHundredThousand = [](int k) {
                return (gSized[k + 1] - gSized[k]) * 1e3 * bench::kAnswerRows / (kSizes[k + 1] - kSizes[k]);
            };
            std::printf("copy + first paint at %d / %d / %d rows: %.1f / %.1f / %.1f ms; per 100,000 rows added: "
                        "%.1f then %.1f ms\n",
                        kSizes[0], kSizes[1], kSizes[2], gSized[0] * 1e3, gSized[1] * 1e3, gSized[2] * 1e3,
                        perHundredThousand(0), perHundredThousand(1));
        }
    });
}
