#include "lettering.h"

#include <cstring>

#include "gfx/screen.h"
#include "inks.h"
#include "text/johab.h"
#include "text/text.h"

namespace {

constexpr std::uint16_t SCRATCH_PAGE = 1;

// Draws on the scratch page, cleared to 0, and goes back to the page that was current.
template <typename Draw>
void on_scratch_page(Draw draw) {
    const std::uint16_t page = gfx_current_page;
    gfx_current_page = SCRATCH_PAGE;
    gfx_clear(0);
    draw();
    gfx_current_page = page;
}

}  // namespace

void letter_shadowed(int x, int y, const char* johab, std::uint8_t colour, std::uint8_t shadow) {
    const std::uint16_t saved = text_shadow_colour;
    text_shadow_colour = shadow;
    text_draw_shadowed(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), johab, colour, 1);
    text_shadow_colour = saved;
}

void letter_gradient(int x, int y, const char* johab, std::uint8_t colour) {
    text_draw_gradient(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), johab, colour);
}

void letter_check_label(int x, int y) {
    // Syllables 15 pixels apart instead of 16, the two marks 6 apart instead of 8.
    constexpr auto JE = u8"제"_johab;
    constexpr auto PEUL = u8"플"_johab;
    constexpr auto RO = u8"로"_johab;
    letter_shadowed(x, y, JE, ink::WHITE);
    letter_shadowed(x + 15, y, PEUL, ink::WHITE);
    letter_shadowed(x + 30, y, RO, ink::WHITE);
    letter_shadowed(x + 44, y, "!", ink::WHITE);
    letter_shadowed(x + 50, y, "!", ink::WHITE);
}

int letter_width(const char* johab) {
    int width = 0;
    for (const char* p = johab; *p != '\0'; ++p) {
        if ((static_cast<unsigned char>(*p) & 0x80) != 0 && p[1] != '\0') {
            width += 16;
            ++p;
        } else {
            width += 8;
        }
    }
    return width;
}

int letter_enlarged(int x, int y, const char* johab, int size, TilePainter tile) {
    // Drawn twice, one pixel apart: a bold face whose upright strokes stay solid when every pixel is a tile.
    on_scratch_page([&] {
        text_draw(0, 0, johab, 1);
        text_draw(1, 0, johab, 1);
    });
    const int width = letter_width(johab) + 1;
    paint_enlarged(SCRATCH_PAGE, {0, 0, static_cast<std::int16_t>(width - 1), 15}, x, y, size, tile);
    return width * size;
}
