#pragma once
// The board on the screen, shared by play mode and the editor. Main line only.
#include <cstdint>

#include "game/layout.h"

// The buttons held in a pass (game_buttons) that mark a cell: left fills, right marks, both make it plain.
inline constexpr std::int16_t BUTTONS_LEFT = 1;
inline constexpr std::int16_t BUTTONS_RIGHT = 2;
inline constexpr std::int16_t BUTTONS_BOTH = 3;

// True when this pass holds the left button alone and the pointer lies on `r`.
bool game_left_on(const ScreenRect& r);

// Shows current_stage afresh: a plain board, the clue areas cleared, the stage bar, the clues derived and
// drawn, the board reset.
void game_setup_stage();
// Gives the cell under the pointer of this pass the value of its buttons (1 filled, 2 marked, 3 plain) in
// the cells that `get` and `set` reach (the board in play mode, the stage in the editor), and redraws it with
// the cursor hidden. Outside the board nothing happens, and an unchanged cell is not redrawn.
void game_mark_under_pointer(std::uint8_t (*get)(int column, int row),
                             void (*set)(int column, int row, std::uint8_t value));

// Puts the look of a cell value at board cell (column, row); bytes other than 0, 1 and 2 (from a stage
// file made elsewhere) count as empty and show the plain look. The caller hides the cursor.
void game_draw_cell(int column, int row, std::uint8_t value);
