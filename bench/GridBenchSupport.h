#pragma once

// Pieces the grid benchmarks share: the first-paint wait, the copy into the grid table, the timed fill-and-paint
// and first-paint loops and the main of a benchmark of widgets.
#include "BenchLoop.h"

#include "core/answers/DataSet.h"
#include "core/answers/GridTableCopy.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

namespace bench {

// Notes when the view's viewport has been painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Shows `window` and returns once the viewport of `view` (a grid inside it) has been painted.
inline void ShowUntilPainted(QWidget& window, QAbstractScrollArea& view)
{
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    window.show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    view.viewport()->removeEventFilter(&watch);
}

// Shows the grid and returns once its viewport has been painted.
inline void ShowUntilPainted(TGrid& grid)
{
    ShowUntilPainted(grid, *grid.View());
}

// The table set on a grid as it is.
inline void PlainGrid(TGrid& grid, TMemTable& table)
{
    grid.SetTable(&table);
}

// The best time of a grid of 1280 x 800 from the making of its table to its first paint: `shown` gives the table
// (a copy made into the fresh one it is handed, or one kept), `setup` sets it on the grid.
inline double BestGridPaint(benchmark::State& state,
                            const std::function<TMemTable&(std::optional<TMemTable>& fresh)>& shown,
                            const std::function<void(TGrid&, TMemTable&)>& setup)
{
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::optional<TMemTable> fresh;
        TMemTable& table = shown(fresh);
        TGrid grid;
        grid.resize(1280, 800);
        setup(grid, table);
        ShowUntilPainted(grid);
        best = std::min(best, Seconds(t0));
        state.PauseTiming();
        grid.hide();
        state.ResumeTiming();
    }
    return best;
}

// The best time of a list's road to the screen: `table` (of `rows` rows) copied into a grid table, set on a
// grid of 1280 x 800 by `setup` (which may hide columns or install painters around SetTable), and shown up to
// its first paint.
inline double BestFillAndPaint(benchmark::State& state, const IDataSetPtr& table, int rows,
                               const std::function<void(TGrid&, TMemTable&)>& setup = PlainGrid)
{
    return BestGridPaint(
        state,
        [&](std::optional<TMemTable>& fresh) -> TMemTable& {
            TMemTable& mem = fresh.emplace();
            QString err;
            if (!CopyTo(table, mem, nullptr, err) || mem.RecordCount() != rows)
                state.SkipWithError("CopyTo failed");
            return mem;
        },
        setup);
}

// The best time of a grid table's first paint: set on a grid of 1280 x 800 with the sum footer of its third
// column, shown up to its first paint.
inline double BestFirstPaint(benchmark::State& state, TMemTable& table)
{
    return BestGridPaint(
        state, [&](std::optional<TMemTable>&) -> TMemTable& { return table; },
        [](TGrid& grid, TMemTable& shown) {
            grid.SetTable(&shown);
            grid.SetFooterVisible(true);
            grid.SetFooter(2, TFooterKind::Sum);
        });
}

// The main of a benchmark of widgets: the registered benchmarks under an application object (offscreen unless
// QT_QPA_PLATFORM names a platform), then `report` prints the figures the runs left.
inline int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& report)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarks<QApplication>(argc, argv, report);
}

// A grid table that takes an answer's rows in place makes its cells only when first asked; writing one cell back
// makes the table hold every cell of its own, as a table filled row by row does.
inline void HoldOwnCells(TMemTable& mem)
{
    if (mem.RecordCount() > 0)
        mem.SetStoredCell(0, 0, QVariant(mem.StoredCell(0, 0)));
}

// The best time of copying `table` into a grid table of `rows` rows; with `ownCells`, of a copy whose table then
// holds every cell of its own: the floor of the passes that make or touch every cell (a merge, totals), which a
// copy reading the answer in place no longer is.
inline double BestCopyTo(benchmark::State& state, const IDataSetPtr& table, int rows, bool ownCells = false)
{
    double best = 1e9;
    for (auto _ : state) {
        TMemTable mem;
        QString err;
        const auto t0 = std::chrono::steady_clock::now();
        if (!CopyTo(table, mem, nullptr, err) || mem.RecordCount() != rows)
            state.SkipWithError("CopyTo failed");
        if (ownCells)
            HoldOwnCells(mem);
        best = std::min(best, Seconds(t0));
        state.PauseTiming();
        mem.Close();
        state.ResumeTiming();
    }
    return best;
}

// The copy whose table holds its own cells.
inline double BestOwnedCopy(benchmark::State& state, const IDataSetPtr& table, int rows)
{
    return BestCopyTo(state, table, rows, true);
}

// `table` copied into a grid table once and kept.
inline TMemTable& CopiedOnce(TMemTable& kept, const IDataSetPtr& table)
{
    if (!kept.Active()) {
        QString err;
        CopyTo(table, kept, nullptr, err);
    }
    return kept;
}

} // namespace bench
