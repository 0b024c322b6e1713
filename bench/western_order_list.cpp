// The money-transfer order list's road to the screen: 50,000 orders shown in the older-path grid with the status
// colours and the current row's darkening, up to the first paint, against the same grid filled and painted
// without the colour delegate. Prints both and their ratio (goal <= 1.5).
#include "GridBenchSupport.h"

#include "core/channel/OlderCMD.h"
#include "core/service/GridFill.h"
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "settlement/payouts/AdmWesternOrder.h"
#include "shell/ScreenRight.h"
#include "shell/lists/OlderListScreen.h"
#include "tests/support/ServiceFixture.h"

#include <benchmark/benchmark.h>

#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Builds one answer in memory and shows it again and again in two ways, through the real list form
// and through a bare grid of the same size. Run() does both, gives each pass its own copy of the
// answer and returns the fastest pass in seconds. The two benchmarks store that figure in globals,
// from which main() prints the ratio after the run.
constexpr int kOrders = 50000;
// The seven columns to show, used both as the answer's only_fields value and as the plain grid's
// column list, so both sides show the same ones. The answer has an eighth, done, which is not
// listed here.
const QString kColumns = QStringLiteral("order,date_in,sender_name,recipient_name,sum,curr_text,done_text");

uCMD_::TResultCMDPtr MakeAnswer()
{
    auto res = std::make_unique<uCMD_::TResultCMD>();
    res->status = 2;
    res->result = 0;
    res->Answer.append({QStringLiteral("only_fields"), kColumns});
    auto table = std::make_unique<uCMD_::TResultFields>();
    table->ColName = QStringList({"order", "date_in", "sender_name", "recipient_name", "sum", "curr_text", "done",
                                  "done_text"});
    table->ColRName = QStringList({"Заказ", "Дата", "Отправитель", "Получатель", "Сумма", "Валюта", "Статус",
                                   "Состояние"});
    table->ColCount = int(table->ColName.size());
    // Values are derived from the row number, so each run gets the same data: row 7 is order
    // 500007 with the sum 107.00, done 2 and the text "Состояние 2". The done values cycle through
    // 0 to 4.
    for (int row = 0; row < kOrders; ++row)
        table->Data.append({QString::number(500000 + row), QStringLiteral("2024-01-15 09:10:00"),
                            QStringLiteral("Отправитель № %1").arg(row), QStringLiteral("Recipient %1").arg(row),
                            QString::number(100 + row % 900) + QStringLiteral(".00"), QStringLiteral("USD"),
                            QString::number(row % 5), QStringLiteral("Состояние %1").arg(row % 5)});
    table->RowCount = kOrders;
    res->Table = std::move(table);
    return res;
}

// ShowAnswer() takes its answer over by move, so the shared one can't be handed to it. The table
// is dereferenced unchecked: `from` must have one.
uCMD_::TResultCMDPtr Copy(const uCMD_::TResultCMD& from)
{
    auto res = std::make_unique<uCMD_::TResultCMD>();
    res->status = from.status;
    res->result = from.result;
    res->Answer = from.Answer;
    res->Table = std::make_unique<uCMD_::TResultFields>(*from.Table);
    return res;
}

double gPlain = 0, gColoured = 0;

// The benchmark library may call this several times while it looks for an iteration count that
// fills the minimum time. The answer is static and survives those calls; the session is made anew
// in each, before the loop, and outlives the lists shown in it.
double Run(benchmark::State& state, bool coloured)
{
    static const uCMD_::TResultCMDPtr answer = MakeAnswer();
    // The list checks its own command number as it is shown: a user logged in with every command of the main
    // window opens it without a refusal box that would wait for a click.
    std::unique_ptr<testsupport::ServiceFixture> session;
    if (coloured) {
        session = std::make_unique<testsupport::ServiceFixture>();
        session->LogIn();
        session->api->UserKey->SetAccessComands(MainEntryNumbers());
    }
    double best = 1e9;
    for (auto _ : state) {
        // Copying 50,000 rows is preparation and stays out of both clocks, the library's and t0.
        state.PauseTiming();
        uCMD_::TResultCMDPtr copy = Copy(*answer);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (coloured) {
            TfmAdmWesternOrder list(nullptr);
            list.resize(1280, 800);
            list.SetShownColumns(copy->GetAnswerValue(QStringLiteral("only_fields")));
            list.ShowAnswer(std::move(copy));
            bench::ShowUntilPainted(list, *list.sgList);
            best = std::min(best, bench::Seconds(t0));
            // Paused until the end of the iteration, so hiding and destroying the window with its
            // grid isn't counted. The best time has already been taken.
            state.PauseTiming();
            list.hide();
        } else {
            QWidget window;
            window.resize(1280, 800);
            QTableWidget* grid = NewOlderListGrid(&window, nullptr);
            grid->resize(1280, 800);
            GridFill::ShowResInGrid(grid, copy.get(), QString(), QString(), QString(), 0, kColumns,
                                    QStringLiteral("adm_getlist_western_order"));
            grid->setCurrentCell(1, 1);
            bench::ShowUntilPainted(window, *grid);
            best = std::min(best, bench::Seconds(t0));
            state.PauseTiming();
            window.hide();
        }
        state.ResumeTiming();
    }
    return best;
}

void BM_PlainGridFillAndPaint(benchmark::State& state)
{
    // Each call overwrites the figure, so the report shows the best pass of the last call and not
    // of all calls.
    gPlain = Run(state, false);
}

void BM_WesternOrderListFillAndPaint(benchmark::State& state)
{
    gColoured = Run(state, true);
}

BENCHMARK(BM_PlainGridFillAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WesternOrderListFillAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        // Both stay 0 until their benchmark has run, so a filter that leaves one out prints
        // nothing and avoids a division by zero.
        if (gPlain > 0 && gColoured > 0) {
            std::printf("%d orders (best run of each)\n", kOrders);
            std::printf("plain grid fill + first paint:         %8.1f ms\n", gPlain * 1e3);
            std::printf("coloured order list fill + first paint: %8.1f ms\n", gColoured * 1e3);
            std::printf("coloured / plain: %.2f (goal <= 1.5)\n", gColoured / gPlain);
        }
    });
}
