#pragma once
// Test pictures written as 11 rows of 11 characters, as the stage source draws them.
#include <array>
#include <cstddef>
#include <string_view>

#include "game/stages.h"

// '#' filled, 'x' marked, anything else plain; rows top to bottom.
inline Stage picture(const std::array<std::string_view, GRID_SIZE>& rows) {
    Stage cells{};
    for (int row = 0; row < GRID_SIZE; ++row) {
        for (int column = 0; column < GRID_SIZE; ++column) {
            const char c = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            cells[static_cast<std::size_t>(column * GRID_SIZE + row)] = c == '#'   ? CELL_FILLED
                                                                        : c == 'x' ? CELL_MARKED
                                                                                   : CELL_PLAIN;
        }
    }
    return cells;
}

inline std::size_t cell_at(int column, int row) { return static_cast<std::size_t>(column * GRID_SIZE + row); }
