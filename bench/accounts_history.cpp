// The balance history's entries: 50,000 new entries (half of them with keys already held) merged into 50,000
// held ones, against a plain copy of 50,000 rows into a grid table that holds its cells (floor: the merge within
// twice the copy; the screen's whole second load, the answer's copy into a temporary table and the merge, is
// printed beside it);
// and the day tabs of 31 days built over 50,000 entries (floor: within one copy). Prints the ratios.
#include "AnswerGenerator.h"
#include "GridBenchSupport.h"

#include "accounts/zenks/HistoryBalanceData.h"
#include "core/answers/AnswerParser.h"
#include "core/answers/GridTableCopy.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kRows = 50000;
constexpr int kDays = 31;

std::string HeldTransact(int r) { return std::to_string(1000000 + r); }
std::string NewTransact(int r) { return std::to_string(1000000 + kRows / 2 + r); }
std::string EntryCode(int r) { return r % 3 == 0 ? "FEE" : "MAIN"; }
std::string ZenkCorr(int r) { return "4742281000000000" + std::to_string(1000 + r % 7); }
// The new answer's rows carry the keys of held rows kRows / 2 further on.
std::string NewEntryCode(int r) { return EntryCode(r + kRows / 2); }
std::string NewZenkCorr(int r) { return ZenkCorr(r + kRows / 2); }
std::string DateOut(int r)
{
    const int day = 1 + r % kDays;
    return std::string("2026-12-") + (day < 10 ? "0" : "") + std::to_string(day) + " 1" + std::to_string(r % 10)
           + ":15:00";
}
std::string DoneCode(int r) { return std::to_string(r % 5 == 0 ? -1 : (r % 7 == 0 ? 3 : 1)); }
std::string Income(int r) { return r % 2 ? std::to_string(r % 1000) + ".25" : "0"; }
std::string Outcome(int r) { return r % 2 ? "0" : std::to_string(r % 500) + ".50"; }
std::string Purpose(int r) { return "Оплата по договору " + std::to_string(r); }

IDataSetPtr Parse(const std::string& xml)
{
    IResultCMDPtr res;
    QString err;
    if (!ParseXML("getlist_finoperation_entry", nullptr, "semtra/statistics.py", QByteArray::fromStdString(xml), res,
                  err))
        return nullptr;
    return res->GetDefaultTable();
}

IDataSetPtr Entries(bool fresh)
{
    const std::vector<bench::TOwnColumn> own{{"transact", "int", fresh ? NewTransact : HeldTransact},
                                             {"entry_code", "str", fresh ? NewEntryCode : EntryCode},
                                             {"zenk_corr", "str", fresh ? NewZenkCorr : ZenkCorr},
                                             {"date_out", "datetime", DateOut},
                                             {"done_code", "int", DoneCode},    {"income", "decimal", Income},
                                             {"outcome", "decimal", Outcome},   {"purpose", "str", Purpose}};
    return Parse(bench::MakeAnswer(kRows, int(own.size()), {}, own));
}

const IDataSetPtr& HeldAnswer()
{
    static const IDataSetPtr t = Entries(false);
    return t;
}

const IDataSetPtr& NewAnswer()
{
    static const IDataSetPtr t = Entries(true);
    return t;
}

// The day list of the month, every day's turnover as it comes.
TMemTable& Days()
{
    static TMemTable days;
    if (!days.Active()) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0</result>"
                          "<result_text>ok</result_text><advanced/><table name=\"days\" col=\"3\" row=\""
                          + std::to_string(kDays) + "\"><colnames><date type=\"date\">Дата</date>"
                          "<income type=\"decimal\">Приход</income><outcome type=\"decimal\">Расход</outcome></colnames>";
        for (int d = 1; d <= kDays; ++d)
            xml += std::string("<colvalues><date>2026-12-") + (d < 10 ? "0" : "") + std::to_string(d)
                   + "</date><income>1000.00</income><outcome>500.00</outcome></colvalues>";
        xml += "</table></response>";
        QString err;
        CopyTo(Parse(xml), days, nullptr, err);
    }
    return days;
}

double gCopy = 0, gMerge = 0, gMergeOnly = 0, gTabs = 0;

void BM_CopyTo(benchmark::State& state)
{
    gCopy = bench::BestOwnedCopy(state, NewAnswer(), kRows);
}

// What a second load does: the answer copied into a temporary table, then merged into the held rows.
void BM_Merge(benchmark::State& state)
{
    double best = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        TMemTable held;
        QString err;
        CopyTo(HeldAnswer(), held, nullptr, err);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        TMemTable fresh;
        if (!CopyTo(NewAnswer(), fresh, nullptr, err) || !history::MergeEntries(held, fresh, err)
            || held.RecordCount() != kRows + kRows / 2)
            state.SkipWithError("merge failed");
        best = std::min(best, bench::Seconds(t0));
    }
    gMerge = best;
}

// The merge step alone, both tables copied beforehand and holding their cells, as the copy of the floor does.
void BM_MergeOnly(benchmark::State& state)
{
    double best = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        TMemTable held, fresh;
        QString err;
        CopyTo(HeldAnswer(), held, nullptr, err);
        CopyTo(NewAnswer(), fresh, nullptr, err);
        bench::HoldOwnCells(held);
        bench::HoldOwnCells(fresh);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (!history::MergeEntries(held, fresh, err) || held.RecordCount() != kRows + kRows / 2)
            state.SkipWithError("merge failed");
        best = std::min(best, bench::Seconds(t0));
    }
    gMergeOnly = best;
}

void BM_DayTabs(benchmark::State& state)
{
    static TMemTable entries;
    bench::CopiedOnce(entries, NewAnswer());
    const TMemTable& days = Days();
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto tabs = history::BuildDayTabs(entries, QDate(2026, 12, 1), QDate(2026, 12, kDays), true, &days);
        if (tabs.size() != size_t(kDays))
            state.SkipWithError("wrong tab count");
        benchmark::DoNotOptimize(tabs.data());
        best = std::min(best, bench::Seconds(t0));
    }
    gTabs = best;
}

BENCHMARK(BM_CopyTo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MergeOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DayTabs)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, [] {
        if (gCopy > 0 && gMerge > 0 && gTabs > 0) {
            std::printf("entries: %d held, %d new (half of them held), %d days (best run of each)\n", kRows, kRows,
                        kDays);
            std::printf("CopyTo of %d rows:    %8.1f ms\n", kRows, gCopy * 1e3);
            std::printf("copy + merge:          %8.1f ms\n", gMerge * 1e3);
            std::printf("  of which the merge:  %8.1f ms\n", gMergeOnly * 1e3);
            std::printf("day tabs of %d days:   %8.1f ms\n", kDays, gTabs * 1e3);
            std::printf("merge / copy: %.2f (goal <= 2.0)\n", gMergeOnly / gCopy);
            std::printf("(copy of the answer + merge) / copy: %.2f\n", gMerge / gCopy);
            std::printf("tabs / copy:  %.2f (goal <= 1.0)\n", gTabs / gCopy);
        }
    });
}
