#pragma once
// Play mode, the game's main loop: the board marked with the mouse, the check button, the stage keys, and
// the editor, help and quit buttons that open their screens inside a pass. Main line only.
#include <cstdint>

// Runs until Esc or a confirmed quit; the first thing it does is set up current_stage.
void game_play_loop();
// Gives the board cell under the pointer of this pass the value of its buttons (1 filled, 2 marked,
// 3 plain); outside the board nothing happens, and an unchanged cell is not redrawn.
void game_mark_cell();
// Judges the board: a bell when wrong (the board stays); when solved the rising tone, now and then the
// ending screen, a random song and a random next stage.
void game_check_solution();
