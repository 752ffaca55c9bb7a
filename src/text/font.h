#pragma once
// The built-in fonts. Hangul syllables are composed from jamo glyphs, 16 x 16 each, which all lie on the same
// cell and overlap; their shapes place each jamo in its part of the cell:
// - FONT_INITIAL[set][initial - 2]: set 0 beside a vertical vowel, 1 above a horizontal vowel, 2 in the upper
//   left of a compound vowel; 3, 4, 5 the same squeezed into the upper rows to leave room for a final.
// - FONT_MEDIAL[set][MEDIAL_GLYPH_INDEX[medial - 2]]: set 0 full height, set 1 shortened for a final.
// - FONT_FINAL[final - 2], in the lower rows; slot 16 (final 18, no consonant) is blank.
// - FONT_ASCII[c - 21h] for 21h..7Fh, 8 x 16.
// The glyphs are made by the build from assets/fonts/*.txt.
#include <array>
#include <cstdint>

#include "text/glyph.h"
#include <text_font_glyphs.h>

// Vowel glyph of each medial value 2..29 (index medial - 2). The values 2 (no vowel), 8, 9, 16, 17, 24 and 25
// are not vowels and point at ㅏ, the first vowel glyph, so every medial value draws from inside the table.
inline constexpr std::array<std::uint8_t, 28> MEDIAL_GLYPH_INDEX = {
    0, 0, 1,  2,  3,  4,           // (none) ㅏ ㅐ ㅑ ㅒ ㅓ
    0, 0, 5,  6,  7,  8,  9,  10,  // - - ㅔ ㅕ ㅖ ㅗ ㅘ ㅙ
    0, 0, 11, 12, 13, 14, 15, 16,  // - - ㅚ ㅛ ㅜ ㅝ ㅞ ㅟ
    0, 0, 17, 18, 19, 20,          // - - ㅠ ㅡ ㅢ ㅣ
};

// Placement class of the initial for each medial value 2..29: 0 beside a vertical stroke (also for no vowel),
// 1 above a horizontal stroke, 2 in the corner of a compound vowel.
inline constexpr std::array<std::uint8_t, 28> MEDIAL_CLASS = {
    0, 0, 0, 0, 0, 0,        // (none) ㅏ ㅐ ㅑ ㅒ ㅓ
    0, 0, 0, 0, 0, 1, 2, 2,  // - - ㅔ ㅕ ㅖ ㅗ ㅘ ㅙ
    0, 0, 2, 1, 1, 2, 2, 2,  // - - ㅚ ㅛ ㅜ ㅝ ㅞ ㅟ
    0, 0, 1, 1, 2, 0,        // - - ㅠ ㅡ ㅢ ㅣ
};
