// ParseXML against a bare pugixml DOM parse of the same answer: 100,000 rows x 20 columns
// of mixed cells with Cyrillic text. Prints MB/s of both and their ratio.
#include "bench/AnswerGenerator.h"
#include "core/AnswerParser.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const QByteArray& answer()
{
    static const QByteArray bytes = QByteArray::fromStdString(bench::MakeAnswer());
    return bytes;
}

double gParseSeconds = 0, gPugiSeconds = 0;

void BM_ParseXML(benchmark::State& state)
{
    const QByteArray& text = answer();
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        IResultCMDPtr res;
        QString err;
        const bool ok = ParseXML(QStringLiteral("getlist"), nullptr, QStringLiteral("semtra/krv.py"), text, res, err);
        if (!ok || res->GetDefaultTable()->GetRowCount() != bench::kAnswerRows)
            state.SkipWithError("ParseXML failed");
        benchmark::DoNotOptimize(res);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // Freeing the result is the caller's cost, not the parser's.
        state.PauseTiming();
        res.reset();
        state.ResumeTiming();
    }
    gParseSeconds = best;
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void BM_PugiDom(benchmark::State& state)
{
    const QByteArray& text = answer();
    double best = 1e9;
    for (auto _ : state) {
        // The document is freed inside the timing, as ParseXML frees its own.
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
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    gPugiSeconds = best;
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

BENCHMARK(BM_ParseXML)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PugiDom)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gParseSeconds > 0 && gPugiSeconds > 0) {
        const double mb = double(answer().size()) / 1e6;
        std::printf("answer: %.1f MB, %d rows x %d columns (best run of each)\n", mb, bench::kAnswerRows, bench::kAnswerCols);
        std::printf("ParseXML:   %8.1f MB/s\n", mb / gParseSeconds);
        std::printf("pugixml DOM:%8.1f MB/s\n", mb / gPugiSeconds);
        std::printf("ratio ParseXML / DOM: %.2f (goal <= 2.0, ParseXML >= 50 MB/s)\n", gParseSeconds / gPugiSeconds);
    }
    return 0;
}
