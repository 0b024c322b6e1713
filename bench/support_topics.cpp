// The support topics list's road to the screen: an answer of 20,000 topics copied into the grid's table and shown
// with the status and urgency icons and the row colours of the topics' painter, up to the first paint, against the
// plain copy and first paint of the same answer. Prints both and their ratio (goal <= 2).
#include "AnswerGenerator.h"
#include "GridBenchSupport.h"

#include "access/support/TopicDelegate.h"
#include "core/answers/AnswerParser.h"

#include <benchmark/benchmark.h>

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

// The topics list's grid: the topic painter over the plain table.
void TopicsGrid(TGrid& grid, TMemTable& table)
{
    grid.SetTable(&table);
    grid.View()->setItemDelegate(new TTopicDelegate(grid.View()));
}

void BM_PlainFillAndPaint(benchmark::State& state)
{
    gPlain = bench::BestFillAndPaint(state, parsed(), kTopics);
}

void BM_TopicsFillAndPaint(benchmark::State& state)
{
    gTopics = bench::BestFillAndPaint(state, parsed(), kTopics, TopicsGrid);
}

BENCHMARK(BM_PlainFillAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TopicsFillAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        if (gPlain > 0 && gTopics > 0) {
            std::printf("answer: %.1f MB, %d topics (best run of each)\n", answer().size() / 1e6, kTopics);
            std::printf("plain copy + first paint:   %8.1f ms\n", gPlain * 1e3);
            std::printf("topics copy + first paint:  %8.1f ms\n", gTopics * 1e3);
            std::printf("topics / plain: %.2f (goal <= 2)\n", gTopics / gPlain);
        }
    });
}
