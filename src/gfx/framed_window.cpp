#include "gfx/framed_window.h"

#include "gfx/screen.h"

namespace {

// 13 is the smallest size in which every line of the groove is at least one pixel long.
constexpr int MIN_SIZE = 13;

std::int16_t check_size(int width, int height, int max_width, int max_height) {
    if (width < MIN_SIZE || width > max_width) {
        return FRAME_BAD_WIDTH;
    }
    if (height < MIN_SIZE || height > max_height) {
        return FRAME_BAD_HEIGHT;
    }
    return FRAME_OK;
}

std::uint16_t length(int n) { return static_cast<std::uint16_t>(n); }

std::int16_t coordinate(int n) { return static_cast<std::int16_t>(n); }

}  // namespace

std::int16_t gfx_draw_frame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    if (const std::int16_t refusal = check_size(w, h, SCREEN_WIDTH, SCREEN_HEIGHT); refusal != FRAME_OK) {
        return refusal;
    }
    // The order matters at the corners: the outer top row and left column run to the far corners, lit.
    gfx_hline(x1, y1, length(w), FRAME_LIT);
    gfx_hline(coordinate(x1 + 1), coordinate(y1 + 1), length(w - 2), FRAME_LIT);
    gfx_vline(x1, coordinate(y1 + 1), length(h - 1), FRAME_LIT);
    gfx_vline(coordinate(x1 + 1), coordinate(y1 + 2), length(h - 2), FRAME_LIT);
    gfx_hline(coordinate(x1 + 1), y2, length(w - 1), FRAME_SHADED);
    gfx_hline(coordinate(x1 + 2), coordinate(y2 - 1), length(w - 2), FRAME_SHADED);
    gfx_vline(x2, coordinate(y1 + 1), length(h - 2), FRAME_SHADED);
    gfx_vline(coordinate(x2 - 1), coordinate(y1 + 2), length(h - 4), FRAME_SHADED);
    gfx_fill_box(coordinate(x1 + 2), coordinate(y1 + 2), coordinate(x2 - 2), coordinate(y2 - 2), FRAME_FACE);
    // The groove, five pixels in: dark at top and left, lit at bottom and right, so it looks cut in.
    gfx_hline(coordinate(x1 + 5), coordinate(y1 + 5), length(w - 10), FRAME_SHADED);
    gfx_vline(coordinate(x1 + 5), coordinate(y1 + 6), length(h - 11), FRAME_SHADED);
    gfx_hline(coordinate(x1 + 6), coordinate(y2 - 5), length(w - 11), FRAME_LIT);
    gfx_vline(coordinate(x2 - 5), coordinate(y1 + 6), length(h - 12), FRAME_LIT);
    return FRAME_OK;
}

std::int16_t gfx_open_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, FramedWindow& window) {
    window.x = x1;
    window.y = y1;
    // A window may not cover the whole screen: 320 and 200 are refused here.
    if (const std::int16_t refusal = check_size(x2 - x1 + 1, y2 - y1 + 1, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
        refusal != FRAME_OK) {
        return refusal;
    }
    window.saved = gfx_get_block(x1, y1, x2, y2);
    gfx_draw_frame(x1, y1, x2, y2);
    return FRAME_OK;
}

std::int16_t gfx_open_window_centred(std::uint16_t w, std::uint16_t h, FramedWindow& window) {
    return gfx_open_window(coordinate((SCREEN_WIDTH - w) / 2), coordinate((SCREEN_HEIGHT - h) / 2),
                           coordinate((SCREEN_WIDTH + w) / 2), coordinate((SCREEN_HEIGHT + h) / 2), window);
}

void gfx_close_window(FramedWindow& window) {
    gfx_put_block(window.x, window.y, window.saved);
    window.saved.reset();
}
