#pragma once

// Pieces the grid benchmarks share: the timer, the first-paint wait and the copy into the grid table.
#include "core/DataSet.h"
#include "core/GridTableCopy.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTableView>

#include <algorithm>
#include <chrono>

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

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

// Shows the grid and returns once its viewport has been painted.
inline void ShowUntilPainted(TGrid& grid)
{
    PaintWatch watch;
    grid.View()->viewport()->installEventFilter(&watch);
    grid.show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    grid.View()->viewport()->removeEventFilter(&watch);
}

// The best time of copying `table` into a grid table of `rows` rows.
inline double BestCopyTo(benchmark::State& state, const IDataSetPtr& table, int rows)
{
    double best = 1e9;
    for (auto _ : state) {
        TMemTable mem;
        QString err;
        const auto t0 = std::chrono::steady_clock::now();
        if (!CopyTo(table, mem, nullptr, err) || mem.RecordCount() != rows)
            state.SkipWithError("CopyTo failed");
        best = std::min(best, Seconds(t0));
        state.PauseTiming();
        mem.Close();
        state.ResumeTiming();
    }
    return best;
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
