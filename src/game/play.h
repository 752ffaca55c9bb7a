#pragma once
// Play mode, the game's main loop: the board marked with the mouse, the check button, the stage keys, and
// the editor, help and quit buttons that open their screens inside a pass. Main line only.
#include <cstdint>

// Runs until Esc or a confirmed quit; the first thing it does is set up current_stage.
void game_play_loop();
// Shows current_stage afresh: a plain board, the clue areas cleared, the stage bar, the clues derived and
// drawn, the board reset.
void game_setup_stage();
// Gives the board cell under the pointer of this pass the value of its buttons (1 filled, 2 marked,
// 3 plain); outside the board nothing happens, and an unchanged cell is not redrawn.
void game_mark_cell();
// Judges the board: a bell when wrong (the board stays); when solved the rising tone, now and then the
// ending screen, a random song and a random next stage.
void game_check_solution();

// Gives the cell under the pointer of this pass the value of its buttons (1 filled, 2 marked, 3 plain) in
// the cells that `get` and `set` reach (the board in play mode, the stage in the editor), and redraws it with
// the cursor hidden. Outside the board nothing happens, and an unchanged cell is not redrawn.
void game_mark_under_pointer(std::uint8_t (*get)(int column, int row),
                             void (*set)(int column, int row, std::uint8_t value));

// Puts the look of a cell value at board cell (column, row); bytes other than 0, 1 and 2 (from a stage
// file made elsewhere) count as empty and show the plain look. The caller hides the cursor.
void game_draw_cell(int column, int row, std::uint8_t value);
