#pragma once
// Editor mode: the mouse draws the cells of current_stage in the stage store, 1, 2 and 3 fill the whole
// stage, the stage keys move between stages and F2 writes all 100 stages to the stage file. It runs inside a
// pass of the play loop and draws only the stage's cells and its own stage bar. Main line only.
#include <cstdint>

// The cells of current_stage and the editor's stage bar (3 pixels wide; only its own columns are cleared,
// so the two left columns of play mode's bar stay on the screen).
void game_draw_editor_view();
// The editor loop. Ends on the left button over the check or the edit button, waits 300 ms and sets up
// current_stage for play; returns with game_buttons = LEAVE_EDITOR.
void game_editor_loop();
// Gives the stage cell under the pointer of this pass the value of its buttons; outside the board nothing
// happens, and an unchanged cell is not redrawn.
void game_edit_cell();
// Sets all 121 cells of current_stage to `value` and redraws the view, even when nothing changed.
void game_editor_fill(std::uint8_t value);
