// The card stock list's road to the screen: an answer of 50,000 cards copied into the grid's table and shown
// with the holders' secret-word column hidden and the row painter installed, up to the first paint, against
// the plain copy and first paint of the same answer. Prints both and their ratio (goal <= 1.5).
#include "AnswerGenerator.h"
#include "GridBenchSupport.h"

#include "core/answers/AnswerParser.h"
#include "shell/lists/CellFillDelegate.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kCards = 50000;

std::string CardNumber(int row)
{
    std::string n = std::to_string(row);
    return "2200123400" + std::string(6 - std::min<size_t>(6, n.size()), '0') + n;
}
std::string Account(int row) { return "408178100000" + std::to_string(10000000 + row); }
std::string Owner(int row) { return row % 5 == 3 ? std::string() : "Владелец карты № " + std::to_string(row); }
std::string YesNo(int row) { return row % 3 ? "Нет" : "Да"; }

const QByteArray& answer()
{
    static const QByteArray bytes = QByteArray::fromStdString(bench::MakeAnswer(
        kCards, 16, "secret_word",
        {{"card_number", "str", &CardNumber}, {"zenk", "str", &Account}, {"user_name", "str", &Owner},
         {"instat", "str", &YesNo}, {"outstat", "str", &YesNo}, {"need_confiscate", "str", &YesNo}}));
    return bytes;
}

IDataSetPtr parsed()
{
    static IResultCMDPtr res;
    if (!res) {
        QString err;
        ParseXML("adm_getlist_varnel_card", nullptr, "semtra/admin.py", answer(), res, err);
    }
    return res ? res->GetDefaultTable() : nullptr;
}

double gPlain = 0, gCards = 0;

// The card list's grid: check column, the secret word hidden, the row painter.
void CardListGrid(TGrid& grid, TMemTable& table)
{
    grid.SetCheckColumnVisible(true);
    grid.SetTable(&table);
    grid.SetColumnVisible(grid.FindColumn(QStringLiteral("secret_word")), false);
    grid.View()->setItemDelegate(new TCellFillDelegate(TCellFillDelegate::TContent::Text, grid.View()));
}

void BM_PlainFillAndPaint(benchmark::State& state)
{
    gPlain = bench::BestFillAndPaint(state, parsed(), kCards);
}

void BM_CardListFillAndPaint(benchmark::State& state)
{
    gCards = bench::BestFillAndPaint(state, parsed(), kCards, CardListGrid);
}

BENCHMARK(BM_PlainFillAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CardListFillAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        if (gPlain > 0 && gCards > 0) {
            std::printf("answer: %.1f MB, %d cards (best run of each)\n", answer().size() / 1e6, kCards);
            std::printf("plain copy + first paint:      %8.1f ms\n", gPlain * 1e3);
            std::printf("card list copy + first paint:  %8.1f ms\n", gCards * 1e3);
            std::printf("card list / plain: %.2f (goal <= 1.5)\n", gCards / gPlain);
        }
    });
}
