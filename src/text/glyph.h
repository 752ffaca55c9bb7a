#pragma once
// Glyph bitmaps of the built-in fonts: rows from the top; in each byte the most significant bit is the leftmost
// pixel; a set bit is a pixel to draw.
#include <array>
#include <cstdint>

using Glyph8 = std::array<std::uint8_t, 16>;   // 8 x 16: one byte per row
using Glyph16 = std::array<std::uint8_t, 32>;  // 16 x 16: two bytes per row, the left eight pixels first
