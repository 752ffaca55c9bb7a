#pragma once
// Framed windows: a raised grey panel with a two-pixel bevel and an etched groove, drawn on the current page,
// that keeps the pixels it covers so that closing it puts the screen back unchanged. It does not hide the
// mouse cursor; its callers do. Main line only.
#include <cstdint>

#include "gfx/image_block.h"

// Colours of the program palette.
inline constexpr std::uint16_t FRAME_LIT = 15;    // lit edges, white
inline constexpr std::uint16_t FRAME_SHADED = 8;  // shaded edges and the groove's dark lines, dark grey
inline constexpr std::uint16_t FRAME_FACE = 7;    // the face, light grey

// Results of the frame and window operations.
inline constexpr std::int16_t FRAME_OK = 0;
inline constexpr std::int16_t FRAME_BAD_WIDTH = 1;   // width outside 13..320 (frame) or 13..319 (window)
inline constexpr std::int16_t FRAME_BAD_HEIGHT = 2;  // height outside 13..200 (frame) or 13..199 (window)

// A window, owned by its caller; it holds the saved pixels from a successful open until its close.
struct FramedWindow {
    std::int16_t x = 0;  // left edge of the saved rectangle
    std::int16_t y = 0;  // top edge of the saved rectangle
    ImageBlock saved;    // the pixels under the window
};

// Draws the frame over the rectangle (x1, y1)..(x2, y2) on the current page. FRAME_OK, or a refusal with
// nothing drawn.
std::int16_t gfx_draw_frame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Stores x1 and y1 in the window whatever follows; then saves the rectangle and draws the frame over it.
// FRAME_OK, or a refusal with nothing saved or drawn (such a window must not be closed).
std::int16_t gfx_open_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, FramedWindow& window);
// A window w + 1 pixels wide and h + 1 tall in the middle of the screen: (320 - w) / 2, (200 - h) / 2 to
// (320 + w) / 2, (200 + h) / 2, halves rounded down.
std::int16_t gfx_open_window_centred(std::uint16_t w, std::uint16_t h, FramedWindow& window);
// Puts the saved pixels back at (x, y) and releases them.
void gfx_close_window(FramedWindow& window);
