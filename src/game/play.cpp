#include "game/play.h"

#include "dialog/quit_dialog.h"
#include "game/editor.h"
#include "game/ending.h"
#include "game/game_state.h"
#include "game/help.h"
#include "game/layout.h"
#include "game/songs.h"
#include "game/stage_keys.h"
#include "game/stages.h"
#include "game/tones.h"
#include "gfx/image_block.h"
#include "gfx/screen.h"
#include "input/keyboard.h"
#include "input/mouse.h"

namespace {

constexpr std::int16_t LEFT = 1;
constexpr std::int16_t RIGHT = 2;
constexpr std::int16_t BOTH = 3;

bool left_on(const ScreenRect& r) { return game_buttons == LEFT && mouse_in_rect(r.x1, r.y1, r.x2, r.y2) != 0; }

void put_digit(int x, int y, std::uint8_t value) {
    gfx_put_block(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), digit_sprites[value]);
}

void draw_clues() {
    for (int r = 0; r < GRID_SIZE; ++r) {
        for (int k = 0; k < CLUE_SLOTS; ++k) {
            const std::uint8_t v = game_row_clue(r, k);
            // A line without runs shows a single 0.
            if (v == 0 && k > 0) break;
            put_digit(ROW_CLUE_X + 8 * k, ROW_CLUE_Y + CELL_PITCH_Y * r, v);
        }
    }
    for (int c = 0; c < GRID_SIZE; ++c) {
        for (int k = 0; k < CLUE_SLOTS; ++k) {
            const std::uint8_t v = game_column_clue(c, k);
            if (v == 0 && k > 0) break;
            if (k == CLUE_SLOTS - 1) {
                // The screen ends at y = 199: the sixth run goes beside the fifth.
                put_digit(COLUMN_SIXTH_CLUE_X + CELL_PITCH_X * c, COLUMN_SIXTH_CLUE_Y, v);
            } else {
                put_digit(COLUMN_CLUE_X + CELL_PITCH_X * c, COLUMN_CLUE_Y + 7 * k, v);
            }
        }
    }
}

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

void game_draw_cell(int column, int row, std::uint8_t value) {
    const std::size_t look = value < cell_sprites.size() ? value : CELL_PLAIN;
    gfx_put_block(static_cast<std::int16_t>(BOARD_X + CELL_PITCH_X * column),
                  static_cast<std::int16_t>(BOARD_Y + CELL_PITCH_Y * row), cell_sprites[look]);
}

void game_setup_stage() {
    mouse_hide_cursor();
    for (int c = 0; c < GRID_SIZE; ++c) {
        for (int r = 0; r < GRID_SIZE; ++r) game_draw_cell(c, r, CELL_PLAIN);
    }
    gfx_fill_box(ROW_CLUE_AREA.x1, ROW_CLUE_AREA.y1, ROW_CLUE_AREA.x2, ROW_CLUE_AREA.y2, 0);
    gfx_fill_box(COLUMN_CLUE_AREA.x1, COLUMN_CLUE_AREA.y1, COLUMN_CLUE_AREA.x2, COLUMN_CLUE_AREA.y2, 0);
    gfx_fill_box(PLAY_BAR_X, static_cast<std::int16_t>(198 - 2 * current_stage), 319, 199, STAGE_BAR_COLOUR);
    game_derive_clues();
    draw_clues();
    game_reset_board();
    mouse_show_cursor();
}

void game_mark_under_pointer(std::uint8_t (*get)(int column, int row),
                             void (*set)(int column, int row, std::uint8_t value)) {
    if (game_pointer_x < BOARD_RECT.x1 || game_pointer_x > BOARD_RECT.x2 || game_pointer_y < BOARD_RECT.y1 ||
        game_pointer_y > BOARD_RECT.y2) {
        return;
    }
    // The same position that passed the board test gives the cell, so column and row are 0..10.
    const int c = (game_pointer_x - BOARD_X) / CELL_PITCH_X;
    const int r = (game_pointer_y - BOARD_Y) / CELL_PITCH_Y;
    const auto v = static_cast<std::uint8_t>(game_buttons - 1);
    if (get(c, r) == v) return;
    set(c, r, v);
    mouse_hide_cursor();
    game_draw_cell(c, r, v);
    mouse_show_cursor();
}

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
        // The buttons held now, not presses: a button that stays down repeats its action on every pass.
        game_buttons = static_cast<std::int16_t>(mouse_get_state(&game_pointer_x, &game_pointer_y));
        if (left_on(CHECK_BUTTON_RECT)) game_check_solution();
        if (left_on(EDIT_BUTTON_RECT)) {
            gfx_wait_ms(200);
            game_draw_editor_view();
            game_editor_loop();
        }
        if (game_buttons == LEFT || game_buttons == RIGHT || game_buttons == BOTH) game_mark_cell();
        if (left_on(HELP_BUTTON_RECT)) game_show_help(1);
        if (left_on(QUIT_BUTTON_RECT)) open_quit_dialog();
        const KeyCode key = kbd_poll();
        const bool escape = key != 0 && act_on_key(key);
        if (escape || game_quit_answer == 1) return;
    }
}
