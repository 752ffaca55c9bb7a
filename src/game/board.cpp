// The board on the screen, as play mode and the editor share it: the cells' looks, the clues, marking the
// cell under the pointer and the screen buttons under a held left button.
#include "game/board.h"

#include "game/caption.h"
#include "game/game_state.h"
#include "game/layout.h"
#include "game/stages.h"
#include "gfx/image_block.h"
#include "gfx/screen.h"
#include "input/mouse.h"

namespace {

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

}  // namespace

bool game_left_on(const ScreenRect& r) {
    return game_buttons == BUTTONS_LEFT && mouse_in_rect(r.x1, r.y1, r.x2, r.y2) != 0;
}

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
    game_caption_show(false);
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
