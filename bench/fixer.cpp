// import --fix's search (target: under a second a picture): one that the exact search settles, and one whose
// fewest lies beyond its budget, so that the good answer follows the whole exact search.
#include <benchmark/benchmark.h>

#include "fixer.h"

namespace {

// Singles on the diagonal of the top-left `size` x `size` block: every arrangement of one cell per line fits.
Stage diagonal(int size) {
    Stage cells{};
    cells.fill(CELL_PLAIN);
    for (int i = 0; i < size; ++i) {
        cells[static_cast<std::size_t>(i * GRID_SIZE + i)] = CELL_FILLED;
    }
    return cells;
}

void fix(benchmark::State& state, int size) {
    const Stage picture = diagonal(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixer_fix(picture));
    }
}
BENCHMARK_CAPTURE(fix, five_singles_exact, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fix, eleven_singles_settled, 11)->Unit(benchmark::kMillisecond);

}  // namespace
