// The stage generator's speed: 100 puzzles of one difficulty and style (target: under 2 s on one core).
#include <benchmark/benchmark.h>

#include "generator.h"

namespace {

void hundred_puzzles(benchmark::State& state, Difficulty difficulty, PictureStyle style) {
    // Set anew on each call, so every benchmark below starts from seed 1 and a rerun meets the
    // same seeds in the same order.
    std::uint64_t seed = 1;
    for (auto _ : state) {
        // The seed moves on with each pass, so the reported mean covers different batches instead
        // of one that may be unusually quick or slow.
        Random random(seed++);
        for (int i = 0; i < STAGE_COUNT; ++i) {
            benchmark::DoNotOptimize(generator_make(random, difficulty, style));
        }
    }
}
// The time shown is for a whole batch: 1500 ms would mean 15 ms a puzzle.
BENCHMARK_CAPTURE(hundred_puzzles, easy_pictures, Difficulty::easy, PictureStyle::picture)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hundred_puzzles, medium_pictures, Difficulty::medium, PictureStyle::picture)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hundred_puzzles, hard_pictures, Difficulty::hard, PictureStyle::picture)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hundred_puzzles, easy_noise, Difficulty::easy, PictureStyle::noise)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hundred_puzzles, medium_noise, Difficulty::medium, PictureStyle::noise)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hundred_puzzles, hard_noise, Difficulty::hard, PictureStyle::noise)->Unit(benchmark::kMillisecond);

}  // namespace
