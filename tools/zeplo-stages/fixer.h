#pragma once
// Pictures made fit to play: the fewest cells changed so that the picture's clues have one solution that line
// logic alone finds.
#include <cstddef>
#include <vector>

#include "game/solver.h"

struct FixResult {
    bool fixed = false;                // false when the limit came first
    bool fewest = false;               // every smaller set of changes was tried and none serves
    Stage cells{};                     // the fixed picture, CELL_FILLED and CELL_PLAIN
    std::vector<std::size_t> changed;  // cell indices (column * GRID_SIZE + row), in increasing order
};

// Candidates the exact search judges before it settles for a good answer (about a second's work).
inline constexpr long FIX_EXACT_BUDGET = 150000;

// Tries every set of one, two, ... changes, the cells line logic leaves open first, for up to `budget`
// candidates; then changes one cell at a time, each time the one that leaves line logic the fewest cells open,
// for at most GRID_SIZE * 2 changes. A picture that is fit already comes back unchanged.
FixResult fixer_fix(const Stage& picture, long budget = FIX_EXACT_BUDGET);
