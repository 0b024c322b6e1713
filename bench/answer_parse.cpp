// ParseXML against a bare pugixml DOM parse of the same answer: 100,000 rows x 20 columns
// of mixed cells with Cyrillic text. Prints MB/s of both and their ratio.
#include "bench/AnswerGenerator.h"
#include "core/answers/AnswerParser.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

const QByteArray& answer()
{
    static const QByteArray bytes = QByteArray::fromStdString(bench::MakeAnswer());
    return bytes;
}

double gParseSeconds = 0, gPugiSeconds = 0;

// One ParseXML run; the result is freed outside the timing (freeing it is the caller's cost).
double TimeParseXML(benchmark::State& state, const QByteArray& text)
{
    const auto t0 = std::chrono::steady_clock::now();
    IResultCMDPtr res;
    QString err;
    const bool ok = ParseXML(QStringLiteral("getlist"), nullptr, QStringLiteral("semtra/krv.py"), text, res, err);
    if (!ok || res->GetDefaultTable()->GetRowCount() != bench::kAnswerRows)
        state.SkipWithError("ParseXML failed");
    benchmark::DoNotOptimize(res);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    res.reset();
    return s;
}

// One bare DOM parse; the document is freed inside the timing, as ParseXML frees its own.
double TimePugiDom(benchmark::State& state, const QByteArray& text)
{
    const auto t0 = std::chrono::steady_clock::now();
    {
        pugi::xml_document doc;
        const auto r = doc.load_buffer(text.constData(), size_t(text.size()),
                                       pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                           pugi::parse_pi,
                                       pugi::encoding_utf8);
        if (!r)
            state.SkipWithError("pugixml failed");
        benchmark::DoNotOptimize(doc);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both parses alternate in one loop so each meets the same heap and page-fault state; the ratio
// is taken from the best run of each here. Timing one alone after the other favours whichever
// runs first on a fresh heap.
void BM_Alternating(benchmark::State& state)
{
    const QByteArray& text = answer();
    double bestParse = 1e9, bestPugi = 1e9;
    bool parseFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        double p = 0, d = 0;
        // The order flips each round, so neither always follows the other's free.
        if (parseFirst) {
            p = TimeParseXML(state, text);
            d = TimePugiDom(state, text);
        } else {
            d = TimePugiDom(state, text);
            p = TimeParseXML(state, text);
        }
        parseFirst = !parseFirst;
        state.ResumeTiming();
        bestParse = std::min(bestParse, p);
        bestPugi = std::min(bestPugi, d);
        state.SetIterationTime(p + d);
    }
    gParseSeconds = bestParse;
    gPugiSeconds = bestPugi;
    state.counters["ParseXML_ms"] = bestParse * 1e3;
    state.counters["DOM_ms"] = bestPugi * 1e3;
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void BM_ParseXML(benchmark::State& state)
{
    const QByteArray& text = answer();
    double best = 1e9;
    for (auto _ : state) {
        const double s = TimeParseXML(state, text);
        best = std::min(best, s);
        state.SetIterationTime(s);
    }
    state.counters["best_ms"] = best * 1e3;
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void BM_PugiDom(benchmark::State& state)
{
    const QByteArray& text = answer();
    double best = 1e9;
    for (auto _ : state) {
        const double s = TimePugiDom(state, text);
        best = std::min(best, s);
        state.SetIterationTime(s);
    }
    state.counters["best_ms"] = best * 1e3;
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

BENCHMARK(BM_Alternating)->Unit(benchmark::kMillisecond)->MinTime(6.0)->UseManualTime();
BENCHMARK(BM_ParseXML)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
BENCHMARK(BM_PugiDom)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gParseSeconds > 0 && gPugiSeconds > 0) {
        const double mb = double(answer().size()) / 1e6;
        std::printf("answer: %.1f MB, %d rows x %d columns (best run of each, alternated)\n", mb, bench::kAnswerRows, bench::kAnswerCols);
        std::printf("ParseXML:   %8.1f MB/s\n", mb / gParseSeconds);
        std::printf("pugixml DOM:%8.1f MB/s\n", mb / gPugiSeconds);
        std::printf("ratio ParseXML / DOM: %.2f (goal <= 0.5, ParseXML >= 400 MB/s)\n", gParseSeconds / gPugiSeconds);
    }
    return 0;
}
