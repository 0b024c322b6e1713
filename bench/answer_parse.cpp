// ParseXML against a bare pugixml DOM parse of the same answer: 100,000 rows x 20 columns
// of mixed cells with Cyrillic text. Prints MB/s of both and their ratio.
#include "core/AnswerParser.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 20;

std::string makeAnswer()
{
    static const char* const types[] = {"str", "int", "decimal", "datetime"};
    static const char* const words[] = {"Иванов Пётр", "ООО «Ромашка»", "Payment 42", "Оплата услуг связи",
                                        "Москва, ул. Тверская, д. 7", "terminal-0815"};
    std::string s;
    s.reserve(size_t(kRows) * kCols * 32);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0</result>"
         "<result_text>Операция успешно завершена.</result_text><date>20261215101530</date>"
         "<transact>123456789</transact><ext_transact>987654321</ext_transact>"
         "<status_text>Команда выполнена</status_text><advanced><count>100000</count></advanced>";
    s += "<table name=\"list\" col=\"" + std::to_string(kCols) + "\" row=\"" + std::to_string(kRows) + "\"><colnames>";
    for (int c = 0; c < kCols; ++c)
        s += "<f" + std::to_string(c) + " type=\"" + types[c % 4] + "\">Поле " + std::to_string(c) + "</f" +
             std::to_string(c) + ">";
    s += "</colnames>";
    for (int r = 0; r < kRows; ++r) {
        s += "<colvalues>";
        for (int c = 0; c < kCols; ++c) {
            const std::string tag = "f" + std::to_string(c);
            s += "<" + tag + ">";
            switch (c % 4) {
            case 0: s += words[(r + c) % 6]; break;
            case 1: s += std::to_string(r * 31 + c); break;
            case 2: s += std::to_string(r) + "." + std::to_string((r * 7 + c) % 100); break;
            default: s += "2026-12-" + std::to_string(10 + c % 18) + " 10:2" + std::to_string(c % 10) + ":00"; break;
            }
            s += "</" + tag + ">";
        }
        s += "</colvalues>";
    }
    s += "</table></response>";
    return s;
}

const QByteArray& answer()
{
    static const QByteArray bytes = QByteArray::fromStdString(makeAnswer());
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
        if (!ok || res->GetDefaultTable()->GetRowCount() != kRows)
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
        pugi::xml_document doc;
        const auto t0 = std::chrono::steady_clock::now();
        {
            const auto r = doc.load_buffer(text.constData(), size_t(text.size()),
                                           pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                               pugi::parse_pi,
                                           pugi::encoding_utf8);
            if (!r)
                state.SkipWithError("pugixml failed");
            benchmark::DoNotOptimize(doc);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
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
        std::printf("answer: %.1f MB, %d rows x %d columns (best run of each)\n", mb, kRows, kCols);
        std::printf("ParseXML:   %8.1f MB/s\n", mb / gParseSeconds);
        std::printf("pugixml DOM:%8.1f MB/s\n", mb / gPugiSeconds);
        std::printf("ratio ParseXML / DOM: %.2f (goal <= 2.0, ParseXML >= 50 MB/s)\n", gParseSeconds / gPugiSeconds);
    }
    return 0;
}
