// The solver's speed: all 100 shipped stages together (target: under 50 ms), and the slowest kinds of
// clue sets known, with a great many solutions or none at all (target: under 100 ms each).
#include <benchmark/benchmark.h>

#include "clue_builders.h"
#include "game/solver.h"
#include "game/stages.h"

namespace {

void all_stages(benchmark::State& state) {
    game_stages_init();
    if (game_load_stages_from(ZEPLO_TEST_DATA_DIR "/zeplo.stg") != STAGE_FILE_BYTES) {
        state.SkipWithError("no built stage file");
        return;
    }
    std::array<ClueSet, STAGE_COUNT> clues;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        clues[static_cast<std::size_t>(stage)] = game_clue_set_of(game_stage(stage));
    }
    for (auto _ : state) {
        for (const ClueSet& set : clues) {
            benchmark::DoNotOptimize(game_solve(set));
        }
    }
}
BENCHMARK(all_stages)->Unit(benchmark::kMillisecond);

void hard_clue_set(benchmark::State& state, ClueSet clues) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(game_solve(clues));
    }
}
BENCHMARK_CAPTURE(hard_clue_set, four_singles_by_two_dominoes, uniform(runs({1, 1, 1, 1}), runs({2, 2})))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hard_clue_set, three_singles_by_domino_single, uniform(runs({1, 1, 1}), runs({2, 1})))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hard_clue_set, dominoes_by_single_pairs, uniform(runs({2}), runs({1, 1})))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hard_clue_set, one_per_line, uniform(runs({1}), runs({1})))->Unit(benchmark::kMillisecond);

// The slowest clue set a random search over mixtures of short runs found: no solution.
ClueSet mixed_singles_by_dominoes() {
    const LineClue a = runs({2, 1});
    const LineClue b = runs({2, 2});
    const LineClue c = runs({1, 1, 1, 1});
    const LineClue d = runs({1, 1, 1});
    return ClueSet{{a, a, a, b, b, b, a, b, a, b, b}, {c, c, d, d, c, d, c, d, c, d, c}};
}
BENCHMARK_CAPTURE(hard_clue_set, mixed_singles_by_dominoes, mixed_singles_by_dominoes())->Unit(benchmark::kMillisecond);

}  // namespace
