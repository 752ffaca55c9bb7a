#include "generator.h"

#include <algorithm>
#include <array>

namespace {

// Rounds of line logic: these split the shipped stages, which need 2 to 19, into 42 easy, 36 medium and 22 hard.
constexpr std::array<DifficultyBand, 3> BANDS = {{{1, 4}, {5, 7}, {8, 99}}};

// Emptier boards need longer chains of deductions; each difficulty starts its candidates at a density that
// lands in its band often, in percent of filled cells.
constexpr std::array<int, 3> NOISE_DENSITY = {68, 60, 55};
constexpr std::array<int, 3> PICTURE_DENSITY = {62, 54, 48};

constexpr std::size_t index_of(Difficulty difficulty) { return static_cast<std::size_t>(difficulty); }

void set_cell(Stage& cells, int column, int row) {
    cells[static_cast<std::size_t>(column * GRID_SIZE + row)] = CELL_FILLED;
}

bool filled(const Stage& cells, int column, int row) {
    return column >= 0 && column < GRID_SIZE && row >= 0 && row < GRID_SIZE &&
           cells[static_cast<std::size_t>(column * GRID_SIZE + row)] == CELL_FILLED;
}

Stage noise(Random& random, int density) {
    Stage cells{};
    for (auto& cell : cells) {
        cell = random.chance(density) ? CELL_FILLED : CELL_PLAIN;
    }
    return cells;
}

// A random walk in the left half and the middle column, each step filling a cell and now and then a
// neighbour too, until the half holds `density` percent; then the half is mirrored onto the right.
Stage picture(Random& random, int density) {
    constexpr int HALF = GRID_SIZE / 2 + 1;  // columns 0..5, column 5 the middle
    constexpr std::array<std::array<int, 2>, 4> STEPS = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    Stage cells{};
    cells.fill(CELL_PLAIN);
    const int target = density * HALF * GRID_SIZE / 100;
    int count = 0;
    int column = HALF - 1 - random.below(3);
    int row = 2 + random.below(GRID_SIZE - 4);
    for (int step = 0; count < target && step < 4 * GRID_CELLS; ++step) {
        const auto fill = [&](int c, int r) {
            if (c >= 0 && c < HALF && r >= 0 && r < GRID_SIZE && !filled(cells, c, r)) {
                set_cell(cells, c, r);
                ++count;
            }
        };
        fill(column, row);
        if (random.chance(40)) {
            const auto& [dc, dr] = STEPS[static_cast<std::size_t>(random.below(4))];
            fill(column + dc, row + dr);
        }
        // A walk that would leave the half stays at its edge, so the shape stays one body.
        const auto& [dc, dr] = STEPS[static_cast<std::size_t>(random.below(4))];
        column = std::clamp(column + dc, 0, HALF - 1);
        row = std::clamp(row + dr, 0, GRID_SIZE - 1);
    }
    for (int c = 0; c < HALF - 1; ++c) {
        for (int r = 0; r < GRID_SIZE; ++r) {
            if (filled(cells, c, r)) {
                set_cell(cells, GRID_SIZE - 1 - c, r);
            }
        }
    }
    return cells;
}

}  // namespace

DifficultyBand generator_band(Difficulty difficulty) { return BANDS[index_of(difficulty)]; }

std::string_view generator_difficulty_name(Difficulty difficulty) {
    constexpr std::array<std::string_view, 3> NAMES = {"easy", "medium", "hard"};
    return NAMES[index_of(difficulty)];
}

bool generator_fits(const SolveResult& result, Difficulty difficulty) {
    const DifficultyBand band = generator_band(difficulty);
    return result.found == SolveClass::unique && result.line_solvable && result.passes >= band.min_passes &&
           result.passes <= band.max_passes;
}

Stage generator_make(Random& random, Difficulty difficulty, PictureStyle style) {
    for (;;) {
        const Stage cells = style == PictureStyle::noise ? noise(random, NOISE_DENSITY[index_of(difficulty)])
                                                         : picture(random, PICTURE_DENSITY[index_of(difficulty)]);
        // Line logic alone turns most candidates down at once; the full solve confirms the one kept.
        const ClueSet clues = game_clue_set_of(cells);
        const SolveResult rated = game_rate(clues);
        const DifficultyBand band = generator_band(difficulty);
        if (rated.line_solvable && rated.passes >= band.min_passes && rated.passes <= band.max_passes &&
            generator_fits(game_solve(clues), difficulty)) {
            return cells;
        }
    }
}
