/*
 * Splits a syllable code into its three five-bit fields, picks a glyph for each jamo present and
 * passes the glyphs to a solid or gradient blitter, all at the same position. ASCII characters
 * skip the choice and go from their table straight to a blitter.
 */
#include "text/font.h"
#include "text/text.h"

namespace {

// The covered field ranges: initial 1 (fill) and 2..20, medial 2 (fill) .. 29, final 1 (fill) .. 29.
bool covered(unsigned initial, unsigned medial, unsigned final) {
    return initial >= 1 && initial <= 20 && medial >= 2 && medial <= 29 && final >= 1 && final <= 29;
}

template <typename Blit>
void draw_syllable(std::int16_t x, std::int16_t y, JohabCode code, std::int16_t colour, Blit blit) {
    const JamoChoice choice = text_locate_jamo(code);
    for (const Glyph16* glyph : {choice.initial, choice.medial, choice.final}) {
        if (glyph != nullptr) {
            blit(x, y, *glyph, colour);
        }
    }
}

}  // namespace

JamoChoice text_locate_jamo(JohabCode code) {
    const unsigned final = code & 0x1F;
    const unsigned medial = code >> 5 & 0x1F;
    const unsigned initial = code >> 10 & 0x1F;
    // Keeps every table index below in range: the highest values, 20 for the initial and 29 for
    // medial and final, give 18 and 27, the last entries.
    if (!covered(initial, medial, final)) {
        return {};
    }
    JamoChoice choice{};
    unsigned set = MEDIAL_CLASS[medial - 2];
    unsigned vowel_set = 0;
    // A final changes the shape of the other two. For 8862h (initial 2, medial 3, final 2) the set
    // goes from 0 to 3, which picks FONT_INITIAL[3][0], FONT_MEDIAL[1][0] and FONT_FINAL[0].
    if (final != 1) {
        choice.final = &FONT_FINAL[final - 2];
        set += 3;
        vowel_set = 1;
    }
    if (initial != 1) {
        choice.initial = &FONT_INITIAL[set][initial - 2];
    }
    if (medial != 2) {
        choice.medial = &FONT_MEDIAL[vowel_set][MEDIAL_GLYPH_INDEX[medial - 2]];
    }
    return choice;
}

void text_draw_hangul(std::int16_t x, std::int16_t y, JohabCode code, std::int16_t colour) {
    draw_syllable(x, y, code, colour, text_blit_16x16);
}

void text_draw_hangul_gradient(std::int16_t x, std::int16_t y, JohabCode code, std::int16_t colour) {
    draw_syllable(x, y, code, colour, text_blit_16x16_gradient);
}

void text_draw_ascii(std::int16_t x, std::int16_t y, std::uint8_t c, std::int16_t colour) {
    if (c >= 0x21 && c <= 0x7F) {
        text_blit_8x16(x, y, FONT_ASCII[c - 0x21u], colour);
    }
}

void text_draw_ascii_gradient(std::int16_t x, std::int16_t y, std::uint8_t c, std::int16_t colour) {
    if (c >= 0x21 && c <= 0x7F) {
        text_blit_8x16_gradient(x, y, FONT_ASCII[c - 0x21u], colour);
    }
}
