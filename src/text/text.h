#pragma once
// Text: zero-terminated strings that mix ASCII bytes (below 80h) and two-byte Johab Hangul syllables (lead byte
// first, bit 7 set), drawn with the built-in fonts onto the current page (gfx_current_page). ASCII characters are
// 8 x 16 pixels, syllables 16 x 16, composed from up to three jamo glyphs. Glyphs are drawn transparently: only
// set pixels are written. A line feed (0Ah) goes back to the x of the call and 18 rows down; nothing wraps.
// Main line only; the routines do not hide the mouse cursor (callers that draw on the visible page do).
//
// Coordinates are the top-left corner of the first character cell, in screen pixels; colours are palette
// indices of which the low byte counts. Pixels that fall off the page are not drawn.
// Codes the fonts do not cover (initial 0 or 21..31, medial 0, 1, 30, 31, final 0, 30, 31: the Johab symbols
// and Hanja among them) draw nothing but still advance 16 pixels; a lead byte right before the terminator ends
// the string.
#include <cstdint>
#include <span>

#include "text/glyph.h"
#include "text/johab.h"

// Settings (module state, reset by text_init).
extern constinit std::uint16_t text_char_delay_ms;  // 0..65,535 ms waited after every character; 0 = no wait
extern constinit std::uint16_t text_shadow_colour;  // colour of the shadow copy of text_draw_shadowed; 0

// Puts the settings back to their start values (no delay, shadow colour 0).
void text_init();

// The string in one colour.
void text_draw(std::int16_t x, std::int16_t y, const char* s, std::int16_t colour);
// Each character first in text_shadow_colour at (x + offset, y + offset), then in `colour` at (x, y).
void text_draw_shadowed(std::int16_t x, std::int16_t y, const char* s, std::int16_t colour, std::int16_t offset);
// Row r (0..15) of every glyph in colour + r, modulo 256.
void text_draw_gradient(std::int16_t x, std::int16_t y, const char* s, std::int16_t colour);

// The jamo glyphs that make up a syllable; nullptr for a jamo the code does not have. All three are null for a
// code the fonts do not cover.
struct JamoChoice {
    const Glyph16* initial;
    const Glyph16* medial;
    const Glyph16* final;
};
// Decomposes the code and picks the glyph of each present jamo by the shape of the others.
JamoChoice text_locate_jamo(JohabCode code);

// One syllable (bit 15 of the code is not looked at), in one colour or as a gradient.
void text_draw_hangul(std::int16_t x, std::int16_t y, JohabCode code, std::int16_t colour);
void text_draw_hangul_gradient(std::int16_t x, std::int16_t y, JohabCode code, std::int16_t colour);
// One ASCII character 21h..7Fh; other codes (the space and the control characters among them) draw nothing.
void text_draw_ascii(std::int16_t x, std::int16_t y, std::uint8_t c, std::int16_t colour);
void text_draw_ascii_gradient(std::int16_t x, std::int16_t y, std::uint8_t c, std::int16_t colour);

// Glyph blitters: 16 rows from (x, y) on the current page, each row's set bits (most significant first, left to
// right) written in one colour, or in colour + r (modulo 256) for row r.
void text_blit_8x16(std::int16_t x, std::int16_t y, const Glyph8& glyph, std::int16_t colour);
void text_blit_16x16(std::int16_t x, std::int16_t y, const Glyph16& glyph, std::int16_t colour);
void text_blit_8x16_gradient(std::int16_t x, std::int16_t y, const Glyph8& glyph, std::int16_t colour);
void text_blit_16x16_gradient(std::int16_t x, std::int16_t y, const Glyph16& glyph, std::int16_t colour);
