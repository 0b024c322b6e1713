#pragma once

#include <cstddef>
#include <functional>

// A pass over the rows of a big table cut into slices, one thread each: for the passes that only read shared rows,
// or write rows no other slice writes.

// The number of threads a pass over `rows` rows of `cellsPerRow` cells takes: one for small tables, at most four.
int RowPassWorkers(int rows, size_t cellsPerRow);
// Runs `pass(slice, begin, end)` over `rows` rows cut into `workers` slices in order, the first on the calling thread.
// It returns once every slice has ended; what a slice raised is then raised here, the first slice's in order first.
void RunRowPass(int rows, int workers, const std::function<void(int slice, int begin, int end)>& pass);
