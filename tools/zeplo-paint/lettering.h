#pragma once
// Lettering for the pictures, through the game's own text module. Strings are Johab (u8"..."_johab).
#include <cstdint>

#include "brush.h"

// Text with a one-pixel drop shadow, opaque black unless told otherwise (a light one looks engraved).
void letter_shadowed(int x, int y, const char* johab, std::uint8_t colour, std::uint8_t shadow = 224);
// Text in the gradient style: glyph row r in colour + r.
void letter_gradient(int x, int y, const char* johab, std::uint8_t colour);
// The check button's label "제플로!!", set a little tighter than the text module's advance so that it fits
// the 64-pixel button with room for the plate's edges.
void letter_check_label(int x, int y);
// Draws the text in bold on the scratch page 1 and enlarges its ink onto the current page: each pixel of it
// becomes a size x size tile drawn by `tile`, the text's top-left corner at (x, y). Returns the enlarged width.
int letter_enlarged(int x, int y, const char* johab, int size, TilePainter tile);
// The width of the text at 1x in pixels: 16 for a syllable, 8 for any other byte.
int letter_width(const char* johab);
