/*
 * Copies the digit, cell and cursor images off the screen into image blocks, then clears the strip
 * and installs the cursor shape.
 */
#include "game/sprites.h"

#include "game/game_state.h"
#include "game/layout.h"
#include "gfx/image_block.h"
#include "gfx/screen.h"
#include "input/mouse.h"

void game_capture_sprites() {
    for (int i = 0; i < DIGIT_COUNT; ++i) {
        const auto x = static_cast<std::int16_t>(DIGIT_X + DIGIT_W * i);
        // The far corner is inclusive, hence the - 1: digit i ends one column before digit i + 1
        // starts.
        digit_sprites[static_cast<std::size_t>(i)] = gfx_get_block(
            x, DIGIT_Y, static_cast<std::int16_t>(x + DIGIT_W - 1), static_cast<std::int16_t>(DIGIT_Y + DIGIT_H - 1));
    }
    for (std::size_t value = 0; value < cell_sprites.size(); ++value) {
        const ScreenRect& r = CELL_SPRITE_RECTS[value];
        cell_sprites[value] = gfx_get_block(r.x1, r.y1, r.x2, r.y2);
    }
    const ImageBlock cursor = gfx_get_block(CURSOR_RECT.x1, CURSOR_RECT.y1, CURSOR_RECT.x2, CURSOR_RECT.y2);
    // Has to follow the digit and cursor captures, because it wipes the pixels they read.
    gfx_fill_box(SPRITE_STRIP_RECT.x1, SPRITE_STRIP_RECT.y1, SPRITE_STRIP_RECT.x2, SPRITE_STRIP_RECT.y2, 0);
    // The mouse module keeps its own copy; the block is released when it goes out of scope.
    mouse_set_cursor_image(cursor);
}
