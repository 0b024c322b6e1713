// The support topics list's road to the screen: an answer of 20,000 topics copied into the grid's table and shown
// with the status and urgency icons and the row colours of the topics' painter, up to the first paint, against the
// plain copy and first paint of the same answer. Prints both and their ratio (goal <= 2).
#include "AnswerGenerator.h"
#include "GridBenchSupport.h"

#include "access/support/TopicDelegate.h"
#include "core/AnswerParser.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kTopics = 20000;

std::string Status(int row)
{
    static const char* const words[] = {"wait_admin", "read_admin", "wait_user", "read_user",
                                        "archive",    "close",      "ignore_admin"};
    return words[row % 7];
}
std::string Urgency(int row) { return std::to_string(row % 4); }
std::string Code(int row) { return std::to_string(100000 + row); }
std::string Subject(int row) { return "Вопрос по платежу № " + std::to_string(row); }

const QByteArray& answer()
{
    static const QByteArray bytes = QByteArray::fromStdString(bench::MakeAnswer(
        kTopics, 12, {},
        {{"code", "int", &Code}, {"status", "str", &Status}, {"urgency", "str", &Urgency}, {"name", "str", &Subject}}));
    return bytes;
}

IDataSetPtr parsed()
{
    static IResultCMDPtr res;
    if (!res) {
        QString err;
        ParseXML("admin_getlist_support_topic", nullptr, "semtra/support.py", answer(), res, err);
    }
    return res ? res->GetDefaultTable() : nullptr;
}

double gPlain = 0, gTopics = 0;

double Fill(benchmark::State& state, bool topics)
{
    const IDataSetPtr table = parsed();
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TMemTable mem;
        QString err;
        if (!CopyTo(table, mem, nullptr, err) || mem.RecordCount() != kTopics)
            state.SkipWithError("CopyTo failed");
        TGrid grid;
        grid.resize(1280, 800);
        grid.SetTable(&mem);
        if (topics)
            grid.View()->setItemDelegate(new TTopicDelegate(grid.View()));
        bench::ShowUntilPainted(grid);
        best = std::min(best, bench::Seconds(t0));
        state.PauseTiming();
        grid.hide();
        state.ResumeTiming();
    }
    return best;
}

void BM_PlainFillAndPaint(benchmark::State& state)
{
    gPlain = Fill(state, false);
}

void BM_TopicsFillAndPaint(benchmark::State& state)
{
    gTopics = Fill(state, true);
}

BENCHMARK(BM_PlainFillAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TopicsFillAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gPlain > 0 && gTopics > 0) {
        std::printf("answer: %.1f MB, %d topics (best run of each)\n", answer().size() / 1e6, kTopics);
        std::printf("plain copy + first paint:   %8.1f ms\n", gPlain * 1e3);
        std::printf("topics copy + first paint:  %8.1f ms\n", gTopics * 1e3);
        std::printf("topics / plain: %.2f (goal <= 2)\n", gTopics / gPlain);
    }
    return 0;
}
