#include "game/play.h"

#include "dialog/quit_dialog.h"
#include "game/board.h"
#include "game/caption.h"
#include "game/editor.h"
#include "game/ending.h"
#include "game/game_state.h"
#include "game/help.h"
#include "game/layout.h"
#include "game/songs.h"
#include "game/stage_keys.h"
#include "game/stages.h"
#include "game/tones.h"
#include "gfx/screen.h"
#include "input/keyboard.h"
#include "input/mouse.h"

namespace {

void open_quit_dialog() {
    // The dialog reads keys only; these hooks turn the pointer into Left, Right and Enter while it is open.
    mouse_on_move = game_quit_move_hook;
    mouse_on_left = game_quit_click_hook;
    game_quit_answer = dialog_confirm_quit();
    mouse_on_move = nullptr;
    mouse_on_left = nullptr;
}

void move_to_stage(std::int16_t stage) {
    current_stage = stage;
    game_setup_stage();
}

// The key step of a pass; true when the key ends play mode.
bool act_on_key(KeyCode key) {
    switch (key) {
    case 'a':
        game_draw_editor_view();
        game_editor_loop();
        break;
    case KEY_ESC: return true;
    default:
        // Every move that happens discards the board's marks; a refused one keeps them.
        if (const auto stage = game_stage_after_key(key, current_stage)) move_to_stage(*stage);
        break;
    }
    return false;
}

}  // namespace

void game_mark_cell() { game_mark_under_pointer(game_board_cell, game_set_board_cell); }

void game_check_solution() {
    if (!game_check_board()) {
        game_bell();
        return;
    }
    game_rising_tone();
    if (game_rand() % 20 == 0) game_show_ending();
    game_play_song(static_cast<std::int16_t>(game_rand() % 8));
    current_stage = static_cast<std::int16_t>(game_rand() % STAGE_COUNT);
    game_setup_stage();
}

void game_play_loop() {
    game_setup_stage();
    for (;;) {
        game_caption_tick();
        // The buttons held now, not presses: a button that stays down repeats its action on every pass.
        game_buttons = static_cast<std::int16_t>(mouse_get_state(&game_pointer_x, &game_pointer_y));
        if (game_left_on(CHECK_BUTTON_RECT)) game_check_solution();
        if (game_left_on(EDIT_BUTTON_RECT)) {
            gfx_wait_ms(200);
            game_draw_editor_view();
            game_editor_loop();
        }
        if (game_buttons >= BUTTONS_LEFT && game_buttons <= BUTTONS_BOTH) game_mark_cell();
        if (game_left_on(HELP_BUTTON_RECT)) game_show_help(1);
        if (game_left_on(QUIT_BUTTON_RECT)) open_quit_dialog();
        const KeyCode key = kbd_poll();
        const bool escape = key != 0 && act_on_key(key);
        if (escape || game_quit_answer == 1) return;
    }
}
