#pragma once
// The paint program's brushes: the few shapes the pictures need beyond the graphics module's boxes and lines,
// all drawn on the current page. Pixels off the page are skipped, so a brush may run over an edge.
#include <cstdint>
#include <span>

#include "game/layout.h"

// One pixel; off-page positions are ignored. paint_get answers 0 off the page.
void paint_pixel(int x, int y, std::uint8_t colour);
std::uint8_t paint_get(int x, int y);

// Fills the rectangle with a top-to-bottom run through `ramp`, the steps blended by a 4 x 4 ordered dither.
void paint_vertical_ramp(ScreenRect rect, std::span<const std::uint8_t> ramp);
// A filled disc of radius r (pixels) around (cx, cy), and a one-pixel ring of that radius.
void paint_disc(int cx, int cy, int r, std::uint8_t colour);
void paint_ring(int cx, int cy, int r, std::uint8_t colour);
// A raised plate: a one-pixel outline, a lit top and left edge, a shaded bottom and right edge, and the face.
struct PlateColours {
    std::uint8_t outline;
    std::uint8_t light;
    std::uint8_t face;
    std::uint8_t shade;
};
void paint_plate(ScreenRect rect, PlateColours colours);
// A recessed slot: dark top and left, lit bottom and right, one pixel outside the rectangle; inside filled.
void paint_inset(ScreenRect rect, std::uint8_t dark, std::uint8_t lit, std::uint8_t inside);

// Bevels every shape drawn in `face` inside the rectangle: its pixels along a top or left edge become
// `light`, along a bottom or right edge `shade`.
void paint_bevel_shapes(ScreenRect rect, std::uint8_t face, std::uint8_t light, std::uint8_t shade);

// Draws a bitmap given as rows of characters: '.' leaves the page alone, any other character is looked up in
// `keys` and drawn in the colour at the same position of `colours`.
void paint_bitmap(int x, int y, std::span<const char* const> rows, const char* keys,
                  std::span<const std::uint8_t> colours);

// Enlarges what page `from` holds in `source` onto the current page at (x, y): every pixel that is not 0
// becomes a `size` x `size` tile drawn by `tile` (its top-left corner and the source colour).
using TilePainter = void (*)(int x, int y, int size, std::uint8_t source);
void paint_enlarged(std::uint16_t from, ScreenRect source, int x, int y, int size, TilePainter tile);
