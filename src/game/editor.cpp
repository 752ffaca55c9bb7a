#include "game/editor.h"

#include "game/board.h"
#include "game/caption.h"
#include "game/game_state.h"
#include "game/help.h"
#include "game/layout.h"
#include "game/stage_keys.h"
#include "game/stages.h"
#include "gfx/screen.h"
#include "input/keyboard.h"
#include "input/mouse.h"

namespace {

void move_to_stage(std::int16_t stage) {
    current_stage = stage;
    game_draw_editor_view();
}

// Unlike play mode, a stage move here neither derives clues nor resets the board: the clue areas keep
// showing the stage that play mode set up last. Up and Down move like Right and Left, and Home and End jump
// to the first and the last stage, as they do in play mode.
void act_on_key(KeyCode key) {
    switch (key) {
    case '1': game_editor_fill(CELL_FILLED); break;
    case '2': game_editor_fill(CELL_MARKED); break;
    case '3': game_editor_fill(CELL_PLAIN); break;
    case KEY_F2:
        if (const auto saved = game_save_stages()) game_caption_saved(*saved);
        break;
    default:
        // Esc and the key a do nothing here: only the check and the edit button leave the editor.
        if (const auto stage = game_stage_after_key(key, current_stage)) move_to_stage(*stage);
        break;
    }
}

}  // namespace

void game_draw_editor_view() {
    mouse_hide_cursor();
    for (int c = 0; c < GRID_SIZE; ++c) {
        for (int r = 0; r < GRID_SIZE; ++r) game_draw_cell(c, r, game_stage_cell(c, r));
    }
    gfx_fill_box(EDITOR_BAR_X, 0, 319, 199, 0);
    gfx_fill_box(EDITOR_BAR_X, static_cast<std::int16_t>(198 - 2 * current_stage), 319, 199, STAGE_BAR_COLOUR);
    mouse_show_cursor();
    game_caption_show(true);
}

void game_edit_cell() { game_mark_under_pointer(game_stage_cell, game_set_stage_cell); }

void game_editor_fill(std::uint8_t value) {
    game_fill_stage(value);
    game_draw_editor_view();
}

void game_editor_loop() {
    for (;;) {
        game_caption_tick();
        game_buttons = static_cast<std::int16_t>(mouse_get_state(&game_pointer_x, &game_pointer_y));
        // A left button held on the edit button longer than play mode's 200 ms wait ends the editor at once,
        // and play mode enters it again: the two alternate while the button stays down. Kept on purpose: both
        // modes act on a button that is down, not on a fresh press.
        if (game_left_on(CHECK_BUTTON_RECT)) game_buttons = LEAVE_EDITOR;
        if (game_left_on(EDIT_BUTTON_RECT)) game_buttons = LEAVE_EDITOR;
        if (game_left_on(HELP_BUTTON_RECT)) game_show_help(2);
        if (game_buttons >= BUTTONS_LEFT && game_buttons <= BUTTONS_BOTH) game_edit_cell();
        const KeyCode key = kbd_poll();
        if (key != 0) act_on_key(key);
        if (game_buttons == LEAVE_EDITOR) break;
    }
    gfx_wait_ms(300);
    game_setup_stage();
}
