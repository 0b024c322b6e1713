#include "platform/RowPass.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Tables below this many cells are read on the calling thread alone.
constexpr size_t kParallelCells = 100000;

}   // namespace

int RowPassWorkers(int rows, size_t cellsPerRow)
{
    if (rows <= 0 || size_t(rows) * cellsPerRow < kParallelCells)
        return 1;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::min({cores, size_t(4), size_t(rows) / 1000 + 1}));
}

void RunRowPass(int rows, int workers, const std::function<void(int slice, int begin, int end)>& pass)
{
    workers = std::max(workers, 1);
    rows = std::max(rows, 0);
    const int step = int((size_t(rows) + size_t(workers) - 1) / size_t(workers));
    // An exception that left a thread would end the program, and one that left this thread early would leave the
    // others reading the caller's rows after they are gone: each slice keeps its own for after the joins.
    std::vector<std::exception_ptr> raised(static_cast<size_t>(workers));
    const auto run = [&](int w) {
        try {
            pass(w, std::min(rows, w * step), std::min(rows, (w + 1) * step));
        } catch (...) {
            raised[size_t(w)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers - 1));
    for (int w = 1; w < workers; ++w) {
        try {
            threads.emplace_back(run, w);
        } catch (const std::system_error&) {
            run(w);   // no thread to be had: the slice is read here
        }
    }
    run(0);
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& e : raised)
        if (e)
            std::rethrow_exception(e);
}
