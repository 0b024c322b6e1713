#pragma once

// What every benchmark of the program times with: the timer, the loop of a step of the program against the floor
// of the same work written directly, and the program's main.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <string>

#include <malloc.h>

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best run of each side, in seconds.
struct TAgainstFloor
{
    double program = 0;
    double floor = 0;
};

enum class TRoundOrder {
    ProgramFirst,
    // Floor first every other round, so that neither side always runs on what the other left in the caches and
    // the allocator.
    Alternating,
};

// The C library maps a large block afresh or keeps it for reuse by a size it raises to the largest block freed so
// far, and gives the top of its heap back past a bound: whichever side freed the right sizes first lets the other
// write into pages already mapped while its own are faulted in anew, a cost that outweighs the writing itself on
// a virtual machine. Kept on the heap and never given back, what either side frees serves both alike: for a
// program and a floor that both write into blocks of the heap (not for one that maps its file).
inline void KeepFreedMemory()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

// `program` and `floor` (each returning the seconds it took) run once a round; a round's time is both. The best
// run of each counts, shown as the counters "<programName>_ms" and "floor_ms". `onBestProgram` runs after a run of
// the program faster than all before it, for the figures the program's run left.
inline TAgainstFloor BestAgainstFloor(benchmark::State& state, const char* programName,
                                      const std::function<double()>& program, const std::function<double()>& floor,
                                      TRoundOrder order = TRoundOrder::Alternating,
                                      const std::function<void()>& onBestProgram = {})
{
    TAgainstFloor best{1e9, 1e9};
    bool programFirst = true;
    for (auto _ : state) {
        double f = 0;
        if (!programFirst)
            f = floor();
        const double p = program();
        if (programFirst)
            f = floor();
        if (order == TRoundOrder::Alternating)
            programFirst = !programFirst;
        best.floor = std::min(best.floor, f);
        if (p < best.program) {
            best.program = p;
            if (onBestProgram)
                onBestProgram();
        }
        state.SetIterationTime(p + f);
    }
    state.counters[std::string(programName) + "_ms"] = best.program * 1e3;
    state.counters["floor_ms"] = best.floor * 1e3;
    return best;
}

// The main of a benchmark: the registered benchmarks under an application object of the kind `App`, then `report`
// prints the figures the runs left.
template <typename App = QCoreApplication>
int RunBenchmarks(int argc, char** argv, const std::function<void()>& report)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}

} // namespace bench
